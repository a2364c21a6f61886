/*
 * Describes, fills, saves and prints the warrant on top of TDocEditor. The constructor sets up the
 * header controls, the required and logged fields and the goods grid; from then on the header
 * lives in the record cdsDoc, which the methods read and write by field name. fromOrg copies an
 * organisation into it and then calls takeDefaultBank, which depends on the id_Doc_Org stored just
 * before. pickBank replaces the same four bank fields by the user's choice. writeHeader sends the
 * record to the server by position, while WarrantMarkers composes the printed texts from a header
 * record passed to it.
 */
#include "uWarrant.h"

#include "ActionGuard.h"
#include "DocTexts.h"
#include "DocVatLines.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uBankData.h"
#include "uDocOrg.h"
#include "uSelectorDocOrgBank.h"

#include <QFormLayout>
#include <QPushButton>

namespace qrt::client {

// The field names given here are the keys that fromOrg, pickBank, writeHeader and WarrantMarkers
// use later, so a renamed field must be changed in all of them.
TWarrant::TWarrant(QWidget* parent)
    : TDocEditor(*DocEditorKind(7), parent)
{
    QFormLayout* form = headerForm();
    addTextField(form, QStringLiteral("Номер"), QStringLiteral("Doc_Num"), 50);
    addDateField(form, QStringLiteral("Дата составления"), QStringLiteral("Doc_Date"), false);
    addDateField(form, QStringLiteral("Срок действия"), QStringLiteral("DateTo"), true);
    addTextField(form, QStringLiteral("Фамилия, имя, отчество"), QStringLiteral("FIO"), 255);
    addTextField(form, QStringLiteral("Должность"), QStringLiteral("Post"), 255);
    addTextField(form, QStringLiteral("Поставщик"), QStringLiteral("customer"), 255);
    addTextField(form, QStringLiteral("Серия паспорта"), QStringLiteral("PspSer"), 20);
    addTextField(form, QStringLiteral("Номер паспорта"), QStringLiteral("PspNum"), 20);
    addDateField(form, QStringLiteral("Дата выдачи"), QStringLiteral("PspDate"), true);
    addTextField(form, QStringLiteral("Кем выдан"), QStringLiteral("PspOwner"), 255);
    addOrgField(form, QStringLiteral("Организация"));
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN"), 0);
    addTextField(form, QStringLiteral("ОКПО"), QStringLiteral("OKPO"), 20);
    addTextField(form, QStringLiteral("Потребитель"), QStringLiteral("OrgName2"), 255);
    addTextField(form, QStringLiteral("Адрес"), QStringLiteral("Address2"), 255);
    addCodeField(form, QStringLiteral("ИНН"), QStringLiteral("INN2"), 0);
    // The call receives the address of btnBank and fills the pointer in; the two lines after it
    // dereference the button, so they can't move above it.
    addButtonField(form, QStringLiteral("Банк"), QStringLiteral("Bank"), 255, &btnBank);
    btnBank->setObjectName(QStringLiteral("btnBank"));
    connect(btnBank, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickBank(); }); });
    addCodeField(form, QStringLiteral("БИК"), QStringLiteral("BIK"), 9);
    addTextField(form, QStringLiteral("Рас. счет №"), QStringLiteral("Acc"), 255);
    addTextField(form, QStringLiteral("Кор. счет"), QStringLiteral("CorAcc"), 255);
    addTextField(form, QStringLiteral("Руководитель предприятия"), QStringLiteral("Chif"), 255);
    addTextField(form, QStringLiteral("Главный бухгалтер"), QStringLiteral("Buh"), 255);

    // Doc_Num, OKPO, the organisation's Address and INN and the three consumer fields (OrgName2,
    // Address2, INN2) are not in this list.
    requireFields({QStringLiteral("Doc_Date"), QStringLiteral("DateTo"), QStringLiteral("FIO"), QStringLiteral("Post"),
        QStringLiteral("customer"), QStringLiteral("PspSer"), QStringLiteral("PspNum"), QStringLiteral("PspDate"),
        QStringLiteral("PspOwner"), QStringLiteral("OrgName"), QStringLiteral("BIK"), QStringLiteral("Bank"),
        QStringLiteral("Acc"), QStringLiteral("CorAcc"), QStringLiteral("Buh"), QStringLiteral("Chif")});
    logFields({{QStringLiteral("Doc_Num"), QStringLiteral("Номер документа")},
        {QStringLiteral("Doc_Date"), QStringLiteral("Дата составления")},
        {QStringLiteral("OrgName2"), QStringLiteral("Организация")}});

    // Both fields must exist before the grid is built, because its columns Numb and VAT refer to
    // them. No calculation function is passed, and read-only is switched off so that recalcLine
    // can write Numb with setValue. The parsed notation is dereferenced unchecked, so a new entry
    // has to be valid.
    for (const char* def : {"Numb I", "VAT BCD18.2"}) {
        const auto field = FieldDef::fromNotation(QString::fromLatin1(def));
        cdsDocWare.addInternalCalcField(*field, nullptr);
        cdsDocWare.setFieldReadOnly(field->name, false);
    }
    // VAT is among the grid's columns but starts hidden.
    GridColumn vat = DocColumn("VAT", "НДС");
    vat.visible = false;
    addGoodsGrid({DocColumn("Numb", "№№", true, 32), DocColumn("WareName", "Наименование", false, 243),
        DocColumn("MesName", "Ед. изм", false, 110), DocColumn("Amount", "Кол-во", false, 89), vat});
    setWindowTitle(QStringLiteral("Доверенность"));
}

// The supplier's name is the one value taken over from the operation, and it replaces whatever
// customer held before.
void TWarrant::fromOperation(const ClientDataSet& oper, const DocReprProps*)
{
    cdsDoc.setValue(u"customer", oper.value(u"ReprName"));
}

// Overwrites the organisation's fields, and the consumer's too while these still mirror them. With
// "A" in both names and equal addresses and INN, choosing "B" changes both; a consumer "C" stays
// "C". A consumer name of blanks counts as empty and is filled.
void TWarrant::fromOrg(const TDM::DefOrg& org)
{
    // The consumer follows the organisation while it is still the one chosen before.
    const bool consumerFollows = cdsDoc.asString(u"OrgName2").trimmed().isEmpty()
        || (cdsDoc.asString(u"OrgName2") == cdsDoc.asString(u"OrgName")
            && cdsDoc.asString(u"Address2") == cdsDoc.asString(u"Address")
            && DocINNText(cdsDoc.value(u"INN2")) == DocINNText(cdsDoc.value(u"INN")));
    // From here on the old organisation is gone from the record. The comparison above has to come
    // first: made after these writes, it would set the consumer against the new organisation and
    // find a difference nearly each time.
    cdsDoc.setValue(u"id_Doc_Org", org.id_Doc_Org);
    cdsDoc.setValue(u"OrgName", org.OrgName);
    cdsDoc.setValue(u"Address", org.Address);
    cdsDoc.setValue(u"INN", PackedCode(org.INN));
    cdsDoc.setValue(u"OKPO", org.OKPO);
    cdsDoc.setValue(u"Chif", org.Chif);
    cdsDoc.setValue(u"Buh", org.Buh);
    if (consumerFollows) {
        cdsDoc.setValue(u"OrgName2", org.OrgName);
        cdsDoc.setValue(u"Address2", org.Address);
        cdsDoc.setValue(u"INN2", PackedCode(org.INN));
    }
    // Comes after id_Doc_Org is stored, since the lookup reads the id from the record and not from
    // org.
    takeDefaultBank();
}

// The four empty arguments are places for the server's answer: after the call args 1 to 4 hold
// bank, BIK, account and correspondent account, and args 0 is the organisation id that was sent.
void TWarrant::takeDefaultBank()
{
    const auto r = CallServerFull(QStringLiteral("Doc_OrgBankGetDef"),
        {cdsDoc.value(u"id_Doc_Org"), QVariant(), QVariant(), QVariant(), QVariant()});
    if (r.result.toInt() != 1)
        return;
    cdsDoc.setValue(u"Bank", r.args.value(1));
    cdsDoc.setValue(u"BIK", PackedCode(r.args.value(2)));
    cdsDoc.setValue(u"Acc", r.args.value(3));
    cdsDoc.setValue(u"CorAcc", r.args.value(4));
}

// Lets the user choose among the banks of the record's organisation; a cancelled choice returns
// before the record or the controls are touched.
void TWarrant::pickBank()
{
    TDocBank bank;
    if (!SelectDocOrgBank(cdsDoc.value(u"id_Doc_Org"), bank))
        return;
    // The controls are read into the record before the bank is written and shown again after the
    // post. Without this read, showFields would put the record's older values over text typed
    // since.
    readFields();
    cdsDoc.setValue(u"Bank", bank.Bank);
    cdsDoc.setValue(u"BIK", PackedCode(bank.BIK));
    cdsDoc.setValue(u"Acc", bank.Acc);
    cdsDoc.setValue(u"CorAcc", bank.CorAcc);
    cdsDoc.post();
    showFields();
}

// Numbers the line by its one-based position in the data set, so the third line gets 3. The cursor
// of ds must stand on the line being recalculated.
void TWarrant::recalcLine(ClientDataSet& ds)
{
    ds.setValue(u"Numb", ds.recNo()); // an appended line is in the view already
}

// The arguments are matched by position, so their order is a contract with Doc_WarrantEdit:
// swapping two texts would store them in each other's place without an error here. GarbDate,
// GarbNum and Person have no control in the constructor and pass through from the record as they
// are. BIK and both INN are packed again, and the operation and organisation ids go as plain int.
QVariant TWarrant::writeHeader(const QVariant& docId)
{
    const ClientDataSet& h = cdsDoc;
    return CallServer(QStringLiteral("Doc_WarrantEdit"),
        {docId, h.value(u"GarbDate"), h.value(u"PspDate"), h.value(u"Doc_Date"), h.value(u"DateTo"),
            PackedCode(h.value(u"BIK")), int(h.asInteger(u"id_Oper")), h.value(u"id_UserCreator"),
            PackedCode(h.value(u"INN")), h.value(u"Chif"), h.value(u"Buh"), h.value(u"PspSer"), h.value(u"PspNum"),
            h.value(u"PspOwner"), h.value(u"CorAcc"), h.value(u"customer"), h.value(u"FIO"), h.value(u"GarbNum"),
            h.value(u"Acc"), h.value(u"Bank"), h.value(u"OKPO"), h.value(u"Person"), h.value(u"Post"),
            h.value(u"Doc_Num"), h.value(u"OrgName"), h.value(u"Address"), h.value(u"OrgName2"), h.value(u"Address2"),
            PackedCode(h.value(u"INN2")), int(h.asInteger(u"id_Doc_Org"))});
}

// The markers come from the record passed in and not from cdsDoc, so edits held in the editor
// alone don't reach them.
QList<DocMarker> TWarrant::printMarkers(const TemplateData& header)
{
    return WarrantMarkers(header);
}

// Builds the composed texts by plain joining. Separators and brackets stay when a part is empty:
// without a Chif the marker reads "()", and without a Post the name ends in a blank.
QList<DocMarker> WarrantMarkers(const TemplateData& h)
{
    // Captures h by reference, which holds because the lambda is used up before this function
    // returns.
    const auto t = [&h](const char* field) { return DocHeaderText(h, QLatin1String(field)); };
    const QString fio = t("FIO");
    return {
        {QStringLiteral("^FIOAdv"), fio + u' ' + t("Post")},
        {QStringLiteral("^Doc_NumAdv"), QStringLiteral("Доверенность №") + t("Doc_Num")},
        {QStringLiteral("^DateToAdv"), DocHeaderDate(h, QStringLiteral("DateTo"))},
        {QStringLiteral("^OrgNameAdv"), t("OrgName") + u' ' + t("Address")},
        {QStringLiteral("^OrgNameAdv2"), t("OrgName2") + u' ' + t("Address2")},
        // Every part is written, also an empty one.
        {QStringLiteral("^AccAdv"),
            QStringLiteral("Счет №") + t("Acc") + QStringLiteral(" в ") + t("Bank") + QStringLiteral(", БИК ")
                + PadRequisiteCode(QStringLiteral("BIK"), t("BIK")) + QStringLiteral(", корр. сч.") + t("CorAcc")},
        {QStringLiteral("^FIOAdv2"), QStringLiteral("Доверенность выдана: ") + fio},
        {QStringLiteral("^Psp"), QStringLiteral("Паспорт: серия ") + t("PspSer") + u'№' + t("PspNum")},
        {QStringLiteral("^Psp2"), QStringLiteral("Кем выдан ") + t("PspOwner")},
        {QStringLiteral("^Psp3"), QStringLiteral("Дата выдачи: ") + DocHeaderDate(h, QStringLiteral("PspDate"))},
        {QStringLiteral("^customerAdv"), QStringLiteral("На получение от ") + t("customer")},
        {QStringLiteral("^ChifAdv"), u'(' + t("Chif") + u')'},
        {QStringLiteral("^BuhAdv"), u'(' + t("Buh") + u')'},
    };
}

void ShowDocWarrant(QWidget* caller, const TDocParamz& params, ClientDataSet* operHeader, ClientDataSet* operLines)
{
    ShowDocEditorWindow<TWarrant>(caller, params, operHeader, operLines);
}

} // namespace qrt::client
