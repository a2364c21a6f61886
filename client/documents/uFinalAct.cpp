/*
 * Edits, saves and prints one document held in two client data sets, the header cdsDoc and the
 * lines cdsDocWare. The constructor binds the header inputs and adds the worked-out line fields;
 * after that a line recalculation hands the current line and the header's rate to
 * RecalcFinalActLine, which writes its results back into the same line. Price0 and Amount0 carry
 * the price and quantity of the previous recalculation over to the next one. Printing takes texts
 * and the rate from the header it is given, but money and quantity from the lines.
 */
#include "uFinalAct.h"

#include "DocLineCalc.h"
#include "DocTexts.h"
#include "NumTools.h"
#include "QrtValue.h"
#include "ServerAccess.h"

#include <QFormLayout>

namespace qrt::client {

TFinalAct::TFinalAct(QWidget* parent)
    : TDocEditor(*DocEditorKind(4), parent)
{
    QFormLayout* form = headerForm();
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addCurrencyField(form, QStringLiteral("Валюта"));
    cbVAT = addVatField(form, QStringLiteral("НДС (%)"));
    addOrgField(form, QStringLiteral("Название"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addTextField(form, QStringLiteral("Представитель исполнителя"), QStringLiteral("performer"), 255);
    addTextField(form, QStringLiteral("Заказчик"), QStringLiteral("customer"), 255);
    addTextField(form, QStringLiteral("Представитель заказчика"), QStringLiteral("CusPerson"), 255);

    requireFields(
        {QStringLiteral("Doc_Date"), QStringLiteral("OrgName"), QStringLiteral("id_DocCur"), QStringLiteral("Address"),
            QStringLiteral("customer"), QStringLiteral("CusPerson"), QStringLiteral("performer")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")}});

    // The grid below has columns for Numb, Price, VAT, VATVAL and woVAT, which exist only once
    // this call has added them, so it comes before addGoodsGrid.
    AddFinalActLineFields(cdsDocWare);
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("WareName", "Наименование", false, 182),
        DocColumn("MesName", "Ед. изм", false, 57), DocColumn("Amount", "Кол-во", false, 49),
        DocColumn("Price", "Цена", false, 52), DocColumn("SummWare", "Сумма", false, 69),
        DocColumn("VAT", "НДС (%)", true, 51), DocColumn("VATVAL", "НДС (сумма)", true, 86),
        DocColumn("woVAT", "Без НДС", true, 100)});
    setWindowTitle(QStringLiteral("Акт"));
}

void TFinalAct::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    // Only the name is taken over from the operation; the representative's requisites passed as
    // the second argument are not used, so Address stays as it was.
    cdsDoc.setValue(u"customer", oper.value(u"ReprName"));
}

void TFinalAct::recalcLine(ClientDataSet& lines)
{
    // The rate comes from the header, so all lines share one rate and a line's own VAT field is
    // only a copy of it.
    RecalcFinalActLine(lines, cdsDoc.value(u"VAT"));
}

QVariant TFinalAct::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The values go by position, so their order is part of the agreement with the server
    // procedure. The three ids are turned into int, while the other fields are passed as they are
    // and keep a Null.
    return CallServer(QStringLiteral("Doc_FinalActEdit"),
        {docId, int(h.asInteger(u"id_Oper")), h.value(u"Doc_Num"), h.value(u"Doc_Date"), h.value(u"id_UserCreator"),
            h.value(u"OrgName"), h.value(u"Address"), h.value(u"performer"), h.value(u"customer"),
            h.value(u"CusPerson"), int(h.asInteger(u"id_DocCur")), int(h.asInteger(u"id_Doc_Org")), h.value(u"VAT")});
}

QList<DocMarker> TFinalAct::printMarkers(const TemplateData& header)
{
    // The quantity is added up as a floating-point number because it is only printed with two
    // places; the money totals come from totals() instead.
    double amounts = 0;
    for (int row = 0; row < cdsDocWare.recordCount(); ++row)
        amounts += cdsDocWare.recordAt(row).asFloat(u"Amount");
    return FinalActMarkers(header, totals(), amounts);
}

void AddFinalActLineFields(ClientDataSet& lines)
{
    for (const char* def : {"Numb I", "Price BCD18.2", "Price0 BCD18.2", "Amount0 F", "VAT BCD18.2", "VATVAL BCD18.10",
             "woVAT BCD18.10"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        lines.addInternalCalcField(*field, nullptr);
        // RecalcFinalActLine stores its results with setValue, so the fields must accept writing
        // although they are worked out.
        lines.setFieldReadOnly(field->name, false);
    }
}

void RecalcFinalActLine(ClientDataSet& ds, const QVariant& headerVat)
{
    // A Null or unreadable rate counts as 0 in the arithmetic, while the VAT field below still
    // receives the header's value unchanged.
    const DocMoney rate = DocMoney::fromVariant(headerVat).value_or(DocMoney());
    ds.setValue(u"VAT", headerVat);
    ds.setValue(u"Numb", ds.recNo()); // an appended line is in the view already
    // Price and quantity may be missing and stay so in the structure; a missing sum counts as 0.
    // Example: a price of 100 typed for a quantity of 2 at 20% gives a sum of 240, of which 40 is
    // VAT and 200 the sum without it.
    DocLineMoney m;
    m.price = DocMoney::fromVariant(ds.value(u"Price"));
    m.price0 = DocMoney::fromVariant(ds.value(u"Price0"));
    m.amount = DocMoney::fromVariant(ds.value(u"Amount"));
    m.amount0 = DocMoney::fromVariant(ds.value(u"Amount0"));
    m.summ = DocMoney::fromVariant(ds.value(u"SummWare")).value_or(DocMoney());
    RecalcDocLine(m, rate, DocPriceKind::WithoutVat);
    // Only the stored sum goes through StoredSumm; the VAT and the sum without VAT are written as
    // RecalcDocLine left them, with four places.
    ds.setValue(u"SummWare", DocMoneyValue(StoredSumm(m.summ), 2));
    ds.setValue(u"VATVAL", DocMoneyValue(m.vatVal, 4));
    ds.setValue(u"woVAT", DocMoneyValue(m.woVat, 4));
    ds.setValue(u"Price", m.price ? DocMoneyValue(*m.price, 2) : nullValue());
    // The new price is stored here as well, with the same rounding as in Price, so that the next
    // recalculation finds the two equal until somebody types another price. A missing price makes
    // both Null.
    ds.setValue(u"Price0", m.price ? DocMoneyValue(*m.price, 2) : nullValue());
    ds.setValue(u"Amount0", ds.value(u"Amount"));
}

QList<DocMarker> FinalActMarkers(const TemplateData& h, const DocTotals& totals, double amounts)
{
    const auto t = [&h](const char* field) { return DocHeaderText(h, QLatin1String(field)); };
    const QString total = totals.summ.toString(2);
    const QString signLine = QStringLiteral("________________");
    // The rate is read from the printed header. The VAT marker is worked out from the total at
    // this rate and not by adding up the lines' VATVAL, so it agrees with the printed total.
    const DocMoney rate = DocMoney::fromVariant(DocHeaderValue(h, QStringLiteral("VAT"))).value_or(DocMoney());
    return {
        {QStringLiteral("^Doc_NumAdv"),
            QStringLiteral("Акт №") + t("Doc_Num") + u'\n' + QStringLiteral("от ")
                + DocHeaderDate(h, QStringLiteral("Doc_Date"))},
        {QStringLiteral("^AddressAdv"), QStringLiteral("Адрес: ") + t("Address")},
        {QStringLiteral("^TotalSummAdv"),
            QStringLiteral("Всего оказано услуг на сумму: ")
                + SumToWordsCur(totals.summ.toDecimal(2), t("DocCurName"), t("DocCurPartName"))},
        {QStringLiteral("^customerAdv"), QStringLiteral("Заказчик: ") + t("customer")},
        {QStringLiteral("^CusPersonAdv"), QStringLiteral("Заказчик:") + signLine + t("CusPerson")},
        {QStringLiteral("^performerAdv"), QStringLiteral("Исполнитель:") + signLine + t("performer")},
        {QStringLiteral("^TotalSumm"), total},
        {QStringLiteral("^TotalSumm2"), total},
        {QStringLiteral("^AmSum"), QString::number(amounts, 'f', 2)},
        {QStringLiteral("^TotalVAT"), decimalValue(DocFooterOf(totals.summ, rate).vat.toDecimal())},
    };
}

void ShowDocFinalAct(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TFinalAct>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
