/*
 * Shows a balance as a tree from which the user removes rows, then passes the remaining objects to
 * a callback. PickBalanceObjects drives it: check the right, load, run the dialog, and hand over
 * only after OK. Load also stores the kind, which decides the key that handedRows collects, and
 * the date, which openCard puts into the reports. Deleting changes only the model in memory, and
 * the hand-over reads that same model. Display rules for all cells sit in balanceCell, which works
 * from the row's OrdNum and its depth.
 */
#include "uBalanceSel.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "KeyParentModel.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

const QString kBalanceSelKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TBalanceSel");
const QString kBalanceFormat = QStringLiteral("### ### ### ##0.00");

// Null gives the fallback instead of being converted, so callers choose what a missing number
// means.
int balanceInt(const QVariant& v, int fallback)
{
    return isNullish(v) ? fallback : v.toInt();
}

// An amount as its magnitude with "-" in front when negative.
QString signedAmount(const QVariant& v)
{
    if (isNullish(v))
        return {};
    const double x = v.toDouble();
    // Formatting the magnitude and trimming it puts the minus directly before the first digit: -5
    // is formatted as 5, trimmed, and then prefixed.
    const QString text = formatValue(std::fabs(x), FieldType::Float, kBalanceFormat).trimmed();
    return x < 0 ? u'-' + text : text;
}

// Answers one role for one cell; an empty QVariant leaves the view's default. Rows without a
// parent are top rows and have rules of their own, and a missing OrdNum counts as 0.
QVariant balanceCell(const TKeyParentModel& m, const TKeyParentModel::Node& n, int column, int role)
{
    const auto v = [&](const char* f) { return m.value(n, QString::fromLatin1(f)); };
    const bool top = n.parent < 0;
    const int ord = balanceInt(v("OrdNum"), 0);
    switch (role) {
    case Qt::DisplayRole:
        // A top row with OrdNum 200 is blank in both columns, while a nested one still shows its
        // name and loses only the amount.
        if (top && ord == 200)
            return {};
        if (column == 0)
            return v("RowName");
        if (ord == 200)
            return {};
        // Amounts that round to zero at two decimals are shown as plain zero. Otherwise -0.004
        // would appear as a zero with a minus, and a Null amount as an empty cell.
        if (top && ord == 110 && std::fabs(v("OperSummSysCur").toDouble()) < 0.005)
            return QStringLiteral("0,00");
        return signedAmount(v("OperSummSysCur"));
    case Qt::TextAlignmentRole:
        return column == 1 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::FontRole: {
        // Headings are bold: top rows and group rows. A counterparty row may carry its group's id
        // too, so the group counts only when id_ContrAgent is Null.
        const bool bold = top || !isNullish(v("id_Acc_Group")) || !isNullish(v("id_Warehouse_Group"))
            || !isNullish(v("id_Manufact_Group")) || (!isNullish(v("id_CAGroup")) && isNullish(v("id_ContrAgent")));
        if (!bold)
            return {};
        QFont f;
        f.setBold(true);
        return f;
    }
    case Qt::BackgroundRole:
        if (!top)
            return {};
        if (ord == 200)
            return QPalette().color(QPalette::Base);
        if (ord == 100 || ord == 180)
            return QPalette().color(QPalette::ToolTipBase);
        // Uses the same 0.005 limit as the text, so the colour changes exactly when the amount
        // stops being shown as zero.
        if (ord == 110)
            return std::fabs(v("OperSummSysCur").toDouble()) < 0.005 ? QColor(0, 215, 215) : QColor(Qt::red);
        return QColor(228, 226, 224);
    default:
        return {};
    }
}

} // namespace

TBalanceSel::TBalanceSel()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TBalanceSel"));
    setWindowTitle(QStringLiteral("Баланс"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    resize(600, 600);
    m_model = new TKeyParentModel(this);
    m_model->setColumns({QStringLiteral("Название"), QStringLiteral("Сумма")});
    m_model->setDisplay(balanceCell);
    tree = new QTreeView(this);
    tree->setObjectName(QStringLiteral("dxDBTreeList1"));
    tree->setModel(m_model);
    tree->setColumnWidth(0, 380);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* toolBar = new QToolBar(this);
    aDelete = toolBar->addAction(QStringLiteral("Удалить"));
    aDelete->setObjectName(QStringLiteral("aDelete"));
    connect(aDelete, &QAction::triggered, this, [this] { ActionGuard::run([this] { deleteRow(); }); });

    pmTree = new QMenu(this);
    QAction* accCard = pmTree->addAction(QStringLiteral("Карточка счета"));
    QAction* accCardOld = pmTree->addAction(QStringLiteral("Карточка счета (ст)"));
    QAction* caCard = pmTree->addAction(QStringLiteral("Взаиморасчеты"));
    QAction* caCardOld = pmTree->addAction(QStringLiteral("Взаиморасчеты (ст)"));
    pmTree->addSeparator();
    QAction* openBranch = pmTree->addAction(QStringLiteral("Открыть ветку"));
    QAction* closeBranch = pmTree->addAction(QStringLiteral("Закрыть ветку"));
    pmTree->addSeparator();
    QAction* openAll = pmTree->addAction(QStringLiteral("Открыть все"));
    QAction* closeAll = pmTree->addAction(QStringLiteral("Закрыть все"));
    pmTree->addSeparator();
    pmTree->addAction(aDelete);
    // Runs each menu action under ActionGuard, so an exception such as the UserError from openCard
    // is dealt with there and does not escape into Qt's event loop.
    const auto guarded = [this](QAction* a, std::function<void()> fn) {
        connect(a, &QAction::triggered, this, [fn = std::move(fn)] { ActionGuard::run(fn); });
    };
    guarded(accCard, [this] { openCard(QStringLiteral("ShowAccCard_v2"), true); });
    guarded(accCardOld, [this] { openCard(QStringLiteral("ShowAccCard"), true); });
    guarded(caCard, [this] { openCard(QStringLiteral("ShowBalance_v2"), false); });
    guarded(caCardOld, [this] { openCard(QStringLiteral("ShowBalance"), false); });
    const auto branch = [this](bool expand) {
        // The function refers to itself and to expand by reference, which holds because the whole
        // walk ends before branch returns. Children are set before their parent, so the entire
        // subtree changes and not just the current row.
        std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& i) {
            for (int r = 0; r < m_model->rowCount(i); ++r)
                walk(m_model->index(r, 0, i));
            tree->setExpanded(i, expand);
        };
        // Child rows are looked up under column 0, so a click in the amount column is first moved
        // there.
        walk(tree->currentIndex().siblingAtColumn(0));
    };
    guarded(openBranch, [branch] { branch(true); });
    guarded(closeBranch, [branch] { branch(false); });
    guarded(openAll, [this] { tree->expandAll(); });
    guarded(closeAll, [this] { tree->collapseAll(); });
    // The state of the entries is worked out anew each time the menu opens, from the current row.
    // The branch entries need a valid row with children: for an invalid index the walk above would
    // start at the root and cover the whole tree.
    connect(tree, &QWidget::customContextMenuRequested, this, [=, this](const QPoint& p) {
        const QModelIndex i = tree->currentIndex().siblingAtColumn(0);
        const bool acc = i.isValid() && !isNullish(m_model->value(i, QStringLiteral("id_Acc")));
        const bool ca = i.isValid() && !isNullish(m_model->value(i, QStringLiteral("id_ContrAgent")));
        accCard->setVisible(acc);
        accCardOld->setVisible(acc);
        caCard->setVisible(ca);
        caCardOld->setVisible(ca);
        openBranch->setEnabled(i.isValid() && m_model->rowCount(i) > 0);
        closeBranch->setEnabled(i.isValid() && m_model->rowCount(i) > 0 && tree->isExpanded(i));
        openAll->setEnabled(m_model->rowCount() > 0);
        closeAll->setEnabled(m_model->rowCount() > 0);
        aDelete->setEnabled(i.isValid());
        pmTree->popup(tree->viewport()->mapToGlobal(p));
    });
    // Has to come after setModel, which gives the view a new selection model; a connection to the
    // earlier one would miss the changes.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this] { aDelete->setEnabled(tree->currentIndex().isValid()); });

    auto* box = new QDialogButtonBox(this);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(tree, 1);
    layout->addWidget(box);
    LoadFormPos(this, kBalanceSelKey);
    // No row is current yet and the signal above reports only changes, so the starting state is
    // set by hand.
    aDelete->setEnabled(false);
}

TBalanceSel::~TBalanceSel()
{
    SaveFormPos(this, kBalanceSelKey);
}

void TBalanceSel::load(int business, const QVariant& date, int kind)
{
    // Kept for later steps: handedRows picks its key column by the kind, and openCard uses the
    // date.
    m_kind = kind;
    m_date = date;
    WaitCursor wait;
    ClientDataSet rows;
    rows.setSource(ServerProviders());
    rows.setProviderName(QStringLiteral("dsBal_v2"));
    rows.setParamIfExists(u"@id_business", business);
    rows.setParamIfExists(u"@TechMode", kind);
    rows.setParamIfExists(u"@Date", date);
    for (const char16_t* off : {u"@isDeBug", u"@ClosePeriod", u"@Save", u"@CalcAll"})
        rows.setParamIfExists(off, false);
    rows.setParamIfExists(u"@DateFrom", QVariant());
    rows.setParamIfExists(u"@MinCA", 0);
    rows.open();
    m_model->load(rows, QStringLiteral("ID"), QStringLiteral("id_Rr"));
    tree->collapseAll();
    // Making the first row current also enables the delete action through the currentChanged
    // connection.
    if (m_model->rowCount() > 0)
        tree->setCurrentIndex(m_model->index(0, 0));
}

QList<TBalanceSel::Handed> TBalanceSel::handedRows() const
{
    // Kind 4 hands over accounts; every other kind hands over counterparties.
    const QString key = m_kind == 4 ? QStringLiteral("id_Acc") : QStringLiteral("id_ContrAgent");
    QList<Handed> out;
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex i = m_model->index(r, 0, parent);
            const QVariant id = m_model->value(i, key);
            // Rows whose key is Null, zero or negative are skipped, but their children are still
            // walked: a group without a key over three counterparties yields three entries.
            // Nothing removes duplicates, so an object found in two rows is listed twice.
            if (balanceInt(id, 0) > 0)
                out.append({id, m_model->value(i, QStringLiteral("RowName")).toString(),
                    m_model->value(i, QStringLiteral("OperSummSysCur")).toDouble()});
            walk(i);
        }
    };
    walk(QModelIndex());
    return out;
}

void TBalanceSel::handOver(const Callback& callback) const
{
    // The list is complete before the first callback runs, so the callbacks work from a fixed set
    // of rows.
    const QList<Handed> rows = handedRows();
    ProgressScope progress(nullptr, QStringLiteral("Добавление объектов..."));
    int walked = 0;
    for (const Handed& h : rows) {
        ShowProgress(nullptr, ++walked, m_model->rowCount(), QStringLiteral("Добавление объектов..."));
        callback(h.id, h.name, h.amount);
    }
}

void TBalanceSel::deleteRow()
{
    const QModelIndex i = tree->currentIndex().siblingAtColumn(0);
    if (!i.isValid())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Удалить объект ") + m_model->value(i, QStringLiteral("RowName")).toString() + u'?', true,
            QMessageBox::Question, this))
        return;
    // A persistent index follows the parent through the removal, whereas an ordinary one must not
    // be used after the model has changed. The row number is also saved beforehand, since i is no
    // longer valid afterwards.
    const QPersistentModelIndex parent = i.parent();
    const int row = i.row();
    m_model->removeNode(i);
    const int left = m_model->rowCount(parent);
    // Selects the row that moved up, else the new last one, else the parent. Of three rows,
    // deleting row 1 leaves 2, and row 1 is now the former row 2; deleting row 2 also leaves 2, so
    // row 1 is chosen. When the last top row goes, the parent is invalid and nothing is current.
    const QModelIndex next = left > row ? m_model->index(row, 0, parent)
        : left > 0                      ? m_model->index(left - 1, 0, parent)
                                        : QModelIndex(parent);
    tree->setCurrentIndex(next);
}

void TBalanceSel::openCard(const QString& report, bool account)
{
    const QModelIndex i = tree->currentIndex().siblingAtColumn(0);
    TParamBlnc p;
    InitParamBlnc(p);
    // Only one of the two ids is filled in; the rest keeps what InitParamBlnc set.
    if (account)
        p.id_Acc = m_model->value(i, QStringLiteral("id_Acc"));
    else
        p.id_ContrAgent = m_model->value(i, QStringLiteral("id_ContrAgent"));
    // Both ends of the period are the balance date, so the card covers that single date.
    p.DateFrom = p.DateTo = m_date;
    // The report service may not be set, so it is tested before the call and the user gets a
    // message instead.
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Отчет недоступен"));
    Catalogue().services.showReport(report, p, 0);
}

bool PickBalanceObjects(int business, const QVariant& date, int kind, const TBalanceSel::Callback& callback)
{
    DM().CheckRight(Right::BalanceReports);
    TBalanceSel picker;
    picker.load(business, date, kind);
    if (ExecModal(picker) != QDialog::Accepted)
        return false;
    // Runs after the dialog has closed but while the picker still exists, as the rows are read
    // from its model. After a cancel no callback is made.
    picker.handOver(callback);
    return true;
}

} // namespace qrt::client
