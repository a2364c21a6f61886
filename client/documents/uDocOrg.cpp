/*
 * Edits one organisation together with its banks, cashiers and VAT rates. LoadOrg fills the record
 * and three detail sets, and the pages change only those sets while the card is open. On saving,
 * writeToServer sends the organisation first, because the details need its id, then the three
 * lists; savedToServer afterwards accepts their changes locally. EditDocOrg wraps the card in a
 * modal dialog and hands the id back to the caller. The INN is kept outside the field bindings, so
 * loading and saving handle it separately.
 */
#include "uDocOrg.h"

#include "DataGrid.h"
#include "DetailPage.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uBankData.h"
#include "uFrmInputBoxDigit_Def.h"
#include "uFrmInputBoxStr_Def.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kKeyField = QStringLiteral("id_Doc_Org");

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Blank text goes to the server as Null, other text without its outer spaces.
QVariant textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

} // namespace

QString DocINNText(const QVariant& value)
{
    const QString text = valueAsString(value).trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    // Empty text, text with other characters and text longer than 12 digits are returned trimmed
    // but otherwise unchanged.
    if (!digits.match(text).hasMatch())
        return text;
    // Nine digits, 123456789, become 0123456789; eleven digits get one zero in front to make 12.
    // Texts of 10 or 12 digits stay as they are.
    return text.rightJustified(text.size() <= 10 ? 10 : 12, QLatin1Char('0'));
}

QString CheckVATRate(const Decimal& rate)
{
    // Decimal(9999, 2) is 99.99. Both ends are accepted, so 0 and 99.99 pass and 100 is refused.
    if (rate < Decimal(0, 0) || rate > Decimal(9999, 2))
        return QStringLiteral("Ставка НДС должна быть от 0 до 99,99");
    return {};
}

TDocOrg::TDocOrg(QWidget* parent)
    : TCardFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edOrgName = edit(this, "edOrgName");
    edAddress = edit(this, "edAddress");
    edOKPO = edit(this, "edOKPO");
    edOKPD = edit(this, "edOKPD");
    edINN = edit(this, "edINN");
    edKPP = edit(this, "edKPP");
    edChif = edit(this, "edChif");
    edBuh = edit(this, "edBuh");
    cbDefOrg = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    cbDefOrg->setObjectName(QStringLiteral("cbDefOrg"));
    form->addRow(QStringLiteral("Организация"), edOrgName);
    form->addRow(QStringLiteral("Адрес"), edAddress);
    form->addRow(QStringLiteral("ОКПО"), edOKPO);
    form->addRow(QStringLiteral("ОКПД"), edOKPD);
    form->addRow(QStringLiteral("ИНН"), edINN);
    form->addRow(QStringLiteral("КПП"), edKPP);
    form->addRow(QStringLiteral("Руководитель"), edChif);
    form->addRow(QStringLiteral("Главный бухгалтер"), edBuh);
    form->addRow(cbDefOrg);
    layout->addLayout(form);

    // Created before the pages, since makeValuePage uses it as their parent.
    pcDetails = new QTabWidget(this);
    pgBank = MakeBankPage(&cdsBank, pcDetails);
    pgCasser = makeValuePage(&cdsCasser, kDetCasser);
    pgVAT = makeValuePage(&cdsVAT, kDetVAT);
    pcDetails->addTab(pgBank, QStringLiteral("Банковские реквизиты"));
    pcDetails->addTab(pgCasser, QStringLiteral("Кассиры"));
    pcDetails->addTab(pgVAT, QStringLiteral("НДС"));
    layout->addWidget(pcDetails, 1);

    bindField("OrgName", edOrgName).maxLength(255).required("Не введено название");
    bindField("Address", edAddress).maxLength(255);
    bindField("OKPO", edOKPO).maxLength(20);
    bindField("OKPD", edOKPD).maxLength(20);
    // Not bound to the record like its neighbours, because the text shown is padded with zeros and
    // differs from the stored value. LoadOrg fills it and writeToServer reads it back.
    edINN->setMaxLength(12);
    bindField("KPP", edKPP).maxLength(20);
    bindField("Chif", edChif).maxLength(255);
    bindField("Buh", edBuh).maxLength(255);
    bindField("DefOrg", cbDefOrg, FieldAs::Check);
}

// Builds the cashier page and the VAT page from one pattern; detailType decides the texts, the
// input box and the mark written into each row. The lambdas run long after this method returns, so
// they capture vat and detailType by value.
TDetailPage* TDocOrg::makeValuePage(ClientDataSet* rows, int detailType)
{
    const bool vat = detailType == kDetVAT;
    auto* page = new TDetailPage(
        rows, TDetailPage::DeleteQuestion([vat](const ClientDataSet& r) {
            return (vat ? QStringLiteral("Удалить НДС \"%1\"?") : QStringLiteral("Удалить кассира \"%1\"?"))
                .arg(r.asString(u"Val"));
        }),
        [this, vat, detailType](const ClientDataSet& r, bool isNew) -> std::optional<TDetailPage::RowValues> {
            // The first row of an empty list is offered as the default; later new rows are not. An
            // existing row starts from its own flag.
            bool isDefault = isNew ? r.recordCount() == 0 : r.asBoolean(u"DefDet");
            // A new VAT rate starts from 0, a new cashier from Null.
            QVariant value = isNew ? (vat ? QVariant(0) : QVariant()) : QVariant(r.asString(u"Val"));
            const bool ok = vat
                ? InputNumberDef(
                    window(), QStringLiteral("НДС"), QStringLiteral("Значение"), isDefault, value, CheckVATRate)
                : InputStringDef(window(), QStringLiteral("Кассир"), QStringLiteral("Значение"), 255, isDefault, value);
            // A cancelled input box returns no values, as opposed to a set of empty ones.
            if (!ok)
                return std::nullopt;
            // The rate comes back from the input box as a Decimal, while Val is read as text for
            // both kinds of row, so it is turned into plain text here.
            const QVariant stored = vat ? QVariant(PlainDecimalText(value.value<Decimal>())) : value;
            return TDetailPage::RowValues{{QStringLiteral("Val"), stored}, {QStringLiteral("DT"), detailType},
                {QStringLiteral("DefDet"), isDefault}};
        },
        pcDetails);
    page->aNew->setText(QStringLiteral("Добавить"));
    page->setDeleteLook(QMessageBox::Warning, false);
    page->setDefaultField(QStringLiteral("DefDet"));
    page->grid()->setObjectName(vat ? QStringLiteral("dbgVAT") : QStringLiteral("dbgCasser"));
    page->grid()->setColumns(
        {ListColumn(QStringLiteral("Val"), vat ? QStringLiteral("НДС") : QStringLiteral("Кассир"), 200),
            ListColumn(QStringLiteral("DefDet"), QStringLiteral("По умолчанию"), 90)});
    return page;
}

void TDocOrg::LoadOrg(const QVariant& business, const QVariant& id)
{
    // Set before the record is loaded, because initNew copies it into a new organisation.
    m_business = business;
    pcDetails->setCurrentWidget(pgBank);
    loadRecord(QStringLiteral("dsOrgGetProp"), QStringLiteral("@id_Doc_Org"), id);
    // The padded text goes only into the edit; the record keeps the value as it was read.
    edINN->setText(DocINNText(record()->value(u"INN")));
    OpenDetailList(cdsBank, QStringLiteral("dsOrgBank"), QStringLiteral("@id_Doc_Org"), recordId());
    // VAT rates and cashiers come from the same server set, and @DT alone separates them, so it
    // must match the type makeValuePage writes into new rows.
    OpenDetailList(cdsVAT, QStringLiteral("dsOrgDet"), QStringLiteral("@id_Doc_Org"), recordId(),
        {{QStringLiteral("@DT"), kDetVAT}});
    OpenDetailList(cdsCasser, QStringLiteral("dsOrgDet"), QStringLiteral("@id_Doc_Org"), recordId(),
        {{QStringLiteral("@DT"), kDetCasser}});
    edOrgName->setFocus();
}

void TDocOrg::initNew()
{
    record()->setValue(u"id_business", m_business);
    record()->setValue(u"DefOrg", false);
}

QVariant TDocOrg::writeToServer()
{
    const ClientDataSet& r = *record();
    // The arguments go by position. DisabledOrg and VAT have no control on this card and are sent
    // back as the record holds them, so saving does not lose them. The INN comes from the edit,
    // not from the record.
    const QVariant result = CallServer(QStringLiteral("Doc_OrgEdit"),
        {recordId().toInt(), r.value(u"Address"), r.value(u"Buh"), r.value(u"Chif"), r.asBoolean(u"DefOrg"),
            r.asBoolean(u"DisabledOrg"), r.value(u"id_business"), textOrNull(edINN->text()), r.value(u"KPP"),
            r.value(u"OKPD"), r.value(u"OKPO"), r.value(u"OrgName"), r.value(u"VAT")});
    // Checked before the lists are sent, so no detail rows are written under an id of -1.
    if (result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    // For a new organisation the server's answer is its id; for an existing one the known id is
    // kept and the answer serves only as the failure check.
    const QVariant id = isNew() ? result : recordId();
    const QString failText = QStringLiteral("Ошибка при сохранении");
    ApplyDetailList(cdsBank, kKeyField, id, failText);
    ApplyDetailList(cdsVAT, kKeyField, id, failText);
    ApplyDetailList(cdsCasser, kKeyField, id, failText);
    return id;
}

// The change logs are merged here and not while writing: after a refused save they still hold
// every added, changed and deleted row, so the next OK sends them again.
void TDocOrg::savedToServer()
{
    for (ClientDataSet* rows : {&cdsBank, &cdsVAT, &cdsCasser})
        rows->mergeChangeLog();
}

bool EditDocOrg(const QVariant& business, QVariant& id)
{
    auto* card = new TDocOrg;
    // A Null id is treated like -1, a new organisation.
    card->LoadOrg(business, isNullish(id) ? QVariant(-1) : id);
    TCardDialog dlg(card, QApplication::activeWindow());
    dlg.setObjectName(QStringLiteral("DocOrg"));
    dlg.setWindowTitle(QStringLiteral("Данные организации"));
    const QString key = QString::fromLatin1(kRegRoot) + QStringLiteral("TDocOrg");
    LoadFormPos(&dlg, key);
    const bool saved = dlg.run();
    // The position is stored after a cancel as well as after a save.
    SaveFormPos(&dlg, key);
    // After a cancel the caller's id stays untouched.
    if (saved)
        id = card->recordId();
    return saved;
}

} // namespace qrt::client
