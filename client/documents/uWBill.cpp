/*
 * Edits the waybill on top of the consignment editor, with the header in cdsDoc and the goods
 * lines in cdsDocWare. The constructor lays out the header, the three parties and the grid, and
 * adds the line fields that the calculation needs. The overrides fill the parties from the
 * operation and the organisation, give new lines a VAT rate and work out a line's sums again. For
 * saving, writeHeader packs the header into one record for the server.
 */
#include "uWBill.h"

#include "DataGrid.h"
#include "DocLineCalc.h"
#include "DocServices.h"
#include "DocVatLines.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uMeCrpt.h"

#include <QFormLayout>

namespace qrt::client {

namespace {

// The total in the footer shows only because the constructor also turns the grid's footer on.
GridColumn wbillSumColumn(const char* field, const char* title, int width)
{
    GridColumn c = DocColumn(field, title, false, width);
    c.footers << FooterCell::aggregate(FooterKind::Sum);
    return c;
}

} // namespace

TWBill::TWBill(QWidget* parent)
    : TDocConsignment(*DocEditorKind(8), parent)
{
    QFormLayout* form = headerForm();
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addCurrencyField(form, QStringLiteral("Валюта"));
    QFormLayout* consignor = addGroup(QStringLiteral("Грузоотправитель"));
    addConsignorFields(consignor);
    addTextField(consignor, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    // The prefix starts the party's field names, and fromOperation builds names the same way, for
    // example RC_ and Name give RC_Name; both places must use the same prefixes.
    addPartyFields(addGroup(QStringLiteral("Грузополучатель")), QStringLiteral("RC_"));
    addPartyFields(addGroup(QStringLiteral("Плательщик")), QStringLiteral("Payer_"));
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addTextField(form, QStringLiteral("Отпуск разрешил"), QStringLiteral("Checker_Name"), 255);
    addTextField(form, QStringLiteral("Должность"), QStringLiteral("Checker_post"), 255);
    addTextField(form, QStringLiteral("Отпустил"), QStringLiteral("Puter_Name"), 255);
    addTextField(form, QStringLiteral("Должность"), QStringLiteral("Puter_post"), 255);

    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("OrgName"), QStringLiteral("RC_Name"),
        QStringLiteral("Payer_Name")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    // These fields have no calculating callback: recalcLine writes Numb, both prices, Amount0 and
    // VatVal, and loadLineRates writes VAT. They are made writable for that reason, and are added
    // before the grid that shows Numb and Price.
    for (const char* def :
        {"Numb I", "Price BCD18.4", "Price0 BCD18.4", "Amount0 F", "VatVal BCD18.4", "VAT BCD18.2"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        cdsDocWare.addInternalCalcField(*field, nullptr);
        cdsDocWare.setFieldReadOnly(field->name, false);
    }
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("Code", "Код продукции", false, 63),
        DocColumn("PRCNum", "Номер прейскуранта", false, 80), DocColumn("Articul", "Артикул", false, 60),
        DocColumn("Amount", "Кол-во", false, 51), DocColumn("Price", "Цена", false, 60),
        DocColumn("WareName", "Наименование", false, 146), DocColumn("MesName", "Ед. изм", false, 56),
        DocColumn("PackType", "Вид упаковки", false, 63), wbillSumColumn("PalaceCount", "Кол-во мест", 43),
        wbillSumColumn("Brutto", "Масса (т.)", 100), wbillSumColumn("SummWare", "Сумма", 72),
        DocColumn("CardNum", "Номер по складской картотеке", false, 122)});
    DBGridEh1->setFooterVisible(true);
    // The server keeps these lengths of a line's texts.
    limitLineText(QStringLiteral("PackType"), 50, QStringLiteral("Вид упаковки"));
    const std::pair<const char*, const char*> codes[] = {{"Code", "Код продукции"}, {"PRCNum", "Номер прейскуранта"},
        {"Articul", "Артикул"}, {"CardNum", "Номер по складской картотеке"}};
    for (const auto& [field, caption] : codes)
        limitLineText(QLatin1String(field), 50, QString::fromUtf8(caption));
    setWindowTitle(QStringLiteral("ТТН"));
}

void TWBill::fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
{
    // The consignee and the payer are both the operation's representative.
    for (const QString& prefix : {QStringLiteral("RC_"), QStringLiteral("Payer_")}) {
        cdsDoc.setValue(prefix + QStringLiteral("Name"), oper.value(u"ReprName"));
        // Without representative data the two parties get only the name, and their requisites keep
        // what the header holds.
        if (!repr)
            continue;
        cdsDoc.setValue(prefix + QStringLiteral("Address"), repr->Addr);
        cdsDoc.setValue(prefix + QStringLiteral("Bank"), repr->Bank);
        cdsDoc.setValue(prefix + QStringLiteral("BIK"), PackedCode(repr->BIK));
        cdsDoc.setValue(prefix + QStringLiteral("Acc"), repr->AccName);
        cdsDoc.setValue(prefix + QStringLiteral("CorAcc"), repr->CorAccName);
    }
}

void TWBill::fromGoods(ClientDataSet& line, const DocGoodsProps& goods)
{
    line.setValue(u"Code", goods.DocNomCode);
    line.setValue(u"PRCNum", goods.DocPriceCode);
    line.setValue(u"Articul", goods.DocArt);
    line.setValue(u"CardNum", goods.DocNumber);
}

// Sets the organisation's fields itself instead of calling the base version. takeDefaultBank gets
// no argument, so it runs last, when id_Doc_Org is already in the header.
void TWBill::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName", org.OrgName);
    cdsDoc.setValue(u"Address", org.Address);
    cdsDoc.setValue(u"OKPO", org.OKPO);
    cdsDoc.setValue(u"Buh", org.Buh);
    takeDefaultBank();
}

void TWBill::loadLineRates()
{
    // A new waybill's lines take the organisation's default rate, else its
    // first; the header's rate stays as the server gave it.
    if (!isNewDoc() || cdsDocWare.isEmpty() || isNullish(cdsDoc.value(u"id_Doc_Org")))
        return;
    ClientDataSet* rates = DocServices().cdsDList;
    // The list comes from the document services and is not this editor's own, so it is closed
    // before its parameters are set and closed again once read.
    rates->close();
    rates->setParam(u"@DT", 1);
    rates->setParam(u"@id_Doc_Org", cdsDoc.value(u"id_Doc_Org"));
    rates->open();
    QVariant rate;
    // The first non-null value is kept while the search goes on, and a row marked DefDet replaces
    // it and ends the loop. With 10, 20 (marked) and 0 the result is 20; with none marked it is
    // 10.
    for (rates->first(); !rates->eof(); rates->next())
        if (isNullish(rate) || rates->asBoolean(u"DefDet")) {
            rate = rates->value(u"Val");
            if (rates->asBoolean(u"DefDet"))
                break;
        }
    rates->close();
    const auto parsed = DocMoney::fromVariant(rate);
    // With no rate found, or one that does not convert to a number, the lines stay as they are.
    if (!parsed)
        return;
    // The pass moves the list's own cursor over rows counted from 1, so the current row is
    // remembered here and restored at the end.
    const int keep = cdsDocWare.recNo();
    for (int row = 1; row <= cdsDocWare.recordCount(); ++row) {
        cdsDocWare.setRecNo(row);
        if (!cdsDocWare.isNull(u"VAT"))
            continue;
        cdsDocWare.edit();
        cdsDocWare.setValue(u"VAT", DocMoneyValue(*parsed, 2));
        cdsDocWare.post();
    }
    cdsDocWare.setRecNo(keep);
}

void TWBill::recalcLine(ClientDataSet& ds)
{
    // The rate is the header's, not the line's own VAT field, and an empty one counts as zero.
    const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
    ds.setValue(u"Numb", ds.recNo());
    DocLineMoney m;
    // Price and amount stay optional, so a price still empty after the calculation is written back
    // as null, not as 0; only an empty sum is taken as zero.
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::GrossedUp);
    ds.setValue(u"SummWare", DocMoneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VatVal", DocMoneyValue(m.vatVal, 4));
    ds.setValue(u"Price", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    // Price0 and Amount0 keep the values of the last pass, so the next call can tell what was
    // edited: after a change of amount from 2 to 3 it gets amount0 2 and amount 3.
    ds.setValue(u"Price0", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

// A header value reaches the server only when it is copied here. The document id and id_Doc_Org go
// beside the packed record; each BIK passes through PackedCode, while account numbers go as text.
QVariant TWBill::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    V_WBill v;
    v.id_DocCur = int(h.asInteger(u"id_DocCur"));
    v.id_Oper = int(h.asInteger(u"id_Oper"));
    v.Doc_Date = h.value(u"Doc_Date");
    v.Doc_Num = h.asString(u"Doc_Num");
    v.id_UserCreator = h.value(u"id_UserCreator");
    v.OrgName = h.asString(u"OrgName");
    v.Address = h.asString(u"Address");
    v.Bank = h.asString(u"Bank");
    v.BIK = PackedCode(h.value(u"BIK"));
    v.CorAcc = h.asString(u"CorAcc");
    v.Acc = h.asString(u"Acc");
    v.OKPO = h.asString(u"OKPO");
    v.OKPO2 = h.asString(u"OKPO2");
    v.OKPO3 = h.asString(u"OKPO3");
    v.RC_Name = h.asString(u"RC_Name");
    v.RC_Address = h.asString(u"RC_Address");
    v.RC_Bank = h.asString(u"RC_Bank");
    v.RC_BIK = PackedCode(h.value(u"RC_BIK"));
    v.RC_Acc = h.asString(u"RC_Acc");
    v.RC_CorAcc = h.asString(u"RC_CorAcc");
    v.Payer_Name = h.asString(u"Payer_Name");
    v.Payer_Address = h.asString(u"Payer_Address");
    v.Payer_Bank = h.asString(u"Payer_Bank");
    v.Payer_BIK = PackedCode(h.value(u"Payer_BIK"));
    v.Payer_Acc = h.asString(u"Payer_Acc");
    v.Payer_CorAcc = h.asString(u"Payer_CorAcc");
    v.Buh = h.asString(u"Buh");
    v.Checker_post = h.asString(u"Checker_post");
    v.Checker_Name = h.asString(u"Checker_Name");
    v.Puter_post = h.asString(u"Puter_post");
    v.Puter_Name = h.asString(u"Puter_Name");
    v.Geter_Post = h.asString(u"Geter_Post");
    v.Geter_FIO = h.asString(u"Geter_FIO");
    // loadLineRates changes only the lines, so this rate goes back as the header holds it.
    v.VAT = h.value(u"VAT");
    return CallServer(QStringLiteral("Doc_WBillEdit"), {docId, PackWBill(v), h.value(u"id_Doc_Org")});
}

QList<DocMarker> TWBill::printMarkers(const TemplateData& header)
{
    return WBillMarkers(header, shipTotals());
}

void ShowDocWBill(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TWBill>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
