/*
 * Supplies the columns and the row steps for importing counterparty balances, while TBalanceImport
 * drives the process. A row's name is first resolved to an id kept in the same row, and writeRow
 * then sends that id with the three sums, so resolving has to come first.
 */
#include "uCAImport.h"

#include "ImportFormParts.h"
#include "ServerAccess.h"

namespace qrt::client {

TCAImport::TCAImport(QWidget* parent)
    : TBalanceImport(QStringLiteral("Испорт остатков по контаргентам"),
        {{QStringLiteral("CAName"), QStringLiteral("Контрагент"), {QString(), FieldType::String, 255}, true},
            {QStringLiteral("S_RUB"), QStringLiteral("Сумма RUB"), {QString(), FieldType::Bcd, 19, 2}, true},
            {QStringLiteral("S_USD"), QStringLiteral("Сумма USD"), {QString(), FieldType::Bcd, 19, 2}, true},
            {QStringLiteral("S_EUR"), QStringLiteral("Сумма EUR"), {QString(), FieldType::Bcd, 19, 2}, true},
            {QStringLiteral("Cmnt"), QStringLiteral("Cmnt"), {QString(), FieldType::String, 255}, true},
            {QStringLiteral("id_Repr"), QStringLiteral("id_Repr"), {QString(), FieldType::Integer}, false, false}},
        parent)
{
    setObjectName(QStringLiteral("CAImport"));
}

bool TCAImport::isLastRow() const
{
    // An empty name marks the end of the data, so rows below a gap in this column aren't meant to
    // be reached.
    return m_rows.asString(u"CAName").isEmpty();
}

void TCAImport::resolveRow(int rowNo)
{
    const QString name = m_rows.asString(u"CAName");
    // The id is stored in the row because writeRow has no other source for it.
    m_rows.setValue(u"id_Repr",
        resolved(CallServer(QStringLiteral("DCh_ReprAdd"), {business(), name, name}), rowNo,
            QStringLiteral("контрагента \"%1\"").arg(name)));
}

int TCAImport::writeRow()
{
    const auto sum = [this](QStringView field) {
        const QVariant v = m_rows.value(field);
        // An empty sum is sent as zero with two decimals, so a row may fill just one currency.
        return isNullish(v) ? QVariant::fromValue(Decimal(0, 2)) : v;
    };
    return CallServer(QStringLiteral("DCh_CA_DeptAdd"),
        {business(), m_rows.value(u"id_Repr"), sum(u"S_RUB"), sum(u"S_USD"), sum(u"S_EUR")})
        .toInt();
}

void ShowCAImport()
{
    ShowImportWindow(new TCAImport);
}

} // namespace qrt::client
