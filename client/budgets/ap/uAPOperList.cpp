/*
 * Shows the operations proposed for a source operation and creates them on the server.
 * RunOperGeneration() builds the window, and LoadData() copies the proposals into m_rows with a
 * local number, ForOrd, that orders the grid; deleteRow() and moveRow() change just these local
 * rows. createOperations() walks them in that order inside one RunAPTrans() call and then stores
 * the new ids and kinds in two parallel lists. offerVisas() shows these operations one by one
 * until event() clears m_busy, then notifies the owner and disposes of the window.
 */
#include "uAPOperList.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "ListFrame.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowMessages.h"
#include "uFormApi_Oper.h"
#include "uUnivOper_v2.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScopeGuard>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kCreateGoodsError = QStringLiteral("Ошибка при создании операции - товары");

QList<GridColumn> proposalColumns()
{
    const auto col = [](const char* field, const char* title, int width, bool readOnly = true, bool visible = true) {
        GridColumn c = ListColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
        c.readOnly = readOnly;
        c.visible = visible;
        return c;
    };
    const QString money = QStringLiteral("### ### ### ### ##0.00");
    QList<GridColumn> cols{col("ForOrd", "Порядок создания", 60), col("APName", "Условие", 150),
        col("OpName", "Операция", 150), col("OperVidName", "Тип", 60), col("TypeName", "Приход/ Расход", 90),
        col("Correct", "Корр.", 40), col("WareName", "Наименование товара/услуги", 150, true, false),
        col("AmountOper", "Количество|Кол-во", 70, true, false),
        col("MeasureName", "Количество|Ед. изм.", 50, true, false), col("PriceOper", "Сумма|Цена", 80, true, false),
        col("SummOper_F", "Сумма|Сумма", 90, false), col("CurrencyOperShortName", "Сумма|Валюта", 50),
        col("SummSys_F", "Зачтено|Cумма", 90, false), col("CurrencySysShortName", "Зачтено|Валюта", 50),
        col("SrcName", "Участники|Свой объект", 120), col("ReprName", "Участники|Чужой объект", 120),
        col("ContrAgentName", "Участники|Контрагент", 120), col("BusinessName", "Бизнес", 100),
        col("KoeffName", "Суть", 100), col("FormalDistribName", "Распределение|Формальное", 100),
        col("FuncDistribName", "Распределение|Функциональное", 100),
        col("Imp_PayBasic", "Документ|Осн. платежа/накладная", 100),
        col("AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", 100),
        col("Contract", "Документ|Договор", 100), col("OpComment", "Комментарий", 150)};
    for (GridColumn& c : cols)
        if (c.field == QLatin1String("PriceOper") || c.field == QLatin1String("SummOper_F")
            || c.field == QLatin1String("SummSys_F"))
            c.displayFormat = money;
    for (int n = 1; n <= 15; ++n)
        cols << col(QStringLiteral("Str%1").arg(n).toLatin1().constData(), "", 80, true, false);
    for (int n = 1; n <= 15; ++n)
        cols << col(QStringLiteral("Dig%1").arg(n).toLatin1().constData(), "", 80, true, false);
    for (int n = 1; n <= 15; ++n) {
        // With 25 columns ahead of the Str and Dig ones the list holds 55: n = 1 gives index 25
        // (Str1) here and 40 (Dig1) on the next line, n = 15 gives 39 and 54. Columns appended
        // after the Dig ones would shift these titles.
        cols[cols.size() - 30 + n - 1].title = QStringLiteral("Бюджет|Строка %1").arg(n);
        cols[cols.size() - 15 + n - 1].title = QStringLiteral("Бюджет|Число %1").arg(n);
    }
    return cols;
}

} // namespace

TAPOperList::TAPOperList()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("APOperList"));
    setWindowTitle(QStringLiteral("Генерация операций"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 420);
    auto* toolBar = new QToolBar(this);
    aCreate = toolBar->addAction(QStringLiteral("Создать"));
    aDelete = toolBar->addAction(QStringLiteral("Удалить"));
    aUp = toolBar->addAction(QStringLiteral("Вверх"));
    aDown = toolBar->addAction(QStringLiteral("Вниз"));
    aCopyValues = new QAction(QStringLiteral("Копировать значения"), this);
    grid = new DataGrid(this);
    grid->setObjectName(QStringLiteral("gridOpers"));
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    grid->addAction(aDelete);
    grid->addAction(aCopyValues);
    lbSum = new QLabel(this);
    lbSum->setObjectName(QStringLiteral("lbSum"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(grid, 1);
    layout->addWidget(lbSum);
    connect(aCreate, &QAction::triggered, this, [this] { ActionGuard::run([this] { createOperations(); }); });
    connect(aDelete, &QAction::triggered, this, [this] { ActionGuard::run([this] { deleteRow(); }); });
    connect(aUp, &QAction::triggered, this, [this] { ActionGuard::run([this] { moveRow(-1); }); });
    connect(aDown, &QAction::triggered, this, [this] { ActionGuard::run([this] { moveRow(1); }); });
    connect(aCopyValues, &QAction::triggered, this,
        [this] { QApplication::clipboard()->setText(GetSelectionText(DataGridSelection(*grid))); });
    connect(&m_rows, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
    connect(&m_rows, &ClientDataSet::dataSetChanged, this, [this] { updateActions(); });
    updateActions();
}

// A refused visa ends the round: offerVisas() tests m_busy before each operation and stops once it
// is false. Operations already created are not touched.
bool TAPOperList::event(QEvent* e)
{
    if (isWindowMessage(e, WM_OPERVISAREFUSED)) {
        m_busy = false;
        return true;
    }
    return QWidget::event(e);
}

// The constructor calls this before any load, when the inactive set turns the four actions off.
// Rows count from 0, so with three rows Up is off at row 0 and Down at row 2.
void TAPOperList::updateActions()
{
    const bool any = m_rows.isActive() && !m_rows.isEmpty();
    aCreate->setEnabled(any);
    aDelete->setEnabled(any);
    aUp->setEnabled(any && m_rows.currentRow() > 0);
    aDown->setEnabled(any && m_rows.currentRow() < m_rows.recordCount() - 1);
    const QVariant sum = any ? GetSelectionSum(DataGridSelection(*grid), false) : QVariant();
    lbSum->setText(isNullish(sum) ? QString() : QStringLiteral("Сумма: ") + QString::number(sum.toDouble(), 'f', 2));
}

// Filters and numbers the proposals in a packet before m_rows is closed, so a failed read leaves
// the former rows in place. An error is rethrown as a UserError with a heading.
void TAPOperList::LoadData(QWidget* owner, int operId, int mode)
{
    Q_UNUSED(mode);
    m_owner = owner;
    m_operId = operId;
    m_pairs.clear();
    try {
        WaitCursor wait;
        ClientDataSet src;
        OpenAPList(src, QStringLiteral("dsDoFilter"), {{u"@id_Oper", operId}});
        DataPacket packet = src.toPacket();
        const int extId = packet.fieldIndex(u"ExtId");
        packet.fields << FieldDef{QStringLiteral("ForOrd"), FieldType::Integer};
        QList<Row> proposals;
        int n = 0;
        for (Row r : packet.rows) {
            // A row with a value in ExtId is dropped and uses up no number: of rows A, B, C with
            // ExtId set on B, A gets 1 and C gets 2. If the field is absent, all rows stay.
            if (extId >= 0 && !isNullish(r.value(extId)))
                continue;
            // ForOrd was added as the last field, so its value must be appended last to the row.
            r << ++n;
            proposals << r;
        }
        packet.rows = proposals;
        m_rows.close();
        m_rows.open(std::move(packet));
        m_rows.setIndexFieldNames(QStringLiteral("ForOrd"));
        m_rows.first();
        grid->setDataSet(&m_rows);
        grid->setColumns(proposalColumns());
    } catch (const std::exception& e) {
        throw UserError(
            QStringLiteral("Произошла ошибка при формировании списка операций.\r\n") + ActionGuard::errorText(e));
    }
    updateActions();
}

// Closes the gap a deletion leaves, so 1, 3, 4 becomes 1, 2, 3. Bookmarks are taken in the present
// order before the first write, because ForOrd is the sort field and row numbers could shift while
// it is being changed.
void TAPOperList::renumber()
{
    const int current = m_rows.currentRow();
    int n = 0;
    QList<Bookmark> marks;
    for (int row = 0; row < m_rows.recordCount(); ++row)
        marks << m_rows.bookmarkAt(row);
    for (const Bookmark& b : marks) {
        m_rows.gotoBookmark(b);
        m_rows.edit();
        m_rows.setValue(u"ForOrd", ++n);
        m_rows.post();
    }
    // Returns to the row position held on entry; current counts from 0, the record number from 1,
    // and the cap covers a position past the end.
    m_rows.setRecNo(std::min(current + 1, m_rows.recordCount()));
}

void TAPOperList::deleteRow()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить операцию?"), true,
            QMessageBox::Question, this))
        return;
    m_rows.deleteRecord();
    renumber();
    updateActions();
}

// Swaps the current row with its neighbour, step being -1 for up and 1 for down, by exchanging
// their ForOrd values. A step off either end does nothing. For values 2 and 3 the neighbour goes
// from 3 to -1, this row from 2 to 3, then the neighbour from -1 to 2, so the two rows do not
// share a number at any moment.
void TAPOperList::moveRow(int step)
{
    const int row = m_rows.currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= m_rows.recordCount())
        return;
    // Bookmarks and values are read before the first write: parking the neighbour at -1 sorts it
    // to the top, after which row and other may point elsewhere.
    const Bookmark here = m_rows.bookmark();
    const Bookmark there = m_rows.bookmarkAt(other);
    const QVariant a = m_rows.value(u"ForOrd");
    const QVariant b = m_rows.valueAt(other, m_rows.fieldIndex(u"ForOrd"));
    m_rows.gotoBookmark(there);
    m_rows.edit();
    m_rows.setValue(u"ForOrd", -1);
    m_rows.post();
    m_rows.gotoBookmark(here);
    m_rows.edit();
    m_rows.setValue(u"ForOrd", b);
    m_rows.post();
    m_rows.gotoBookmark(there);
    m_rows.edit();
    m_rows.setValue(u"ForOrd", a);
    m_rows.post();
    m_rows.gotoBookmark(here);
    updateActions();
}

// Creates the operations in ForOrd order. Rows with the same id_ObjItem share one operation, so
// items 7, 7, 9 give two: the first 7 creates it, and the second can add a goods line to it.
// Results are gathered in locals and reach the members after the transaction, so an exception
// leaves the members as they were and skips the visas.
void TAPOperList::createOperations()
{
    if (!m_rows.isActive() || m_rows.isEmpty())
        return;
    m_rows.checkBrowseMode();
    m_busy = true;
    const Bookmark remembered = m_rows.bookmark();
    QList<TOperObj> pairs;
    QList<int> created;
    QList<int> kinds;
    {
        WaitCursor wait;
        RunAPTrans([&] {
            for (int row = 0; row < m_rows.recordCount(); ++row) {
                const RecordRef r = m_rows.recordAt(row);
                const int item = int(r.asInteger(u"id_ObjItem"));
                const int kind = int(r.asInteger(u"OperVid"));
                int oper = 0;
                for (const TOperObj& p : pairs)
                    if (p.id_ObjItem == item)
                        oper = p.id_Oper;
                if (oper == 0) {
                    QVariantHash v;
                    for (const char* f : {"OperVid", "id_business", "Correct", "OperTypeIn", "Id_CurrencyOper",
                             "Id_CurrencySys", "id_Repr", "id_Acc", "id_Acc_Ext", "id_Warehouse", "id_Warehouse_Ext",
                             "id_Manufact", "id_Manufact_Ext", "id_FormalDistrib", "id_FuncDistrib", "Koeff",
                             "Imp_PayBasic", "AccInv_PayAssignment", "Contract", "OpComment", "VatIn"})
                        v.insert(QString::fromLatin1(f), r.value(QString::fromLatin1(f)));
                    for (int n = 1; n <= 15; ++n) {
                        v.insert(QStringLiteral("Dig%1").arg(n), r.value(QStringLiteral("Dig%1").arg(n)));
                        v.insert(QStringLiteral("Str%1").arg(n), r.value(QStringLiteral("Str%1").arg(n)));
                    }
                    // Kind 1 gets its content as goods lines below, so its sums go in empty; other
                    // kinds carry the sums the user may have corrected.
                    v.insert(QStringLiteral("PriceFinOper"), kind == 1 ? QVariant() : r.value(u"SummOper_F"));
                    v.insert(QStringLiteral("SummSysFin"), kind == 1 ? QVariant() : r.value(u"SummSys_F"));
                    v.insert(QStringLiteral("RateOper"), 0);
                    v.insert(QStringLiteral("id_OperParent"), m_operId);
                    v.insert(QStringLiteral("OperState"), 0);
                    v.insert(QStringLiteral("id_UserCreator"), APUserId());
                    v.insert(QStringLiteral("AutoGen"), true);
                    oper = CallOperAdd(OperAddValues(v));
                    if (oper <= 0)
                        throw UserError(
                            QStringLiteral("Ошибка при создании операции \"%1\"").arg(r.asString(u"OpName")));
                    if (APResult(CallServer(QStringLiteral("AP_GenRecord"), {m_operId, item, oper})) != 1)
                        throw UserError(
                            QStringLiteral("Ошибка при создании операции \"%1\"").arg(r.asString(u"OpName")));
                    pairs << TOperObj{item, oper};
                    // created and kinds must grow together: offerVisas() reads both by the same
                    // index.
                    created << oper;
                    kinds << kind;
                }
                // Reached for each row, including one whose operation already exists, which is how
                // an operation gets several goods. An empty amount is sent as 0.
                if (kind == 1 && !isNullish(r.value(u"id_Goods"))) {
                    const double amount
                        = isNullish(r.value(u"AmountOper")) ? 0.0 : valueAsFloat(r.value(u"AmountOper"));
                    QVariant answer;
                    try {
                        answer = CallServer(QStringLiteral("OP_OperWareAdd_BackToCA"),
                            {oper, r.value(u"id_Goods"), r.value(u"id_Measure"), amount, QVariant(), QVariant(),
                                false});
                    } catch (const std::exception& e) {
                        throw UserError(kCreateGoodsError + QStringLiteral("\r\n") + ActionGuard::errorText(e));
                    }
                    if (APResult(answer) == -1)
                        throw UserError(kCreateGoodsError);
                }
            }
        });
    }
    m_pairs = pairs;
    m_created = created;
    m_kinds = kinds;
    m_rows.gotoBookmark(remembered);
    hide();
    offerVisas();
}

// Runs after the transaction is over, so leaving early cancels no operation. With created ids 101,
// 102, 103 and a refusal at 102, 103 is not offered and the owner receives 102.
void TAPOperList::offerVisas()
{
    int last = 0;
    // The guard does the finishing on each way out, by break or exception as well. last is
    // declared before it, since the guard reads it when the function ends. m_owner is a QPointer,
    // null if the owner has been destroyed meanwhile.
    const auto release = qScopeGuard([&] {
        HideProgress();
        if (!stayHere && m_owner)
            QCoreApplication::postEvent(m_owner, new WindowMessageEvent(WM_REFRESHOPER, last, 0));
        deleteLater();
    });
    for (int i = 0; i < m_created.size(); ++i) {
        if (!m_busy)
            break;
        ShowProgress(m_owner, i, int(m_created.size()), QStringLiteral("Визирование операций"));
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = m_created.at(i);
        p.IsVisaNow = true;
        p.MarkNo = 1;
        last = p.id_Oper;
        ShowOperByVid(m_kinds.at(i), OperOwner(m_owner.data()), p);
    }
}

// Errors from loading go on to the caller after the window is deleted; it has not been shown, so
// WA_DeleteOnClose would not free it. The progress scope ends before the window appears or is
// deleted.
void RunOperGeneration(QWidget* owner, const QVariant& operId, int mode)
{
    if (mode > 0)
        return;
    auto* w = new TAPOperList;
    try {
        ProgressScope progress(owner, QStringLiteral("Идет генерация операций..."));
        w->LoadData(owner, operId.toInt(), mode);
    } catch (...) {
        delete w;
        throw;
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
    w->show();
}

} // namespace qrt::client
