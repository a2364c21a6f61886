/*
 * Edits, saves and prints a cash document that has a header only, with no goods grid of its own. A
 * new one takes its sum from the operation: fromOperation collects the operation's lines where
 * needed, PayInSumm adds them up and afterLoad raises the sum when prices exclude VAT. From then
 * on workOutVat derives VatVal and woVAT from the sum and the rate after loading and after the
 * inputs are read. Those two fields are not sent to the server, and PayInMarkers works the VAT out
 * again for printing.
 */
#include "uPayIn.h"

#include "ActionGuard.h"
#include "DocLineCalc.h"
#include "DocTexts.h"
#include "NumTools.h"
#include "OperDataSets.h"
#include "QrtValue.h"
#include "ServerAccess.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QScopeGuard>

namespace qrt::client {

namespace {

// Money written into the header passes through here, so sums, VAT and net sums share one rounding
// and can be compared with the stored values.
QVariant payInMoney(const DocMoney& m)
{
    return decimalValue(StoredSumm(m).toDecimal(2));
}

QList<PayInLine> payInLinesOf(ClientDataSet& lines)
{
    QList<PayInLine> out;
    // The field is looked for once because a data set may come without it. The empty value put in
    // its place makes PayInSumm fall back to quantity times price.
    const bool oper2 = lines.hasField(u"SummOper2");
    for (int row = 0; row < lines.recordCount(); ++row) {
        const RecordRef r = lines.recordAt(row);
        // The members are filled by position: system sum, second operation sum, quantity, price.
        out << PayInLine{r.value(u"SummSys"), oper2 ? r.value(u"SummOper2") : QVariant(), r.value(u"AmountOper"),
            r.value(u"PriceOper")};
    }
    return out;
}

} // namespace

TPayIn::TPayIn(QWidget* parent)
    : TDocEditor(*DocEditorKind(6), parent)
{
    QFormLayout* form = headerForm();
    addOrgField(form, QStringLiteral("Организация"));
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addTextField(form, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    edSumm = addMoneyField(form, QStringLiteral("Сумма"), QStringLiteral("Summ"));
    addCurrencyField(form, QStringLiteral("Валюта"));
    cbVAT = addVatField(form, QStringLiteral("НДС (%)"));
    edVatVal = addMoneyField(form, QStringLiteral("Сумма НДС"), QStringLiteral("VatVal"), true);
    addTextField(form, QStringLiteral("Основание платежа"), QStringLiteral("BasePM"), 255);
    addTextField(form, QStringLiteral("Принято от"), QStringLiteral("Payer"), 255);
    addTextField(form, QStringLiteral("Приложение:"), QStringLiteral("ExtInfo"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);
    cbCasser = addDetailField(form, QStringLiteral("Кассир"), QStringLiteral("Casser"), 2);

    requireFields(
        {QStringLiteral("OrgName"), QStringLiteral("Doc_Date"), QStringLiteral("Summ"), QStringLiteral("id_DocCur"),
            QStringLiteral("VAT"), QStringLiteral("Payer"), QStringLiteral("Buh"), QStringLiteral("Casser")});
    logFields({{QStringLiteral("OrgName"), QStringLiteral("Организация")},
        {QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")},
        {QStringLiteral("OKPO"), QStringLiteral("ОКПО")}, {QStringLiteral("Summ"), QStringLiteral("Сумма")},
        {QStringLiteral("VAT"), QStringLiteral("НДС (%)")}, {QStringLiteral("woVAT"), QStringLiteral("Сумма без НДС")},
        {QStringLiteral("BasePM"), QStringLiteral("Основание платежа")},
        {QStringLiteral("Payer"), QStringLiteral("Принято от")},
        {QStringLiteral("Buh"), QStringLiteral("Главный бухгалтер")},
        {QStringLiteral("Casser"), QStringLiteral("Кассир")}});

    // Both fields are results of workOutVat, which stores them with setValue; hence they are made
    // writable. The server call in writeHeader leaves them out.
    for (const char* def : {"woVAT BCD18.2", "VatVal BCD18.2"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        cdsDoc.addInternalCalcField(*field, nullptr);
        cdsDoc.setFieldReadOnly(field->name, false);
    }
    // The VAT shown follows the sum typed.
    connect(edSumm, &QLineEdit::editingFinished, this, [this] {
        // While the document is still loading, the inputs do not yet stand for its contents and
        // must not be read back into the header.
        if (!isLoaded())
            return;
        ActionGuard::run([this] {
            // The order matters: the typed text first goes into the header, the record is then
            // posted, and only afterwards are the inputs refreshed from it, which shows the sum
            // and the VAT as stored.
            readFields();
            cdsDoc.post();
            showFields();
        });
    });
    connect(cbVAT, &QComboBox::currentTextChanged, this, [this] {
        if (isLoaded())
            showFields();
    });
    setWindowTitle(QStringLiteral("Приходный кассовый ордер"));
}

void TPayIn::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    cdsDoc.setValue(u"Payer", oper.value(u"ReprName"));
    const int vid = int(oper.asInteger(u"OperVid"));
    QList<PayInLine> lines;
    // Only these two kinds are summed over their lines; for the others PayInSumm reads the
    // operation's header, so no lines are fetched.
    if (vid == 1 || vid == 201) {
        // Lines handed over by the caller take precedence over reading the operation's lines from
        // the server.
        if (ClientDataSet* given = callerLines()) {
            lines = payInLinesOf(*given);
        } else {
            ClientDataSet* source = OperDataSets().cdsOperWare;
            // The data set is shared, so it may still be open on another operation. It is closed
            // before the parameter is set and opened again to fetch the lines of this one; the
            // parameter is appended when the data set does not have it yet.
            source->close();
            if (!source->setParamIfExists(QStringLiteral("@id_Oper"), params().id_Oper)) {
                ProviderParam param;
                param.name = QStringLiteral("@id_Oper");
                param.value = params().id_Oper;
                source->params().append(param);
            }
            source->open();
            // Closes the shared data set on leaving the block, also when reading the lines throws.
            // The lines are already copied into the list by then.
            const auto closeSource = qScopeGuard([source] { source->close(); });
            lines = payInLinesOf(*source);
        }
    }
    cdsDoc.setValue(u"Summ", payInMoney(PayInSumm(oper, lines)));
    if (DM().config.PIN) {
        cdsDoc.setValue(u"BasePM", QStringLiteral("реализация товара (выручка)"));
        cdsDoc.setValue(u"ExtInfo", QStringLiteral("чек № от"));
    }
}

void TPayIn::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName", org.OrgName);
    cdsDoc.setValue(u"OKPO", org.OKPO);
    cdsDoc.setValue(u"Buh", org.Buh);
}

void TPayIn::afterLoad()
{
    // Must be asked before the writes below, which would themselves count as changes.
    const bool unchanged = !cdsDoc.hasChanges();
    if (cdsDoc.state() == DataSetState::Browse)
        cdsDoc.edit();
    // Only a new document is raised, since a saved one already holds the raised sum. A sum of 1000
    // at 20% becomes 1000 * 120 / 100 = 1200; doing it again on the next opening would make it
    // 1440.
    if (isNewDoc() && !vatIncluded()) {
        // Prices without VAT: the sum grows by the rate.
        const DocMoney hundred = DocMoney::fromInt(100);
        const DocMoney rate = DocMoney::fromVariant(cdsDoc.value(u"VAT")).value_or(DocMoney());
        const DocMoney summ = DocMoney::fromVariant(cdsDoc.value(u"Summ")).value_or(DocMoney());
        cdsDoc.setValue(u"Summ", payInMoney(summ * (hundred + rate) / hundred));
    }
    // Comes after the sum has been raised, because the VAT is taken out of the final sum.
    workOutVat();
    cdsDoc.post();
    // A document that had no changes before must not look edited merely because it was opened.
    // Where there were changes already, the log is left alone so that they are still saved.
    if (unchanged)
        cdsDoc.mergeChangeLog(); // worked-out fields only
}

void TPayIn::fieldsRead()
{
    // The inputs have just been copied into the header, so the derived fields are brought in line
    // with the new sum or rate.
    workOutVat();
}

void TPayIn::workOutVat()
{
    const PayInVat vat = PayInVatOf(cdsDoc.value(u"Summ"), cdsDoc.value(u"VAT"));
    // Without a sum both results are Null and not 0, which PayInVatOf would give for it. A sum of
    // 1200 at 20% yields 200 of VAT and 1000 without it.
    const QVariant vatVal = cdsDoc.isNull(u"Summ") ? nullValue() : payInMoney(vat.vatVal);
    const QVariant woVat = cdsDoc.isNull(u"Summ") ? nullValue() : payInMoney(vat.woVat);
    // Each field is written only when its value differs, so working out the same figures again
    // does not mark the document as changed.
    if (!sameValue(vatVal, cdsDoc.value(u"VatVal")))
        cdsDoc.setValue(u"VatVal", vatVal);
    if (!sameValue(woVat, cdsDoc.value(u"woVAT")))
        cdsDoc.setValue(u"woVAT", woVat);
}

QVariant TPayIn::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The arguments go by position, so the order must match the server procedure.
    return CallServer(QStringLiteral("Doc_Pay_InEdit"),
        {docId, int(h.asInteger(u"id_Oper")), h.value(u"Doc_Num"), h.value(u"Doc_Date"), h.value(u"OKPO"),
            h.value(u"Summ"), h.value(u"VAT"), h.value(u"BasePM"), h.value(u"Payer"), h.value(u"Buh"),
            h.value(u"Casser"), h.value(u"id_UserCreator"), h.value(u"OrgName"), h.value(u"ExtInfo"),
            int(h.asInteger(u"id_DocCur")), int(h.asInteger(u"id_Doc_Org"))});
}

QList<DocMarker> TPayIn::printMarkers(const TemplateData& header)
{
    return PayInMarkers(header);
}

DocMoney PayInSumm(const ClientDataSet& oper, const QList<PayInLine>& lines)
{
    const int vid = int(oper.asInteger(u"OperVid"));
    const bool sysCurrency = !isNullish(oper.value(u"Id_CurrencySys"));
    const auto money = [](const QVariant& v) { return DocMoney::fromVariant(v).value_or(DocMoney()); };
    // Kinds without line sums take one figure from the operation: the system sum when a system
    // currency is set, otherwise PriceOper. An empty figure counts as 0.
    if (vid != 1 && vid != 201)
        return money(sysCurrency ? oper.value(u"SummSys") : oper.value(u"PriceOper"));
    DocMoney summ;
    // For each line the first source that applies is used: the system sum, then SummOper2, then
    // quantity times price. Nothing is rounded here; fromOperation rounds the finished sum once.
    // Two lines of 1.5 at 0.33 thus give 0.99, where rounding each 0.495 up first would give 1.00.
    for (const PayInLine& line : lines) {
        if (sysCurrency)
            summ = summ + money(line.summSys);
        else if (!isNullish(line.summOper2))
            summ = summ + money(line.summOper2);
        else
            summ = summ + money(line.amountOper) * money(line.priceOper);
    }
    return summ;
}

PayInVat PayInVatOf(const QVariant& summ, const QVariant& rate)
{
    const DocFooter f = DocFooterOf(
        DocMoney::fromVariant(summ).value_or(DocMoney()), DocMoney::fromVariant(rate).value_or(DocMoney()));
    // The VAT is rounded first and the rest is found by subtraction, so the two parts add up
    // exactly to the stored sum. For 100.00 at 20% the VAT 16.666... becomes 16.67 and the
    // remainder is 83.33.
    const DocMoney vat = StoredSumm(f.vat);
    return {vat, StoredSumm(f.summ) - vat};
}

QList<DocMarker> PayInMarkers(const TemplateData& h)
{
    const auto t = [&h](const char* field) { return DocHeaderText(h, QLatin1String(field)); };
    const QString name = t("DocCurName");
    const QString part = t("DocCurPartName");
    const QVariant summ = DocHeaderValue(h, QStringLiteral("Summ"));
    const QVariant rate = DocHeaderValue(h, QStringLiteral("VAT"));
    // A missing or zero rate drops the VAT phrase from both texts instead of printing a VAT of
    // zero.
    const bool withVat = !DocMoney::fromVariant(rate).value_or(DocMoney()).isZero();
    const QString vat = DocMoneyText(decimalValue(PayInVatOf(summ, rate).vatVal.toDecimal(2)), name, part);
    // The sum is rounded to two places before it is put into words, so the words carry no smaller
    // fractions.
    const QString words
        = SumToWordsCur(DocMoney::fromVariant(summ).value_or(DocMoney()).rounded(2).toDecimal(2), name, part);
    const QString date = DocHeaderDate(h, QStringLiteral("Doc_Date"));
    const QString head = QStringLiteral("Принято от ") + t("Payer") + QStringLiteral("\nОснование: ") + t("BasePM");
    QString from = head + QStringLiteral("\nсумма: ") + words;
    if (withVat)
        from += QStringLiteral("\nв том числе НДС: ") + vat;
    from += QStringLiteral("\nПриложение:") + t("ExtInfo");
    // This variant gives the sum in figures before the words, while the first gives it in words
    // only; both begin with the same payer and basis.
    QString from2 = head + QStringLiteral("\nсумма: ") + DocMoneyText(summ, name, part, true) + u' ' + words + u'\n';
    if (withVat)
        from2 += QStringLiteral("в том числе НДС: ") + vat + u'\n';
    return {
        {QStringLiteral("^Doc_DateAdv2"), date},
        {QStringLiteral("^Doc_NumAdv2"),
            QStringLiteral("К приходному кассовому ордеру\n№") + t("Doc_Num") + QStringLiteral(" от ") + date},
        {QStringLiteral("^From"), from},
        {QStringLiteral("^From2"), from2},
    };
}

void ShowDocPayIn(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TPayIn>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
