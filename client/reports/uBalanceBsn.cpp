/*
 * Shows the balance of one business as a tree, opens cards and detail windows from its rows, and
 * can close the accounting period. Every read or close goes through LoadBalance, which sets the
 * parameters of a server provider, opens the dataset and, for a read, refills the tree, formats
 * its cells and updates the actions. The tree is bound to cdsBal, while closing uses a second
 * dataset so the rows on screen stay put. m_mode 0 means the balance proper; any other value turns
 * the window into the counterparties' state, with fewer controls. The form chosen in ComboBox1
 * (index 1 is the financial one) decides the start date sent, the change columns and which detail
 * window a row offers.
 */
#include "uBalanceBsn.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataTree.h"
#include "DialogService.h"
#include "MomentPickers.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uBlnDetail_2.h"
#include "uBlnDetail_3.h"
#include "uDM.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QStandardItemModel>
#include <QToolBar>
#include <QTreeView>

#include <cmath>

namespace qrt::client {

namespace {

// Starting value of m_sumFormat and the fixed format of the other amount columns, which the
// six-decimal shortcut leaves alone.
const QString kSumFormat = QStringLiteral("### ### ### ##0.00");
const QString kBalanceKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TBalanceBsn");
// Columns of the tree: name, sum, previous value, change, then Val/Delta 1..5.
enum { ColName, ColSum, ColOld, ColDelta, ColCur };
// The check row shows as balanced below this (screen and paper alike).
constexpr double kCheckTolerance = 0.005;

// An amount as its magnitude in the format, "-" right before the digits.
QString signedText(const QVariant& v, const QString& format)
{
    // A null amount gives an empty cell, which keeps it apart from a real zero.
    if (isNullish(v))
        return {};
    // The sign is dropped when the rounded text equals that of zero: -0.004 with two decimals
    // shows as plain zero, while -0.01 keeps its minus.
    const double x = valueAsFloat(v);
    const QString text = formatNumber(format, std::fabs(x)).trimmed();
    return x < 0 && text != formatNumber(format, 0.0).trimmed() ? u'-' + text : text;
}

// Reads a field that may be null. Row kinds fall back to 0, which matches no kind used here;
// business ids are read with -1, so that a missing one fails the "> 0" tests.
int intOf(const QVariant& v, int fallback = 0)
{
    return isNullish(v) ? fallback : int(valueAsInteger(v));
}

// Row kinds that may be put on or taken off the first level. UpdateActions also wants a suitable
// id on the row before it enables either action.
bool isMovableKind(int ordNum)
{
    static const QSet<int> kinds{20, 30, 40, 45, 50, 60, 70, 91, 120, 140};
    return kinds.contains(ordNum);
}

} // namespace

// The order matters: the tree must exist before the handlers that use it are connected, and the
// saved check boxes are restored after that, because setChecked can fire a handler that hides or
// shows tree columns.
TBalanceBsn::TBalanceBsn(int mode)
    : TReportWindow(QStringLiteral("TBalanceBsn"), QStringLiteral("Баланс"), QStringLiteral("qz26TBalanceBsn"))
    , m_mode(mode)
    , m_sumFormat(kSumFormat)
{
    setObjectName(QStringLiteral("BalanceBsn"));
    resize(900, 650);
    cdsBal.setSource(ServerProviders());
    cdsBal.setProviderName(QStringLiteral("dsBal_v2"));
    // Same provider as cdsBal; the @ClosePeriod parameter tells a close from a read.
    ClientDataSet1.setSource(ServerProviders());
    ClientDataSet1.setProviderName(QStringLiteral("dsBal_v2"));

    auto* top = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->SetUID(Right::Reports);
    top->addWidget(fBsnSelector1);
    lbKind = new QLabel(QStringLiteral("Вид"), this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("Производственная форма баланса"), QStringLiteral("Финансовая форма баланса")});
    // Set before the handler is connected, so nothing reacts to it here; the end of the
    // constructor applies the matching state by hand.
    ComboBox1->setCurrentIndex(1);
    top->addWidget(lbKind);
    top->addWidget(ComboBox1);
    top->addStretch(1);
    mainLayout()->addLayout(top);

    auto* moments = new QHBoxLayout;
    pickFrom = new TMomentPickers(QStringLiteral("Дата c"), false, false, this);
    pickTo = new TMomentPickers(QStringLiteral("Дата"), true, true, this);
    // Closing the period is offered only while this date is unchecked, see UpdateActions.
    pickTo->setDateChecked(false);
    moments->addWidget(pickFrom);
    moments->addWidget(pickTo);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    BitBtn3 = new QPushButton(QStringLiteral("Закрыть период"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    moments->addWidget(Button1);
    moments->addWidget(BitBtn3);
    moments->addStretch(1);
    mainLayout()->addLayout(moments);

    auto* options = new QHBoxLayout;
    options->addWidget(new QLabel(QStringLiteral("Помещать в \"Незначительные суммы\" при задолженности до"), this));
    RxCalcEdit1 = new QDoubleSpinBox(this);
    RxCalcEdit1->setRange(0, 1e12);
    RxCalcEdit1->setDecimals(2);
    options->addWidget(RxCalcEdit1);
    cbDeltaz = new QCheckBox(QStringLiteral("Изменениe"), this);
    cbCurRez = new QCheckBox(QStringLiteral("Повалютные остатки"), this);
    options->addWidget(cbDeltaz);
    options->addWidget(cbCurRez);
    Edit1 = new QLineEdit(this);
    Edit1->setPlaceholderText(QStringLiteral("Введите текст для поиска..."));
    options->addWidget(Edit1, 1);
    mainLayout()->addLayout(options);

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    aPreview = bar->addAction(QStringLiteral("Просмотр"));
    aExport = bar->addAction(QStringLiteral("В Excel"));
    mainLayout()->addWidget(bar);
    lbInfo = new QLabel(this);
    QFont bold = lbInfo->font();
    bold.setBold(true);
    lbInfo->setFont(bold);
    mainLayout()->addWidget(lbInfo);
    buildTree();
    mainLayout()->addWidget(dxDBTreeList1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);

    // Connects a signal to a handler run inside ActionGuard. The inner lambda takes no parameters,
    // so whatever the signal carries (a checked flag, for instance) is dropped.
    const auto guarded = [this](auto* sender, auto signal, std::function<void()> run) {
        connect(sender, signal, this, [run = std::move(run)] { ActionGuard::run(run); });
    };
    aClosePeriod = new QAction(QStringLiteral("Закрыть период"), this);
    aClosePeriod->setObjectName(QStringLiteral("aClosePeriod"));
    guarded(aClosePeriod, &QAction::triggered, [this] { ClosePeriod(); });
    guarded(BitBtn3, &QPushButton::clicked, [this] { aClosePeriod->trigger(); });
    // The button mirrors the action, so code that enables or disables closing needs to touch only
    // aClosePeriod. The mode test keeps the button hidden outside the balance even if the action
    // is visible.
    connect(aClosePeriod, &QAction::changed, this, [this] {
        BitBtn3->setEnabled(aClosePeriod->isEnabled());
        BitBtn3->setVisible(aClosePeriod->isVisible() && m_mode == 0);
    });
    guarded(Button1, &QPushButton::clicked, [this] { Button1Click(); });
    guarded(fBsnSelector1, &TfBsnSelector::businessChosen, [this] { ReloadBalance(); });
    guarded(aPreview, &QAction::triggered, [this] {
        dxDBTreeList1->preview(
            businessName() + QStringLiteral(" (") + pickTo->date->date().toString(QStringLiteral("dd-MM-yyyy")) + u')',
            false);
    });
    guarded(aExport, &QAction::triggered, [this] { dxDBTreeList1->exportAll(businessName()); });
    // The branch goes out under the business's name.
    QObject::disconnect(dxDBTreeList1->aExportBranch, &QAction::triggered, dxDBTreeList1, nullptr);
    // Connected after the tree's own receivers were dropped; one left in place would run beside
    // this handler on the same click.
    connect(dxDBTreeList1->aExportBranch, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportBranch(businessName()); }); });
    // The start date applies to the financial form alone. Switching the form adjusts the controls
    // and columns but reads nothing; the figures follow at the next reload.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
        pickFrom->setEnabled(ComboBox1->currentIndex() == 1);
        updateChangeColumns();
    });
    connect(cbDeltaz, &QCheckBox::toggled, this, [this] { updateChangeColumns(); });
    // A changed date no longer matches the rows on screen, so closing is blocked until
    // UpdateActions decides again.
    connect(pickTo, &TMomentPickers::dateChanged, this, [this] { aClosePeriod->setEnabled(false); });
    connect(RxCalcEdit1, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (v < 0)
            RxCalcEdit1->setValue(0);
    });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ActionGuard::run([this] { Search(Edit1->text()); }); });
    // Switches the sum column to six decimals. Only the cell texts are rewritten, with no server
    // call, and the format stays in force for later loads of this window.
    auto* precise = new QShortcut(QKeySequence(QStringLiteral("Shift+Ctrl+F1")), this);
    connect(precise, &QShortcut::activated, this, [this] {
        m_sumFormat = QStringLiteral("### ### ### ##0.000000");
        decorate();
    });

    // Null means nothing was saved yet, and the check box then keeps its initial state.
    const QVariant delta = LoadRegValue(kBalanceKey, QStringLiteral("cbDeltaz"));
    const QVariant curRez = LoadRegValue(kBalanceKey, QStringLiteral("cbCurRez"));
    if (!isNullish(delta))
        cbDeltaz->setChecked(valueAsInteger(delta) != 0);
    if (!isNullish(curRez))
        cbCurRez->setChecked(valueAsInteger(curRez) != 0);
    Button1->setEnabled(intOf(fBsnSelector1->GetBsnID(), -1) > 0);
    pickFrom->setEnabled(true);
    updateChangeColumns();
    UpdateActions();
}

// The check boxes are child widgets, destroyed later by the base class, so they can still be read
// here. They are stored as 0 or 1 because the constructor reads them back as integers.
TBalanceBsn::~TBalanceBsn()
{
    SaveRegValue(int(cbDeltaz->isChecked()), kBalanceKey, QStringLiteral("cbDeltaz"));
    SaveRegValue(int(cbCurRez->isChecked()), kBalanceKey, QStringLiteral("cbCurRez"));
}

// Creates the tree, its columns, row rules and context menu. The column order has to agree with
// the Col constants, since widths, hiding and formatting all address columns by number.
void TBalanceBsn::buildTree()
{
    dxDBTreeList1 = new TDataTree(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->setShowBands(false);
    QList<DataTreeColumn> cols{{QStringLiteral("RowName"), QStringLiteral("Название")},
        {QStringLiteral("OperSummSysCur"), QStringLiteral("Сумма")},
        {QStringLiteral("OperSummSysCurOLD"), QStringLiteral("Пред. значение")},
        {QStringLiteral("Delta"), QStringLiteral("Изменение")}};
    // Five pairs from ColCur on, value then change: pair 3 takes columns 8 and 9. They have no
    // caption until applyCaptions finds one in the data.
    for (int k = 1; k <= 5; ++k) {
        cols.append({QStringLiteral("Val%1").arg(k), QString(), 0, false});
        cols.append({QStringLiteral("Delta%1").arg(k), QString(), 0, false});
    }
    dxDBTreeList1->setDataColumns({{QString(), true}}, cols);
    dxDBTreeList1->bind(&cdsBal, QStringLiteral("ID"), QStringLiteral("id_Rr"), QString());
    // Rows of level -13 only carry captions for the extra columns; applyCaptions reads them from
    // cdsBal, and the tree must not show them as data.
    dxDBTreeList1->rowShown = [](const RecordRef& r) { return intOf(r.value(u"RowLevel")) != -13; };
    // Only top-level rows get a colour from here. The check row, kind 110, turns turquoise when
    // its sum is within the tolerance and red otherwise: -0.004 passes, 0.005 does not.
    dxDBTreeList1->rowColour = [](const RecordRef& r, bool top) -> QColor {
        if (!top)
            return {};
        switch (intOf(r.value(u"OrdNum"))) {
        case 200:
            return QColor(Qt::white);
        case 100:
        case 180:
            return QPalette().color(QPalette::ToolTipBase);
        case 110:
            return std::fabs(valueAsFloat(r.value(u"OperSummSysCur"))) < kCheckTolerance ? QColor(0, 215, 215)
                                                                                         : QColor(255, 0, 0);
        default:
            return QColor(228, 226, 224);
        }
    };
    // Top-level rows and group rows are bold. A row with both a counterparty group and a
    // counterparty counts as the counterparty and stays plain.
    dxDBTreeList1->nodeBold = [this](const QModelIndex& n) {
        if (!n.parent().isValid())
            return true;
        const auto set = [&](const char* f) { return !isNullish(dxDBTreeList1->value(n, QString::fromLatin1(f))); };
        return set("id_Acc_Group") || set("id_Warehouse_Group") || set("id_Manufact_Group")
            || (set("id_CAGroup") && !set("id_ContrAgent"));
    };
    QTreeView* v = dxDBTreeList1->view();
    v->setColumnWidth(ColName, 259);
    v->setColumnWidth(ColSum, 91);
    v->setColumnWidth(ColOld, 105);
    v->setColumnWidth(ColDelta, 89);
    for (int c = ColCur; c < ColCur + 10; ++c)
        v->setColumnWidth(c, 120);

    // Makes a guarded menu action owned by the window. Whether it shows for the current row is
    // settled in UpdateActions.
    const auto add = [this](const char* name, const QString& caption, std::function<void()> run) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
        return a;
    };
    // The last argument of openCard says whether the chosen business is passed on; of these cards
    // only the account group one asks for it.
    aA2 = add("aA2", QStringLiteral("Карточка счета"),
        [this] { openCard(QStringLiteral("ShowAccCard_v2"), QStringLiteral("id_Acc"), false); });
    aShowAccCard_Adv = add("aShowAccCard_Adv", QStringLiteral("Карточка группы счетов"),
        [this] { openCard(QStringLiteral("ShowAccCard_Adv"), QStringLiteral("id_Acc_Group"), true); });
    aShowB2 = add("aShowB2", QStringLiteral("Взаиморасчеты"),
        [this] { openCard(QStringLiteral("ShowBalance_v2"), QStringLiteral("id_ContrAgent"), false); });
    aShowGoodsSum = add("aShowGoodsSum", QStringLiteral("Склад товаров"),
        [this] { openCard(QStringLiteral("ShowMovWH"), QStringLiteral("id_Warehouse"), false); });
    aBlnDetail_2 = add("aBlnDetail_2", QStringLiteral("Детализация"), [this] { BlnDetail2(); });
    aBlnDetail_3 = add("aBlnDetail_3", QStringLiteral("Детализация статьи"), [this] { BlnDetail3(); });
    aShowInRoot = add("aShowInRoot", QStringLiteral("На первый уровень"), [this] { ShowInRoot(true); });
    aUnShowInRoot = add("aUnShowInRoot", QStringLiteral("Убрать с первого уровня"), [this] { ShowInRoot(false); });
    dxDBTreeList1->addMenuActions({aA2, aShowAccCard_Adv, aShowB2, aShowGoodsSum, aBlnDetail_2, aBlnDetail_3}, true);
    dxDBTreeList1->addMenuActions({aShowInRoot, aUnShowInRoot});
    // The menu depends on the ids of the current row, so it is worked out anew at each change of
    // node.
    connect(dxDBTreeList1, &TDataTree::nodeChanged, this, [this] { UpdateActions(); });
}

QString TBalanceBsn::businessName() const
{
    return fBsnSelector1->GetBsnName();
}

// Field of the current tree row. Callers check that there is a current node where it matters.
QVariant TBalanceBsn::current(const char* field) const
{
    return dxDBTreeList1->currentValue(QString::fromLatin1(field));
}

QVariant TBalanceBsn::GetMomentTo() const
{
    return pickTo->moment();
}

QVariant TBalanceBsn::GetMomentFrom() const
{
    return pickFrom->moment();
}

void TBalanceBsn::SetMomentTo(const QVariant& moment)
{
    pickTo->setMoment(moment);
}

// Entry point for a filter from outside. With neither a usable business nor a default, a null one
// makes LoadBalance return at once, and one below 1 leaves the tree empty.
void TBalanceBsn::LoadData(const TParamBlnc& filter)
{
    QVariant business = filter.id_business;
    // The configured default business stands in only for a missing one.
    if (isNullish(business) || intOf(business, -1) < 1)
        if (TDM* dm = TDM::instance(); dm && dm->config.DefB > 0)
            business = dm->config.DefB;
    LoadBalance(business, filter.DateTo, m_mode, false);
}

// Reads the balance, or with closePeriod runs the closing on the server. A mode of 0 means "keep
// the current one", so a window once switched to another mode does not return to the balance
// through this call.
void TBalanceBsn::LoadBalance(const QVariant& businessArg, const QVariant& moment, int mode, bool closePeriod)
{
    if (mode != 0)
        m_mode = mode;
    if (isNullish(businessArg))
        return;
    const bool balance = m_mode == 0;
    // Outside the balance these controls have no use. Index 0 is forced as well, which makes the
    // start date go out as null and rules out the item detail window.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(lbKind), static_cast<QWidget*>(pickFrom),
             static_cast<QWidget*>(cbDeltaz)})
        w->setVisible(balance);
    if (!balance) {
        ComboBox1->setCurrentIndex(0);
        setWindowTitle(QStringLiteral("Состояния контрагентов"));
    }
    if (businessArg != fBsnSelector1->GetBsnID())
        fBsnSelector1->SetBsnID(businessArg);
    // Taken back from the selector, so what it actually holds is what counts from here on, not the
    // argument. The moment below is likewise set in the picker and then read from it.
    const int business = intOf(fBsnSelector1->GetBsnID(), -1);
    SetMomentTo(moment);
    TDM* dm = TDM::instance();
    // Without the data module or the closing right the action is hidden. The button is also set
    // directly, because the action signals nothing when its visibility stays the same.
    aClosePeriod->setVisible(balance && dm && dm->HasRight(Right::BalanceClosing));
    BitBtn3->setVisible(aClosePeriod->isVisible());

    WaitCursor wait;
    Button1->setEnabled(false);
    // Runs on every way out, early returns and exceptions included, so a failed read does not
    // leave the reload button disabled.
    const auto restore = qScopeGuard([this, business] { Button1->setEnabled(business > -1); });
    const QVariant at = GetMomentTo();
    if (!closePeriod) {
        // Cleared first, so a business without data does not keep the previous one's currency and
        // count of operations.
        lbInfo->clear();
        if (business > 0) {
            ClientDataSet bsn;
            bsn.setSource(ServerProviders());
            bsn.setProviderName(QStringLiteral("dsBsnData"));
            bsn.setParamIfExists(u"@id_business", business);
            bsn.setParamIfExists(u"@Date", at);
            bsn.open();
            if (!bsn.isEmpty())
                lbInfo->setText(QStringLiteral("Валюта: ") + bsn.asString(u"NAMEMain")
                    + QStringLiteral(", не завизированных операций ") + bsn.asString(u"Cnt"));
        }
    }
    // Closing works on its own dataset, which leaves cdsBal and the tree as they were during the
    // call.
    ClientDataSet& target = closePeriod ? ClientDataSet1 : cdsBal;
    target.close();
    if (!closePeriod) {
        // The old rows leave the tree before the server is asked; if the read then fails, they are
        // not taken for the new result. The actions follow, as they depend on rows being present.
        dxDBTreeList1->rebuild();
        UpdateActions();
        // The sign of the user id tells the server which report is wanted: user 7 goes out as 7
        // for the balance and as -7 for the counterparties' state.
        if (dm)
            target.setParamIfExists(u"@id_User", balance ? dm->userId() : -dm->userId());
    }
    // Changes by currency need the currency data too, so either check box requests it.
    // applyCaptions then shows only the columns whose own box is checked.
    target.setParamIfExists(u"@CurRez", cbCurRez->isChecked() || cbDeltaz->isChecked());
    target.setParamIfExists(u"@Deltaz", cbDeltaz->isChecked());
    target.setParamIfExists(u"@TechMode", 0);
    target.setParamIfExists(u"@id_business", business);
    target.setParamIfExists(u"@Date", at);
    target.setParamIfExists(u"@isDeBug", false);
    target.setParamIfExists(u"@ClosePeriod", closePeriod);
    target.setParamIfExists(u"@Save", false);
    target.setParamIfExists(u"@CalcAll", false);
    // The production form has no start date, hence null.
    target.setParamIfExists(u"@DateFrom", ComboBox1->currentIndex() == 1 ? GetMomentFrom() : QVariant());
    if (!closePeriod)
        target.setParamIfExists(u"@MinCA", RxCalcEdit1->value());
    // With no valid business the tree stays empty. This comes after the rebuild above, so earlier
    // rows are gone by then.
    if (business <= 0)
        return;
    // Opening the dataset is what runs the closing; its rows are not used. The tree is not
    // refreshed here, ClosePeriod does that with a second call.
    if (closePeriod) {
        target.open();
        target.close();
        return;
    }
    // decorate has to come after rebuild, since it writes into the tree items that rebuild
    // creates.
    target.open();
    applyCaptions();
    dxDBTreeList1->rebuild();
    decorate();
    // Starts collapsed on the first row, so there is a current node for the menu. Button1Click
    // moves on to the earlier row afterwards.
    if (dxDBTreeList1->topLevelCount() > 0) {
        dxDBTreeList1->view()->collapseAll();
        dxDBTreeList1->setCurrent(dxDBTreeList1->treeModel()->index(0, 0));
    }
    UpdateActions();
}

// Reads again with what the selector and the date picker now hold; the 0 keeps the current mode.
void TBalanceBsn::ReloadBalance()
{
    LoadBalance(fBsnSelector1->GetBsnID(), GetMomentTo(), 0, false);
}

// Names and shows the extra column pairs. All ten are hidden first, so a load with fewer
// currencies leaves no column behind from the previous one.
void TBalanceBsn::applyCaptions()
{
    QTreeView* v = dxDBTreeList1->view();
    QStandardItemModel* m = dxDBTreeList1->treeModel();
    for (int c = ColCur; c < ColCur + 10; ++c)
        v->setColumnHidden(c, true);
    for (int r = 0; r < cdsBal.recordCount(); ++r) {
        const RecordRef rec = cdsBal.recordAt(r);
        const int k = intOf(rec.value(u"OrdNum"));
        // Only caption rows numbered 1 to 5 have a column pair. Number 2 gives val = 4 + 2 * 1 =
        // 6, with its change in column 7.
        if (intOf(rec.value(u"RowLevel")) != -13 || k < 1 || k > 5)
            continue;
        const QString name = rec.asString(u"RowName");
        const int val = ColCur + 2 * (k - 1);
        m->setHeaderData(val, Qt::Horizontal, name);
        m->setHeaderData(val + 1, Qt::Horizontal, QStringLiteral("Изменение ") + name);
        v->setColumnHidden(val, !cbCurRez->isChecked());
        v->setColumnHidden(val + 1, !cbDeltaz->isChecked());
    }
}

// The text as displayed, after decorate. An invalid node or a column outside the tree gives an
// empty string.
QString TBalanceBsn::cellText(const QModelIndex& node, int column) const
{
    const QModelIndex cell = node.siblingAtColumn(column);
    return cell.isValid() ? cell.data().toString() : QString();
}

// Writes the formatted amounts into the cells of all nodes, hidden columns included. The numbers
// come from the row's fields, not from the cell text, so it can be run again after a change of
// format.
void TBalanceBsn::decorate()
{
    QStandardItemModel* m = dxDBTreeList1->treeModel();
    for (const QModelIndex& n : TreeNodes(*m)) {
        const int ord = intOf(dxDBTreeList1->value(n, QStringLiteral("OrdNum")));
        const bool top = !n.parent().isValid();
        const auto set = [&](int column, const QString& text) {
            if (QStandardItem* item = m->itemFromIndex(n.siblingAtColumn(column))) {
                item->setText(text);
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
        };
        // Kind 200 shows no sum at all. A check row within the tolerance reads "0,00" in either
        // format, to agree with its colour: 0.004 would otherwise appear as a remainder once six
        // decimals are on.
        const QVariant sum = dxDBTreeList1->value(n, QStringLiteral("OperSummSysCur"));
        if (ord == 200)
            set(ColSum, {});
        else if (top && ord == 110 && std::fabs(valueAsFloat(sum)) < kCheckTolerance)
            set(ColSum, QStringLiteral("0,00"));
        else
            set(ColSum, signedText(sum, m_sumFormat));
        set(ColOld, signedText(dxDBTreeList1->value(n, QStringLiteral("OperSummSysCurOLD")), kSumFormat));
        set(ColDelta, signedText(dxDBTreeList1->value(n, QStringLiteral("Delta")), kSumFormat));
        for (int k = 1; k <= 5; ++k) {
            set(ColCur + 2 * (k - 1), signedText(dxDBTreeList1->value(n, QStringLiteral("Val%1").arg(k)), kSumFormat));
            set(ColCur + 2 * (k - 1) + 1,
                signedText(dxDBTreeList1->value(n, QStringLiteral("Delta%1").arg(k)), kSumFormat));
        }
    }
}

// Previous value and change appear in the financial form, or in either form when changes are asked
// for. The currency columns are not touched here; they follow the check boxes only at the next
// load.
void TBalanceBsn::updateChangeColumns()
{
    const bool show = ComboBox1->currentIndex() == 1 || cbDeltaz->isChecked();
    dxDBTreeList1->view()->setColumnHidden(ColOld, !show);
    dxDBTreeList1->view()->setColumnHidden(ColDelta, !show);
}

// Fits the actions to the loaded data and the current row. It must run after each rebuild as well
// as on a change of node, because both can change what the row offers.
void TBalanceBsn::UpdateActions()
{
    const bool rows = cdsBal.isActive() && dxDBTreeList1->topLevelCount() > 0;
    const bool business = intOf(fBsnSelector1->GetBsnID(), -1) > 0;
    dxDBTreeList1->updateMenu();
    aClosePeriod->setEnabled(rows && !pickTo->dateChecked() && business);
    Button1->setEnabled(business);
    const QModelIndex node = dxDBTreeList1->current();
    // False without a current node, so the tests below need no check of their own.
    const auto has = [&](const char* f) { return node.isValid() && !isNullish(current(f)); };
    aA2->setVisible(has("id_Acc"));
    aShowAccCard_Adv->setVisible(has("id_Acc_Group"));
    aShowB2->setVisible(has("id_ContrAgent"));
    // A warehouse row opens the goods card only if it also names goods.
    aShowGoodsSum->setVisible(has("id_Goods") && has("id_Warehouse"));
    const int ord = node.isValid() ? intOf(current("OrdNum")) : 0;
    static const QSet<int> detail2{60, 80, 90, 91, 95, 98, 115, 140, 150, 160, 163};
    // The form picks the detail window, so the two are never offered together: kind 60 leads to
    // BlnDetail2 in the production form and to BlnDetail3 in the financial one. Kinds 80, 150 and
    // 160 have a detail in the production form only.
    const bool production = ComboBox1->currentIndex() == 0;
    const bool d2 = node.isValid() && production && detail2.contains(ord);
    aBlnDetail_2->setVisible(d2);
    aBlnDetail_2->setEnabled(d2);
    // Kinds 90 and 163 are left out where the row has a counterparty group, 91 and 140 where it
    // has a manufacture group.
    const bool d3 = node.isValid() && !production
        && (ord == 60 || ord == 95 || ord == 98 || ord == 115 || ((ord == 90 || ord == 163) && !has("id_CAGroup"))
            || ((ord == 91 || ord == 140) && !has("id_Manufact_Group")));
    aBlnDetail_3->setVisible(d3);
    aBlnDetail_3->setEnabled(d3);
    // A group counts only with an id of 0 or more; a negative one does not make the row movable.
    const auto named = [&](const char* f) { return has(f) && intOf(current(f)) >= 0; };
    const bool movable = node.isValid() && isMovableKind(ord)
        && (has("id_Acc") || has("id_Manufact") || has("id_Warehouse") || named("id_Acc_Group")
            || named("id_Manufact_Group") || named("id_Warehouse_Group") || named("id_CAGroup")
            || has("id_ContrAgent"));
    // The level decides the direction: a nested row can only be raised, a top one only taken off.
    const bool onTop = !node.parent().isValid();
    aShowInRoot->setEnabled(movable && !onTop);
    aUnShowInRoot->setEnabled(movable && onTop);
}

// Opens another report for the current row. The field name selects the filter member that receives
// the id, and a name not tested here ends up as the warehouse, so a new kind of card needs its own
// branch.
void TBalanceBsn::openCard(const QString& report, const QString& field, bool business)
{
    TParamBlnc p;
    InitParamBlnc(p);
    const QVariant id = dxDBTreeList1->currentValue(field);
    if (field == u"id_Acc")
        p.id_Acc = id;
    else if (field == u"id_Acc_Group")
        p.id_AccGroup = id;
    else if (field == u"id_ContrAgent")
        p.id_ContrAgent = id;
    else
        p.id_Warehouse = id;
    if (business)
        p.id_business = fBsnSelector1->GetBsnID();
    // A checked date narrows the card to that whole day, from 00:00 to 23:59:59.999. Unchecked,
    // the period stays as InitParamBlnc set it.
    if (pickTo->dateChecked()) {
        p.DateFrom = QDateTime(pickTo->date->date(), QTime(0, 0));
        p.DateTo = QDateTime(pickTo->date->date(), QTime(23, 59, 59, 999));
    }
    Catalogue().services.showReport(report, p, report == u"ShowMovWH" ? 1 : 0);
}

void TBalanceBsn::BlnDetail2()
{
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = fBsnSelector1->GetBsnID();
    d.DateTo = GetMomentTo();
    d.id_Manufact = current("id_Manufact");
    // The kinds are the same as in detail2 of UpdateActions. One added there needs a case here
    // too, or the window opens with the flags as they were initialised.
    switch (intOf(current("OrdNum"))) {
    case 60:
    case 91:
        d.isRawZ = true;
        break;
    case 90:
        d.isNotRawZ = true;
        break;
    case 80:
    case 95:
    case 115:
        d.isCRN = true;
        break;
    case 150:
    case 160:
    case 163:
        d.isUp = true;
        break;
    case 98:
        d.isDown = true;
        break;
    case 140:
        d.isInFromManuf = true;
        break;
    default:
        break;
    }
    ShowBlnDetail_2(d);
}

// Detail of one balance item in the financial form. Unlike BlnDetail2 it passes the kind itself,
// the start date and the account and counterparty ids.
void TBalanceBsn::BlnDetail3()
{
    const QModelIndex node = dxDBTreeList1->current();
    if (!node.isValid())
        return;
    TBlnDetailData d;
    InitBlnDetailData(d);
    d.id_business = fBsnSelector1->GetBsnID();
    d.OrdNum = intOf(current("OrdNum"));
    d.DateTo = GetMomentTo();
    d.DateFrom = GetMomentFrom();
    d.id_Acc = current("id_Acc");
    d.id_Manufact = current("id_Manufact");
    d.id_CA = current("id_ContrAgent");
    QString title;
    switch (d.OrdNum) {
    case 90:
        title = QStringLiteral("Несырьевые затраты");
        break;
    case 91:
        title = QStringLiteral("Сырьевые затраты");
        break;
    case 95:
    case 115:
        title = QStringLiteral("Курсовая разница");
        break;
    case 140:
        title = QStringLiteral("Приход с производства");
        break;
    case 163:
        title = QStringLiteral("Прибыль");
        break;
    default:
        break;
    }
    // A row without children adds its own name to the heading; a row with children stands for the
    // whole item and gets the heading alone.
    if (!dxDBTreeList1->hasChildren(node))
        title += QStringLiteral(" - ") + current("RowName").toString();
    ShowBlnDetail_3(title, d);
}

// Asks the server to put the row on the first level or take it off. The tree is not read again
// here, so the change shows after the next reload.
void TBalanceBsn::ShowInRoot(bool on)
{
    static const char* const order[] = {"id_Acc", "id_Acc_Group", "id_Warehouse", "id_Warehouse_Group", "id_ContrAgent",
        "id_CAGroup", "id_Manufact", "id_Manufact_Group"};
    QVariantList args;
    bool given = false;
    // The server takes eight ids by position, then the flag. Just the first id found is sent and
    // the rest are null: a row with counterparty 12 in group 3 sends 12 in fifth place and null
    // for the group. Each id stands before its group so that the narrower one wins.
    for (const char* f : order) {
        const QVariant v = current(f);
        if (!given && !isNullish(v)) {
            args << v;
            given = true;
        } else
            args << nullValue();
    }
    args << on;
    // Only -1 counts as a failure; a null result reads as 0 and passes.
    if (intOf(CallServer(QStringLiteral("UN_ShowInRoot"), args)) == -1)
        DialogService::error(QString(), QStringLiteral("Ошибка!"), this);
}

// Two calls on purpose: the first closes and leaves the tree alone, the second reads the balance
// as it stands afterwards. If the first throws, the second does not run.
void TBalanceBsn::ClosePeriod()
{
    if (!DialogService::confirm(
            QStringLiteral("Закрыть период?"), QStringLiteral("Закрыть период?"), false, QMessageBox::Warning, this))
        return;
    const QVariant business = fBsnSelector1->GetBsnID();
    LoadBalance(business, GetMomentTo(), 0, true);
    LoadBalance(business, GetMomentTo(), 0, false);
}

// Selects the first row with this kind and name, ignoring case. An empty name returns before the
// selection is touched, but a name that is not found leaves no row selected.
bool TBalanceBsn::LocateRow(int ordNum, const QString& name)
{
    if (name.isEmpty())
        return false;
    dxDBTreeList1->setCurrent({});
    for (const QModelIndex& n : TreeNodes(*dxDBTreeList1->treeModel())) {
        if (intOf(dxDBTreeList1->value(n, QStringLiteral("OrdNum"))) == ordNum
            && dxDBTreeList1->value(n, QStringLiteral("RowName")).toString().compare(name, Qt::CaseInsensitive) == 0) {
            // The tree is collapsed after a load, so each ancestor has to be opened for the row to
            // be seen.
            for (QModelIndex p = n.parent(); p.isValid(); p = p.parent())
                dxDBTreeList1->view()->expand(p);
            dxDBTreeList1->view()->scrollTo(n);
            dxDBTreeList1->setCurrent(n);
            return true;
        }
    }
    return false;
}

// Reloads and returns to the same row. Kind and names are copied beforehand because the rebuild
// invalidates the model indexes.
void TBalanceBsn::Button1Click()
{
    const QModelIndex node = dxDBTreeList1->current();
    const int ord = node.isValid() ? intOf(current("OrdNum")) : -1;
    const QString name = node.isValid() ? current("RowName").toString() : QString();
    const QString parent = node.parent().isValid()
        ? dxDBTreeList1->value(node.parent(), QStringLiteral("RowName")).toString()
        : QString();
    ReloadBalance();
    if (LocateRow(ord, name))
        return;
    // The row may be gone after the reload; then its parent is tried, which is found only if it
    // has the same kind, and is opened. With no row selected before, both names are empty and the
    // first row stays current.
    if (LocateRow(ord, parent))
        dxDBTreeList1->view()->expand(dxDBTreeList1->current());
}

// Finds the next row whose name contains the text, so pressing Enter again steps through the
// matches.
void TBalanceBsn::Search(const QString& text)
{
    const QList<QModelIndex> nodes = TreeNodes(*dxDBTreeList1->treeModel());
    const QModelIndex from = dxDBTreeList1->current();
    // Starts after the current row, or at the top if there is none. With 10 rows and row 6
    // current, the first pass looks at 7 to 9 and the second at 0 to 9, so a sole match on the
    // current row is found again rather than reported missing.
    int start = from.isValid() ? int(nodes.indexOf(from)) + 1 : 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = start; i < nodes.size(); ++i) {
            if (dxDBTreeList1->value(nodes[i], QStringLiteral("RowName"))
                    .toString()
                    .contains(text, Qt::CaseInsensitive)) {
                for (QModelIndex p = nodes[i].parent(); p.isValid(); p = p.parent())
                    dxDBTreeList1->view()->expand(p);
                dxDBTreeList1->view()->scrollTo(nodes[i]);
                dxDBTreeList1->setCurrent(nodes[i]);
                return;
            }
        }
        // A pass from the top has seen every row already, so a second one would find nothing new.
        if (start == 0)
            break;
        start = 0;
    }
    DialogService::error(
        QStringLiteral("Не найдено"), QStringLiteral("Название \"") + text + QStringLiteral("\" не найдено!"), this);
}

// Opens the window for a business and moment. Mode -1 needs only the general reports right; any
// other mode, the plain balance included, needs the balance reports right.
TBalanceBsn* ShowBalanceBsn(const QVariant& business, const QVariant& moment, int mode)
{
    TParamBlnc filter;
    InitParamBlnc(filter);
    filter.id_business = business;
    filter.DateTo = moment;
    return TReportWindow::Open<TBalanceBsn>(mode == -1 ? Right::Reports : Right::BalanceReports, filter, mode);
}

} // namespace qrt::client
