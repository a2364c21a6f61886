/*
 * Shows the goods lines of a source operation and lets the user enter how much of each is
 * returned. openSource loads the header and then copies the lines into the local dataset
 * cdsOperWare, where calculated fields derive the sums from the entered amounts. The settlement
 * currency m_curSys is shared state: when it is set, returns are valued from the settled sum,
 * otherwise from the price, and the grid greys the columns not used. checkLines validates the
 * amounts, and createInTransaction runs the caller's creation step with the lines frozen.
 */
#include "WizBackFrame.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WareLines.h"
#include "WareLinesGrid.h"
#include "WizOpers.h"
#include "frCurSelector.h"
#include "uDM.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kDataError = QStringLiteral("Ошибка в данных");
const QColor kRed(Qt::red);
const QColor kGrey(Qt::gray);

QLineEdit* readOnlyEdit(const char* name, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

GridColumn column(const char* field, const QString& title, int width, bool readOnly = true)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.readOnly = readOnly;
    // Sum is the default look; showLines replaces it for text and quantity columns.
    c.look = ValueLook::Sum;
    return c;
}

GridColumn summed(GridColumn c)
{
    c.footers << FooterCell::aggregate(FooterKind::Sum);
    return c;
}

} // namespace

// Without settlement the sum is price times returned amount: 10 * 3 = 30. With settlement it is
// the returned share of the settled sum: 90 settled for 10 units gives 90 * 4 / 10 = 36 for 4
// units. A zero amount gives 0 instead of a division by zero.
double BackLineSum(bool settled, double price, double summSys, double amount, double backAmount)
{
    if (!settled)
        return price * backAmount;
    return amount == 0 ? 0 : summSys * backAmount / amount;
}

// An empty string means the amount is accepted. With 5 shipped, 0 gets the first message, 5 passes
// as a full return and 5.5 gets the second message.
QString BackAmountError(double backAmount, double amount)
{
    if (backAmount <= 0)
        return QStringLiteral("Возвращаемое количество должно быть больше нуля");
    if (backAmount > amount)
        return QStringLiteral("Возвращаемое количество не может превышать количество отгруженного");
    return {};
}

TfWizBack::TfWizBack(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    edSrc = readOnlyEdit("edSrc", this);
    m_srcRow = new QHBoxLayout;
    m_srcRow->addWidget(edSrc);
    m_form->addRow(QStringLiteral("Свой объект"), m_srcRow);
    edRepr = readOnlyEdit("edReprName", this);
    m_form->addRow(QStringLiteral("Чужой объект"), edRepr);
    edContrAgent = readOnlyEdit("edContrAgentName", this);
    m_form->addRow(QStringLiteral("Контрагент"), edContrAgent);
    edBusiness = readOnlyEdit("edBusinessName", this);
    m_form->addRow(QStringLiteral("Бизнес"), edBusiness);
    fCurSelector1 = new TfCurSelector(this);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    fCurSelector2 = new TfCurSelector(this);
    fCurSelector2->setObjectName(QStringLiteral("fCurSelector2"));
    fCurSelector2->Label1->setText(QStringLiteral("Зачтено"));
    auto* currencies = new QHBoxLayout;
    currencies->addWidget(fCurSelector1);
    currencies->addWidget(fCurSelector2);
    currencies->addStretch();
    m_form->addRow(currencies);
    layout->addLayout(m_form);

    gbWare = new TWareLinesGrid(this);
    // Lines come from the source operation, so the grid's own actions for adding goods, entering a
    // sum and clearing are hidden.
    for (QAction* a : {gbWare->aAddWare, gbWare->aInputSum, gbWare->aClear})
        a->setVisible(false);
    aCalcAmount = gbWare->ToolBar3->addAction(QStringLiteral("Посчитать количество"));
    aCalcAmount->setObjectName(QStringLiteral("aCalcAmount"));
    connect(aCalcAmount, &QAction::triggered, this, [this] { ActionGuard::run([this] { CalcAmount(); }); });
    connect(gbWare, &TWareLinesGrid::linesChanged, this, [this] { aCalcAmount->setEnabled(!cdsOperWare.isEmpty()); });
    gbWare->DBGridEh1->setMultiSelect(true);
    // The rules read the record and m_curSys for each cell, so the colours follow edits and a
    // newly opened source. A zero return gets a pink background, and one above the shipped amount
    // turns bold red, the same bounds that BackAmountError refuses.
    gbWare->setCellRules([this](const CellInfo& cell, CellStyle& style) {
        const QString& f = cell.gridColumn->field;
        if (f == u"BackAmount") {
            const double back = cell.record.asFloat(u"BackAmount");
            if (back == 0)
                style.background = QColor(255, 200, 200);
            if (back > cell.record.asFloat(u"AmountOper")) {
                style.foreground = kRed;
                QFont bold;
                bold.setBold(true);
                style.font = bold;
            }
        }
        // Grey marks the figures that BackLineSum leaves out: SummSys without a settlement
        // currency, the operation's price and sum with one.
        const bool settled = !isNullish(m_curSys);
        if ((!settled && f == u"SummSys") || (settled && (f == u"SummOper2" || f == u"PriceOper")))
            style.foreground = kGrey;
    });
    layout->addWidget(gbWare, 1);
    createLines();
}

void TfWizBack::createLines()
{
    cdsOperWare.addCalculatedField(FieldDef{QStringLiteral("SummOper2"), FieldType::Float},
        [](const RecordRef& r) { return WareLineSum(r.asFloat(u"AmountOper"), r.asFloat(u"PriceOper")); });
    // Captures this to read m_curSys at calculation time; openSource therefore sets the currency
    // before it fills the lines.
    cdsOperWare.addCalculatedField(FieldDef{QStringLiteral("BackSumm"), FieldType::Float}, [this](const RecordRef& r) {
        return BackLineSum(!isNullish(m_curSys), r.asFloat(u"PriceOper"), r.asFloat(u"SummSys"),
            r.asFloat(u"AmountOper"), r.asFloat(u"BackAmount"));
    });
    cdsOperWare.addCalculatedField(FieldDef{QStringLiteral("BackCost"), FieldType::Float},
        [](const RecordRef& r) { return r.asFloat(u"BackPrice") * r.asFloat(u"BackAmount"); });
    // The order of these fields is a contract with openSource, whose appendRecord passes values by
    // position. A field added or moved here needs the same change there.
    cdsOperWare.createDataSet({{QStringLiteral("id_Goods"), FieldType::Integer},
        {QStringLiteral("WareName"), FieldType::String, 255}, {QStringLiteral("id_Measure"), FieldType::Integer},
        {QStringLiteral("MeasureName"), FieldType::String, 10}, {QStringLiteral("AmountOper"), FieldType::Float},
        {QStringLiteral("PriceOper"), FieldType::Float}, {QStringLiteral("SummSys"), FieldType::Float},
        {QStringLiteral("PriceInv"), FieldType::Float}, {QStringLiteral("RealKoef"), FieldType::Float},
        {QStringLiteral("BackAmount"), FieldType::Float}, {QStringLiteral("BackPrice"), FieldType::Float}});
    showLines();
}

void TfWizBack::showLines()
{
    GridColumn numb;
    numb.title = QStringLiteral("№№");
    numb.width = 35;
    numb.readOnly = true;
    // Rows are counted from 0, so the first line shows 1.
    numb.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    GridColumn name = column("WareName", QStringLiteral("Отгрузка|Наименование"), 220);
    name.look = ValueLook::Auto;
    GridColumn measure = column("MeasureName", QStringLiteral("Отгрузка|Ед. изм"), 60);
    measure.look = ValueLook::Auto;
    GridColumn amount = column("AmountOper", QStringLiteral("Отгрузка|Кол-во"), 70);
    amount.look = ValueLook::Quantity;
    // The false makes this the one column open for editing; the rest are read-only.
    GridColumn back = column("BackAmount", QStringLiteral("Возврат|Кол-во"), 70, false);
    back.look = ValueLook::Quantity;
    QList<GridColumn> columns{numb, name, amount, measure, column("PriceOper", QStringLiteral("Отгрузка|Цена"), 80),
        summed(column("SummOper2", QStringLiteral("Отгрузка|Сумма"), 90)),
        summed(column("SummSys", QStringLiteral("Отгрузка|Зачтено"), 90)), back};
    // Valuing at cost adds the unit cost and the cost sum, and the same BackSumm field is then
    // headed as settled rather than as a plain sum.
    if (m_valuedAtCost)
        columns << column("BackPrice", QStringLiteral("Возврат|Себест. ед."), 90)
                << summed(column("BackCost", QStringLiteral("Возврат|Сумма по себест."), 110))
                << summed(column("BackSumm", QStringLiteral("Возврат|Зачтено"), 90));
    else
        columns << summed(column("BackSumm", QStringLiteral("Возврат|Сумма"), 90));
    gbWare->showColumns(&cdsOperWare, columns);
    gbWare->setLinesReadOnly(false);
    gbWare->updateActions();
    aCalcAmount->setEnabled(!cdsOperWare.isEmpty());
}

void TfWizBack::openSource(int operId, bool typeIn, const QString& wrongSource)
{
    for (TfCurSelector* c : {fCurSelector1, fCurSelector2})
        c->SetCurEnabled(false);
    cdsOperFin.close();
    cdsOperFin.setSource(ServerProviders());
    cdsOperFin.setProviderName(QStringLiteral("dsOperProp_v2"));
    cdsOperFin.setParam(u"@id_Oper", operId);
    cdsOperFin.open();
    // Tested before the members are assigned, so a missing operation, one of the wrong direction
    // or one without a representative leaves m_source and the ids as they were. By then cdsOperFin
    // already holds the new result.
    if (cdsOperFin.isEmpty() || cdsOperFin.asBoolean(u"OperTypeIn") != typeIn || cdsOperFin.isNull(u"id_Repr"))
        throw UserError(wrongSource);
    m_source = operId;
    m_business = cdsOperFin.value(u"id_business");
    m_curOper = cdsOperFin.value(u"Id_CurrencyOper");
    m_curSys = cdsOperFin.value(u"Id_CurrencySys");
    m_curBsn = cdsOperFin.value(u"Id_CurrencyBsn");
    m_repr = cdsOperFin.value(u"id_Repr");
    m_warehouse = cdsOperFin.value(u"id_Warehouse");
    edSrc->setText(cdsOperFin.asString(u"SrcName"));
    edRepr->setText(cdsOperFin.asString(u"ReprName"));
    edContrAgent->setText(cdsOperFin.asString(u"ContrAgentName"));
    edBusiness->setText(cdsOperFin.asString(u"BusinessName"));
    fCurSelector1->LoadCurrencies(m_business, false, false);
    fCurSelector1->SelectCur(m_curOper);
    fCurSelector2->LoadCurrencies(m_business, false, false);
    fCurSelector2->SelectCur(m_curSys);
    // From here on m_curOper means the settlement currency if there is one. The replacement comes
    // after SelectCur, so fCurSelector1 still shows the operation's own currency.
    if (!isNullish(m_curSys))
        m_curOper = m_curSys;

    ClientDataSet source;
    source.setSource(ServerProviders());
    source.setProviderName(QStringLiteral("dsOperWare"));
    source.setParam(u"@id_Oper", operId);
    source.open();
    withLinesFrozen([&] {
        cdsOperWare.emptyDataSet();
        source.forEachRow([&](const RecordRef& r) {
            // AmountOper is passed twice, the second time as BackAmount, so a return starts as a
            // full one: 5 shipped gives 5 returned until the user lowers it. BackPrice starts
            // null.
            cdsOperWare.appendRecord({r.value(u"id_Goods"), r.value(u"WareName"), r.value(u"id_Measure"),
                r.value(u"MeasureName"), r.value(u"AmountOper"), r.value(u"PriceOper"), r.value(u"SummSys"),
                r.value(u"PriceInv"), r.value(u"RealKoef"), r.value(u"AmountOper"), QVariant()});
        });
        cdsOperWare.first();
    });
    showLines();
}

bool TfWizBack::checkLines()
{
    // An amount still being typed is posted first, so that the loop checks it too.
    if (cdsOperWare.state() != DataSetState::Browse)
        cdsOperWare.post();
    if (cdsOperWare.isEmpty()) {
        DialogService::error(kDataError, QStringLiteral("Список товаров пуст!"), this);
        return false;
    }
    // Reads rows by index and stops at the first bad one, moving the focus to its BackAmount cell
    // before the message appears.
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        const RecordRef r = cdsOperWare.recordAt(row);
        const QString error = BackAmountError(r.asFloat(u"BackAmount"), r.asFloat(u"AmountOper"));
        if (error.isEmpty())
            continue;
        gbWare->focusLineColumn(row, QStringLiteral("BackAmount"));
        DialogService::error(kDataError, error, this);
        return false;
    }
    cdsOperWare.first();
    return true;
}

// Works on the current line, so the caller must stand on the right row first. A line without goods
// returns early and leaves price, currency and stock unchanged; a result of -1 from GetDefPrice
// becomes an exception.
void TfWizBack::GetLineCost(const QVariant& warehouse, double& price, QVariant& currency, double& stock)
{
    const QVariant goods = cdsOperWare.value(u"id_Goods");
    if (isNullish(goods))
        return;
    QVariant p, total;
    if (DM().GetDefPrice(goods, warehouse, p, currency, total) == -1)
        throw UserError(QStringLiteral("Ошибка при подсчете себестоимости"));
    price = valueAsFloat(p);
    stock = valueAsFloat(total);
}

// Controls are enabled again on both paths, since an exception from fn would otherwise leave the
// grid detached from its data. The exception then goes on to the caller.
void TfWizBack::withLinesFrozen(const std::function<void()>& fn)
{
    cdsOperWare.disableControls();
    try {
        fn();
    } catch (...) {
        cdsOperWare.enableControls();
        throw;
    }
    cdsOperWare.enableControls();
}

// Returns true or throws; it has no false result. m_createdId is -1 before create runs and is
// reset on failure, so no id from an earlier or failed attempt remains.
bool TfWizBack::createInTransaction(const std::function<void()>& create)
{
    WaitCursor wait;
    m_createdId = -1;
    try {
        withLinesFrozen([&] { RunWizTrans(create); });
    } catch (...) {
        m_createdId = -1;
        throw;
    }
    return true;
}

// Changes only the current line, and a cancelled input leaves it untouched. The entered number is
// stored without comparing it to the shipped amount; checkLines does that later.
void TfWizBack::CalcAmount()
{
    if (cdsOperWare.isEmpty())
        return;
    QVariant amount = cdsOperWare.value(u"BackAmount");
    if (!InputNumber(this, QStringLiteral("Количество товара \"%1\"").arg(cdsOperWare.asString(u"WareName")),
            QStringLiteral("Количество"), amount))
        return;
    cdsOperWare.edit();
    cdsOperWare.setValue(u"BackAmount", amount);
    cdsOperWare.post();
}

} // namespace qrt::client
