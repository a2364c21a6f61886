/*
 * Edits the universal transfer document, with its header in cdsDoc and its goods lines in
 * cdsDocWare. The constructor sets up the inputs and the grid over those datasets; the overrides
 * of the base editor fill them from the operation, the goods and the organisation, and recalcLine
 * works a line out again with the header's rate. For saving, writeHeader packs the header into one
 * record and returns the server's answer; for printing, printMarkers joins the header with the
 * totals.
 */
#include "uUPD.h"

#include "DocVatLines.h"
#include "ServerAccess.h"
#include "uMeCrpt.h"

#include <QFormLayout>

namespace qrt::client {

TUPD::TUPD(QWidget* parent)
    : TDocEditor(*DocEditorKind(10), parent)
{
    QFormLayout* form = headerForm();
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addCurrencyField(form, QStringLiteral("Валюта"));
    // Kept in cbVAT because vatCombo() hands this box to the base editor.
    cbVAT = addVatField(form, QStringLiteral("НДС (%)"));
    addOrgField(form, QStringLiteral("Продавец"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("KPP"), 9);
    addTextField(form, QStringLiteral("Грузоотправитель"), QStringLiteral("Sender_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Sender_Address2"), 255);
    // The payment document's number as the header stores it.
    addTextField(form, QStringLiteral("Документ №"), QStringLiteral("ExtDocNum"), 20);
    addDateField(form, QStringLiteral("Дата"), QStringLiteral("ExtDocDate"), true);
    addTextField(form, QStringLiteral("Покупатель"), QStringLiteral("Bayer_Name"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Bayer_Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("Bayer_INN"), 0);
    addCodeField(form, QStringLiteral("КПП"), QStringLiteral("Bayer_KPP"), 9);
    addTextField(form, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);

    // The buyer needs only a name here; its INN, KPP and address are not required, and
    // fromOperation leaves them alone when there is no representative data.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("id_DocCur"), QStringLiteral("OrgName"),
        QStringLiteral("Sender_Name"), QStringLiteral("Bayer_Name")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    AddVatLineFields(cdsDocWare, true);
    addGoodsGrid({DocColumn("Numb", "№№", true), DocColumn("WareCode", "Код товара/ работ, услуг"),
        DocColumn("WareName", "Наименование"), DocColumn("MesName_Code", "Единица измерения|Код", true),
        DocColumn("MesName_calc", "Единица измерения|условное обозначение (национальное)", true),
        DocColumn("Amount", "Количество (объем)"), DocColumn("Price", "Цена (тариф) за единицу измерения"),
        DocColumn("woVAT", "Стоимость товаров (работ, услуг), имущественных прав без налога - всего", true),
        DocColumn("Akz", "В том числе сумма акциза"), DocColumn("VAT", "Нало говая ставка", true),
        DocColumn("VatVal", "Сумма налога, предъявляемая покупателю", true),
        DocColumn("SummWare", "Стоимость товаров (работ, услуг), имущественных прав с налогом - всего"),
        DocColumn("Country_code", "Страна происхождения товара|Цифровой код"),
        DocColumn("Country_calc", "Страна происхождения товара|Краткое наименование"),
        DocColumn("GTD", "Номер таможенной декларации")});
    setWindowTitle(QStringLiteral("Универсальный передаточный документ"));
}

void TUPD::fromOperation(const ClientDataSet& oper, const DocReprProps* repr)
{
    // The name comes from the operation itself, so it is set even when repr is null; the
    // requisites exist only in repr.
    cdsDoc.setValue(u"Bayer_Name", oper.value(u"ReprName"));
    if (repr) {
        cdsDoc.setValue(u"Bayer_INN", repr->INN);
        cdsDoc.setValue(u"Bayer_KPP", repr->KPP);
        cdsDoc.setValue(u"Bayer_Address", repr->Addr);
    }
}

void TUPD::fromGoods(ClientDataSet& line, const DocGoodsProps& goods)
{
    line.setValue(u"WareCode", goods.DocNomCode);
    line.setValue(u"Country", goods.Country);
    line.setValue(u"GTD", goods.GTD);
}

// The base call takes the organisation first; after it the same name and address are entered as
// the consignor's, so seller and consignor start out alike and can then be edited apart.
void TUPD::fromOrg(const TDM::DefOrg& org)
{
    TDocEditor::fromOrg(org);
    cdsDoc.setValue(u"Sender_Name", org.OrgName);
    cdsDoc.setValue(u"Sender_Address2", org.Address);
}

void TUPD::recalcLine(ClientDataSet& lines)
{
    // The rate is read from the header on each call, so one rate serves all lines, and a line
    // keeps its old figures until it is recalculated after a change of rate.
    RecalcVatLine(lines, cdsDoc.value(u"VAT"));
}

// Copies the header field by field into V_UPD, so a new header field reaches the server only if it
// is added here too. The document id and id_Doc_Org travel beside the packed record as separate
// arguments.
QVariant TUPD::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    V_UPD v;
    v.id_DocCur = int(h.asInteger(u"id_DocCur"));
    v.id_Oper = int(h.asInteger(u"id_Oper"));
    v.Doc_Date = h.value(u"Doc_Date");
    v.Doc_Num = h.asString(u"Doc_Num");
    v.id_UserCreator = h.value(u"id_UserCreator");
    v.OrgName = h.asString(u"OrgName");
    v.Address = h.asString(u"Address");
    // INN and KPP go through PackedCode, here and for the buyer, while the names and addresses are
    // sent as plain strings.
    v.INN = PackedCode(h.value(u"INN"));
    v.KPP = PackedCode(h.value(u"KPP"));
    v.Sender_Name = h.asString(u"Sender_Name");
    v.Sender_Address2 = h.asString(u"Sender_Address2");
    v.ExtDocDate = h.value(u"ExtDocDate");
    v.ExtDocNum = h.asString(u"ExtDocNum");
    v.Bayer_Name = h.asString(u"Bayer_Name");
    v.Bayer_Address = h.asString(u"Bayer_Address");
    v.Bayer_INN = PackedCode(h.value(u"Bayer_INN"));
    v.Bayer_KPP = PackedCode(h.value(u"Bayer_KPP"));
    v.Chif = h.asString(u"Chif");
    v.Buh = h.asString(u"Buh");
    v.VAT = h.value(u"VAT");
    return CallServer(QStringLiteral("Doc_UPDUnEdit"), {docId, PackUPD(v), h.value(u"id_Doc_Org")});
}

QList<DocMarker> TUPD::printMarkers(const TemplateData& header)
{
    return UpdMarkers(header, totals());
}

void ShowDocUPD(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TUPD>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
