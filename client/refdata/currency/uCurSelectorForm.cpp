/*
 * Lets the user pick one currency of a business in a modal list. SelectCurrency loads the picker
 * on the present currency, runs it and reads id and name from the row the data set stands on. The
 * rate column shows a computed price of one unit instead of the stored rate.
 */
#include "uCurSelectorForm.h"

#include "ExecModal.h"
#include "ListFrame.h"
#include "ServerAccess.h"
#include "WindowHost.h"

namespace qrt::client {

namespace {

QString ratePerUnitText(const RecordRef& r, int)
{
    const qint64 units = r.asInteger(u"Value");
    // A rate of 250 for 100 units shows as 2.5. Zero units give an empty cell, which avoids the
    // division.
    return units == 0 ? QString() : formatNumber(QStringLiteral("0.##"), r.asFloat(u"Rate") / double(units));
}

} // namespace

TCurSelectorForm::TCurSelectorForm(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор валюты"), owner)
{
    setObjectName(QStringLiteral("CurSelectorForm"));
    GridColumn rate = ListColumn(QStringLiteral("Rate"), QStringLiteral("Курс"));
    rate.text = ratePerUnitText;
    m_grid = addGrid(&m_cds,
        {ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование")),
            ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое наименование")),
            ListColumn(QStringLiteral("ISOCode"), QStringLiteral("ISO-код")),
            ListColumn(QStringLiteral("NumberCode"), QStringLiteral("Код"), 39), rate});
    addClearButton();
}

void TCurSelectorForm::Load(const QVariant& business, const QVariant& currencyId)
{
    m_cds.setSource(ServerProviders());
    m_cds.setProviderName(QStringLiteral("dsCur2"));
    // Null sets no filter on quick access, while the next parameter keeps out currencies not
    // usable for payments.
    m_cds.setParam(u"@FastAccess", QVariant());
    m_cds.setParam(u"@AvForPay", true);
    m_cds.setParam(u"@id_Bsn", business);
    openOn(m_cds, QStringLiteral("Id_Currency"), currencyId);
    // An empty list has no row to give back.
    setChoosable(!m_cds.isEmpty());
}

bool SelectCurrency(QVariant& currencyId, QVariant& currencyName, bool shortNames, const QVariant& business)
{
    TCurSelectorForm picker(WindowHost::mainWindow());
    picker.Load(business, currencyId);
    // The second test guards the reads below, which need a current row. On a false result both
    // output variables keep their values.
    if (ExecModal(picker) != QDialog::Accepted || picker.dataSet()->isEmpty())
        return false;
    currencyId = picker.dataSet()->value(u"Id_Currency");
    currencyName = picker.dataSet()->asString(shortNames ? u"ShortName" : u"Name").trimmed();
    return true;
}

} // namespace qrt::client
