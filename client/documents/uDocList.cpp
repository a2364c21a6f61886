/*
 * Lists printed documents from the server set dsDocByOper and opens, prints or deletes them. Init
 * stores the operation and the business and decides whether the period controls show; LoadList
 * turns these, the chosen kind and the dates into query parameters. A click on a kind, a new
 * business and Refresh lead back to LoadList, which closes the set before it reads again. The
 * count and the print action follow the set through its signals, and deletion works row by row and
 * reports its failures together at the end.
 */
#include "uDocList.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "DocRecords.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "ValueFormats.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>

namespace qrt::client {

namespace {

const QString kWindowName = QStringLiteral("TDocList");
const QString kSplitterValue = QStringLiteral("SplitterPos");

QString settingsKeyOfList()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("DocList");
}

// Both ends of the period are built with today's date, so an untouched period covers a single day.
QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* edit = new QDateEdit(Clock::today(), parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

} // namespace

TDocList::TDocList(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setObjectName(QStringLiteral("DocList"));
    setProvider(QStringLiteral("dsDocByOper"), QStringLiteral("ID"));
    grid()->setMultiSelect(true);
    setColumns({ListColumn(QStringLiteral("DocName"), QStringLiteral("Документ"), 200),
        ListColumn(QStringLiteral("Doc_Num"), QStringLiteral("№№"), 80),
        ListColumn(QStringLiteral("Doc_Date"), QStringLiteral("Дата"), 90, QStringLiteral("dd.mm.yyyy")),
        ListColumn(QStringLiteral("OrgName"), QStringLiteral("Организация"), 200),
        ListColumn(QStringLiteral("ExtInfo"), QStringLiteral("Информация"), 300)});

    // Passed to the edit and delete actions as their condition, so it looks at the set when asked,
    // not at the time the action is made.
    const auto rows = [this] { return hasRows(); };
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { openCurrent(false); }, rows, true);
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteDocuments(); }, rows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { Refresh(); });
    // This action is made by hand, not through addListAction, so it needs its own ActionGuard
    // here, and showCount has to enable and disable it.
    aPrint = new QAction(QStringLiteral("Распечатать документ"), this);
    aPrint->setObjectName(QStringLiteral("aPrint"));
    connect(aPrint, &QAction::triggered, this, [this] { ActionGuard::run([this] { openCurrent(true); }); });
    popupMenu()->addAction(aPrint);

    addBusinessSelector(Right::Documents);
    pnDates = new QWidget(this);
    auto* dates = new QHBoxLayout(pnDates);
    dates->setContentsMargins(0, 0, 0, 0);
    dtFrom = dateEdit(pnDates, "dtFrom");
    dtTo = dateEdit(pnDates, "dtTo");
    dates->addWidget(new QLabel(QStringLiteral("Дата с"), pnDates));
    dates->addWidget(dtFrom);
    dates->addWidget(new QLabel(QStringLiteral("по"), pnDates));
    dates->addWidget(dtTo);
    addTopWidget(pnDates);
    addNameFilter(
        QStringList{QStringLiteral("Doc_Num"), QStringLiteral("OrgName")}, QStringLiteral("Номер/Организация:"));

    lbKinds = new QListWidget(this);
    lbKinds->setObjectName(QStringLiteral("lbKinds"));
    for (const TDocKind& kind : DocKinds()) {
        auto* item = new QListWidgetItem(kind.name, lbKinds);
        // The kind's type travels with the item; selectedKind and selectKind work by this number,
        // not by the row or the caption.
        item->setData(Qt::UserRole, kind.type);
    }
    auto* all = new QListWidgetItem(QStringLiteral("Все документы"), lbKinds);
    all->setData(Qt::UserRole, 0);
    // Only a click reloads. selectKind moves the current row from code, which does not emit
    // itemClicked, so Init can reset the kind without causing an extra read.
    connect(lbKinds, &QListWidget::itemClicked, this, [this] { ActionGuard::run([this] { LoadList(); }); });
    m_splitter = setSidePanel(lbKinds);

    loadStateUnder(settingsKeyOfList());
    const QVariant width = LoadRegValue(settingsKeyOfList(), kSplitterValue);
    // A missing or zero width becomes 200. A panel collapsed to 0 is therefore saved as 0 and
    // comes back at 200 the next time.
    m_splitter->setSizes({width.isValid() && width.toInt() > 0 ? width.toInt() : 200, 800});

    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { showCount(); });
    connect(dataSet(), &ClientDataSet::cursorMoved, this, [this] { showCount(); });
    updateActions();
}

TDocList::~TDocList()
{
    // An exception leaving a destructor would end the program, so a failure to store the splitter
    // position is dropped.
    try {
        SaveRegValue(m_splitter->sizes().value(0), settingsKeyOfList(), kSplitterValue);
    } catch (...) {
    }
}

bool TDocList::hasRows()
{
    return dataSet()->isActive() && !dataSet()->isEmpty();
}

int TDocList::selectedKind() const
{
    // Before anything is chosen there is no current item; that counts as 0, the same as all
    // documents.
    const QListWidgetItem* item = lbKinds->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

// A type that no item carries leaves the current choice as it was.
void TDocList::selectKind(int type)
{
    for (int i = 0; i < lbKinds->count(); ++i)
        if (lbKinds->item(i)->data(Qt::UserRole).toInt() == type)
            lbKinds->setCurrentRow(i);
}

void TDocList::Init(const QVariant& operId, const QVariant& business)
{
    m_oper = isNullish(operId) ? QVariant() : operId;
    m_business = isNullish(business) ? QVariant() : business;
    // Business 5 or 0 shows the selector and the dates; Null or a negative number hides them, and
    // the list is then read without a period.
    const bool byPeriod = !m_business.isNull() && m_business.toInt() >= 0;
    bsnSelector()->setVisible(byPeriod);
    pnDates->setVisible(byPeriod);
    if (byPeriod) {
        bsnSelector()->SetBsnID(m_business);
        // The selector may end up with nothing selected after SetBsnID. The business then becomes
        // 0, and without an operation LoadList leaves the list empty.
        if (isNullish(bsnSelector()->GetBsnID()))
            m_business = 0;
    }
    // Must come before LoadList, which reads the chosen kind from the list at the left.
    selectKind(0);
    LoadList();
}

void TDocList::LoadList()
{
    ClientDataSet* ds = dataSet();
    ds->close();
    // isHidden tells whether the panel was hidden on purpose. isVisible would not do: Init loads
    // the list before the window is shown, and until then it is false even for a panel meant to be
    // seen.
    const bool byPeriod = !pnDates->isHidden();
    // Without an operation the list needs a business.
    if (m_oper.isNull() && m_business.toInt() <= 0) {
        // The set stays closed here, so the actions and the count must still be brought into line
        // with an empty list.
        updateActions();
        showCount();
        return;
    }
    const int kind = selectedKind();
    // Each kind has its own flag parameter, and all of them are set on every read, so none keeps a
    // value from the previous one. Kind 0 turns every flag on; kind 3 turns on just the flag of
    // type 3.
    for (const TDocKind& k : DocKinds())
        ds->setParam(k.flag, kind == 0 || kind == k.type);
    ds->setParam(u"@id_Oper", m_oper);
    ds->setParam(u"@id_business", m_business);
    // The whole last day, to its last millisecond.
    ds->setParam(u"@DateFrom", byPeriod ? dateTimeValue(dtFrom->date(), QTime(0, 0)) : QVariant());
    ds->setParam(u"@DateTo", byPeriod ? dateTimeValue(dtTo->date(), QTime(23, 59, 59, 999)) : QVariant());
    ds->open();
    // The filter text outlives the read, so it is applied again to the newly opened rows.
    applyNameFilter();
    updateActions();
    showCount();
}

void TDocList::Refresh()
{
    // Taken before LoadList closes the set. A document is found by ID and Type together, the same
    // pair the server needs to delete it. If it is no longer among the rows, the cursor stays
    // where the read left it.
    const QVariantList current{currentValue(u"ID"), currentValue(u"Type")};
    LoadList();
    if (hasRows() && !isNullish(current.first()))
        dataSet()->locate(QStringList{QStringLiteral("ID"), QStringLiteral("Type")}, current);
}

void TDocList::businessChosen(const QVariant& business)
{
    const QVariant chosen = isNullish(business) ? QVariant(0) : business;
    // Choosing the same business again costs no server read. A cleared choice counts as 0, which
    // closes the list when there is no operation.
    if (chosen == m_business)
        return;
    m_business = chosen;
    LoadList();
}

void TDocList::openCurrent(bool readOnly)
{
    // Editing and printing share this path and differ only in ReadOnly. Type selects the editor,
    // ID the document it loads.
    TDocParamz params;
    InitIDPair(params);
    params.id_Doc = int(dataSet()->asInteger(u"ID"));
    params.ReadOnly = readOnly;
    ShowDocEditor(window(), int(dataSet()->asInteger(u"Type")), params);
}

void TDocList::deleteDocuments()
{
    // No marks means the current row, as in forEachMarkedOrCurrent below, so the question and the
    // deletion cover the same rows: with 3 marked it asks about 3 documents.
    const int marked = grid()->markedCount();
    const QString question
        = marked == 0 ? QStringLiteral("Удалить документ?") : QStringLiteral("Удалить %1 документов?").arg(marked);
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), question, true, QMessageBox::Question, this))
        return;
    QStringList kept;
    grid()->forEachMarkedOrCurrent([&] {
        const ClientDataSet& row = *dataSet();
        // The name is put together before the server call, for the failure list: kind, then number
        // and date where present, such as "Счет № 12". A blank number or a Null date is left out.
        QString name = row.asString(u"DocName");
        if (const QString number = row.asString(u"Doc_Num").trimmed(); !number.isEmpty())
            name += QStringLiteral(" № ") + number;
        if (!row.isNull(u"Doc_Date"))
            name += QStringLiteral(" от ")
                + row.value(u"Doc_Date").toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
        // Each row has its own try, so one refusal does not stop the others. An answer other than
        // 1 keeps the name alone; an exception adds its text after a colon.
        try {
            if (CallServer(QStringLiteral("DocDel"), {int(row.asInteger(u"Type")), int(row.asInteger(u"ID"))}).toInt()
                != 1)
                kept << name;
        } catch (const std::exception& e) {
            kept << name + QStringLiteral(": ") + ActionGuard::errorText(e);
        }
    });
    // Marks are cleared and the list is read again before the error is raised, so the user sees
    // the message over the rows that really remain.
    grid()->clearMarks();
    Refresh();
    if (!kept.isEmpty())
        throw UserError(QStringLiteral("Не удалены документы:\n") + kept.join(QLatin1Char('\n')));
}

void TDocList::showCount()
{
    // A closed set counts as 0 documents, which also disables printing.
    const int count = dataSet()->isActive() ? dataSet()->recordCount() : 0;
    SetStatusText(QStringLiteral("Всего документов: %1").arg(count), 1);
    const bool any = count > 0;
    aPrint->setEnabled(any);
}

void ShowDocList(const QVariant& operId, const QVariant& business)
{
    // When a window is already open, the operation and business passed in are not applied to it.
    if (TListWindow::checkRightAndBringForward(kWindowName, Right::Documents))
        return;
    auto* list = new TDocList;
    auto* window = new TListWindow(kWindowName, QStringLiteral("Документы"), list);
    // The first read happens before the window is shown, so a failure leaves no half-filled window
    // on the screen.
    try {
        list->Init(operId, business);
    } catch (const std::exception& e) {
        delete window;
        throw UserError(QStringLiteral("Ошибка при открытии списка документов ") + ActionGuard::errorText(e));
    }
    window->showChild();
}

} // namespace qrt::client
