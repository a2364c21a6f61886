/*
 * Edits and prints the act that sets off the debts of two sides against each other. Fields ending
 * in 1 belong to the organisation and those ending in 2 to the counterparty, and this split runs
 * through the form, the required fields, the server call and the printed sentences. A new act gets
 * its sum and counterparty from fromOperation and its own side from fromOrg; the two debts, their
 * grounds and the signing employees are not filled in here. writeHeader sends the header as
 * separate arguments, while ActCLMarkers builds the printed text from the header data alone.
 */
#include "uActCL.h"

#include "DocTexts.h"
#include "QrtValue.h"
#include "ServerAccess.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace qrt::client {

TActCL::TActCL(QWidget* parent)
    : TDocEditor(*DocEditorKind(2), parent)
{
    QFormLayout* form = headerForm();
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addCurrencyField(form, QStringLiteral("Валюта"));
    // One group a side.
    const auto group = [this, form](const QString& title) {
        auto* box = new QGroupBox(title, this);
        auto* inner = new QFormLayout(box);
        form->addRow(box);
        return inner;
    };
    QFormLayout* org = group(QStringLiteral("Организация"));
    addOrgField(org, QStringLiteral("Название"), QStringLiteral("OrgName1"));
    addMoneyField(org, QStringLiteral("Задолженность"), QStringLiteral("Summ1"));
    addTextField(org, QStringLiteral("Основание"), QStringLiteral("Doc1"), 1000);
    addTextField(org, QStringLiteral("Сотрудник"), QStringLiteral("Name1"), 255);
    addTextField(org, QStringLiteral("Должность"), QStringLiteral("Post1"), 255);
    QFormLayout* other = group(QStringLiteral("Контрагент"));
    addTextField(other, QStringLiteral("Название"), QStringLiteral("OrgName2"), 255);
    addMoneyField(other, QStringLiteral("Задолженность"), QStringLiteral("Summ2"));
    addTextField(other, QStringLiteral("Основание"), QStringLiteral("Doc2"), 1000);
    addTextField(other, QStringLiteral("Сотрудник"), QStringLiteral("Name2"), 255);
    addTextField(other, QStringLiteral("Должность"), QStringLiteral("Post2"), 255);
    addMoneyField(form, QStringLiteral("Сумма взаимозачета"), QStringLiteral("Summ"));

    // Both sides have to be complete, down to the employee and the post, as well as the sum set
    // off. The number is not in the list.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("OrgName1"), QStringLiteral("id_DocCur"),
        QStringLiteral("Summ1"), QStringLiteral("Doc1"), QStringLiteral("Post1"), QStringLiteral("Name1"),
        QStringLiteral("OrgName2"), QStringLiteral("Summ2"), QStringLiteral("Doc2"), QStringLiteral("Post2"),
        QStringLiteral("Name2"), QStringLiteral("Summ")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")},
        {QStringLiteral("OrgName1"), QStringLiteral("Организация")},
        {QStringLiteral("Summ1"), QStringLiteral("Задолженность")},
        {QStringLiteral("Doc1"), QStringLiteral("Основание")}, {QStringLiteral("Post1"), QStringLiteral("Должность")},
        {QStringLiteral("OrgName2"), QStringLiteral("Организация")},
        {QStringLiteral("Summ2"), QStringLiteral("Задолженность")},
        {QStringLiteral("Doc2"), QStringLiteral("Основание")}, {QStringLiteral("Post2"), QStringLiteral("Должность")},
        {QStringLiteral("Summ"), QStringLiteral("Сумма зачета")}});
    setWindowTitle(QStringLiteral("Акт взимозачета"));
}

void TActCL::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    // Without a system currency the operation's own amount.
    const bool sys = !isNullish(oper.value(u"Id_CurrencySys")) && !isNullish(oper.value(u"SummSys"));
    const auto summ = DocMoney::fromVariant(sys ? oper.value(u"SummSys") : oper.value(u"PriceOper"));
    // The sum is cut to two decimals by rounding, so 1234.567 becomes 1234.57. If the operation's
    // value gives no amount at all, Summ is set to null and not to zero, and the user has to enter
    // it, as the field is required.
    cdsDoc.setValue(u"Summ", summ ? decimalValue(summ->rounded(2).toDecimal(2)) : nullValue());
    cdsDoc.setValue(u"OrgName2", oper.value(u"ReprName"));
}

// Just the id and the name are taken. The address, tax codes and signatories that TDM::DefOrg also
// carries have no fields in this act.
void TActCL::fromOrg(const TDM::DefOrg& org)
{
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName1", org.OrgName);
}

QVariant TActCL::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    // The server takes these by position, so the order must not change. The paired fields go side
    // by side, first the organisation's and then the counterparty's (Summ1, Summ2, Doc1, Doc2),
    // which is not the order of the form; swapping two would exchange the debts or the signatories
    // without any type error.
    return CallServer(QStringLiteral("Doc_ActClEdit"),
        {docId, int(h.asInteger(u"id_Oper")), h.value(u"Doc_Num"), h.value(u"Doc_Date"), h.value(u"OrgName1"),
            h.value(u"OrgName2"), h.value(u"Summ1"), h.value(u"Summ2"), h.value(u"Doc1"), h.value(u"Doc2"),
            h.value(u"Name1"), h.value(u"Name2"), h.value(u"Post1"), h.value(u"Post2"), h.value(u"Summ"),
            h.value(u"id_UserCreator"), int(h.asInteger(u"id_DocCur")), int(h.asInteger(u"id_Doc_Org"))});
}

QList<DocMarker> TActCL::printMarkers(const TemplateData& header)
{
    return ActCLMarkers(header);
}

// Needs nothing but the header data, so it works without an open editor; printMarkers just passes
// its argument on.
QList<DocMarker> ActCLMarkers(const TemplateData& h)
{
    const auto t = [&h](const char* field) { return DocHeaderText(h, QLatin1String(field)); };
    // The three sums share the currency of the document, so its name and the name of its
    // hundredths are read from the same header for each of them.
    const auto money = [&h, &t](const char* field) {
        return DocMoneyText(DocHeaderValue(h, QLatin1String(field)), t("DocCurName"), t("DocCurPartName"));
    };
    const QString org1 = t("OrgName1");
    const QString org2 = t("OrgName2");
    const QString contracts = QStringLiteral(" по следующим договорам:");
    // The two debt sentences mirror each other. For OrgName1 "А" and OrgName2 "Б" the first says
    // that А owes Б the amount of Summ1, the second that Б owes А the amount of Summ2; the name
    // and the sum have to be swapped together. Both end in a colon, ready for the contracts, which
    // are not composed here.
    return {
        {QStringLiteral("^Doc_Num"), QStringLiteral("Акт взаимозачета №") + t("Doc_Num")},
        {QStringLiteral("^Doc_DateAdv"), QStringLiteral("от ") + DocHeaderDate(h, QStringLiteral("Doc_Date"))},
        {QStringLiteral("^SummAdv"), money("Summ")},
        {QStringLiteral("^OrgNameAdv1"),
            QStringLiteral("Задолженность ") + org1 + QStringLiteral(" перед ") + org2 + QStringLiteral(" составляет ")
                + money("Summ1") + contracts},
        {QStringLiteral("^OrgNameAdv2"),
            QStringLiteral("Задолженность ") + org2 + QStringLiteral(" перед ") + org1 + QStringLiteral(" составляет ")
                + money("Summ2") + contracts},
    };
}

void ShowDocActCL(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TActCL>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
