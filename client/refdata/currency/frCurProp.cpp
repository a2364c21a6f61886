/*
 * Edits one currency: the constructor builds the form and binds its controls to record fields,
 * LoadCurProp fills them, checkInput tests them and writeToServer sends the record. A new currency
 * and an existing one share the argument list of serverValues and differ in the server call.
 * WriteCurPropInTrans lets an embedding owner save with the two flags decided outside the card.
 * The base currency is handled apart: its units, rate and source are disabled and its rate goes
 * out as Null.
 */
#include "frCurProp.h"

#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uDM.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

namespace {

// Shared by the field binding and PasteRate, so a pasted rate looks like a loaded one.
const QString kRateFormat = QStringLiteral(",0.####");
// The source's name beside its id in the items of "Обновлять с сайта".
constexpr int kSourceNameRole = Qt::UserRole + 1;

} // namespace

TfCurProp::TfCurProp(QWidget* parent)
    : TCurrencyCardFace(parent)
{
    edName = new QLineEdit(this);
    edShortName = new QLineEdit(this);
    edISOCode = new QLineEdit(this);
    edNumberCode = new QLineEdit(this);
    edValue = new QLineEdit(this);
    // The upper bound has nine digits, as many as maxLength(9) below allows. Zero passes the
    // validator and is refused in checkInput.
    edValue->setValidator(new QIntValidator(0, 999999999, edValue));
    edRate = new QLineEdit(this);
    btnPasteRate = new QToolButton(this);
    btnPasteRate->setText(QStringLiteral("<<--"));
    cbURL = new QComboBox(this);
    cbURL->setMaxVisibleItems(8);
    edDocCurPartName = new QLineEdit(this);

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(edRate, 1);
    rateRow->addWidget(btnPasteRate);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Короткое название"), edShortName);
    form->addRow(QStringLiteral("Код ISO"), edISOCode);
    form->addRow(QStringLiteral("Цифровой код"), edNumberCode);
    form->addRow(QStringLiteral("Единиц к обмену"), edValue);
    form->addRow(QStringLiteral("Курс"), rateRow);
    lbURL = new QLabel(QStringLiteral("Обновлять с сайта"), this);
    form->addRow(lbURL, cbURL);
    form->addRow(QStringLiteral("Состоит из"), edDocCurPartName);

    connect(btnPasteRate, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { PasteRate(); }); });

    bindField("Name", edName).maxLength(30).required("Не введено название").logged("название");
    bindField("ShortName", edShortName)
        .maxLength(10)
        .required("Не введено короткое название")
        .logged("короткое название");
    bindField("ISOCode", edISOCode).maxLength(3).logged("код ISO");
    bindField("NumberCode", edNumberCode).maxLength(3).logged("цифровой код");
    bindField("Value", edValue, FieldAs::Integer)
        .maxLength(9)
        .required("Не введено \"единиц к обмену\"")
        .logged("единиц к обмену");
    bindField("Rate", edRate, FieldAs::Number).format(kRateFormat).logged("курс", true, "0.0000");
    // These two flags have no control on the card, so they are named for the log alone. Their
    // values come from the loaded record, initNew or WriteCurPropInTrans.
    logField("FastAccess", "быстрый доступ");
    logField("AvForPay", "использование разрешено");
    bindField("Id_URL", cbURL, FieldAs::ComboData);
    // The list shows "Name (URL)"; the record keeps the source's name.
    logField("URLName", "Обновлять с сайта");
    bindField("DocCurPartName", edDocCurPartName).maxLength(50);
}

void TfCurProp::LoadCurProp(const QVariant& currencyId, const QVariant& business)
{
    // Stored before the record is loaded, because initNew copies it into a new record. The sources
    // also come first, so that the combo already holds the item the record's Id_URL points to.
    m_business = business;
    loadSources();
    loadRecord(QStringLiteral("dsCurProp"), QStringLiteral("@Id_Currency"), currencyId);
    // Disabling has a second effect: checkInput skips disabled edits, so a base currency passes
    // without a rate.
    const bool notBase = !record()->asBoolean(u"Base");
    for (QWidget* w : {static_cast<QWidget*>(edValue), static_cast<QWidget*>(edRate),
             static_cast<QWidget*>(btnPasteRate), static_cast<QWidget*>(cbURL)})
        w->setEnabled(notBase);
}

void TfCurProp::HideRateSource()
{
    lbURL->setVisible(false);
    cbURL->setVisible(false);
}

QVariant TfCurProp::WriteCurPropInTrans(bool fastAccess, bool avForPay)
{
    // The typed values are posted first, then the record is reopened for the flags, so the flags
    // given here win over those in the record. No input check happens here; CheckCurProp is the
    // separate call for it. If the server refuses, writeToServer throws and the record id is not
    // changed.
    postRecord();
    editRecord();
    record()->setValue(u"FastAccess", fastAccess);
    record()->setValue(u"AvForPay", avForPay);
    record()->post();
    const QVariant id = writeToServer();
    setRecordId(id);
    return id;
}

QString TfCurProp::GetCurPropName()
{
    return record()->asString(u"Name");
}

void TfCurProp::PasteRate()
{
    const double rate = FloatFromClipboard();
    // Zero counts as no number, and the present rate is kept.
    if (rate == 0)
        return;
    editRecord();
    record()->setValue(u"Rate", rate);
    record()->post();
    edRate->setText(formatNumber(kRateFormat, rate));
}

bool TfCurProp::checkInput()
{
    // The base check runs first, so the messages for required fields come before the numeric ones.
    if (!TCardFrame::checkInput())
        return false;
    // toInt gives 0 for text that is not a number, so such text is refused together with 0; 1 is
    // the smallest value that passes.
    if (edValue->isEnabled() && edValue->text().trimmed().toInt() <= 0)
        return inputMissing(edValue, QStringLiteral("Число \"единиц к обмену\" должно быть больше нуля"));
    if (edRate->isEnabled() && edRate->text().trimmed().isEmpty())
        return inputMissing(edRate, QStringLiteral("Не введен курс"));
    return true;
}

void TfCurProp::initNew()
{
    // Both flags start on: the card creates currencies offered first and usable for payments.
    record()->setValue(u"FastAccess", true);
    record()->setValue(u"AvForPay", true);
    record()->setValue(u"id_Bsn", m_business);
    // One unit is a valid start, since checkInput demands more than zero.
    record()->setValue(u"Value", 1);
}

void TfCurProp::updateRecord()
{
    TCardFrame::updateRecord();
    // The bare name is read from its own role, because the item text also carries the URL. The
    // blank item has no such data, so choosing it clears URLName.
    const QVariant name = cbURL->currentData(kSourceNameRole);
    record()->setValue(u"URLName", name.isValid() ? name : QVariant());
}

QVariant TfCurProp::writeToServer()
{
    const QVariantList values = serverValues();
    if (isNew()) {
        // The add call returns the new id, or -1 for a refusal.
        const QVariant id = CallServer(QStringLiteral("CurrencyAdd_2"), values);
        if (id.toInt() == -1)
            throw UserError(QStringLiteral("Сервер не добавил валюту"));
        return id;
    }
    const QVariant id = recordId();
    // The edit call takes the same values with the id in front and reports success as 1; any other
    // result becomes an error for the user.
    if (CallServer(QStringLiteral("CurrencyEdit_2"), QVariantList{id} + values).toInt() != 1)
        throw UserError(QStringLiteral("Сервер не изменил валюту"));
    return id;
}

void TfCurProp::loadSources()
{
    ClientDataSet sources;
    sources.setSource(ServerProviders());
    sources.setProviderName(QStringLiteral("dsURLList"));
    sources.open();
    // Clearing first keeps a repeated load from doubling the items. The blank item that follows
    // stands for no source and carries a Null id.
    cbURL->clear();
    cbURL->addItem(QString(), QVariant());
    for (sources.first(); !sources.eof(); sources.next()) {
        const QString name = sources.asString(u"Name");
        cbURL->addItem(
            name + QStringLiteral(" (") + sources.asString(u"URL") + QLatin1Char(')'), sources.value(u"Id_URL"));
        // addItem appends, so the new item is the last: after the blank item and one source the
        // count is 2 and the index 1.
        cbURL->setItemData(cbURL->count() - 1, name, kSourceNameRole);
    }
}

// Name, short name, codes, quick access, units, rate (Null for the base
// currency), usable for payments, source, business, document word.
QVariantList TfCurProp::serverValues()
{
    // The values are passed by position, so their order and number must match both server calls. A
    // record without a business sends -1 in its place.
    const ClientDataSet& r = *record();
    const bool base = r.asBoolean(u"Base");
    return {r.value(u"Name"), r.value(u"ShortName"), r.value(u"ISOCode"), r.value(u"NumberCode"),
        r.asBoolean(u"FastAccess"), int(r.asInteger(u"Value")), base ? QVariant() : r.value(u"Rate"),
        r.asBoolean(u"AvForPay"), r.value(u"Id_URL"), int(r.isNull(u"id_Bsn") ? -1 : r.asInteger(u"id_Bsn")),
        r.value(u"DocCurPartName")};
}

} // namespace qrt::client
