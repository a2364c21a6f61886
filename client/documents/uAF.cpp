/*
 * Edits a VAT invoice: the constructor binds the header controls to fields of cdsDoc and sets up
 * the goods grid over cdsDocWare, and the overrides supply what is special to this document.
 * fromOperation, fromOrg and fromGoods copy known values into the header and the lines, recalcLine
 * works out a line with the header's VAT rate, and writeHeader packs the header into one record
 * for the server. The field names are the link between these steps: a name bound in the
 * constructor has to be the same in the filling methods and in writeHeader.
 */
#include "uAF.h"

#include "DocVatLines.h"
#include "ServerAccess.h"
#include "uMeCrpt.h"

#include <QFormLayout>

namespace qrt::client {

TAF::TAF(QWidget* parent)
    : TDocEditor(*DocEditorKind(3), parent)
{
    QFormLayout* form = headerForm();
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addCurrencyField(form, QStringLiteral("Валюта"));
    // Kept in a member because vatCombo hands this box out to the base class.
    cbVAT = addVatField(form, QStringLiteral("НДС (%)"));
    addOrgField(form, QStringLiteral("Продавец"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("KPP"), 9);
    addTextField(form, QStringLiteral("Грузоотправитель"), QStringLiteral("Sender_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Sender_Address2"), 255);
    addTextField(form, QStringLiteral("Грузополучатель"), QStringLiteral("RC_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("RC_Address2"), 255);
    // The payment document's number as the packed record carries it.
    addTextField(form, QStringLiteral("Документ №"), QStringLiteral("ExtDocNum"), 50);
    addDateField(form, QStringLiteral("Дата"), QStringLiteral("ExtDocDate"), true);
    addTextField(form, QStringLiteral("Покупатель"), QStringLiteral("Bayer_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Bayer_Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("Bayer_INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("Bayer_KPP"), 9);
    addTextField(form, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    addTextField(form, QStringLiteral("Индивидуальный предприниматель"), QStringLiteral("PBUL"), 255);

    // The document number, the addresses and the tax codes are not in this list, though the form
    // has fields for them.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("id_DocCur"), QStringLiteral("OrgName"),
        QStringLiteral("Sender_Name"), QStringLiteral("RC_Name"), QStringLiteral("Bayer_Name")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    // Done before the grid gets its columns over the same data set. recalcLine later works on
    // these lines through RecalcVatLine, the other half of the pair.
    AddVatLineFields(cdsDocWare, false);
    addGoodsGrid({DocColumn("Numb", "№№", true), DocColumn("WareName", "Наименование"),
        DocColumn("MesName", "Единица измерения|Полное название"),
        DocColumn("MesName_Code", "Единица измерения|Код", true),
        DocColumn("MesName_calc", "Единица измерения|Условное обозначение", true), DocColumn("Amount", "Кол-во"),
        DocColumn("Price", "Цена"), DocColumn("woVAT", "Без НДС", true), DocColumn("VAT", "НДС (%)", true),
        DocColumn("VatVal", "НДС (сумма)", true), DocColumn("SummWare", "Сумма"),
        DocColumn("Country", "Страна|Полное название"), DocColumn("Country_calc", "Страна|Название"),
        DocColumn("Country_code", "Страна|Код"), DocColumn("GTD", "Номер ГТД")});
    setWindowTitle(QStringLiteral("Счет-фактура"));
}

// The counterparty of the operation is entered twice, as buyer and as consignee, because the form
// keeps the two apart and the user may change either. The same goes for its address. Without repr
// just the two names are set, and the codes and addresses stay as they were.
void TAF::fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
{
    cdsDoc.setValue(u"Bayer_Name", oper.value(u"ReprName"));
    cdsDoc.setValue(u"RC_Name", oper.value(u"ReprName"));
    if (repr) {
        // The codes go through PackedCode here and once more in writeHeader, so a code typed by
        // hand is treated in the same way as one filled in from the properties.
        cdsDoc.setValue(u"Bayer_INN", PackedCode(repr->INN));
        cdsDoc.setValue(u"Bayer_KPP", PackedCode(repr->KPP));
        cdsDoc.setValue(u"Bayer_Address", repr->Addr);
        cdsDoc.setValue(u"RC_Address2", repr->Addr);
    }
}

// Adds to a line just the two values that this document has beyond name, unit, amount and price:
// the country of origin and the customs declaration number.
void TAF::fromGoods(ClientDataSet& line, const DocGoodsProps& goods)
{
    line.setValue(u"Country", goods.Country);
    line.setValue(u"GTD", goods.GTD);
}

// The chosen organisation is entered as seller and also as consignor, so choosing another one
// replaces a consignor typed by hand. PBUL is not touched: neither this method nor fromOperation
// has a value for it.
void TAF::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName", org.OrgName);
    cdsDoc.setValue(u"Address", org.Address);
    cdsDoc.setValue(u"INN", PackedCode(org.INN));
    cdsDoc.setValue(u"KPP", PackedCode(org.KPP));
    cdsDoc.setValue(u"Chif", org.Chif);
    cdsDoc.setValue(u"Buh", org.Buh);
    cdsDoc.setValue(u"Sender_Name", org.OrgName);
    cdsDoc.setValue(u"Sender_Address2", org.Address);
}

void TAF::recalcLine(ClientDataSet& lines)
{
    // The rate is read from the header at each call and not from the line, so one rate holds for
    // the whole invoice. After a change of the header's rate the lines need this call again to
    // agree with it.
    RecalcVatLine(lines, cdsDoc.value(u"VAT"));
}

// Copies the header field by field into V_AF and sends it as a single packed value. A new header
// field therefore needs a line here as well as a control in the constructor, or what the user
// enters in it is not sent.
QVariant TAF::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    V_AF v;
    v.id_DocCur = int(h.asInteger(u"id_DocCur"));
    v.id_Oper = int(h.asInteger(u"id_Oper"));
    v.Doc_Date = h.value(u"Doc_Date");
    v.Doc_Num = h.asString(u"Doc_Num");
    v.id_UserCreator = h.value(u"id_UserCreator");
    v.OrgName = h.asString(u"OrgName");
    v.Address = h.asString(u"Address");
    // Packed again even if fromOrg has already done it, since the user can have typed over the
    // value.
    v.INN = PackedCode(h.value(u"INN"));
    v.KPP = PackedCode(h.value(u"KPP"));
    v.Sender_Name = h.asString(u"Sender_Name");
    v.Sender_Address2 = h.asString(u"Sender_Address2");
    v.RC_Name = h.asString(u"RC_Name");
    v.RC_Address2 = h.asString(u"RC_Address2");
    v.ExtDocDate = h.value(u"ExtDocDate");
    v.ExtDocNum = h.asString(u"ExtDocNum");
    v.Bayer_Name = h.asString(u"Bayer_Name");
    v.Bayer_Address = h.asString(u"Bayer_Address");
    v.Bayer_INN = PackedCode(h.value(u"Bayer_INN"));
    v.Bayer_KPP = PackedCode(h.value(u"Bayer_KPP"));
    v.PBUL = h.asString(u"PBUL");
    v.Chif = h.asString(u"Chif");
    v.Buh = h.asString(u"Buh");
    v.VAT = h.value(u"VAT");
    // The organisation's id travels beside the packed record as an argument of its own. The
    // server's answer is returned unchanged for the caller to judge.
    return CallServer(QStringLiteral("Doc_AFEdit"), {docId, PackAF(v), h.value(u"id_Doc_Org")});
}

QList<DocMarker> TAF::printMarkers(const TemplateData& header)
{
    // The header alone is not enough for the printed form: the sums over the lines come from
    // totals().
    return AfMarkers(header, totals());
}

void ShowDocAF(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TAF>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
