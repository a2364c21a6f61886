/*
 * Edits, saves and prints a document with three parties and goods lines, held in the header cdsDoc
 * and the lines cdsDocWare. A new document is filled from the operation by fromOperation and from
 * an organisation by fromOrg; recalcLine then keeps each line's sum, VAT and price in step with
 * the header's rate. The grid's footers read the same two data sets when they are evaluated, and
 * writeHeader gathers the header into one packed record for the server.
 */
#include "uInv.h"

#include "DataGrid.h"
#include "DocLineCalc.h"
#include "DocVatLines.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uDM.h"
#include "uMeCrpt.h"

#include <QComboBox>
#include <QFormLayout>

namespace qrt::client {

namespace {

// The grid's footer of the lines' total at the header's rate.
GridColumn invFooterColumn(GridColumn column, const TInv* editor, DocMoney DocFooter::*part)
{
    FooterCell cell = FooterCell::aggregate(FooterKind::Custom, {}, QStringLiteral("0.00"));
    // The editor is captured and not the rate, so each evaluation uses the rate then in the
    // header; the editor must therefore outlive the column. The member pointer picks the VAT or
    // the sum without VAT, which lets one function serve both columns.
    cell.custom = [editor, part](const ClientDataSet& lines) -> QVariant {
        DocMoney total;
        // The line sums are added first and the footer split once from the total, so the roundings
        // of single lines do not pile up. Lines adding up to 120.00 at 20% give 20.00 of VAT and
        // 100.00 without it. A line without a sum counts as 0.
        for (int row = 0; row < lines.recordCount(); ++row)
            total = total + DocMoney::fromVariant(lines.recordAt(row).value(u"SummWare")).value_or(DocMoney());
        const DocMoney rate = DocMoney::fromVariant(editor->cdsDoc.value(u"VAT")).value_or(DocMoney());
        return DocMoneyValue(DocFooterOf(total, rate).*part, 2);
    };
    column.footers << cell;
    return column;
}

} // namespace

QString InvNameWithCodes(const QString& name, const QVariant& inn, const QVariant& kpp)
{
    QString text = name;
    // The codes are turned into text before testing, so a code that yields no text takes its label
    // away too, and a name with neither code comes back unchanged.
    const QString innText = DocCodeText(inn, QStringLiteral("INN"));
    const QString kppText = DocCodeText(kpp, QStringLiteral("KPP"));
    if (!innText.isEmpty())
        text += QStringLiteral(", ИНН ") + innText;
    if (!kppText.isEmpty())
        text += QStringLiteral(", КПП ") + kppText;
    return text;
}

TInv::TInv(QWidget* parent)
    : TDocConsignment(*DocEditorKind(5), parent)
{
    // The top panel, the three parties side by side, then the basis and the
    // signatures with what goes beside them: the header leaves the goods
    // grid room in a window of 900 pixels.
    QFormLayout* form = headerForm();
    // The indexes used on the returned list must stay below the number of forms asked for, here
    // and in the rows further down.
    const QList<QFormLayout*> top = addFormRow(form, 4);
    addTextField(top[0], QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(top[1], QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addCurrencyField(top[2], QStringLiteral("Валюта"));
    cbVAT = addVatField(top[3], QStringLiteral("НДС (%)"));
    QBoxLayout* parties = addGroupRow();
    QFormLayout* consignor = addGroup(QStringLiteral("Грузоотправитель"), parties);
    addConsignorFields(consignor);
    addTextField(consignor, QStringLiteral("Подразделение"), QStringLiteral("Dept"), 255);
    addTextField(consignor, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    addTextField(consignor, QStringLiteral("ОКПД"), QStringLiteral("OKPD"), 20);
    // The prefix tells the two parties' header fields apart. fromOperation and writeHeader use the
    // same prefixes, so a change here has to be made there too.
    addPartyFields(addGroup(QStringLiteral("Грузополучатель"), parties), QStringLiteral("RC_"));
    addPartyFields(addGroup(QStringLiteral("Плательщик"), parties), QStringLiteral("Payer_"));
    const QList<QFormLayout*> basis = addFormRow(form, 3);
    addTextField(basis[0], QStringLiteral("Основание"), QStringLiteral("Base"), 255);
    addDateField(basis[1], QStringLiteral("Дата"), QStringLiteral("Base_Date"), true);
    addTextField(basis[2], QStringLiteral("Номер"), QStringLiteral("Base_Num"), 20);
    const QList<QFormLayout*> chief = addFormRow(form, 3);
    addTextField(chief[0], QStringLiteral("Отпуск разрешил"), QStringLiteral("Chif_FIO"), 255);
    addTextField(chief[1], QStringLiteral("Должность"), QStringLiteral("Chif_Post"), 255);
    addTextField(chief[2], QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    const QList<QFormLayout*> released = addFormRow(form, 3);
    addTextField(released[0], QStringLiteral("Отпустил"), QStringLiteral("Puter_Name"), 255);
    addTextField(released[1], QStringLiteral("Должность"), QStringLiteral("Puter_post"), 255);
    addDateField(released[2], QStringLiteral("Дата"), QStringLiteral("Puter_Date"), true);

    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("OrgName"), QStringLiteral("RC_Name"),
        QStringLiteral("Payer_Name")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    // These line fields must exist before the grid gets columns for them, and they are made
    // writable because recalcLine stores into them. Price has four places here, matching the
    // rounding in recalcLine.
    for (const char* def :
        {"Numb I", "Price BCD18.4", "Price0 BCD18.4", "Amount0 F", "VAT BCD18.2", "VATVal BCD18.4", "woVAT BCD18.4"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        cdsDocWare.addInternalCalcField(*field, nullptr);
        cdsDocWare.setFieldReadOnly(field->name, false);
    }
    // The sum can simply be added up, whereas the VAT and the sum without VAT get a custom footer:
    // adding their rounded line values could differ from what the total gives.
    GridColumn summ = DocColumn("SummWare", "Сумма", false, 72);
    summ.footers << FooterCell::aggregate(FooterKind::Sum, {}, QStringLiteral("0.00"));
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("WareName", "Наименование", false, 185),
        DocColumn("MesName", "Ед. изм|Наименование", false, 87), DocColumn("MesCode", "Ед. изм|Код по ОКЕИ", false, 50),
        DocColumn("PackType", "Вид упаковки", false, 98), DocColumn("AmountInPalace", "Количество|в одном месте"),
        DocColumn("PalaceCount", "Количество|мест. штук"), DocColumn("Brutto", "Масса брутто"),
        DocColumn("Amount", "Кол-во", false, 51), DocColumn("Price", "Цена", false, 51),
        DocColumn("VAT", "НДС|ставка (%)", true, 59),
        invFooterColumn(DocColumn("VATVal", "НДС|сумма", true, 80), this, &DocFooter::vat),
        invFooterColumn(DocColumn("woVAT", "Без НДС", true), this, &DocFooter::woVat), summ});
    DBGridEh1->setFooterVisible(true);
    // The server keeps these lengths of a line's texts.
    limitLineText(QStringLiteral("Code"), 20, QStringLiteral("Код"));
    limitLineText(QStringLiteral("MesCode"), 20, QStringLiteral("Код по ОКЕИ"));
    limitLineText(QStringLiteral("PackType"), 50, QStringLiteral("Вид упаковки"));
    setWindowTitle(QStringLiteral("Накладная"));
}

void TInv::fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
{
    const QString name = oper.asString(u"ReprName");
    // Both parties are the representative, named with its INN and KPP.
    const QString payer = repr ? InvNameWithCodes(name, repr->INN, repr->KPP) : name;
    for (const QString& prefix : {QStringLiteral("RC_"), QStringLiteral("Payer_")}) {
        cdsDoc.setValue(prefix + QStringLiteral("Name"), payer);
        // Without the representative's requisites the two names are all that is filled; the
        // address and bank fields are left alone.
        if (!repr)
            continue;
        cdsDoc.setValue(prefix + QStringLiteral("Address"), repr->Addr);
        cdsDoc.setValue(prefix + QStringLiteral("Bank"), repr->Bank);
        // The BIK is packed here and once more in writeHeader, so PackedCode has to leave a code
        // it has already packed unchanged.
        cdsDoc.setValue(prefix + QStringLiteral("BIK"), PackedCode(repr->BIK));
        cdsDoc.setValue(prefix + QStringLiteral("Acc"), repr->AccName);
        cdsDoc.setValue(prefix + QStringLiteral("CorAcc"), repr->CorAccName);
    }
}

void TInv::fromOrg(const TDM::DefOrg& org)
{
    // The fields below are overwritten without a look at what they hold, so picking another
    // organisation replaces a name or an accountant typed by hand.
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    // The default organisation is named with its codes; a picked one by its name.
    cdsDoc.setValue(u"OrgName",
        isLoaded() ? org.OrgName : QVariant(InvNameWithCodes(valueAsString(org.OrgName), org.INN, org.KPP)));
    cdsDoc.setValue(u"Address", org.Address);
    cdsDoc.setValue(u"OKPO", org.OKPO);
    cdsDoc.setValue(u"OKPD", org.OKPD);
    cdsDoc.setValue(u"Buh", org.Buh);
    cdsDoc.setValue(u"Chif_FIO", org.Chif);
    takeDefaultBank();
}

void TInv::recalcLine(ClientDataSet& ds)
{
    // An empty rate is reckoned as 0, but the line's VAT field gets the header's value itself and
    // so stays empty.
    const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
    ds.setValue(u"VAT", cdsDoc.value(u"VAT"));
    ds.setValue(u"Numb", ds.recNo());
    // The split must not run again on a finished line. After the first pass MesName holds only
    // "шт"; a second one would find no code in it and wipe the 796 already stored in MesCode.
    if (!isLoaded() && isNewDoc()) {
        // A line copied from the operation (worked out once while loading):
        // its measure "шт (796)" as the name and the code.
        const QString measure = ds.asString(u"MesName");
        ds.setValue(u"MesName", NamePart(measure));
        ds.setValue(u"MesCode", DetailPart(measure));
    }
    // Price0 and Amount0 hold what the previous recalculation left, so a difference from Price or
    // Amount shows which of them has been changed since. A missing price or quantity stays
    // missing, while a missing sum becomes 0.
    DocLineMoney m;
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::WithoutVat);
    // Only the sum is brought to its stored form; the VAT and the sum without VAT keep four places
    // and come straight from RecalcDocLine.
    ds.setValue(u"SummWare", DocMoneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VATVal", DocMoneyValue(m.vatVal, 4));
    ds.setValue(u"woVAT", DocMoneyValue(m.woVat, 4));
    ds.setValue(u"Price", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    // Both price fields get the same value with the same rounding, for example 3.3333 for a third
    // of 10. Were Price0 left at the old or unrounded price, the next recalculation would take the
    // difference for a newly typed one.
    ds.setValue(u"Price0", m.price ? DocMoneyValue(*m.price, 4) : nullValue());
    // The quantity itself is not written back, so it stays exactly as typed and only its
    // remembered copy is renewed.
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

QVariant TInv::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The record is filled field by field, so a header field not copied here does not reach the
    // server. Dates, counts, ids and the rate are mostly taken with value(), which keeps a Null,
    // while texts go through asString.
    V_Inv v;
    v.id_DocCur = int(h.asInteger(u"id_DocCur"));
    v.Acc = h.asString(u"Acc");
    v.Address = h.asString(u"Address");
    v.Bank = h.asString(u"Bank");
    v.Base = h.asString(u"Base");
    v.Base_Date = h.value(u"Base_Date");
    v.Base_Num = h.asString(u"Base_Num");
    v.BIK = PackedCode(h.value(u"BIK"));
    v.Buh = h.asString(u"Buh");
    // Some fields, such as this one, CBL_Num, Geter_FIO and those beginning with War_, get no
    // input in this constructor. They are still copied, so that a save sends what the header holds
    // and not the record's initial values.
    v.CBL_Date = h.value(u"CBL_Date");
    v.CBL_Num = h.asString(u"CBL_Num");
    v.Chif_FIO = h.asString(u"Chif_FIO");
    v.Chif_Post = h.asString(u"Chif_Post");
    v.CorAcc = h.asString(u"CorAcc");
    v.Dept = h.asString(u"Dept");
    v.Doc_Date = h.value(u"Doc_Date");
    v.Doc_Num = h.asString(u"Doc_Num");
    v.ExtDoc_Count = h.value(u"ExtDoc_Count");
    v.Geter_FIO = h.asString(u"Geter_FIO");
    v.Geter_Post = h.asString(u"Geter_Post");
    v.id_Oper = h.value(u"id_Oper");
    v.id_UserCreator = h.value(u"id_UserCreator");
    v.OKPD = h.asString(u"OKPD");
    v.OKPO = h.asString(u"OKPO");
    v.OKPO2 = h.asString(u"OKPO2");
    v.OKPO3 = h.asString(u"OKPO3");
    v.OKPO4 = h.asString(u"OKPO4");
    v.OrgName = h.asString(u"OrgName");
    v.Payer_Acc = h.asString(u"Payer_Acc");
    v.Payer_Address = h.asString(u"Payer_Address");
    v.Payer_Bank = h.asString(u"Payer_Bank");
    v.Payer_BIK = PackedCode(h.value(u"Payer_BIK"));
    v.Payer_CorAcc = h.asString(u"Payer_CorAcc");
    v.Payer_Name = h.asString(u"Payer_Name");
    v.Puter_Date = h.value(u"Puter_Date");
    v.Puter_Name = h.asString(u"Puter_Name");
    v.Puter_post = h.asString(u"Puter_post");
    v.RC_Acc = h.asString(u"RC_Acc");
    v.RC_Address = h.asString(u"RC_Address");
    v.RC_Bank = h.asString(u"RC_Bank");
    v.RC_BIK = PackedCode(h.value(u"RC_BIK"));
    v.RC_CorAcc = h.asString(u"RC_CorAcc");
    v.RC_Date = h.value(u"RC_Date");
    v.RC_FIO = h.asString(u"RC_FIO");
    v.RC_Name = h.asString(u"RC_Name");
    v.RC_Post = h.asString(u"RC_Post");
    v.War_Date = h.value(u"War_Date");
    v.War_Name = h.asString(u"War_Name");
    v.War_Num = h.asString(u"War_Num");
    v.War_Owner = h.asString(u"War_Owner");
    v.VAT = h.value(u"VAT");
    // The organisation's id travels beside the packed record as an argument of its own.
    return CallServer(QStringLiteral("Doc_InvoiceEdit"), {docId, PackInv(v), h.value(u"id_Doc_Org")});
}

QList<DocMarker> TInv::printMarkers(const TemplateData& header)
{
    // The header comes from the caller, while the totals are taken from the editor through
    // shipTotals().
    return InvMarkers(header, shipTotals());
}

void ShowDocInv(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TInv>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
