/*
 * Shows one budget as a tree of sections, items, accounts and counterparties with planned and paid
 * amounts, and lets the user edit, mark, sort, detail and export them. OpenBudget reads the
 * rights, stores its arguments in members and fills the model through loadRows; Refresh replays
 * those members, so a budget has to be opened first. The model calls cell for the text, font,
 * colour and icon it shows. The current row is condensed into a BJTreeRow, from which two rule
 * functions enable the actions. Changes go to server procedures; adding and editing then re-read
 * the rows, while deleting one row takes it out of the model.
 */
#include "frBJTree.h"

#include "ActionGuard.h"
#include "BandedHeader.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "GridExport.h"
#include "KeyParentModel.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "SharedHelpers.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uBJItemProp.h"
#include "uBJSort.h"
#include "uBJTreeProp1.h"
#include "uBJdet.h"
#include "uBalanceSel.h"
#include "uDM.h"
#include "uMultiSelectAcc.h"
#include "uMultiSelectCA.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

// The OrderNum that marks a control row. Such a row gets a warning colour instead of the column
// colours, no percentage and, unless it is fixed, no icon.
constexpr int kControlRow = 4000;
// The item dialog's business when the tree has none.
constexpr int kDefaultItemBusiness = 24;
const QString kAmountFormat = QStringLiteral("### ### ### ##0.00");
// One key for all instances of the tree. m_keepsLayout decides which of them read and write it.
const QString kLayoutKey = QString::fromLatin1(kRegRoot) + QStringLiteral("TfBJTree\\wwqdxDBTreeList1");

// Indexed by BJTreeColumn, so the order must follow that enumeration, as must kCaptions. The two
// slots without a field are the computed columns BJSSS and BJPRC, which cell handles before it
// looks in this array.
const char* const kFields[BJColumnCount]
    = {"Name", "PlanIn", "PlanDelta", "PlanCorrect", "APlan", "S_Pay", "S_Off", "", "Trez", ""};
const char* const kCaptions[BJColumnCount] = {"Название", "На начало периода", "План", "Коррекция", "Итого", "Оплата",
    "Зачет", "Итого", "Отклонение от плана", "% выполнения плана"};

// A null gives an empty cell, which differs from a real zero. A percentage has two decimals and no
// digit grouping, so 87.5 becomes 87.50; other amounts use kAmountFormat.
QString amount(const QVariant& v, bool percent = false)
{
    if (isNullish(v))
        return {};
    return percent ? QString::number(v.toDouble(), 'f', 2) : formatValue(v, FieldType::Float, kAmountFormat);
}

// QVariant::toInt turns a null into 0, which could be taken for a real value. The caller picks a
// fallback that its own test cannot mistake for a key.
int intOr(const QVariant& v, int fallback)
{
    return isNullish(v) ? fallback : v.toInt();
}

// The image of a row: 3 fixed, 18 marked, 1 section, none for a control row,
// 16 counterparty, 17 account, 2 item.
int rowImage(const TKeyParentModel& m, const TKeyParentModel::Node& n)
{
    // The order of the tests is the priority. A fixed row shows 3 whatever else it is, and a
    // section whose OrderNum is 3000 shows 18, not 1. Account and counterparty rows are told from
    // plain items by their own key, so the item image is what remains.
    const int order = intOr(m.value(n, QStringLiteral("OrderNum")), 0);
    if (intOr(m.value(n, QStringLiteral("ExtID")), 0) == kBJFixed)
        return 3;
    if (order == -1 || order == 3000)
        return 18;
    if (intOr(m.value(n, QStringLiteral("id_BJ_Tree")), 0) > 0)
        return 1;
    if (order == kControlRow)
        return -1;
    if (!isNullish(m.value(n, QStringLiteral("id_ContrAgent"))))
        return 16;
    if (!isNullish(m.value(n, QStringLiteral("id_Acc"))))
        return 17;
    return 2;
}

QIcon makeImageIcon(int image)
{
    QStyle* s = QApplication::style();
    switch (image) {
    case 1:
        return s->standardIcon(QStyle::SP_DirIcon);
    case 2:
        return s->standardIcon(QStyle::SP_FileIcon);
    case 3:
        return s->standardIcon(QStyle::SP_MessageBoxWarning);
    case 16:
        return s->standardIcon(QStyle::SP_DirHomeIcon);
    case 17:
        return s->standardIcon(QStyle::SP_DriveHDIcon);
    case 18:
        return s->standardIcon(QStyle::SP_ArrowRight);
    default:
        return {};
    }
}

// The pictures are made once and shared by every row.
QIcon imageIcon(int image)
{
    // Filled on demand, so the style is first asked when a row is painted and the application
    // object exists. An unknown image such as -1 is stored too, as a null icon. The table has no
    // lock and belongs to the GUI thread.
    static QHash<int, QIcon> icons;
    auto it = icons.find(image);
    if (it == icons.end())
        it = icons.insert(image, makeImageIcon(image));
    return it.value();
}

// The display callback handed to the model. It works out everything from the node's fields on each
// call, so it must stay cheap and free of server calls. An invalid QVariant leaves the view's
// default for that role.
QVariant cell(const TKeyParentModel& m, const TKeyParentModel::Node& n, int column, int role)
{
    const auto v = [&](const char* f) { return m.value(n, QString::fromLatin1(f)); };
    const bool section = intOr(v("id_BJ_Tree"), 0) > 0;
    const int order = intOr(v("OrderNum"), 0);
    switch (role) {
    case Qt::DisplayRole:
        switch (column) {
        case BJName:
            return v("Name");
        case BJSSS:
            return amount(BJExecutionTotal(v("S_Pay"), v("S_Off")));
        case BJPRC:
            return amount(BJPercent(v("APlan"), v("Trez"), order), true);
        default:
            return amount(v(kFields[column]));
        }
    case Qt::TextAlignmentRole:
        return column == BJName ? QVariant() : QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
    case Qt::FontRole:
        if (section) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        // Tested before the column colours, so a control row has one colour across its whole
        // width. It turns red when APlan or Trez differs from zero by more than 0.005: 0.01 is
        // red, while 0.004 counts as rounding noise and stays turquoise. Nulls count as no
        // difference.
        if (order == kControlRow) {
            const QVariant aPlan = v("APlan");
            const QVariant trez = v("Trez");
            const bool red = (!isNullish(aPlan) && std::fabs(aPlan.toDouble()) > 0.005)
                || (!isNullish(trez) && std::fabs(trez.toDouble()) > 0.005);
            return red ? QColor(255, 0, 0) : QColor(0, 215, 215);
        }
        if (column == BJPlanCorrect)
            return QColor(229, 229, 229);
        if (column == BJAPlan)
            return QColor(255, 255, 204);
        if (column == BJSSS)
            return QColor(255, 255, 170);
        return {};
    case Qt::DecorationRole:
        return column == BJName ? QVariant(BJRowIcon(m, n)) : QVariant();
    default:
        return {};
    }
}

// The tree's rows as shown (expanded or not), names indented by level, for
// the workbook export; the first column holds the names, the others amounts. Section rows are bold in the tree; the
// workbook shows them plain until the grids offer a tree export that keeps it.
class TreeExportSource : public ExportSource {
public:
    // Takes the rows in the order a fully expanded tree shows them, each parent ahead of its
    // children. With a valid root the list is that row and its branch, the root at level 0;
    // otherwise all top-level rows start at level 0.
    TreeExportSource(TKeyParentModel& model, QTreeView& view, const QModelIndex& root)
        : m_model(model)
        , m_view(view)
    {
        if (root.isValid())
            collect(root, 0);
        else
            for (int r = 0; r < model.rowCount(); ++r)
                collect(model.index(r, 0), 0);
    }
    bool isOpen() const override { return true; }
    // Also records in m_cols which model column stands behind each exported one, which is why
    // m_cols is mutable. With model column 1 hidden, exported column 1 is model column 2.
    // displayText relies on this mapping, so columns() has to run before the cells are read.
    QList<ExportColumn> columns() const override
    {
        QList<ExportColumn> out;
        for (int c = 0; c < m_model.columnCount(); ++c) {
            if (m_view.isColumnHidden(c))
                continue;
            ExportColumn col;
            col.title = m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            col.type = c == BJName ? FieldType::String : FieldType::Float;
            out.append(col);
            m_cols.append(c);
        }
        return out;
    }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override { return displayText(row, column); }
    QString displayText(int row, int column) const override
    {
        const auto& [index, level] = m_rows.at(row);
        const int c = m_cols.value(column, BJName);
        // The text comes from the model's display role, so the workbook gets the same formatted
        // amounts and computed columns as the screen. A name at level 3 is preceded by six spaces.
        const QString text = m_model.data(m_model.index(index.row(), c, index.parent()), Qt::DisplayRole).toString();
        return c == BJName ? QString(level * 2, u' ') + text : text;
    }

private:
    // Depth equals the nesting of the recursion. The indexes are persistent, so they follow their
    // rows if the model inserts or removes others.
    void collect(const QModelIndex& index, int level)
    {
        m_rows.append({index, level});
        for (int r = 0; r < m_model.rowCount(index); ++r)
            collect(m_model.index(r, 0, index), level + 1);
    }
    TKeyParentModel& m_model;
    QTreeView& m_view;
    QList<std::pair<QPersistentModelIndex, int>> m_rows;
    mutable QList<int> m_cols;
};

} // namespace

// Null when both parts are null, so that a row without any execution stays blank instead of
// showing zero. A single null counts as 0: 150 and null give 150.
QVariant BJExecutionTotal(const QVariant& sPay, const QVariant& sOff)
{
    if (isNullish(sPay) && isNullish(sOff))
        return {};
    return (isNullish(sPay) ? 0.0 : sPay.toDouble()) + (isNullish(sOff) ? 0.0 : sOff.toDouble());
}

// The share of the plan that is fulfilled, taking trez as the part still missing: a plan of 200
// with trez 50 gives (200 - 50) / 200 * 100 = 75. A null trez counts as 0 and gives 100. A control
// row, a null plan and a plan nearer to zero than 0.005 give null, the last also avoiding a
// division by zero.
QVariant BJPercent(const QVariant& aPlan, const QVariant& trez, int orderNum)
{
    if (orderNum == kControlRow || isNullish(aPlan) || std::fabs(aPlan.toDouble()) < 0.005)
        return {};
    const double plan = aPlan.toDouble();
    return (plan - (isNullish(trez) ? 0.0 : trez.toDouble())) / plan * 100;
}

// Balance kind 4, used for cash, keeps its sign, so an overdrawn account of -300 opens at -300.
// For the other kinds the side is already known from the kind and the size alone counts: -300
// becomes 300.
double BJOpeningFromBalance(int balanceKind, double amount)
{
    return balanceKind == 4 ? amount : std::fabs(amount);
}

// An invalid root exports the whole tree. The source refers to the model and view without owning
// them and lives just for this call.
void BJTreeToExcel(
    TKeyParentModel& model, QTreeView& view, const QModelIndex& root, const QString& title, QWidget* owner)
{
    TreeExportSource source(model, view, root);
    GridEhToExcel(source, title, owner);
}

// Removes the row and returns the one to select next: the row that moved up into its place, else
// the one before it, else the parent. With five siblings, removing row 2 gives the new row 2,
// removing row 4 gives row 3. When the last top-level row goes, the result is invalid.
QModelIndex BJRemoveRow(TKeyParentModel& model, const QModelIndex& row)
{
    // Parent and position are taken before the removal because row is stale after it; the
    // persistent index survives the change.
    const QPersistentModelIndex parent = row.parent();
    const int at = row.row();
    model.removeNode(row);
    const int left = model.rowCount(parent);
    QModelIndex next = left > at ? model.index(at, 0, parent)
        : left > 0               ? model.index(left - 1, 0, parent)
                                 : QModelIndex(parent);
    if (!next.isValid() && model.rowCount() > 0)
        next = model.index(0, 0);
    return next;
}

// Children are set before their parent, so the parent opens with its branch already in its final
// state. An invalid index walks the whole tree; the invisible root itself cannot be expanded and
// is skipped.
void BJSetExpandedBelow(QTreeView* view, const QModelIndex& index, bool expand)
{
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(index); ++r)
        BJSetExpandedBelow(view, model->index(r, 0, index), expand);
    if (index.isValid())
        view->setExpanded(index, expand);
}

QIcon BJRowIcon(const TKeyParentModel& model, const TKeyParentModel::Node& node)
{
    return imageIcon(rowImage(model, node));
}

// Works from plain values without touching the widget. A section row has a section key above 0 and
// no item key. The rights combine: marks build on group, so they need both 104 and 102, while
// editing needs either 102 or 103. A fixed row cannot be changed, yet its detail, branch and
// export commands stay available.
BJMenuEnabling BJMenuRules(const BJTreeRow& row, const BJTreeRights& rights)
{
    BJMenuEnabling e;
    const bool sectionRow = row.current && row.item <= 0 && row.section > 0;
    e.baseGroups = rights.r104;
    e.group = sectionRow && !row.fixed && rights.r104;
    e.marks = e.group && rights.r102;
    e.adds = e.group && rights.r104;
    e.remove = row.current && !row.fixed && rights.r104;
    e.edit = row.current && (row.item > 0 || row.section > 0) && !row.fixed && (rights.r102 || rights.r103);
    e.detail = row.current && (row.item > 0 || row.account || row.counterparty);
    e.accountCard = row.current && row.account;
    e.settlements = row.current && row.counterparty;
    e.openBranch = row.current && row.hasChildren;
    e.closeBranch = row.current && row.expanded && row.hasChildren;
    e.exportBranch = row.current;
    return e;
}

// The rules for the toolbar as the current row changes. Deleting is stricter than in the menu: a
// user who holds right 104 but neither 102 nor 103 gets it from BJMenuRules and not from here.
BJRowEnabling BJRowChangeRules(const BJTreeRow& row, const BJTreeRights& rights)
{
    BJRowEnabling e;
    e.edit = BJMenuRules(row, rights).edit;
    e.remove = e.edit && rights.r104;
    e.order = e.edit && rights.r102;
    return e;
}

TfBJTree::TfBJTree(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fBJTree1"));
    m_model = new TKeyParentModel(this);
    QStringList captions;
    for (const char* c : kCaptions)
        captions << QString::fromUtf8(c);
    m_model->setColumns(captions);
    // From here on the model calls cell for what it displays; only the captions are stored as
    // columns.
    m_model->setDisplay(cell);

    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    header = new TBandedHeader(tree);
    tree->setHeader(header);
    tree->setModel(m_model);
    header->setBands({{QString(), BJName, BJName}, {QStringLiteral("План"), BJPlanIn, BJAPlan},
        {QStringLiteral("Исполнение"), BJSPay, BJSSS}, {QString(), BJTrez, BJPRC}});
    tree->setColumnWidth(BJName, 260);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    buildActions();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(tree, 1);

    // Connected after setModel, because that call creates the selection model; setting another
    // model later would lose this connection. While m_locating is set the row is changing under
    // program control, and the code doing it applies the rules at the end.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_locating)
            applyRowRules();
    });
    connect(tree, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (!pmTree)
            return;
        // Rights and row state are evaluated just before the menu shows, since expanding a branch
        // changes them without changing the current row. The point is in viewport coordinates,
        // hence the mapping.
        applyMenuRules();
        pmTree->popup(tree->viewport()->mapToGlobal(p));
    });
    // This menu holds the same QAction objects as pmTree, so the same rules serve both.
    connect(pmCreate, &QMenu::aboutToShow, this, [this] { applyMenuRules(); });
    applyRowRules();
}

TfBJTree::~TfBJTree()
{
    // Saved if a budget was opened with the payment column visible. A tree that was never opened
    // therefore cannot overwrite the stored layout with its default one.
    if (m_keepsLayout)
        SaveRegValue(header->saveState(), kLayoutKey, QStringLiteral("Layout"));
}

// Builds an action whose handler is a member function without arguments. The handler runs inside
// ActionGuard::run, so handlers may throw UserError or let server errors pass instead of reporting
// them.
QAction* TfBJTree::makeAction(const QString& name, const QString& caption, void (TfBJTree::*run)())
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, run] { ActionGuard::run([this, run] { (this->*run)(); }); });
    return a;
}

// Each action is created once and then placed in the menus and on the toolbar, so one setEnabled
// call changes all its places. The actions must exist before the menus are filled.
void TfBJTree::buildActions()
{
    aNewBaseIn = makeAction(
        QStringLiteral("aNewBaseIn"), QStringLiteral("Создать базовую группу в доходах"), &TfBJTree::newBaseIn);
    aNewBaseOut = makeAction(
        QStringLiteral("aNewBaseOut"), QStringLiteral("Создать базовую группу в расходах"), &TfBJTree::newBaseOut);
    aNewGroup = makeAction(QStringLiteral("aNewGroup"), QStringLiteral("Создать группу"), &TfBJTree::newGroup);
    aMarkDirect = makeAction(QStringLiteral("aMarkDirect"),
        QStringLiteral("Пометить вложенные  элементы как \"Постоянная величина (переносить при копировании)\""),
        &TfBJTree::markDirect);
    aMarkInState = makeAction(QStringLiteral("aMarkInState"),
        QStringLiteral("Пометить вложенные  элементы как \"Входящее состояние\""), &TfBJTree::markInState);
    aAddDebtors
        = makeAction(QStringLiteral("aAddDebtors"), QStringLiteral("Добавить дебиторов"), &TfBJTree::addDebtors);
    aAddCreditors
        = makeAction(QStringLiteral("aAddCreditors"), QStringLiteral("Добавить кредиторов"), &TfBJTree::addCreditors);
    aAddCash = makeAction(
        QStringLiteral("aAddCash"), QStringLiteral("Добавить остатки денежных средств"), &TfBJTree::addCash);
    aAddItem = makeAction(QStringLiteral("aAddItem"), QStringLiteral("Добавить статью"), &TfBJTree::addItem);
    aAddAcc = makeAction(QStringLiteral("aAddAcc"), QStringLiteral("Добавить счета"), &TfBJTree::addAccounts);
    aAddCA
        = makeAction(QStringLiteral("aAddCA"), QStringLiteral("Добавить контрагентов"), &TfBJTree::addCounterparties);
    aDel = makeAction(QStringLiteral("aDel"), QStringLiteral("Удалить"), &TfBJTree::deleteRow);
    aOpenBranch = makeAction(QStringLiteral("aOpenBranch"), QStringLiteral("Открыть ветку"), &TfBJTree::openBranch);
    aCloseBranch = makeAction(QStringLiteral("aCloseBranch"), QStringLiteral("Закрыть ветку"), &TfBJTree::closeBranch);
    aOpenAll = makeAction(QStringLiteral("aOpenAll"), QStringLiteral("Открыть все"), &TfBJTree::openAll);
    aCloseAll = makeAction(QStringLiteral("aCloseAll"), QStringLiteral("Закрыть все"), &TfBJTree::closeAll);
    aDetail = makeAction(QStringLiteral("aDetail"), QStringLiteral("Детализация"), &TfBJTree::openDetail);
    aAccCard = makeAction(QStringLiteral("aAccCard"), QStringLiteral("Карточка счета"), &TfBJTree::accountCard);
    aSettlements = makeAction(QStringLiteral("aSettlements"), QStringLiteral("Взаиморасчеты"), &TfBJTree::settlements);
    aExportBranch
        = makeAction(QStringLiteral("aExportBranch"), QStringLiteral("Экспортировать ветку"), &TfBJTree::exportBranch);
    aClear = makeAction(QStringLiteral("aClear"), QStringLiteral("Очистить группу"), &TfBJTree::clearGroup);
    aEdit = makeAction(QStringLiteral("aEdit"), QStringLiteral("Редактировать"), &TfBJTree::editRow);
    aRefresh = makeAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), &TfBJTree::Refresh);
    aExcel = makeAction(QStringLiteral("aExcel"), QStringLiteral("В Excel"), &TfBJTree::exportAll);
    aOrder = makeAction(QStringLiteral("aOrder"), QStringLiteral("Упорядочить"), &TfBJTree::orderRows);

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    pmTree->addActions({aNewBaseIn, aNewBaseOut, aNewGroup});
    pmTree->addSeparator();
    pmMarks = pmTree->addMenu(QStringLiteral("Пометки"));
    pmMarks->addActions({aMarkDirect, aMarkInState});
    pmTree->addSeparator();
    pmTree->addActions({aAddDebtors, aAddCreditors, aAddCash});
    pmTree->addSeparator();
    pmTree->addActions({aAddItem, aAddAcc, aAddCA});
    pmTree->addSeparator();
    pmTree->addAction(aDel);
    pmTree->addSeparator();
    pmTree->addActions({aOpenBranch, aCloseBranch, aOpenAll, aCloseAll});
    pmTree->addSeparator();
    pmTree->addActions({aDetail, aAccCard, aSettlements});
    pmTree->addSeparator();
    pmTree->addActions({aExportBranch, aClear, aEdit});

    pmCreate = new QMenu(this);
    pmCreate->setObjectName(QStringLiteral("pmCreate"));
    pmCreate->addActions({aNewBaseIn, aNewBaseOut, aNewGroup});
    pmCreate->addSeparator();
    pmCreate->addActions({aAddDebtors, aAddCreditors, aAddCash});
    pmCreate->addSeparator();
    pmCreate->addActions({aAddItem, aAddAcc, aAddCA});
    pmCreate->addSeparator();
    pmCreate->addActions({aClear, aDel});

    tbCreate = new QToolButton(toolBar);
    tbCreate->setObjectName(QStringLiteral("tbCreate"));
    tbCreate->setText(QStringLiteral("Создать"));
    tbCreate->setPopupMode(QToolButton::InstantPopup);
    tbCreate->setMenu(pmCreate);
    toolBar->addWidget(tbCreate);
    toolBar->addSeparator();
    toolBar->addActions({aEdit, aDel});
    toolBar->addSeparator();
    toolBar->addActions({aRefresh, aExcel, aOrder});
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral("Дата"), toolBar));
    cbDate = new QCheckBox(toolBar);
    cbDate->setObjectName(QStringLiteral("cbDate"));
    toolBar->addWidget(cbDate);
    deDate = new QDateEdit(toolBar);
    deDate->setObjectName(QStringLiteral("deDate"));
    deDate->setCalendarPopup(true);
    deDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    // The edit shows this blank text at its minimum date, so 1900-01-01 serves as "no date".
    // dateParam and OpenBudget compare with minimumDate() for the same reason.
    deDate->setSpecialValueText(QStringLiteral(" "));
    deDate->setMinimumDate(QDate(1900, 1, 1));
    deDate->setDate(deDate->minimumDate()); // no date until the first opening
    toolBar->addWidget(deDate);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel(QStringLiteral("Операция №   "), toolBar));
    edOper = new QLineEdit(toolBar);
    edOper->setObjectName(QStringLiteral("edOper"));
    edOper->setMaximumWidth(100);
    toolBar->addWidget(edOper);
}

void TfBJTree::setColumnVisible(BJTreeColumn column, bool visible)
{
    tree->setColumnHidden(column, !visible);
}

// The typed operation number is translated into its id on each call, so the filter follows the
// edit box without being stored.
QVariant TfBJTree::operParam() const
{
    QVariant id;
    OperNumToID(edOper->text(), id);
    return id;
}

// Null, meaning no date filter, unless the box is ticked and a real date is set.
QVariant TfBJTree::dateParam() const
{
    if (!cbDate->isChecked() || deDate->date() == deDate->minimumDate())
        return {};
    return DayBound(QDateTime(deDate->date(), QTime(0, 0)), true);
}

void TfBJTree::OpenBudget(
    const QVariant& position, int mode, int budget, bool hideToolBar, const QVariant& side, int business)
{
    // Read anew at each opening because they depend on the business. The enabling rules use these
    // cached values and ask the server nothing.
    m_rights.r104 = Server().hasRight(104, business);
    m_rights.r102 = Server().hasRight(102, business);
    m_rights.r103 = Server().hasRight(103, business);
    // The column layout is kept only where "Оплата" is shown (not in the selector).
    if (!m_keepsLayout && !tree->isColumnHidden(BJSPay)) {
        // Set once, so the stored layout is applied at the first such opening and later ones keep
        // what the user has arranged since.
        m_keepsLayout = true;
        const QVariant layout = LoadRegValue(kLayoutKey, QStringLiteral("Layout"));
        if (layout.canConvert<QByteArray>() && !layout.toByteArray().isEmpty())
            header->restoreState(layout.toByteArray());
    }
    // The first opening proposes today's date but leaves the box unticked, so dateParam still
    // returns null until the user asks for the filter.
    if (deDate->date() == deDate->minimumDate()) {
        deDate->setDate(QDate::currentDate());
        cbDate->setChecked(false);
    }
    // Stored ahead of loadRows, which builds its parameters from them, and kept for Refresh, which
    // opens the same budget again.
    m_mode = mode;
    m_business = business;
    m_budget = budget;
    m_side = side;
    m_hideToolBar = hideToolBar;
    aNewBaseIn->setEnabled(true);
    aNewBaseOut->setEnabled(true);
    toolBar->setVisible(!hideToolBar);
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    m_locating = true;
    // A positive position is a section key and a negative one an item key with the sign turned: 12
    // selects section 12, -12 selects item 12. Null and -1 select nothing.
    const int pos = isNullish(position) ? -1 : position.toInt();
    if (pos > 0)
        LocateRow(kBJNoKey, pos);
    else if (pos != -1)
        LocateRow(-pos, kBJNoKey);
    else
        tree->setCurrentIndex(QModelIndex());
    m_locating = false;
    // Called by hand because the row change above was silenced by m_locating.
    applyRowRules();
    // Without the budgets right the tree shows names only.
    m_figures = Server().hasRight(Right::Budgets, QVariant());
    // Comes last since it overrides the toolbar visibility set from hideToolBar above.
    if (!m_figures) {
        tree->setContextMenuPolicy(Qt::NoContextMenu);
        toolBar->setVisible(false);
        for (int c = BJName + 1; c < BJColumnCount; ++c)
            tree->setColumnHidden(c, true);
        header->setBandsVisible(false);
    }
}

// Sends the budget and both filters to the provider and rebuilds the model, linking each row to
// its section through PID. The data set ends with this function, and model indexes taken before
// the call are not to be used after it.
void TfBJTree::loadRows()
{
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBJTree"));
    rows.setParam(u"@id_BJ_Obj", m_budget);
    rows.setParam(u"@isDeb", m_side);
    rows.setParam(u"@Mode", m_mode);
    rows.setParam(u"@id_Oper", operParam());
    rows.setParam(u"@DateRep", dateParam());
    rows.open();
    m_model->load(rows, QStringLiteral("id_BJ_Tree"), QStringLiteral("PID"));
}

// An invalid index just clears the current row. For a valid one, scrollTo also opens the collapsed
// parents, which matters because the callers have usually collapsed the tree.
void TfBJTree::selectIndex(const QModelIndex& index)
{
    tree->setCurrentIndex(index);
    if (index.isValid()) {
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        tree->scrollTo(index);
    }
}

// Selects the first row that carries either key; callers pass kBJNoKey for the one they do not
// know. If no row matches, the tree is left without a current row, so callers test currentIndex()
// before using it.
void TfBJTree::LocateRow(int itemKey, int sectionKey)
{
    tree->selectionModel()->clearSelection();
    tree->setCurrentIndex(QModelIndex());
    // Two negative keys name no row at all, and the first row is taken instead.
    if (itemKey < 0 && sectionKey < 0) {
        selectIndex(m_model->index(0, 0));
        return;
    }
    const int n = m_model->findNode([&](const TKeyParentModel::Node& node) {
        // A row without the key is read as kBJNoKey - 1, so it never equals the kBJNoKey passed
        // for an unknown key. With kBJNoKey itself as fallback, a search for section 12 would stop
        // at the first row that has no item key.
        return intOr(m_model->value(node, QStringLiteral("id_BJ_Item")), kBJNoKey - 1) == itemKey
            || intOr(m_model->value(node, QStringLiteral("id_BJ_Tree")), kBJNoKey - 1) == sectionKey;
    });
    if (n >= 0)
        selectIndex(m_model->indexOfNode(n));
}

// Moved to column 0 because tree children and the expanded state belong to that column, whichever
// cell the user clicked.
QModelIndex TfBJTree::currentIndex() const
{
    const QModelIndex i = tree->currentIndex();
    return i.isValid() ? i.siblingAtColumn(0) : i;
}

QVariant TfBJTree::currentValue(const QString& field) const
{
    return m_model->value(currentIndex(), field);
}

// A snapshot for the rule functions. Missing keys become -2, which fails their "above 0" tests,
// and without a current row the default record is returned.
BJTreeRow TfBJTree::currentRow() const
{
    BJTreeRow r;
    const QModelIndex i = currentIndex();
    if (!i.isValid())
        return r;
    r.current = true;
    r.section = intOr(currentValue(QStringLiteral("id_BJ_Tree")), -2);
    r.item = intOr(currentValue(QStringLiteral("id_BJ_Item")), -2);
    r.fixed = intOr(currentValue(QStringLiteral("ExtID")), 0) == kBJFixed;
    r.account = !isNullish(currentValue(QStringLiteral("id_Acc")));
    r.counterparty = !isNullish(currentValue(QStringLiteral("id_ContrAgent")));
    r.hasChildren = m_model->rowCount(i) > 0;
    r.expanded = tree->isExpanded(i);
    return r;
}

// Account and counterparty are tested before the item, since their rows carry an item key as well:
// deleteRow and editRow address them by GetItemKey. A row with none of the three keys counts as a
// section.
BJRowKind TfBJTree::GetRowKind() const
{
    if (!currentIndex().isValid())
        return BJNoRow;
    if (!isNullish(currentValue(QStringLiteral("id_Acc"))))
        return BJAccItem;
    if (!isNullish(currentValue(QStringLiteral("id_ContrAgent"))))
        return BJCAItem;
    if (!isNullish(currentValue(QStringLiteral("id_BJ_Item"))))
        return BJItem;
    return BJSection;
}

// Gives -2 both without a current row and on a row that has no section key; GetItemKey does the
// same for items. Server calls that need a real key rely on the enabling rules having excluded
// these cases.
int TfBJTree::GetSectionKey() const
{
    return currentIndex().isValid() ? intOr(currentValue(QStringLiteral("id_BJ_Tree")), -2) : -2;
}

int TfBJTree::GetItemKey() const
{
    return currentIndex().isValid() ? intOr(currentValue(QStringLiteral("id_BJ_Item")), -2) : -2;
}

QString TfBJTree::GetRowName() const
{
    return currentValue(QStringLiteral("Name")).toString();
}

// Runs each time one of the two menus opens. It sets the shared actions, so the toolbar buttons
// for edit and delete take the menu's state until applyRowRules runs again.
void TfBJTree::applyMenuRules()
{
    const BJMenuEnabling e = BJMenuRules(currentRow(), m_rights);
    aNewBaseIn->setEnabled(e.baseGroups);
    aNewBaseOut->setEnabled(e.baseGroups);
    aNewGroup->setEnabled(e.group);
    aMarkDirect->setEnabled(e.marks);
    aMarkInState->setEnabled(e.marks);
    pmMarks->setEnabled(e.marks);
    for (QAction* a : {aAddItem, aAddAcc, aAddCA, aAddDebtors, aAddCreditors, aAddCash, aClear})
        a->setEnabled(e.adds);
    aDel->setEnabled(e.remove);
    aEdit->setEnabled(e.edit);
    aDetail->setEnabled(e.detail);
    aAccCard->setEnabled(e.accountCard);
    aSettlements->setEnabled(e.settlements);
    aOpenBranch->setEnabled(e.openBranch);
    aCloseBranch->setEnabled(e.closeBranch);
    aExportBranch->setEnabled(e.exportBranch);
}

// The short form for a change of row: it touches the three toolbar actions that depend on the row
// and leaves the rest to applyMenuRules.
void TfBJTree::applyRowRules()
{
    const BJRowEnabling e = BJRowChangeRules(currentRow(), m_rights);
    aEdit->setEnabled(e.edit);
    aDel->setEnabled(e.remove);
    aOrder->setEnabled(e.order);
}

// Re-reads the budget and returns to the same row by key, because its index does not survive the
// reload. The current row is expanded again if it was; other branches stay collapsed.
void TfBJTree::Refresh()
{
    const QModelIndex i = currentIndex();
    const bool expanded = i.isValid() && tree->isExpanded(i);
    int itemKey = kBJNoKey;
    int sectionKey = kBJNoKey;
    if (i.isValid()) {
        if (GetRowKind() == BJSection) {
            sectionKey = GetSectionKey();
            if (sectionKey == -1)
                sectionKey = kBJNoKey;
        } else {
            itemKey = GetItemKey();
        }
    }
    m_locating = true;
    try {
        OpenBudget(GetSectionKey(), m_mode, m_budget, m_hideToolBar, m_side, m_business);
    } catch (...) {
        m_locating = false;
        // After a failed re-read the row is selected again before the error goes on, so the user
        // is not left without a current row.
        LocateRow(itemKey, sectionKey);
        throw;
    }
    m_locating = false;
    LocateRow(itemKey, sectionKey);
    if (expanded && currentIndex().isValid())
        tree->expand(currentIndex());
    applyRowRules();
}

int TfBJTree::itemBusiness() const
{
    return m_business > 0 ? m_business : kDefaultItemBusiness;
}

// Lighter than Refresh: it re-reads the rows alone, keeping rights, layout and filters. m_locating
// is not set, so selecting the item applies the row rules through the selection signal.
void TfBJTree::reopenOnItem(int item)
{
    {
        WaitCursor wait;
        loadRows();
    }
    tree->collapseAll();
    LocateRow(item, kBJNoKey);
}

void TfBJTree::newSection(const QVariant& parent, bool side)
{
    int id = -1;
    if (!EditBJTree(id, m_budget, parent, side, m_business))
        return;
    // Refresh comes first because the new section is not in the model yet and because it goes back
    // to the old row; LocateRow then moves on to the new section.
    Refresh();
    LocateRow(-8, id);
    if (currentIndex().isValid())
        tree->expand(currentIndex());
}

void TfBJTree::newBaseIn()
{
    // A null parent makes it a base group; true puts it on the income side, false in newBaseOut on
    // the expense side.
    newSection(QVariant(), true);
}

void TfBJTree::newBaseOut()
{
    newSection(QVariant(), false);
}

void TfBJTree::newGroup()
{
    // The new group lies under the current section and inherits its side from isDeb.
    newSection(GetSectionKey(), currentValue(QStringLiteral("isDeb")).toBool());
}

void TfBJTree::editRow()
{
    if (GetRowKind() == BJSection) {
        int id = GetSectionKey();
        if (EditBJTree(id, m_budget, QVariant(), true, m_business))
            Refresh();
        return;
    }
    int id = GetItemKey();
    // On an item row the owning section is in PID; GetSectionKey would give -2 there. In addItem
    // the current row is the section itself, so its own key is used.
    const int section = intOr(currentValue(QStringLiteral("PID")), -1);
    if (EditBJItem(id, itemBusiness(), GetRowKind(), section, currentValue(QStringLiteral("isDeb")).toBool()))
        reopenOnItem(id);
}

void TfBJTree::addItem()
{
    int id = -1;
    if (EditBJItem(id, itemBusiness(), BJItem, GetSectionKey(), currentValue(QStringLiteral("isDeb")).toBool()))
        reopenOnItem(id);
}

// Adds one item for each picked object in a single server transaction, so an error on the third
// object does not leave the first two behind. The id goes into the account or the counterparty
// argument according to account, and the other one is null.
void BJAddObjectItems(int section, const QList<BJPickedObject>& objects, bool account, bool needCalc, int balanceKind)
{
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            for (const BJPickedObject& o : objects) {
                // Balance kind 0 means the objects were not picked from a balance, and the opening
                // amount is sent as null, not as 0. A creditor, kind 2, with -300 is sent as 300.
                const QVariant planIn
                    = balanceKind > 0 ? QVariant(BJOpeningFromBalance(balanceKind, o.amount)) : QVariant();
                CallServer(QStringLiteral("BJ_ItemEdit"),
                    {-1, section, o.name, account ? QVariant() : o.id, account ? o.id : QVariant(), planIn, QVariant(),
                        needCalc, QVariant(), false, false});
            }
        });
}

void TfBJTree::addAccounts()
{
    QList<BJPickedObject> picked;
    // Taken before the dialog opens, so the accounts go to the section the command was given on.
    // The amount of 0 stored with each pick is not used, as balance kind 0 is passed on.
    const int section = GetSectionKey();
    if (!PickAccounts(m_business, [&](const QVariant& id, const QString& name) { picked.append({id, name, 0}); }))
        return;
    BJAddObjectItems(section, picked, true, true, 0);
    Refresh();
}

void TfBJTree::addCounterparties()
{
    QList<BJPickedObject> picked;
    const int section = GetSectionKey();
    if (!PickContrAgents(m_business, [&](const QVariant& id, const QString& name) { picked.append({id, name, 0}); }))
        return;
    BJAddObjectItems(section, picked, false, true, 0);
    Refresh();
}

// Shared by the debtor (1), creditor (2) and cash (4) commands. The balance is taken as of the
// budget's start date, asked from the server. Kind 4 yields accounts and the others
// counterparties; the opening amount comes from the picked sum, and needCalc is false here, unlike
// in the plain account and counterparty commands.
void TfBJTree::addFromBalance(int kind)
{
    const int section = GetSectionKey();
    const QVariant start = CallServer(QStringLiteral("BJ_ObjDateStart"), {m_budget});
    QList<BJPickedObject> picked;
    if (!PickBalanceObjects(m_business, start, kind, [&](const QVariant& id, const QString& name, double sum) {
            picked.append({id, name, sum});
        }))
        return;
    BJAddObjectItems(section, picked, kind == 4, false, kind);
    Refresh();
}

void TfBJTree::addDebtors()
{
    addFromBalance(1);
}

void TfBJTree::addCreditors()
{
    addFromBalance(2);
}

void TfBJTree::addCash()
{
    addFromBalance(4);
}

void TfBJTree::deleteRow()
{
    const BJRowKind kind = GetRowKind();
    if (kind == BJNoRow)
        return;
    // Account and counterparty rows share the last wording, though they are deleted through
    // BJ_ItemDel like items.
    const QString what = kind == BJSection ? QStringLiteral("Удалить группу ")
        : kind == BJItem                   ? QStringLiteral("Удалить статью ")
                                           : QStringLiteral("Удалить объект ");
    DialogRequest q;
    q.icon = QMessageBox::Warning;
    q.caption = QStringLiteral("Подтвердите удаление");
    q.text = what + u'"' + GetRowName() + QStringLiteral("\"?");
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    if (DialogService::ask(q, this) != QMessageBox::Yes)
        return;
    const QVariant result = kind == BJSection ? CallServer(QStringLiteral("BJ_TreeDel"), {GetSectionKey()})
                                              : CallServer(QStringLiteral("BJ_ItemDel"), {GetItemKey()});
    // The procedure reports a refusal by returning -1. Throwing here leaves the row in the model,
    // which then still agrees with the server; a null result converts to 0 and passes.
    if (result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при удалении"));
    // The row is taken out locally instead of calling Refresh, so the open branches stay open and
    // no second server call is needed.
    selectIndex(BJRemoveRow(*m_model, currentIndex()));
    tree->setFocus();
    applyRowRules();
}

void TfBJTree::clearGroup()
{
    DialogRequest q;
    q.icon = QMessageBox::Warning;
    q.caption = QStringLiteral("Подтвердите очистку");
    q.text = QStringLiteral("Очистить группу \"") + GetRowName() + QStringLiteral("\"?");
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    if (DialogService::ask(q, this) != QMessageBox::Yes)
        return;
    const QModelIndex group = currentIndex();
    // Collected before the first server call. Just the direct children are listed, a nested
    // section being handed over whole to BJ_TreeDel; a row with neither key above 0 has nothing to
    // delete and is passed over.
    QList<std::pair<bool, int>> children; // section?, id
    for (int r = 0; r < m_model->rowCount(group); ++r) {
        const QModelIndex c = m_model->index(r, 0, group);
        const int section = intOr(m_model->value(c, QStringLiteral("id_BJ_Tree")), 0);
        const int item = intOr(m_model->value(c, QStringLiteral("id_BJ_Item")), 0);
        if (section > 0)
            children.append({true, section});
        else if (item > 0)
            children.append({false, item});
    }
    // One transaction for all children: if one deletion fails, the error leaves before Refresh and
    // the group is not half emptied.
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            for (const auto& [section, id] : children)
                CallServer(section ? QStringLiteral("BJ_TreeDel") : QStringLiteral("BJ_ItemDel"), {id});
        });
    Refresh();
}

void TfBJTree::markDirect()
{
    mark(true);
}

void TfBJTree::markInState()
{
    mark(false);
}

// Unlike clearGroup, it reaches items at any depth below the current row. The row itself is not
// included.
void TfBJTree::mark(bool direct)
{
    DialogRequest q;
    q.icon = QMessageBox::Warning;
    q.caption = QStringLiteral("Подтвердите действие");
    q.text = QStringLiteral("Пометить все элементы в группе \"") + GetRowName()
        + (direct ? QStringLiteral("\" как постоянные величины?") : QStringLiteral("\" как входящее состояние?"));
    q.buttons = QMessageBox::Yes | QMessageBox::No;
    q.defaultButton = QMessageBox::No;
    if (DialogService::ask(q, this) != QMessageBox::Yes)
        return;
    QList<int> items;
    // A std::function because the lambda has to call itself by name. It descends into each child,
    // fixed ones included, so items under a skipped row are still found.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex c = m_model->index(r, 0, parent);
            const int item = intOr(m_model->value(c, QStringLiteral("id_BJ_Item")), 0);
            // A fixed item is not changed; the rest are marked.
            if (item > 0 && intOr(m_model->value(c, QStringLiteral("ExtID")), 0) != kBJFixed)
                items.append(item);
            walk(c);
        }
    };
    walk(currentIndex());
    {
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [&] {
                // One flag is sent as true and the other as null, not false: item 7 goes out as
                // {7, true, null} for a constant and {7, null, true} for an opening state.
                for (int item : std::as_const(items))
                    CallServer(QStringLiteral("BJ_ItemEdit_Check"),
                        {item, direct ? QVariant(true) : QVariant(), direct ? QVariant() : QVariant(true)});
            });
    }
    DialogService::information(
        QString(), QStringLiteral("Помечено ") + QString::number(items.size()) + QStringLiteral(" элементов"), this);
}

// The title follows the most specific key: account, then counterparty, then item. The operation
// and date filters of the toolbar are passed on, so the detail is drawn up under the same
// conditions as the tree.
void TfBJTree::openDetail()
{
    QVariant acc = currentValue(QStringLiteral("id_Acc"));
    QVariant ca = currentValue(QStringLiteral("id_ContrAgent"));
    QVariant item = currentValue(QStringLiteral("id_BJ_Item"));
    QString title = QStringLiteral("Детализация ");
    if (!isNullish(acc))
        title += QStringLiteral("по счету ");
    else if (!isNullish(ca))
        title += QStringLiteral("по контрагенту ");
    else
        title += QStringLiteral("по статье ");
    // An account or counterparty row also has an item key; it is dropped so that the detail is
    // selected by the object alone.
    if (!isNullish(acc) || !isNullish(ca))
        item = QVariant();
    title += u'"' + GetRowName() + u'"';
    ShowBJDetail(title, m_business, m_budget, acc, ca, item, operParam(), dateParam());
}

void TfBJTree::accountCard()
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = currentValue(QStringLiteral("id_Acc"));
    // With the box ticked, the report covers that single day; otherwise InitParamBlnc's dates
    // stand.
    if (cbDate->isChecked())
        p.DateFrom = p.DateTo = QDateTime(deDate->date(), QTime(0, 0));
    // The report service is a callable that may be unset. Calling an empty std::function would
    // throw an error without a useful text, so it is tested first.
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Карточка счета недоступна"));
    Catalogue().services.showReport(QStringLiteral("ShowAccCard_v2"), p, 0);
}

// The counterpart of accountCard for a counterparty row, with the same date rule and the same test
// for the service.
void TfBJTree::settlements()
{
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_ContrAgent = currentValue(QStringLiteral("id_ContrAgent"));
    if (cbDate->isChecked())
        p.DateFrom = p.DateTo = QDateTime(deDate->date(), QTime(0, 0));
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Взаиморасчеты недоступны"));
    Catalogue().services.showReport(QStringLiteral("ShowBalance_v2"), p, 0);
}

void TfBJTree::exportAll()
{
    // The invalid index stands for the whole tree; exportBranch passes the current row instead and
    // uses its name as the title.
    BJTreeToExcel(*m_model, *tree, QModelIndex(), QStringLiteral("Бюджет "), this);
}

void TfBJTree::exportBranch()
{
    BJTreeToExcel(*m_model, *tree, currentIndex(), GetRowName(), this);
}

void TfBJTree::orderRows()
{
    // One of the two keys names the row and the other is -1. The tree is re-read only when
    // SortBJSiblings returns true, which spares a reload after a cancelled dialog.
    const bool ok = GetRowKind() == BJSection ? SortBJSiblings(-1, GetSectionKey()) : SortBJSiblings(GetItemKey(), -1);
    if (ok)
        Refresh();
}

void TfBJTree::openBranch()
{
    // Acts on the current row and all levels below it, whereas openAll and closeAll ignore the
    // current row.
    BJSetExpandedBelow(tree, currentIndex(), true);
}

void TfBJTree::closeBranch()
{
    BJSetExpandedBelow(tree, currentIndex(), false);
}

void TfBJTree::openAll()
{
    tree->expandAll();
}

void TfBJTree::closeAll()
{
    tree->collapseAll();
}

} // namespace qrt::client
