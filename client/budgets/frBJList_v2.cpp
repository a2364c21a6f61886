/*
 * Shows the yearly budgets of one business in a grid with the tree of the current one beneath it,
 * and runs the create, edit, copy and delete commands on them. Choosing a business leads through
 * chooseBusiness to Reload, which caches the rights, re-reads the rows for the business and year
 * and calls rowChanged, which opens the tree. Cursor moves and data changes reach rowChanged too,
 * so m_reloading holds it back during a re-read and m_shown keeps it from opening the same budget
 * twice.
 */
#include "frBJList_v2.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "frBJTree_v2.h"
#include "uBJTreeEdit_v2.h"
#include "uDM.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Common prefix of the registry keys of this window. The constructor loads the splitter position
// from the same key the destructor saves it to, so both must be changed together.
const QString kYearListRoot = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\");

} // namespace

BJListV2Enabling BJListV2Rules(bool hasRows, bool business, bool r100, bool r101, bool r102)
{
    // The values are matched to the fields by position (add, edit, copy, remove). All are bool, so
    // reordering the struct would still compile and silently swap the rules.
    return {business && r100, hasRows && r102, hasRows && r100, hasRows && r101};
}

QList<int> BJListYears(int currentYear)
{
    QList<int> years;
    // BJListYears(2013) gives 2011, 2012, 2013; for 2010 the loop never runs and the list is
    // empty.
    for (int y = 2011; y <= currentYear; ++y)
        years << y;
    return years;
}

TfBJList_v2::TfBJList_v2(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setObjectName(QStringLiteral("TfBJList_v2"));
    setProvider(QStringLiteral("dsBJList2"), QStringLiteral("id_BJ_Obj"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 277),
        ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Создан|Дата"), 100, QStringLiteral("dd-mm-yyyy")),
        ListColumn(QStringLiteral("CreatorFIO"), QStringLiteral("Создан|Сотрудник"), 114)});
    grid()->setMultiSelect(false);
    grid()->setTitleButtons(true);
    addBusinessSelector(Right::Budgets);

    auto* pnYear = new QWidget(this);
    auto* row = new QHBoxLayout(pnYear);
    row->setContentsMargins(0, 0, 0, 0);
    cbYear = new QComboBox(pnYear);
    cbYear->setObjectName(QStringLiteral("cbYear"));
    for (int y : BJListYears(QDate::currentDate().year()))
        cbYear->addItem(QString::number(y), y);
    // The last entry is the current year. With no entries the index becomes -1, which year()
    // reports as -1.
    cbYear->setCurrentIndex(cbYear->count() - 1);
    row->addWidget(new QLabel(QStringLiteral("Год"), pnYear));
    row->addWidget(cbYear);
    row->addStretch(1);
    addTopWidget(pnYear);
    addNameFilter(QStringLiteral("Name"));
    // Typed text is turned to upper case in place. setText moves the cursor to the end, so its
    // position is put back; textEdited is not emitted for setText, so this handler does not call
    // itself.
    connect(nameFilterEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = nameFilterEdit()->cursorPosition();
            nameFilterEdit()->setText(upper);
            nameFilterEdit()->setCursorPosition(pos);
        }
    });

    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { add(); }, [this] { return rules().add; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { edit(); }, [this] { return rules().edit; },
        true);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"), [this] { copy(); }, [this] { return rules().copy; });
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { Reload(-1); });
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { remove(); }, [this] { return rules().remove; });
    // Deleting is offered in the context menu but not on the toolbar. The menu is then refilled by
    // hand, without the copy and refresh actions.
    toolBar()->removeAction(aDel);
    QMenu* menu = popupMenu();
    menu->clear();
    menu->addAction(aAdd);
    menu->addAction(aDel);
    menu->addSeparator();
    menu->addAction(aEdit);

    fBJTree1 = new TfBJTree_v2(this);
    fBJTree1->setEnabled(false);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(detachList());
    Splitter1->addWidget(fBJTree1);
    Splitter1->setStretchFactor(1, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(Splitter1, 1);

    // Both signals may fire for one change; rowChanged tolerates that by comparing the budget with
    // m_shown.
    connect(dataSet(), &ClientDataSet::cursorMoved, this, [this] { ActionGuard::run([this] { rowChanged(); }); });
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { ActionGuard::run([this] { rowChanged(); }); });
    loadStateUnder(kYearListRoot + QStringLiteral("TBJList_v2\\TfBJList_v2"));
    LoadSplitterPos(Splitter1, kYearListRoot + QStringLiteral("Splitter1TBJList_v2\\TfBJList_v2"));
    updateActions();
}

TfBJList_v2::~TfBJList_v2()
{
    SaveSplitterPos(Splitter1, kYearListRoot + QStringLiteral("Splitter1TBJList_v2\\TfBJList_v2"));
}

int TfBJList_v2::year() const
{
    return cbYear->currentIndex() < 0 ? -1 : cbYear->currentData().toInt();
}

int TfBJList_v2::currentBudget() const
{
    const QVariant id = currentValue(u"id_BJ_Obj");
    return isNullish(id) ? 0 : id.toInt();
}

BJListV2Enabling TfBJList_v2::rules()
{
    const bool hasRows = dataSet()->isActive() && !dataSet()->isEmpty();
    return BJListV2Rules(hasRows, m_business >= 0, m_r100, m_r101, m_r102);
}

void TfBJList_v2::businessChosen(const QVariant& business)
{
    if (!isNullish(business))
        chooseBusiness(business.toInt());
}

void TfBJList_v2::chooseBusiness(int business)
{
    // Choosing the same business again costs no server call and keeps the current row.
    if (business == m_business)
        return;
    // Must stay ahead of the assignment: when the right is refused by an exception, m_business
    // still matches the rows on screen.
    DM().CheckRight(Right::Budgets, business);
    m_business = business;
    Reload(-1);
}

void TfBJList_v2::Reload(int budget)
{
    // rules() works from these cached flags, so they are refreshed before rowChanged updates the
    // actions.
    m_r100 = Server().hasRight(100, m_business);
    m_r102 = Server().hasRight(102, m_business);
    m_r101 = Server().hasRight(101, m_business);
    // Read before the data set is closed, since afterwards there is no current row to take the
    // budget from.
    const int id = budget == -1 ? currentBudget() : budget;
    ClientDataSet* ds = dataSet();
    {
        WaitCursor wait;
        m_reloading = true;
        try {
            ds->close();
            ds->setParamIfExists(u"@id_business", m_business);
            ds->setParamIfExists(u"@Year", year());
            ds->open();
        } catch (...) {
            // Left set, the flag would make each later rowChanged return at once and the tree
            // would stop following the list.
            m_reloading = false;
            throw;
        }
        applyNameFilter();
        // A budget that is gone, or hidden by the name filter, leaves the cursor on the first row.
        if (!ds->locate(QStringLiteral("id_BJ_Obj"), id))
            ds->first();
        m_reloading = false;
    }
    // currentBudget() gives 0 for an empty list, so -2 stands for "nothing shown" and makes
    // rowChanged reopen the tree even if the budget is the same as before.
    m_shown = -2;
    rowChanged();
}

void TfBJList_v2::rowChanged()
{
    if (m_reloading)
        return;
    updateActions();
    const bool empty = !dataSet()->isActive() || dataSet()->isEmpty();
    const int id = empty ? 0 : currentBudget();
    if (id == m_shown)
        return;
    m_shown = id;
    fBJTree1->setEnabled(!empty);
    fBJTree1->OpenBudget(year(), -1, id, m_business);
}

void TfBJList_v2::add()
{
    int id = -1;
    const bool saved = EditBJObj_v2(id, m_business, false);
    // Re-reads after a cancelled dialog as well, then standing on the row that was current.
    Reload(saved ? id : -1);
}

void TfBJList_v2::edit()
{
    int id = currentBudget();
    if (EditBJObj_v2(id, m_business, false))
        Reload(id);
}

void TfBJList_v2::copy()
{
    // Kept apart from id, which the dialog takes over: BJ_Copy needs the old budget as well as the
    // new one.
    const int source = currentBudget();
    int id = source;
    if (!EditBJObj_v2(id, m_business, true))
        return;
    try {
        WaitCursor wait;
        CallServer(QStringLiteral("BJ_Copy"), {source, id});
    } catch (...) {
        // The copy made nothing: the new, empty budget goes too.
        try {
            CallServer(QStringLiteral("BJ_ObjDel"), {id});
        } catch (...) {
        }
        // A failed clean-up is swallowed above so that the error rethrown here is that of BJ_Copy.
        Reload(source);
        throw;
    }
    Reload(id);
}

void TfBJList_v2::remove()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить бюджет?"), true,
            QMessageBox::Question, this))
        return;
    const int id = currentBudget();
    try {
        CallServer(QStringLiteral("BJ_ObjDel"), {id});
    } catch (...) {
        Reload(-1);
        throw;
    }
    // The deleted budget is still current in the old rows, so Reload looks for it, does not find
    // it and goes to the first row.
    Reload(-1);
}

BudgetChoice CurrentYearBudget()
{
    TListWindow* window = TListWindow::find(QStringLiteral("TBJList_v2"));
    auto* list = window ? qobject_cast<TfBJList_v2*>(window->content()) : nullptr;
    if (!list)
        return {};
    // With the window open but its list empty, the budget is 0 while the business is still given.
    return {list->currentBudget(), list->business()};
}

void ShowBJList_v2()
{
    // The right is checked before a frame is built, and a true result means there is no window
    // left to open.
    if (TListWindow::checkRightAndBringForward(QStringLiteral("TBJList_v2"), Right::Budgets))
        return;
    auto* frame = new TfBJList_v2;
    (new TListWindow(QStringLiteral("TBJList_v2"), QStringLiteral("Бюджет на год"), frame))->showChild();
}

} // namespace qrt::client
