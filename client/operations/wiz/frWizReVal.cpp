/*
 * Lets the user set new average prices for goods in one warehouse and books the change. A line is
 * filled from the server with the stock and its current price, and the new price starts as a copy
 * of that. CheckReVal() has to pass before CreateReValOpers() runs, since the booking relies on
 * positive stock and on prices that have changed. The booking writes the stock off at the old
 * price, takes it in at the new one and offsets the difference with the representative. All steps
 * share cdsOperWare and its current row, so the code that walks the lines moves that row.
 */
#include "frWizReVal.h"

#include "ActionGuard.h"
#include "AppErrorLog.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WareHeader.h"
#include "WareLinesGrid.h"
#include "WizOpers.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

constexpr int kWarehouseRight = 1;
const QString kDataError = QStringLiteral("Ошибка в данных");
const QString kMissing = QStringLiteral("Введены не все данные");
const QString kCreateFailed = QStringLiteral("Ошибка при создании переоценки");
const QString kVisaFailed = QStringLiteral("Ошибка при автоматическом визировании переоценки");
// Marks a new price of 0, which CheckReVal() accepts when the old price was different, so that the
// user notices it.
const QColor kZeroPrice(255, 200, 200);

// A line value of the stock: Null while there is no stock.
QVariant stockValue(const RecordRef& r, double price)
{
    const double amount = r.asFloat(u"AmountOper");
    return amount != 0 ? QVariant(amount * price) : QVariant();
}

// The three columns added to the grid share width and number look; they differ in field, title and
// whether the user may type in them.
GridColumn newColumn(const char* field, const QString& title, bool readOnly)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = 90;
    c.readOnly = readOnly;
    c.look = ValueLook::Sum;
    return c;
}

// Gives RunInServerTrans() a call of the shape it takes: a member name without arguments, the
// result dropped.
void callTrans(const QString& member)
{
    CallServer(member, {});
}

} // namespace

TfWizReVal::TfWizReVal(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fWizReVal1"));
    GroupBox2 = new QGroupBox(QStringLiteral("Для операций по переоценке"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    edWH = ReadOnlyEdit(GroupBox2, "edWH");
    BitBtn1 = PickerButton(GroupBox2, "BitBtn1");
    edRepr = ReadOnlyEdit(GroupBox2, "edRepr");
    BitBtn4 = PickerButton(GroupBox2, "BitBtn4");
    edCA = ReadOnlyEdit(GroupBox2, "edCA");
    auto* form = new QFormLayout(GroupBox2);
    const auto withButton = [](QLineEdit* edit, QPushButton* button) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(button);
        return row;
    };
    form->addRow(QStringLiteral("Склад"), withButton(edWH, BitBtn1));
    form->addRow(QStringLiteral("Представитель"), withButton(edRepr, BitBtn4));
    form->addRow(QStringLiteral("Контрагент"), edCA);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { BitBtn1Click(); }); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { BitBtn4Click(); }); });

    gbWare = new TWareLinesGrid(this);
    WareLinesLook look;
    look.amountTitle = QStringLiteral("Остаток|Кол-во");
    look.measureTitle = QStringLiteral("Остаток|Ед. изм");
    look.priceTitle = QStringLiteral("Текущее состояние|Ср. цена");
    look.sumTitle = QStringLiteral("Текущее состояние|Сумма");
    // The stock comes from the server and is what gets written off, so the user may change just
    // the new price.
    look.stockReadOnly = true;
    look.linePriceField = QStringLiteral("SSPrice");
    gbWare->setLook(look);
    gbWare->aInputSum->setObjectName(QStringLiteral("aSumm"));
    gbWare->setCellRules([](const CellInfo& cell, CellStyle& style) {
        if (cell.gridColumn->field == u"SSPrice" && cell.record.asFloat(u"SSPrice") == 0)
            style.background = kZeroPrice;
    });
    // The box's own removal asks first; only the adding needs the warehouse.
    disconnect(gbWare->aDelWare, nullptr, gbWare, nullptr);
    // The removal is connected to this frame after the grid's own handler is cut off; with both
    // connected, one click would run two removals.
    connect(gbWare->aDelWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { aDelWareExecute(); }); });
    connect(gbWare, &TWareLinesGrid::addGoodsRequested, this, [this] { ActionGuard::run([this] { AddReValWare(); }); });
    connect(gbWare, &TWareLinesGrid::linesChanged, this, [this] { gbWare->updateActions(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox2);
    layout->addWidget(gbWare, 1);
    // The fields are declared here once, while InitReVal() opens the data later.
    prepareLines();
}

// PriceOper is the current average price and SSPrice the new one. The sums and the difference are
// calculated from these and the stock, so they follow an edit without being stored by hand.
void TfWizReVal::prepareLines()
{
    cdsOperWare.setSource(ServerProviders());
    cdsOperWare.setProviderName(QStringLiteral("dsOperWare"));
    cdsOperWare.addInternalCalcField(*FieldDef::fromNotation(u"SummOper2 F"),
        [](const RecordRef& r) { return stockValue(r, r.asFloat(u"PriceOper")); });
    // There is no calculation behind this field: FillLineCost() sets it and the user overwrites
    // it, which is why it is made writable.
    cdsOperWare.addInternalCalcField(*FieldDef::fromNotation(u"SSPrice F"), nullptr);
    cdsOperWare.setFieldReadOnly(QStringLiteral("SSPrice"), false);
    cdsOperWare.addInternalCalcField(
        *FieldDef::fromNotation(u"SSSumm F"), [](const RecordRef& r) { return stockValue(r, r.asFloat(u"SSPrice")); });
    // New minus old: 10 units going from 5 to 6 show 10. createOpers() sums the same difference
    // with the opposite sign.
    cdsOperWare.addInternalCalcField(*FieldDef::fromNotation(u"Delta F"), [](const RecordRef& r) {
        return r.asFloat(u"AmountOper") * (r.asFloat(u"SSPrice") - r.asFloat(u"PriceOper"));
    });
}

// The warehouse may be Null, in which case the user chooses it in the window. A positive goods id
// puts that item in as the first line.
void TfWizReVal::InitReVal(const QVariant& warehouse, int goods)
{
    m_warehouse = TSelectedObj();
    // The id is kept even if the lookups below fail. The name then stays empty, and
    // requireWarehouse() and CheckReVal() ask for a warehouse.
    m_warehouse.ObjID = warehouse;
    if (!isNullish(warehouse)) {
        const auto bsn = CallServerFull(QStringLiteral("UNSel_WHBsn"), {warehouse, QVariant(), QVariant()});
        // The business is needed beside the name, because the pickers for goods and
        // representatives search within it and the operations are booked under it.
        if (bsn.result.toInt() == 1) {
            const auto wh = CallServerFull(QStringLiteral("GetWH"), {warehouse, QVariant(), QVariant(), QVariant()});
            if (wh.result.toInt() != -1) {
                m_warehouse.id_business = bsn.args.value(1);
                m_warehouse.BsnName = wh.args.value(2).toString();
                m_warehouse.ObjName = wh.args.value(1).toString();
                m_warehouse.ObjType = ObjWarehouse;
                edWH->setText(m_warehouse.ObjName);
            }
        }
    }
    cdsOperWare.close();
    cdsOperWare.setParam(u"@id_Oper", -1);
    cdsOperWare.open();
    GridColumn price = newColumn("SSPrice", QStringLiteral("Новая цена|Ср. цена"), false);
    GridColumn sum = newColumn("SSSumm", QStringLiteral("Новая цена|Сумма"), true);
    sum.footers << FooterCell::aggregate(FooterKind::Sum);
    GridColumn delta = newColumn("Delta", QStringLiteral("Разность"), true);
    delta.footers << FooterCell::aggregate(FooterKind::Sum);
    // The lines are handed to the grid before appendGoods(), which adds its line through the grid.
    gbWare->showLines(&cdsOperWare, {price, sum, delta});
    gbWare->setLinesReadOnly(false);
    if (goods > 0) {
        const auto name = CallServerFull(QStringLiteral("PL_WareNameGet"), {goods, QVariant(), QVariant()});
        // A failed name lookup does not stop the line; it is added with an empty name.
        appendGoods(goods, name.result.toInt() == 1 ? name.args.value(1).toString() : QString());
    }
    gbWare->updateActions();
    // Without a warehouse there is no stock or price to read, so adding stays off until
    // applyWarehouse() turns it on.
    gbWare->aAddWare->setEnabled(!isNullish(m_warehouse.ObjID));
}

// The order is fixed: putGoods() sets the goods of the line, FillLineCost() reads the cost by that
// goods id, and post() stores both together.
void TfWizReVal::appendGoods(const QVariant& goods, const QString& name)
{
    gbWare->putGoods(goods, name, false);
    FillLineCost();
    cdsOperWare.post();
    gbWare->updateActions();
}

// Works on the current line and leaves it unposted, so the caller has to post. It reads the stock
// and average price of the line's goods in m_warehouse.
void TfWizReVal::FillLineCost()
{
    if (cdsOperWare.isNull(u"id_Goods"))
        return;
    const auto def = CallServerFull(QStringLiteral("PL_GetDefPriceGoods"),
        {cdsOperWare.value(u"id_Goods"), m_warehouse.ObjID, QVariant(), QVariant(), QVariant()});
    if (def.result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при подсчете себестоимости"));
    // Goods without a known price count as 0, which is also what colours the new price cell.
    const double price = isNullish(def.args.value(2)) ? 0 : def.args.value(2).toDouble();
    // A line just added is already being edited, while one reached by applyWarehouse() is in
    // browse state and has to be opened for editing first.
    if (cdsOperWare.state() == DataSetState::Browse)
        cdsOperWare.edit();
    cdsOperWare.setValue(u"AmountOper", def.args.value(4));
    cdsOperWare.setValue(u"PriceOper", price);
    // Starting equal to the old price lets CheckReVal() recognise a line the user has not changed.
    cdsOperWare.setValue(u"SSPrice", price);
}

bool TfWizReVal::requireWarehouse()
{
    // Both parts are tested because InitReVal() can leave an id without a name when the warehouse
    // could not be looked up.
    if (!isNullish(m_warehouse.ObjID) && !edWH->text().isEmpty())
        return true;
    edWH->setFocus();
    DialogService::error(QStringLiteral("Сначала выберите склад"), QStringLiteral("Не выбран склад"), this);
    return false;
}

void TfWizReVal::BitBtn1Click()
{
    // Works on a copy, so a cancelled picker leaves the chosen warehouse as it was.
    TSelectedObj sel = m_warehouse;
    if (SelectSysObjByRight(this, kWarehouseRight, sel, QVariant(), ObjKinds{ObjKind::Warehouse}, 0))
        applyWarehouse(sel);
}

void TfWizReVal::applyWarehouse(const TSelectedObj& sel)
{
    if (sel.ObjType != ObjWarehouse)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    // Set before the loop below, as FillLineCost() asks for the stock of m_warehouse.
    m_warehouse = sel;
    edWH->setText(sel.ObjName);
    gbWare->aAddWare->setEnabled(true);
    // Lines read for another warehouse (or for none) would write off the
    // wrong stock at the wrong price: they are read again.
    if (!gbWare->hasLines())
        return;
    const int current = cdsOperWare.currentRow();
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        cdsOperWare.setRecNo(row + 1);
        // This sets SSPrice back to the new warehouse's price as well, so new prices typed earlier
        // have to be entered again.
        FillLineCost();
        cdsOperWare.post();
    }
    cdsOperWare.setRecNo(current + 1);
}

void TfWizReVal::BitBtn4Click()
{
    // Representatives are searched in the business of the warehouse, so the warehouse has to be
    // known first.
    if (!requireWarehouse())
        return;
    TSelectedObj sel;
    if (SelectSysObjInBsn(this, m_warehouse.id_business.toInt(), sel, QVariant(), ObjKinds{ObjKind::Repr}, 0, -1))
        applyRepr(sel);
}

void TfWizReVal::applyRepr(const TSelectedObj& sel)
{
    m_repr = sel;
    edRepr->setText(sel.ObjName);
    edCA->setText(sel.CAName.toString());
}

// Opens the picker on the goods of the current line, if there is one, and adds the choice as a new
// line. A cancelled picker or an object that is not goods ends it quietly.
void TfWizReVal::AddReValWare()
{
    if (!requireWarehouse())
        return;
    TSelectedObj sel;
    const bool listed = gbWare->hasLines() && !cdsOperWare.isNull(u"id_Goods");
    if (listed) {
        sel.ObjID = cdsOperWare.value(u"id_Goods");
        sel.ObjType = ObjGoods;
    }
    if (!SelectSysObjInBsn(this, m_warehouse.id_business.toInt(), sel, m_warehouse.ObjID, ObjKinds{ObjKind::Goods}, 0,
            listed ? sel.ObjID.toInt() : -1)
        || sel.ObjType != ObjGoods)
        return;
    // One line per goods item is a rule of the booking: a line stands for the whole stock, so a
    // second one would write the same stock off twice. The user is taken to the existing line
    // instead.
    if (const int row = gbWare->rowOfGoods(sel.ObjID); row >= 0) {
        DialogService::warning(QStringLiteral("Этот товар уже выбран"),
            QStringLiteral("Этот товар уже выбран. Вы можете изменить его количество"), this);
        gbWare->focusLineColumn(row, QStringLiteral("AmountOper"));
        return;
    }
    appendGoods(sel.ObjID, sel.ObjName);
}

void TfWizReVal::aDelWareExecute()
{
    if (!gbWare->hasLines())
        return;
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Удалить товар \"%1\"?").arg(cdsOperWare.asString(u"WareName")), false, QMessageBox::Warning,
            this))
        return;
    // Removes the current line, the one whose name was shown in the question.
    cdsOperWare.deleteRecord();
    gbWare->updateActions();
}

void TfWizReVal::aSummExecute()
{
    gbWare->InputLineSum();
}

// Returns false so that a check can refuse and leave in one statement. A negative line means the
// message concerns no line; an empty field puts the focus on the goods name. The focus moves
// before the message, so the user sees the place behind it.
bool TfWizReVal::refuse(const QString& caption, const QString& text, int line, const QString& field)
{
    if (line >= 0)
        gbWare->focusLineColumn(line, field.isEmpty() ? QStringLiteral("WareName") : field);
    DialogService::error(caption, text, this);
    return false;
}

// Stops at the first problem and leaves the faulty line current. Passing means that the warehouse
// and the representative are named and that the lines have stock, a price of 0 or more and a real
// change.
bool TfWizReVal::CheckReVal()
{
    // A price still being typed is stored first, otherwise the loop would check and the booking
    // would use the old value.
    if (cdsOperWare.state() != DataSetState::Browse)
        cdsOperWare.post();
    if (edWH->text().trimmed().isEmpty()) {
        edWH->setFocus();
        return refuse(kMissing, QStringLiteral("Не выбран склад"));
    }
    if (edRepr->text().trimmed().isEmpty()) {
        edRepr->setFocus();
        return refuse(kMissing, QStringLiteral("Не введен представитель"));
    }
    if (!gbWare->hasLines())
        return refuse(kDataError, QStringLiteral("Список товаров пуст!"));
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        cdsOperWare.setRecNo(row + 1);
        const double price = cdsOperWare.asFloat(u"PriceOper");
        const double newPrice = cdsOperWare.asFloat(u"SSPrice");
        // Written as a negated comparison, so a value that is not a number is refused too.
        if (!(cdsOperWare.asFloat(u"AmountOper") > 0))
            return refuse(kDataError, QStringLiteral("Остаток на складе должен быть больше нуля"), row);
        if (newPrice < 0)
            return refuse(kDataError, QStringLiteral("Новое значение средней цены должно быть больше или равно нулю"),
                row, QStringLiteral("Delta"));
        // An exact comparison works for untouched lines, because FillLineCost() puts the very same
        // number into both fields.
        if (newPrice == price)
            return refuse(kDataError, QStringLiteral("Не изменена цена"), row, QStringLiteral("SSPrice"));
    }
    cdsOperWare.first();
    return true;
}

// Runs the whole booking in one server transaction and returns true or throws; there is no false
// result.
bool TfWizReVal::CreateReValOpers()
{
    WaitCursor wait;
    try {
        RunInServerTrans(callTrans, [this] { createOpers(); });
    } catch (const std::exception& e) {
        // createOpers() may already have set the id when the closing of the transaction fails, so
        // it is cleared here. The error goes on as a UserError with its display text.
        m_created = 0;
        throw UserError(ErrorDisplayText(e));
    }
    return true;
}

// Creates both headers, fills them line by line, approves them in turn and books the offset last.
// A failure at any step leaves by exception, which CreateReValOpers() passes on.
void TfWizReVal::createOpers()
{
    const QVariant business = m_warehouse.id_business;
    const QVariant currency = CallServer(QStringLiteral("GetBsnCur"), {business});
    const QString comment = QStringLiteral("Переоценка - авт.");
    // Shared by the write-off and the receipt, which differ in direction and in Id_CurrencyInv;
    // those two keys are set anew before each creation.
    QVariantHash header{{QStringLiteral("OperVid"), 1}, {QStringLiteral("id_business"), business},
        {QStringLiteral("Id_CurrencyOper"), currency}, {QStringLiteral("PriceFinOper"), 0.0},
        {QStringLiteral("id_Repr"), m_repr.ObjID}, {QStringLiteral("id_Warehouse"), m_warehouse.ObjID},
        {QStringLiteral("OpComment"), comment}};
    header.insert(QStringLiteral("OperTypeIn"), false);
    header.insert(QStringLiteral("Id_CurrencyInv"), currency);
    const int writeOff = CreateWizOper(header);
    header.insert(QStringLiteral("OperTypeIn"), true);
    // Set to Null again, as the write-off's currency would otherwise stay in the shared header.
    header.insert(QStringLiteral("Id_CurrencyInv"), QVariant());
    const int receipt = CreateWizOper(header);
    if (writeOff <= -1 || receipt <= -1)
        throw UserError(kCreateFailed);

    double difference = 0;
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        cdsOperWare.setRecNo(row + 1);
        // Old value minus new value, added up over the lines: 10 units going from 5 to 6 give 50 -
        // 60 = -10. Neither sum is Null here, because CheckReVal() has refused lines without
        // stock.
        difference += cdsOperWare.asFloat(u"SummOper2") - cdsOperWare.asFloat(u"SSSumm");
        const QVariant goods = cdsOperWare.value(u"id_Goods");
        const QVariant measure = cdsOperWare.value(u"id_Measure");
        const double amount = cdsOperWare.asFloat(u"AmountOper");
        // Both operations get the same goods, measure and quantity, so the stock ends where it
        // began and the price alone changes.
        AddWizLine(writeOff, goods, measure, amount, std::abs(cdsOperWare.asFloat(u"PriceOper")), QVariant(), true,
            kCreateFailed + QStringLiteral(" - списание"));
        AddWizLine(receipt, goods, measure, amount, std::abs(cdsOperWare.asFloat(u"SSPrice")), QVariant(), false,
            kCreateFailed + QStringLiteral(" - прием"));
    }
    // The write-off is approved and checked before the receipt is approved, because the receipt
    // puts the same quantity back and would hide a remainder.
    ApproveWizOper(writeOff, kVisaFailed);
    // The write-off must have taken the whole stock it read.
    RequireWrittenOff(writeOff);
    ApproveWizOper(receipt, kVisaFailed);
    // Sums are kept in hundredths: a difference below a hundredth books nothing.
    difference = std::round(difference * 100) / 100;
    if (difference == 0)
        throw UserError(QStringLiteral("Ошибка при создании операций переоценки"));
    // The direction carries the sign and PriceFinOper the size: a difference of -10, a rise in
    // value, becomes an outgoing offset of 10, and a fall becomes an incoming one.
    const int offset = CreateWizOper({{QStringLiteral("OperVid"), 4}, {QStringLiteral("id_business"), business},
        {QStringLiteral("OperTypeIn"), difference > 0}, {QStringLiteral("Id_CurrencyOper"), currency},
        {QStringLiteral("PriceFinOper"), std::abs(difference)}, {QStringLiteral("id_Repr"), m_repr.ObjID},
        {QStringLiteral("OpComment"), QStringLiteral("Возврат, взаимозачет - авт.")}});
    if (offset < 1)
        throw UserError(kCreateFailed);
    ApproveWizOper(offset, kVisaFailed);
    // The write-off stands for the whole revaluation as its reported id. It is set last, so an
    // earlier failure leaves no new id behind.
    m_created = writeOff;
}

} // namespace qrt::client
