/*
 * Lists the production orders of a chosen period and runs the actions on the current one. Deleting
 * and stamping a visa both ask first, call the server and then read the list again through
 * RefreshOn, which also answers the order window's message after a save. Each action's condition
 * looks at the current row, so updateActions has to run whenever the rows have changed.
 * ShowInvList opens the window and does the first read.
 */
#include "uInvList.h"

#include "ActionGuard.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridFilter.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qrt::client {

namespace {

const QString kWindowName = QStringLiteral("TInvList");

QDateEdit* dateEdit(QWidget* parent, const char* name, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

// Null is tested first because toInt would turn it into 0; the result is the same here, but it
// does not rest on the conversion.
QString TInvList::lineName(const QVariant& lineNum)
{
    if (isNullish(lineNum))
        return QStringLiteral("Неопр");
    switch (lineNum.toInt()) {
    case 1:
        return QStringLiteral("Старая");
    case 2:
        return QStringLiteral("Новая");
    default:
        return QStringLiteral("Неопр");
    }
}

TInvList::TInvList(QWidget* parent)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("InvList"));
    setProvider(QStringLiteral("dsPrjList"), QStringLiteral("id_Project"));
    dataSet()->addCalculatedField(
        FieldDef{QStringLiteral("SPrjNum"), FieldType::String, 20}, [](const RecordRef& r) -> QVariant {
            // The order number as text, empty when there is none; the grid filter is set to this
            // field below.
            return isNullish(r.value(u"PrjNum")) ? QString() : QString::number(r.asInteger(u"PrjNum"));
        });
    grid()->setMultiSelect(true);
    grid()->setTitleButtons(true);
    GridColumn line = ListColumn(QStringLiteral("LineNum"), QStringLiteral("Линия"), 60);
    // The cell shows the name while the field itself keeps the number.
    line.text = [](const RecordRef& r, int) { return lineName(r.value(u"LineNum")); };
    setColumns({ListColumn(QStringLiteral("id_Project"), QStringLiteral("№№"), 50), line,
        ListColumn(QStringLiteral("PrjDate"), QStringLiteral("Дата"), 80, QStringLiteral("dd.mm.yyyy")),
        ListColumn(QStringLiteral("CheckDate"), QStringLiteral("План|Завизирован"), 80, QStringLiteral("yyyy-mm-dd")),
        ListColumn(QStringLiteral("FIO"), QStringLiteral("План|Сотрудник"), 130),
        ListColumn(
            QStringLiteral("CheckDateFact"), QStringLiteral("Факт|Завизирован"), 80, QStringLiteral("yyyy-mm-dd")),
        ListColumn(QStringLiteral("FIOFFF"), QStringLiteral("Факт|Сотрудник"), 130),
        ListColumn(QStringLiteral("SPrjNum"), QStringLiteral("№ заказа"), 70),
        ListColumn(QStringLiteral("Komposit"), QStringLiteral("Композиция"), 150),
        ListColumn(QStringLiteral("OwnName"), QStringLiteral("Заказчик"), 180),
        ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250)});
    // Orders without a plan visa stand out.
    grid()->setCellStyleHook([this](const CellInfo& cell, CellStyle& style) {
        // Orders with a plan visa keep the style they came with.
        if (!isNullish(cell.record.value(u"CheckDate")))
            return;
        // Starts from the grid's own font, so only the weight differs.
        QFont bold = grid()->font();
        bold.setBold(true);
        style.font = bold;
    });

    // Shared by the actions that need nothing more than a current order.
    const auto rows = [this] { return hasRows(); };
    // Has no condition, as a new order needs no row; -1 stands for no existing order.
    aCreate = addListAction(QStringLiteral("aCreate"), QStringLiteral("Создать"),
        [this] { Catalogue().services.showInvMain(this, -1, false, false); });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editOrder(false); }, rows, true);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"), [this] { editOrder(true); }, rows);
    // "Удалить" goes with the plan visa's withdrawal.
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteOrder(); },
        [this] { return hasRows() && isSet(u"CheckDate"); });
    aVisaPlan = addListAction(
        QStringLiteral("aVisaPlan"), QStringLiteral("Завизировать план"), [this] { setPlanVisa(true); },
        [this] { return hasRows() && !isSet(u"CheckDate"); });
    aUnVisaPlan = addListAction(
        QStringLiteral("aUnVisaPlan"), QStringLiteral("Развизировать план"), [this] { setPlanVisa(false); },
        [this] { return hasRows() && isSet(u"CheckDate"); });
    // The fact can be approved only on top of the plan: with neither date set just the plan visa
    // is offered, and once CheckDate is there this one opens.
    aVisaFact = addListAction(
        QStringLiteral("aVisaFact"), QStringLiteral("Завизировать факт"), [this] { setFactVisa(true); },
        [this] { return hasRows() && isSet(u"CheckDate") && !isSet(u"CheckDateFact"); });
    // Once SendFact is set, the fact visa can no longer be withdrawn here.
    aUnVisaFact = addListAction(
        QStringLiteral("aUnVisaFact"), QStringLiteral("Развизировать факт"), [this] { setFactVisa(false); },
        [this] { return hasRows() && isSet(u"CheckDateFact") && !isSet(u"SendFact"); });

    // The tool bar holds the four order actions, the pop-up menu the order
    // actions but "Создать", the visas in two groups and "Удалить" once more.
    for (QAction* a : {aVisaPlan, aUnVisaPlan, aVisaFact, aUnVisaFact})
        toolBar()->removeAction(a);
    QMenu* popup = popupMenu();
    popup->removeAction(aCreate);
    popup->insertSeparator(aVisaPlan);
    popup->insertSeparator(aVisaFact);
    popup->addSeparator();
    // A second action is needed because a menu holds the same action only once; adding aDelete
    // again would merely move it.
    auto* deleteAgain = popup->addAction(aDelete->text());
    deleteAgain->setObjectName(QStringLiteral("aDelete2"));
    connect(deleteAgain, &QAction::triggered, aDelete, &QAction::trigger);
    // The copy has no condition of its own, so it follows aDelete whenever that changes.
    connect(aDelete, &QAction::changed, deleteAgain,
        [this, deleteAgain] { deleteAgain->setEnabled(aDelete->isEnabled()); });

    auto* dates = new QWidget(this);
    auto* h = new QHBoxLayout(dates);
    h->setContentsMargins(0, 0, 0, 0);
    // The period starts as the last week: today and the seven days before it.
    dtFrom = dateEdit(dates, "dtFrom", Clock::today().addDays(-7));
    dtTo = dateEdit(dates, "dtTo", Clock::today());
    btRefresh = new QToolButton(dates);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    btRefresh->setText(QStringLiteral("Обновить"));
    connect(btRefresh, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { Refresh(); }); });
    h->addWidget(new QLabel(QStringLiteral("Дата с"), dates));
    h->addWidget(dtFrom);
    h->addWidget(new QLabel(QStringLiteral("по"), dates));
    h->addWidget(dtTo);
    h->addWidget(btRefresh);
    addTopWidget(dates);

    // Comes after the columns and actions have been set up, so the stored state meets a complete
    // list.
    loadStateUnder(QString::fromLatin1(kRegRoot) + QStringLiteral("q") + kWindowName);
    gridFilter()->SetField(QStringLiteral("SPrjNum"));
    updateActions();
}

// An order id in the current row is the test, so no row and a row without an id count alike.
bool TInvList::hasRows() const
{
    return !isNullish(currentValue(u"id_Project"));
}

bool TInvList::isSet(QStringView field) const
{
    return !isNullish(currentValue(field));
}

// The -1 is also what the order window gets for a new order, so callers check hasRows first.
int TInvList::currentOrder() const
{
    const QVariant id = currentValue(u"id_Project");
    return isNullish(id) ? -1 : id.toInt();
}

// The data set is closed, given the period and opened again, then the cursor is moved to the order
// if it is still listed.
void TInvList::RefreshOn(const QVariant& orderId)
{
    ClientDataSet* ds = dataSet();
    // Closed before the dates are checked, so a wrong period leaves an empty list instead of rows
    // from the previous one.
    ds->close();
    // Equal dates pass and give a period of one day.
    if (dtTo->date() < dtFrom->date()) {
        // The list is empty now, and the throw skips the call at the end.
        updateActions();
        throw UserError(QStringLiteral("Конец периода раньше его начала"));
    }
    ds->setParam(u"@DateFrom", DayBound(QDateTime(dtFrom->date(), QTime(0, 0)), false));
    // The flag asks for the closing bound of the day, where the line above asks for the opening
    // one.
    ds->setParam(u"@DateTo", DayBound(QDateTime(dtTo->date(), QTime(0, 0)), true));
    ds->open();
    if (!isNullish(orderId) && !ds->isEmpty()) {
        // Finding the order is a convenience: if the search raises, the rows just read stay and
        // the cursor remains where it is.
        try {
            ds->locate(QStringLiteral("id_Project"), orderId);
        } catch (const std::exception&) {
        }
    }
    // Last, because the actions depend on the row the cursor ended on.
    updateActions();
}

void TInvList::Refresh()
{
    // The id is read before RefreshOn closes the data set, after which there is no current row to
    // ask.
    RefreshOn(currentValue(u"id_Project"));
}

void TInvList::editOrder(bool copy)
{
    if (!hasRows())
        return;
    // The same call serves editing and copying; the flag tells the order window which one is
    // meant.
    Catalogue().services.showInvMain(this, currentOrder(), copy, false);
}

void TInvList::deleteOrder()
{
    if (!hasRows())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить заказ?"), true,
            QMessageBox::Question, this))
        return;
    CallServer(QStringLiteral("Inv_ProjectDel"), {currentOrder()});
    // Still asks for the deleted order's id; when it is no longer found, the list simply stays
    // where it opened.
    Refresh();
}

// Both visas run through here and differ only in the server member and the question. Answering no
// leaves the order and the list untouched.
void TInvList::stampVisa(const QString& member, bool on, const QString& question)
{
    if (!hasRows())
        return;
    if (!DialogService::confirm(
            QStringLiteral("Подтвердите визирование"), question, false, QMessageBox::Question, this))
        return;
    {
        WaitCursor wait;
        // Withdrawing sends Null in place of a date. The time stamped is that of the user's
        // computer.
        CallServer(member, {currentOrder(), on ? QVariant(QDateTime::currentDateTime()) : QVariant()});
    }
    Refresh();
}

void TInvList::setPlanVisa(bool on)
{
    stampVisa(QStringLiteral("Inv_ProjectSetCheckDate"), on,
        on ? QStringLiteral("Завизировать?") : QStringLiteral("Снять визирование?"));
}

void TInvList::setFactVisa(bool on)
{
    stampVisa(QStringLiteral("Inv_ProjectSetCheckDateFact"), on,
        on ? QStringLiteral("Завизировать фактические данные?")
           : QStringLiteral("Снять визирование фактических данных?"));
}

// The order window saved an order: read again and stand on it.
bool TInvList::event(QEvent* e)
{
    // The message carries the saved order's id in wParam, so a new order becomes the current row
    // if its date lies in the period.
    if (isWindowMessage(e, WM_OPERCHANGED)) {
        const qint64 id = static_cast<WindowMessageEvent*>(e)->wParam;
        // Guarded because a failed read must not throw through Qt's event handling.
        ActionGuard::run([this, id] { RefreshOn(int(id)); });
        return true;
    }
    return TListFrame::event(e);
}

void ShowInvList()
{
    // An open list is only brought forward; it is not read again and keeps its period.
    if (TListWindow::checkRightAndBringForward(kWindowName, Right::OrderCosting))
        return;
    auto* list = new TInvList;
    auto* window = new TListWindow(kWindowName, QStringLiteral("Список заказов"), list);
    window->showChild();
    // Read after the window is shown, so if the read fails the window stays open and "Обновить"
    // can try again.
    list->Refresh();
}

} // namespace qrt::client
