/*
 * Turns due accrual lines into operations. RunAccrualGeneration checks the right, LoadData fills a
 * dataset obtained from OperDataSets, and the modal window opens if that dataset holds rows. The
 * grid's delegates write the user's amounts and currencies into the same dataset, which checkRows
 * and createOperations then read back. Operations are created and rules stamped in one
 * transaction, and the new ids are kept once it has returned. The window hides before the
 * operations are opened for approval, and closes as accepted after that.
 */
#include "uAPNOper.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "GridExport.h"
#include "GridFrozenColumns.h"
#include "Journal.h"
#include "ListFrame.h"
#include "OperDataSets.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uUnivOper_v2.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace qrt::client {

namespace {

// Also the last part of the registry key for the window position, so a change here loses the
// positions users have saved.
const QString kWindowName = QStringLiteral("APNOper");
// Used both to create the operations and to open them for approval; the two must agree.
constexpr int kAccrualOperVid = 102;

bool isPercentRow(const ClientDataSet& rows, int row)
{
    // The range is tested before the record is read, so an index of -1 or one past the last row is
    // simply no percentage row.
    return row >= 0 && row < rows.recordCount() && !isNullish(rows.recordAt(row).value(u"APrc"));
}

// The two cells a percentage line takes from the user: APPP typed, CName2
// chosen from the business's currencies; both framed in red, and not
// editable on a fixed-sum line.
class AccrualInputDelegate : public QStyledItemDelegate {
public:
    // The dataset is borrowed, not owned, and must outlive the delegate; the flag chooses between
    // the currency list and the typed amount.
    AccrualInputDelegate(QObject* parent, ClientDataSet* rows, bool currency)
        : QStyledItemDelegate(parent)
        , m_rows(rows)
        , m_currency(currency)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Without an editor Qt does not start editing, which keeps fixed-sum lines locked although
        // the column itself is writable.
        if (!isPercentRow(*m_rows, index.row()))
            return nullptr;
        if (!m_currency)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        ClientDataSet* cur = DM().cdsCur;
        // The currency id travels as item data beside the visible short name, so the choice can be
        // found and stored by id. If the currency list is not open, the box stays empty.
        for (int i = 0; cur->isActive() && i < cur->recordCount(); ++i) {
            const RecordRef r = cur->recordAt(i);
            box->addItem(r.asString(u"ShortName"), r.value(u"Id_Currency"));
        }
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // An id that is not in the list gives index -1, so the box shows no choice;
            // setModelData then leaves the row alone.
            box->setCurrentIndex(box->findData(m_rows->recordAt(index.row()).value(u"Id_Currency2")));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QComboBox*>(editor);
        if (!box) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        if (box->currentIndex() < 0)
            return;
        ActionGuard::run([&] {
            // Grid rows count from 0 and records from 1: row 0 is record 1. The edit is started on
            // that record, and the id and the name are written together so that they cannot
            // disagree.
            m_rows->setRecNo(index.row() + 1);
            m_rows->edit();
            m_rows->setValue(u"Id_Currency2", box->currentData());
            m_rows->setValue(u"CName2", box->currentText());
        });
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The normal cell is painted first, so the frame lies on top of its background and text.
        QStyledItemDelegate::paint(p, option, index);
        if (!isPercentRow(*m_rows, index.row()))
            return;
        p->save();
        p->setPen(QPen(Qt::red, 1));
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, so a cell
        // 60 wide is drawn with 59 to keep the frame inside it.
        p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        p->restore();
    }

private:
    ClientDataSet* m_rows;
    bool m_currency;
};

} // namespace

// The dialog is a top-level window without a parent. The owner is only remembered, in a QPointer
// that turns null if that widget is destroyed first.
TAPNOper::TAPNOper(QWidget* owner)
    : QDialog(nullptr, Qt::Window)
    , m_owner(owner)
    , m_rows(OperDataSets().cdsAPNGen)
{
    setObjectName(kWindowName);
    setWindowTitle(QStringLiteral("Генерация начислений"));
    resize(900, 380);
    auto* toolBar = new QToolBar(this);
    aCreate = toolBar->addAction(QStringLiteral("Создать"));
    aCreate->setToolTip(QStringLiteral("Создать операции"));
    aDelete = toolBar->addAction(QStringLiteral("Удалить"));
    aSetup = toolBar->addAction(QStringLiteral("Настройка"));
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("gridAPN"));
    grid->setFooterVisible(true);
    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    // Two empty labels with the same stretch as lbSum push the sum into the right third of the
    // status bar.
    status->addWidget(new QLabel(this), 1);
    status->addWidget(new QLabel(this), 1);
    lbSum = new QLabel(this);
    lbSum->setObjectName(QStringLiteral("lbSum"));
    status->addWidget(lbSum, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    layout->addWidget(status);
    connect(aCreate, &QAction::triggered, this, [this] { ActionGuard::run([this] { createOperations(); }); });
    connect(aDelete, &QAction::triggered, this, [this] { ActionGuard::run([this] { deleteRow(); }); });
    connect(aSetup, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            // The helper for frozen columns is made on first use and looked up among the grid's
            // children later, so repeated setups work on the same one. Its count changes only when
            // the column dialog is confirmed.
            auto* frozen = grid->findChild<GridFrozenColumns*>();
            if (!frozen)
                frozen = new GridFrozenColumns(grid);
            int count = frozen->count();
            if (EditGridColumns(grid, count))
                frozen->setCount(count);
        });
    });
    connect(grid, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { m_rows->checkBrowseMode(); }); });
    connect(grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    // Needs the object name set above; the destructor saves under the same key.
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

TAPNOper::~TAPNOper()
{
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

void TAPNOper::setupColumns()
{
    // Columns start read-only; the two input columns are opened by index below.
    const auto col = [](const char* field, const char* title, int width, const QString& format = {}) {
        GridColumn c = ListColumn(QString::fromLatin1(field), QString::fromUtf8(title), width, format);
        c.readOnly = true;
        return c;
    };
    const QString money = QStringLiteral("### ### ##0.00");
    QList<GridColumn> cols{col("NAme", "Начисление", 160), col("AccName", "Участники|Свой объект", 140),
        col("ASumm", "Сумма|Сумма", 90, money), col("CRNName", "Сумма|Валюта", 50),
        col("APrc", "Проценты|%%", 60, QStringLiteral("0.00")),
        col("APPP", "Проценты|От суммы", 90, QStringLiteral("0.00")), col("CName2", "Проценты|Валюта", 60),
        col("AR", "Итого начислить|Сумма", 90, money), col("ARC", "Итого начислить|Валюта", 50)};
    cols[2].footers = {FooterCell::aggregate(FooterKind::Sum)};
    cols[4].footers = {FooterCell::aggregate(FooterKind::Sum)};
    // Indexes 5 and 6 are APPP and CName2. They must match the delegates set below, so a column
    // inserted before them means changing both places.
    cols[5].readOnly = false;
    cols[6].readOnly = false;
    grid->setColumns(cols);
    grid->view()->setItemDelegateForColumn(5, new AccrualInputDelegate(grid, m_rows, false));
    grid->view()->setItemDelegateForColumn(6, new AccrualInputDelegate(grid, m_rows, true));
}

bool TAPNOper::LoadData(int ruleId, int business)
{
    WaitCursor wait;
    // The dataset outlives this window and may still hold an earlier run, so it is closed before
    // the parameters change.
    m_rows->close();
    m_rows->setSource(ServerProviders());
    // A single rule is asked for by its id with a null business; for -1 the business selects the
    // lines. Rule 7 in business 3 sends null and 7, while rule -1 in business 3 sends 3 and -1.
    m_rows->setParamIfExists(u"@id_business", ruleId == -1 ? QVariant(business) : nullValue());
    m_rows->setParamIfExists(u"@id_APN_Obj", ruleId);
    m_rows->open();
    // Nothing due (the timer's usual case) costs this one read.
    if (m_rows->isEmpty())
        return false;
    m_rows->first();
    // The currency delegate fills its box from this list, so it is opened before the grid gets its
    // rows.
    OpenAPList(
        *DM().cdsCur, QStringLiteral("dsCur2"), {{u"@id_Bsn", business}, {u"@AvForPay", true}, {u"@FastAccess", true}});
    grid->setDataSet(m_rows);
    setupColumns();
    updateActions();
    return true;
}

void TAPNOper::updateActions()
{
    const bool any = m_rows->isActive() && !m_rows->isEmpty();
    aCreate->setEnabled(any);
    aDelete->setEnabled(any);
    const QVariant sum = any ? GetSelectionSum(DataGridSelection(*grid), false) : QVariant();
    // Up to 15 significant digits and no trailing zeros: 1250.50 is shown as 1250.5. A null sum
    // clears the label.
    lbSum->setText(isNullish(sum) ? QString() : QStringLiteral("Сумма: ") + QString::number(sum.toDouble(), 'g', 15));
}

void TAPNOper::deleteRow()
{
    if (!m_rows->isActive() || m_rows->isEmpty())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить операцию?"), true,
            QMessageBox::Question, this))
        return;
    // A half-entered edit is dropped before the record goes. If this was the last line of its
    // rule, that rule is not stamped either, since stamping walks the rows that remain.
    m_rows->cancel();
    m_rows->deleteRecord();
    updateActions();
}

void TAPNOper::stopOnRow(int row, const QString& text)
{
    // Takes a row counted from 0. The record is made current before the box appears, so the user
    // sees which line is meant.
    m_rows->setRecNo(row + 1);
    grid->setFocus();
    DialogService::error(QStringLiteral("Ошибка!!!"), text, this);
}

bool TAPNOper::checkRows()
{
    // Settles an edit still open in the grid, so the loop below checks the values that
    // createOperations will use.
    m_rows->checkBrowseMode();
    for (int row = 0; row < m_rows->recordCount(); ++row) {
        const RecordRef r = m_rows->recordAt(row);
        // Fixed-sum lines take no input and need no check. For a percentage line an amount of 0
        // counts as not entered, and the first line that fails ends the check.
        if (isNullish(r.value(u"APrc")))
            continue;
        if (isNullish(r.value(u"APPP")) || r.asFloat(u"APPP") == 0) {
            stopOnRow(row, QStringLiteral("Не введена сумма"));
            return false;
        }
        if (r.asString(u"ARC").isEmpty()) {
            stopOnRow(row, QStringLiteral("Не выбрана валюта"));
            return false;
        }
    }
    return true;
}

void TAPNOper::createOperations()
{
    if (!m_rows->isActive() || m_rows->isEmpty() || !checkRows())
        return;
    // At least one row is certain here, which the clamp in the error branch relies on.
    const int count = m_rows->recordCount();
    QList<int> created;
    // Declared outside the transaction so that the error branch can tell which row was being
    // worked on.
    int row = 0;
    {
        // Hides the progress both after success and on an exception, and before the approval below
        // opens its forms.
        const auto release = qScopeGuard([] { HideProgress(); });
        try {
            RunAPTrans([&] {
                for (row = 0; row < count; ++row) {
                    const RecordRef r = m_rows->recordAt(row);
                    ShowProgress(m_owner, row + 1, count, QStringLiteral("Создание операций"));
                    QVariantHash v{{QStringLiteral("OperVid"), kAccrualOperVid},
                        {QStringLiteral("id_business"), r.value(u"id_business")}, {QStringLiteral("Correct"), false},
                        {QStringLiteral("OperTypeIn"), true}, {QStringLiteral("Id_CurrencyOper"), r.value(u"id_Cur")},
                        {QStringLiteral("PriceFinOper"), r.value(u"AR")}, {QStringLiteral("RateOper"), 0},
                        {QStringLiteral("id_Acc"), r.value(u"id_Acc")}, {QStringLiteral("Koeff"), 0},
                        {QStringLiteral("OperState"), 0}, {QStringLiteral("id_UserCreator"), APUserId()},
                        {QStringLiteral("OpComment"), QStringLiteral("автоначисление")},
                        {QStringLiteral("VatIn"), true}, {QStringLiteral("AutoGen"), true}};
                    const int id = CallOperAdd(OperAddValues(v));
                    // Throwing is what makes the transaction fail; merely leaving the loop would
                    // keep the operations created so far.
                    if (id <= 0)
                        throw UserError(QStringLiteral("Операция не создана"));
                    created << id;
                }
                // Each rule is stamped once, after its last line.
                for (row = 0; row < count; ++row) {
                    const int rule = int(m_rows->recordAt(row).asInteger(u"id_APN_Obj"));
                    bool last = true;
                    // Looks for a later row of the same rule. With rules 7, 9, 7 in rows 0 to 2,
                    // row 0 is skipped, row 1 stamps 9 and row 2 stamps 7.
                    for (int next = row + 1; next < count; ++next)
                        if (m_rows->recordAt(next).asInteger(u"id_APN_Obj") == rule)
                            last = false;
                    if (last)
                        CallServer(QStringLiteral("APN_ObjDoIt"), {rule});
                }
            });
        } catch (const std::exception& e) {
            // If the transaction fails after both loops, the row equals the count: with 3 rows, 3
            // becomes 2, and the last line is named.
            const int failed = std::clamp(row, 0, count - 1);
            const RecordRef r = m_rows->recordAt(failed);
            m_rows->setRecNo(failed + 1);
            grid->setFocus();
            // Thrown again with the line's rule and account in the text, which skips the closing
            // steps below and leaves the window open for another try.
            throw UserError(QStringLiteral("Начисление \"%1\", счет \"%2\": %3")
                                .arg(r.asString(u"NAme"), r.asString(u"AccName"), ActionGuard::errorText(e)));
        }
    }
    // Reached only after the transaction has succeeded, so ids from a failed run never get here.
    m_created = created;
    m_rows->first();
    hide();
    approveCreated();
    accept();
}

void TAPNOper::approveCreated()
{
    for (int id : std::as_const(m_created)) {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = id;
        p.IsVisaNow = true;
        // Guarded one by one, since the operations already exist and an error in approving one
        // should not keep the next from being opened.
        ActionGuard::run([&] { ShowOperByVid(kAccrualOperVid, OperOwner(m_owner.data()), p); });
    }
}

void RunAccrualGeneration(QWidget* owner, int ruleId, int business)
{
    if (business <= 0 || !DM().HasRight(Right::AccrualRun, business))
        return;
    TAPNOper w(owner);
    // The window is built but not yet shown; when nothing is due it goes away unseen.
    if (!w.LoadData(ruleId, business))
        return;
    ExecModal(w);
}

} // namespace qrt::client
