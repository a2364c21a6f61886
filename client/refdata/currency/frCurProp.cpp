#include "frCurProp.h"

#include "ChangeLog.h"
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

const QString kRateFormat = QStringLiteral(",0.####");

QLineEdit* lineEdit(QWidget* parent, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    return e;
}

QVariant textOrNull(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

} // namespace

TfCurProp::TfCurProp(QWidget* parent)
    : TCardFrame(parent)
{
    edName = lineEdit(this, 30);
    edShortName = lineEdit(this, 10);
    edISOCode = lineEdit(this, 3);
    edNumberCode = lineEdit(this, 3);
    edValue = lineEdit(this, 9);
    edValue->setValidator(new QIntValidator(0, 999999999, edValue));
    edRate = new QLineEdit(this);
    btnPasteRate = new QToolButton(this);
    btnPasteRate->setText(QStringLiteral("<<--"));
    cbURL = new QComboBox(this);
    cbURL->setMaxVisibleItems(8);
    edDocCurPartName = lineEdit(this, 50);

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
}

void TfCurProp::LoadCurProp(const QVariant& currencyId, const QVariant& business)
{
    m_business = business;
    loadSources();
    loadRecord(QStringLiteral("dsCurProp"), QStringLiteral("@Id_Currency"), currencyId);
    showRecord();
    const bool notBase = !record()->asBoolean(u"Base");
    for (QWidget* w : {static_cast<QWidget*>(edValue), static_cast<QWidget*>(edRate),
             static_cast<QWidget*>(btnPasteRate), static_cast<QWidget*>(cbURL)})
        w->setEnabled(notBase);
}

QString TfCurProp::GetCurPropName()
{
    return record()->asString(u"Name");
}

void TfCurProp::PasteRate()
{
    const double rate = FloatFromClipboard();
    if (rate == 0)
        return;
    editRecord();
    record()->setValue(u"Rate", rate);
    record()->post();
    edRate->setText(formatNumber(kRateFormat, rate));
}

bool TfCurProp::checkInput()
{
    if (edName->text().trimmed().isEmpty())
        return inputMissing(edName, QStringLiteral("Не введено название"));
    if (edShortName->text().trimmed().isEmpty())
        return inputMissing(edShortName, QStringLiteral("Не введено короткое название"));
    if (edValue->text().trimmed().isEmpty())
        return inputMissing(edValue, QStringLiteral("Не введено \"единиц к обмену\""));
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
    record()->setValue(u"Value", 1);
}

void TfCurProp::updateRecord()
{
    ClientDataSet& r = *record();
    r.setValue(u"Name", textOrNull(edName));
    r.setValue(u"ShortName", textOrNull(edShortName));
    r.setValue(u"ISOCode", textOrNull(edISOCode));
    r.setValue(u"NumberCode", textOrNull(edNumberCode));
    const QString units = edValue->text().trimmed();
    r.setValue(u"Value", units.isEmpty() ? QVariant() : QVariant(units.toInt()));
    const QString rate = edRate->text().trimmed();
    r.setValue(u"Rate", rate.isEmpty() ? QVariant() : QVariant(TextToFloatAny(rate)));
    r.setValue(u"Id_URL", cbURL->currentData());
    r.setValue(u"URLName", cbURL->currentText());
    r.setValue(u"DocCurPartName", textOrNull(edDocCurPartName));
}

void TfCurProp::describeChanges(QStringList& lines)
{
    const ClientDataSet& r = *record();
    struct Line {
        const char* field;
        const char* caption;
        const char* format;
    };
    static const Line kLines[] = {{"Name", "название", "0.##"}, {"ShortName", "короткое название", "0.##"},
        {"ISOCode", "код ISO", "0.##"}, {"NumberCode", "цифровой код", "0.##"}, {"Value", "единиц к обмену", "0.##"},
        {"Rate", "курс", "0.0000"}, {"FastAccess", "быстрый доступ", "0.##"},
        {"AvForPay", "использование разрешено", "0.##"}, {"URLName", "Обновлять с сайта", "0.##"}};
    for (const Line& l : kLines)
        LogFieldChange(
            r, QString::fromLatin1(l.field), QString::fromUtf8(l.caption), lines, true, QString::fromLatin1(l.format));
}

QVariant TfCurProp::writeToServer()
{
    const QVariantList values = serverValues();
    if (isNew()) {
        const QVariant id = DM().call(QStringLiteral("CurrencyAdd_2"), values).result;
        if (id.toInt() == -1)
            throw UserError(QStringLiteral("Сервер не добавил валюту"));
        return id;
    }
    const QVariant id = recordId();
    if (DM().call(QStringLiteral("CurrencyEdit_2"), QVariantList{id} + values).result.toInt() != 1)
        throw UserError(QStringLiteral("Сервер не изменил валюту"));
    return id;
}

void TfCurProp::loadSources()
{
    ClientDataSet sources;
    sources.setSource(&DM().caSource());
    sources.setProviderName(QStringLiteral("dsURLList"));
    sources.open();
    cbURL->clear();
    cbURL->addItem(QString(), QVariant());
    for (sources.first(); !sources.eof(); sources.next())
        cbURL->addItem(sources.asString(u"Name") + QStringLiteral(" (") + sources.asString(u"URL") + QLatin1Char(')'),
            sources.value(u"Id_URL"));
}

void TfCurProp::showRecord()
{
    const ClientDataSet& r = *record();
    edName->setText(r.asString(u"Name").trimmed());
    edShortName->setText(r.asString(u"ShortName").trimmed());
    edISOCode->setText(r.asString(u"ISOCode").trimmed());
    edNumberCode->setText(r.asString(u"NumberCode").trimmed());
    edValue->setText(r.isNull(u"Value") ? QString() : QString::number(r.asInteger(u"Value")));
    edRate->setText(r.isNull(u"Rate") ? QString() : formatNumber(kRateFormat, r.asFloat(u"Rate")));
    const int source = r.isNull(u"Id_URL") ? 0 : cbURL->findData(r.value(u"Id_URL"));
    cbURL->setCurrentIndex(std::max(source, 0));
    edDocCurPartName->setText(r.asString(u"DocCurPartName"));
}

// Name, short name, codes, quick access, units, rate (Null for the base
// currency), usable for payments, source, business, document word.
QVariantList TfCurProp::serverValues()
{
    const ClientDataSet& r = *record();
    const bool base = r.asBoolean(u"Base");
    return {r.value(u"Name"), r.value(u"ShortName"), r.value(u"ISOCode"), r.value(u"NumberCode"),
        r.asBoolean(u"FastAccess"), int(r.asInteger(u"Value")), base ? QVariant() : r.value(u"Rate"),
        r.asBoolean(u"AvForPay"), r.value(u"Id_URL"), int(r.isNull(u"id_Bsn") ? -1 : r.asInteger(u"id_Bsn")),
        r.value(u"DocCurPartName")};
}

} // namespace qrt::client
