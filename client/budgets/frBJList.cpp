/*
 * Shows the budgets of one business in a grid, with the tree of the current budget below it.
 * Choosing a business leads to Reload(), which reads the user's rights and the rows, finds the
 * wanted row again and passes control to rowChanged(), which opens the tree. The commands change
 * data on the server and then call Reload(), so the grid shows what the server holds. Two fields
 * coordinate this: m_reloading silences row events during a reload, and m_shown remembers which
 * budget the tree displays.
 */
#include "frBJList.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frBJTree.h"
#include "uBJTreeEdit.h"
#include "uDM.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kRoot = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\");
// Meant for ListColumn. The date boxes need a separate pattern with "MM", because in Qt's own date
// formats "mm" stands for minutes.
const QString kBJListDateFormat = QStringLiteral("dd-mm-yyyy");

QDateEdit* listDateBox(QWidget* parent, const QString& name, const QDate& date)
{
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return d;
}

bool askYesNo(QWidget* parent, const QString& caption, const QString& text)
{
    return DialogService::confirm(caption, text, true, QMessageBox::Question, parent);
}

} // namespace

// Adding needs a business but no row; the other commands need a current row. Write-off and its
// cancellation exclude each other: with right 102, a row already written off allows cancelWriteOff
// and not writeOff.
BJListEnabling BJListRules(const BJListState& s)
{
    BJListEnabling e;
    e.add = s.business && s.r100;
    e.edit = s.hasRows && s.r102;
    e.copy = s.hasRows && s.r100;
    e.remove = s.hasRows && s.r101;
    e.writeOff = s.hasRows && !s.writtenOff && s.r102;
    e.cancelWriteOff = s.hasRows && s.writtenOff && s.r102;
    return e;
}

TfBJList::TfBJList(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setObjectName(QStringLiteral("TfBJList"));
    setProvider(QStringLiteral("dsBJList"), QStringLiteral("id_BJ_Obj"));
    QList<GridColumn> columns{ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 277),
        ListColumn(QStringLiteral("StartDate"), QStringLiteral("Период|Начало"), 100, kBJListDateFormat),
        ListColumn(QStringLiteral("StopDate"), QStringLiteral("Период|Окончание"), 100, kBJListDateFormat),
        ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Создан|Дата"), 100, kBJListDateFormat),
        ListColumn(QStringLiteral("CreatorFIO"), QStringLiteral("Создан|Сотрудник"), 150),
        ListColumn(QStringLiteral("DateCheck"), QStringLiteral("Списание|Дата"), 100, kBJListDateFormat),
        ListColumn(QStringLiteral("CheckerFIO"), QStringLiteral("Списание|Сотрудник"), 150),
        ListColumn(QStringLiteral("CloseDate"), QStringLiteral("Закрыт|Дата"), 100, kBJListDateFormat),
        ListColumn(QStringLiteral("ClosedByFIO"), QStringLiteral("Закрыт|Сотрудник"), 150)};
    // Hides the two "Закрыт" columns by position, so a column inserted before them shifts these
    // indexes. It has to happen before the list is handed to setColumns.
    columns[7].visible = false;
    columns[8].visible = false;
    setColumns(columns);
    grid()->setMultiSelect(false);
    grid()->setTitleButtons(true);
    addBusinessSelector(Right::Budgets);

    auto* pnDates = new QWidget(this);
    auto* row = new QHBoxLayout(pnDates);
    row->setContentsMargins(0, 0, 0, 0);
    // The initial period covers today and the 30 days before it. Reload() reads the boxes, so a
    // changed date takes effect with the next reload.
    const QDate today = QDate::currentDate();
    deFrom = listDateBox(pnDates, QStringLiteral("deFrom"), today.addDays(-30));
    deTo = listDateBox(pnDates, QStringLiteral("deTo"), today);
    row->addWidget(new QLabel(QStringLiteral("Дата с"), pnDates));
    row->addWidget(deFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), pnDates));
    row->addWidget(deTo);
    addTopWidget(pnDates);
    addNameFilter(QStringLiteral("Name"));
    connect(nameFilterEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText moves the cursor to the end, so its position is kept for typing in the
            // middle of the text. It does not emit textEdited, so the handler isn't entered again.
            const int pos = nameFilterEdit()->cursorPosition();
            nameFilterEdit()->setText(upper);
            nameFilterEdit()->setCursorPosition(pos);
        }
    });

    // Works out the state anew at each call, so an action's condition follows the current row and
    // rights. The lambdas below hold copies of it, because this local is gone when the constructor
    // ends.
    const auto rules = [this] { return BJListRules(state()); };
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { add(); }, [rules] { return rules().add; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { edit(); }, [rules] { return rules().edit; },
        true);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"), [this] { copy(); }, [rules] { return rules().copy; });
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { Reload(-1); });
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { remove(); }, [rules] { return rules().remove; });
    aWriteOff = addListAction(
        QStringLiteral("aWriteOff"), QStringLiteral("Списать остатки"), [this] { writeOff(true); },
        [rules] { return rules().writeOff; });
    aCancelWriteOff = addListAction(
        QStringLiteral("aCancelWriteOff"), QStringLiteral("Отменить списание"), [this] { writeOff(false); },
        [rules] { return rules().cancelWriteOff; });
    // The tool bar: add, edit, copy, refresh; the pop-up menu: add, delete, write-off, edit.
    for (QAction* a : {aDel, aWriteOff, aCancelWriteOff})
        toolBar()->removeAction(a);
    QMenu* menu = popupMenu();
    menu->clear();
    menu->addAction(aAdd);
    menu->addAction(aDel);
    menu->addSeparator();
    menu->addAction(aWriteOff);
    menu->addAction(aCancelWriteOff);
    menu->addSeparator();
    menu->addAction(aEdit);

    fBJTree1 = new TfBJTree(this);
    // Stays disabled until rowChanged() finds a current budget.
    fBJTree1->setEnabled(false);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    // The list moves out of the frame's own layout into the splitter, above the tree. The stretch
    // factor on index 1 gives extra height to the tree.
    Splitter1->addWidget(detachList());
    Splitter1->addWidget(fBJTree1);
    Splitter1->setStretchFactor(1, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(Splitter1, 1);

    // One move of the cursor may raise both signals; rowChanged() compares ids, so the tree is not
    // loaded twice for the same budget.
    connect(dataSet(), &ClientDataSet::cursorMoved, this, [this] { ActionGuard::run([this] { rowChanged(); }); });
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { ActionGuard::run([this] { rowChanged(); }); });
    loadStateUnder(kRoot + QStringLiteral("TBJList\\TfBJList"));
    // Comes after both panes are in the splitter, since there would be no sizes to restore before
    // that. The key must stay equal to the one in the destructor.
    LoadSplitterPos(Splitter1, kRoot + QStringLiteral("Splitter1TBJList\\TfBJList"));
    updateActions();
}

TfBJList::~TfBJList()
{
    // The destructor's body runs before QWidget deletes the children, so the splitter still exists
    // here.
    SaveSplitterPos(Splitter1, kRoot + QStringLiteral("Splitter1TBJList\\TfBJList"));
}

// Returns -1 when there is no id, the same value Reload() takes as "stay on the current row".
int TfBJList::currentBudget() const
{
    const QVariant id = currentValue(u"id_BJ_Obj");
    return isNullish(id) ? -1 : id.toInt();
}

// Gathers what BJListRules() needs. A budget counts as written off when its DateCheck is filled.
BJListState TfBJList::state()
{
    BJListState s;
    s.hasRows = dataSet()->isActive() && !dataSet()->isEmpty();
    s.writtenOff = s.hasRows && !isNullish(currentValue(u"DateCheck"));
    s.business = m_business > 0;
    s.r100 = m_r100;
    s.r101 = m_r101;
    s.r102 = m_r102;
    return s;
}

void TfBJList::businessChosen(const QVariant& business)
{
    // An empty choice is ignored and the list stays on the previous business.
    if (!isNullish(business))
        chooseBusiness(business.toInt());
}

void TfBJList::chooseBusiness(int business)
{
    if (business == m_business)
        return;
    // Checked before the assignment: if CheckRight throws, the frame keeps the old business and
    // its rows.
    DM().CheckRight(Right::Budgets, business);
    m_business = business;
    Reload(-1);
}

void TfBJList::Reload(int budget)
{
    m_r100 = Server().hasRight(100, m_business);
    m_r102 = Server().hasRight(102, m_business);
    m_r101 = Server().hasRight(101, m_business);
    // Read before the data set is closed, while the current row is still there.
    const int id = budget == -1 ? currentBudget() : budget;
    ClientDataSet* ds = dataSet();
    {
        WaitCursor wait;
        // Closing, opening, filtering and locating move the cursor; with the flag set rowChanged()
        // ignores those steps, so the tree isn't loaded for rows passed on the way.
        m_reloading = true;
        ds->close();
        ds->setParamIfExists(u"@id_business", m_business);
        ds->setParamIfExists(u"@DateFrom", DayBound(QDateTime(deFrom->date(), QTime(0, 0)), false));
        ds->setParamIfExists(u"@DateTo", DayBound(QDateTime(deTo->date(), QTime(0, 0)), true));
        ds->open();
        applyNameFilter();
        // Searches after the name filter is applied. If the budget was deleted, filtered out or
        // lies outside the period, the first row becomes current.
        if (!ds->locate(QStringLiteral("id_BJ_Obj"), id))
            ds->first();
        m_reloading = false;
    }
    // Matches neither 0, used for an empty list, nor -1, so the tree is opened again even when the
    // same budget stays current: its contents may have changed.
    m_shown = -2;
    rowChanged();
}

void TfBJList::rowChanged()
{
    if (m_reloading)
        return;
    // Precedes the comparison of ids, because the commands can change for the same budget, for
    // example after a write-off.
    updateActions();
    const bool empty = !dataSet()->isActive() || dataSet()->isEmpty();
    // An empty list gives 0, so the tree is still reopened and does not keep the last budget's
    // items.
    const int id = empty ? 0 : currentBudget();
    if (id == m_shown)
        return;
    m_shown = id;
    fBJTree1->setEnabled(!empty);
    fBJTree1->OpenBudget(-1, 1, id, false, QVariant(), m_business);
}

// EditBJObj replaces id with that of the new budget, and Reload() moves to it. After a cancel, -1
// keeps the current row.
void TfBJList::add()
{
    int id = -1;
    const bool saved = EditBJObj(id, m_business, false);
    Reload(saved ? id : -1);
}

void TfBJList::edit()
{
    int id = currentBudget();
    if (EditBJObj(id, m_business, false))
        Reload(id);
}

// Works in two steps: the dialog creates a new budget and puts its id in place of the source's,
// then BJ_Copy fills it. With source 5 and new budget 9, success ends on row 9; a failed copy
// deletes 9 and returns to row 5.
void TfBJList::copy()
{
    const int source = currentBudget();
    int id = source;
    if (!EditBJObj(id, m_business, true))
        return;
    try {
        WaitCursor wait;
        CallServer(QStringLiteral("BJ_Copy"), {source, id});
    } catch (...) {
        // The copy made nothing: the new, empty budget goes too.
        try {
            // An error of this cleanup is swallowed, so that the throw below passes on the copy's
            // own error, which is the one the user needs.
            CallServer(QStringLiteral("BJ_ObjDel"), {id});
        } catch (...) {
        }
        Reload(source);
        throw;
    }
    Reload(id);
}

void TfBJList::remove()
{
    if (!askYesNo(this, QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить бюджет?")))
        return;
    const int id = currentBudget();
    try {
        CallServer(QStringLiteral("BJ_ObjDel"), {id});
    } catch (...) {
        Reload(-1);
        throw;
    }
    // The deleted id is still current when Reload() reads it; locate then fails and the first row
    // is selected.
    Reload(-1);
}

// One server call serves both directions: the user's id writes the budget off, Null cancels it.
// The reload brings back DateCheck, which swaps the two commands.
void TfBJList::writeOff(bool on)
{
    if (!askYesNo(this, QStringLiteral("Подтвердите действие"),
            on ? QStringLiteral("Списать остатки?") : QStringLiteral("Отменить списание?")))
        return;
    const int id = currentBudget();
    try {
        CallServer(QStringLiteral("BJ_Ch"), {id, on ? QVariant(DM().userId()) : QVariant()});
    } catch (...) {
        // Reloads after a failure too, so the row shows the server's state before the error
        // travels on.
        Reload(id);
        throw;
    }
    Reload(id);
}

void ShowBJList()
{
    // A true result ends the call before a second frame is built.
    if (TListWindow::checkRightAndBringForward(QStringLiteral("TBJList"), Right::Budgets))
        return;
    auto* frame = new TfBJList;
    (new TListWindow(QStringLiteral("TBJList"), QStringLiteral("Бюджеты"), frame))->showChild();
}

} // namespace qrt::client
