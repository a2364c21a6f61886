/*
 * Supplies the stock-specific parts of a balance import: the workbook's columns, the test for the
 * end of the data, and the server calls for one row. resolveRow() turns the names in the current
 * row into server ids and stores them in that row, and writeRow() sends those ids with the
 * amounts, so it depends on resolveRow() having succeeded for the same row.
 */
#include "uWHImport.h"

#include "ImportFormParts.h"
#include "ServerAccess.h"

namespace qrt::client {

namespace {

FieldDef textDef()
{
    // The name is left empty because each column entry below gives its field name separately.
    return {QString(), FieldType::String, 255};
}

FieldDef amountDef()
{
    // Quantities keep four decimals, while the Summ column, defined in place, keeps two.
    return {QString(), FieldType::Bcd, 19, 4};
}

FieldDef idDef()
{
    return {QString(), FieldType::Integer};
}

} // namespace

TWHImport::TWHImport(QWidget* parent)
    : TBalanceImport(QStringLiteral("Импорт складских остатков"),
        {{QStringLiteral("WHName"), QStringLiteral("Склад"), textDef(), true},
            {QStringLiteral("CatName"), QStringLiteral("Категория"), textDef(), true},
            {QStringLiteral("WareName"), QStringLiteral("Название"), textDef(), true},
            {QStringLiteral("WareShortName"), QStringLiteral("Короткое название"), textDef(), true},
            {QStringLiteral("WareCode"), QStringLiteral("Код"), textDef(), true},
            {QStringLiteral("MesName"), QStringLiteral("Ед. измерения"), textDef(), true},
            {QStringLiteral("Amount"), QStringLiteral("Остаток"), amountDef(), true},
            {QStringLiteral("Summ"), QStringLiteral("Сумма"), {QString(), FieldType::Bcd, 19, 2}, true},
            {QStringLiteral("Cmnt"), QStringLiteral("Комментарий"), textDef()},
            {QStringLiteral("id_Ware"), QStringLiteral("id_Ware"), idDef()},
            {QStringLiteral("id_WareHouse"), QStringLiteral("id_WareHouse"), idDef()},
            {QStringLiteral("id_Mes"), QStringLiteral("id_Mes"), idDef()},
            {QStringLiteral("OldAmount"), QStringLiteral("OldAmount"), amountDef()},
            {QStringLiteral("id_Cat"), QStringLiteral("id_Cat"), idDef(), false, false}},
        parent)
{
    // The fields id_Ware, id_WareHouse, id_Mes and OldAmount from the list above are filled by
    // resolveRow().
    setObjectName(QStringLiteral("WHImport"));
}

bool TWHImport::isLastRow() const
{
    // Both names must be empty: a row with a warehouse but no ware name is still data and is
    // processed.
    return m_rows.asString(u"WHName").isEmpty() && m_rows.asString(u"WareName").isEmpty();
}

void TWHImport::resolveRow(int rowNo)
{
    const int bsn = business();
    const QString whName = m_rows.asString(u"WHName");
    // The server is asked once per distinct name, so 200 rows for one warehouse cost one call. The
    // id is resolved before the insertion, so an exception there leaves nothing in the map.
    if (!m_warehouses.contains(whName))
        m_warehouses.insert(whName,
            resolved(CallServer(QStringLiteral("DCh_WareHouseAdd"), {bsn, whName}), rowNo,
                QStringLiteral("склад \"%1\"").arg(whName)));
    const QString mesName = m_rows.asString(u"MesName");
    if (!m_measures.contains(mesName))
        m_measures.insert(mesName,
            resolved(CallServer(QStringLiteral("DCh_MeasureAdd"), {bsn, mesName}), rowNo,
                QStringLiteral("единицу измерения \"%1\"").arg(mesName)));
    // The measure must be known before the goods call, which takes its id.
    const int measure = m_measures.value(mesName);
    const QString wareName = m_rows.asString(u"WareName");
    // Not kept in a map like the two above, since the goods depend on category, name and measure
    // together and not on the name alone.
    const int goods = resolved(
        CallServer(QStringLiteral("DCh_WareGoodsAdd"), {bsn, m_rows.asString(u"CatName"), wareName, measure}), rowNo,
        QStringLiteral("товар \"%1\"").arg(wareName));
    m_rows.setValue(u"id_WareHouse", m_warehouses.value(whName));
    m_rows.setValue(u"id_Mes", measure);
    m_rows.setValue(u"id_Ware", goods);
    // The first slot is the input; the other four are places for output, and the last of them is
    // read back as the old amount. An answer of -1 leaves OldAmount unset.
    QVariantList args{goods, QVariant(), QVariant(), QVariant(), QVariant()};
    if (Server().callArgs(QStringLiteral("PL_GetDefPriceGoods"), args).toInt() != -1)
        m_rows.setValue(u"OldAmount", args.value(4));
}

int TWHImport::writeRow()
{
    // The server's answer is returned unjudged; deciding what counts as a failure is left to the
    // caller.
    return CallServer(QStringLiteral("DCh_WareAmountAdd"),
        {business(), m_rows.value(u"id_Ware"), m_rows.value(u"id_WareHouse"), m_rows.value(u"id_Mes"),
            m_rows.value(u"Amount"), m_rows.value(u"Summ")})
        .toInt();
}

void ShowWHImport()
{
    ShowImportWindow(new TWHImport);
}

} // namespace qrt::client
