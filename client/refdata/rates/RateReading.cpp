/*
 * Turns the tables of rate pages into one list of currency rows and writes the chosen rows to the
 * server. loadCurrencies fills the rows, startRun drops the readings of the previous run, and
 * applyTable then runs once per source, adding one reading slot to every row. A row's CurrencyId
 * decides its path: with an id it is an existing currency whose rate may be replaced, without one
 * it came from a page and is added on save. Because applyTable matches by letter code, the
 * currencies must be loaded before the first table.
 */
#include "RateReading.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataSetFilter.h"

#include <algorithm>

namespace qrt::client {

TRateSource TRateSource::fromRecord(const ClientDataSet& r)
{
    TRateSource s;
    s.Id = r.value(u"Id_URL");
    s.Name = r.asString(u"Name");
    s.URL = r.asString(u"URL").trimmed();
    s.UseTable = int(r.asInteger(u"UseTable"));
    s.ColName = int(r.asInteger(u"ColName"));
    s.ColISO = int(r.asInteger(u"ColISO"));
    s.ColCode = int(r.asInteger(u"ColCode"));
    s.ColRate = int(r.asInteger(u"ColRate"));
    s.ColPieces = int(r.asInteger(u"ColPieces"));
    return s;
}

// A null NewRate is no change, while a NewRate beside a null Rate is one. Otherwise the numbers
// are compared exactly, so 75.5 against 75.5 is unchanged.
bool TRate::changed() const
{
    return !NewRate.isNull() && (Rate.isNull() || NewRate.toDouble() != Rate.toDouble());
}

std::optional<double> RateFromText(const QString& text)
{
    const auto v = parseTypedNumber(text);
    // Zero and negative numbers are refused like unreadable text, so "0" gives nullopt, which
    // callers store as a null new rate.
    if (!v || *v <= 0)
        return std::nullopt;
    return v;
}

void TRateReading::loadCurrencies(ClientDataSet& c)
{
    rates.clear();
    for (c.first(); !c.eof(); c.next()) {
        TRate r;
        r.CurrencyId = c.value(u"Id_Currency");
        r.SourceId = c.value(u"id_URL");
        r.Name = c.asString(u"Name").trimmed();
        r.ShortName = c.asString(u"ShortName").trimmed();
        r.ISOCode = c.asString(u"ISOCode").trimmed().toUpper();
        r.NumberCode = c.asString(u"NumberCode").trimmed();
        r.Value = int(c.asInteger(u"Value"));
        r.Rate = c.value(u"Rate");
        r.FastAccess = c.asBoolean(u"FastAccess");
        r.AvForPay = c.asBoolean(u"AvForPay");
        // Sized to the sources already read, so that each row has one slot per source at the same
        // index.
        r.Readings = QStringList(sources.size());
        rates.append(r);
    }
}

// Rows appended from pages by an earlier run stay in the list and can be matched by code again.
// Their empty lists are resized by the next applyTable.
void TRateReading::startRun()
{
    sources.clear();
    for (TRate& r : rates)
        r.Readings.clear();
}

TRate& TRateReading::rowFor(const QString& code)
{
    // An empty code matches nothing, so each table row without a letter code gets its own new row.
    // The returned reference points into rates and holds only until the next append.
    if (!code.isEmpty())
        for (TRate& r : rates)
            if (r.ISOCode == code)
                return r;
    TRate added;
    added.Readings = QStringList(sources.size());
    rates.append(added);
    return rates.last();
}

namespace {

void requireColumns(const TRateSource& s, const THtmlTable& table)
{
    if (table.isEmpty())
        return;
    const int columns = int(table.first().size());
    for (const int column : {s.ColName, s.ColISO, s.ColCode, s.ColRate, s.ColPieces})
        if (column < 1 || column > columns)
            throw UserError(QStringLiteral("Ошибка при разборе страницы %1\nВ таблице %2 столбцов, а источник "
                                           "указывает столбец %3")
                                .arg(s.Name)
                                .arg(columns)
                                .arg(column));
}

// The units a page quotes a rate for; nullopt when the cell is no integer.
std::optional<int> unitsFromText(const QString& text)
{
    QString s = text.trimmed();
    s.remove(u' ');
    s.remove(QChar(0x00A0));
    bool ok = false;
    const int v = s.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QVariant rateOrNull(std::optional<double> v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

void TRateReading::applyTable(const TRateSource& source, const THtmlTable& table)
{
    // Checked before anything is changed: a source with a column number outside 1 to the width of
    // the first row throws and leaves sources and readings as they were.
    requireColumns(source, table);
    sources.append(source);
    // The new last slot belongs to this source and stays empty for currencies the table doesn't
    // list.
    for (TRate& r : rates)
        r.Readings.resize(sources.size());
    for (qsizetype row = 1; row < table.size(); ++row) {
        const auto cell = [&](int column) { return table[row][column - 1]; };
        const QString code = cell(source.ColISO).trimmed().toUpper();
        TRate& rate = rowFor(code);
        const QString reading = cell(source.ColRate);
        // The raw text is kept even when it is no valid rate. If a code occurs twice in the table,
        // the later row overwrites the earlier one.
        rate.Readings.last() = reading;
        const auto value = RateFromText(reading);
        if (!rate.CurrencyId.isNull()) {
            // A currency that follows another source, or none, only shows this reading; its new
            // rate is left alone.
            if (rate.SourceId.isNull() || rate.SourceId.toInt() != source.Id.toInt())
                continue;
            // The page may quote the rate for other units than the currency's.
            const auto units = unitsFromText(cell(source.ColPieces));
            // Conversion needs a valid rate and positive, differing units on both sides. A page
            // rate of 7.5 for 10 units becomes 7.5 * 100 / 10 = 75 for a currency kept per 100.
            // Without conversion the reading is taken as it is, and an invalid one clears the new
            // rate.
            const bool convert = value && units && *units > 0 && rate.Value > 0 && *units != rate.Value;
            rate.NewRate = convert ? QVariant(*value * rate.Value / *units) : rateOrNull(value);
            continue;
        }
        const auto units = unitsFromText(cell(source.ColPieces));
        if (!units || *units <= 0)
            throw UserError(QStringLiteral("Ошибка при разборе страницы %1\nЧисло единиц \"%2\" валюты %3 не является "
                                           "целым числом больше нуля")
                                .arg(source.Name, cell(source.ColPieces).trimmed(), cell(source.ColName).trimmed()));
        // A page-only currency takes the page's own units, so its rate needs no conversion. When
        // several sources list it, the last one read sets these fields.
        rate.Name = cell(source.ColName).trimmed().left(30);
        rate.ShortName = cell(source.ColISO).trimmed().left(10);
        rate.ISOCode = code.left(3);
        rate.NumberCode = cell(source.ColCode).trimmed().left(3);
        rate.Value = *units;
        rate.NewRate = rateOrNull(value);
    }
}

void TRateReading::selectAll(bool selected)
{
    for (TRate& r : rates)
        r.Selected = selected;
}

bool TRateReading::canSave() const
{
    return std::any_of(rates.begin(), rates.end(), [](const TRate& r) { return r.Selected && r.changed(); });
}

// Selected rows are written whether or not their rate changed. A throw inside the writes leaves
// the rows in memory untouched.
bool TRateReading::save(const ServerCall& call, const QVariant& business, const InTransaction& inTransaction)
{
    QList<std::pair<qsizetype, QVariant>> added;
    const bool committed = inTransaction([&] {
        // If the writes are run again, ids from the earlier pass must not remain.
        added.clear();
        for (qsizetype i = 0; i < rates.size(); ++i) {
            const TRate& r = rates[i];
            if (!r.Selected)
                continue;
            if (r.NewRate.isNull())
                throw UserError(QStringLiteral("Не задан новый курс валюты ") + r.Name);
            const double rate = r.NewRate.toDouble();
            if (!r.CurrencyId.isNull()) {
                if (call(QStringLiteral("CurrencyEditRate"), {r.CurrencyId, rate}).toInt() != 1)
                    throw UserError(QStringLiteral("Сервер не изменил курс валюты ") + r.Name);
                continue;
            }
            const QVariant id = call(QStringLiteral("CurrencyAdd_2"),
                {r.Name, r.ShortName, r.ISOCode, r.NumberCode, false, r.Value, rate, true, QVariant(), business});
            if (id.toInt() == -1)
                throw UserError(QStringLiteral("Сервер не добавил валюту ") + r.Name);
            added.append({i, id});
        }
    });
    if (!committed)
        return false;
    // Ids are assigned only after the commit. After a rollback the rows keep a null id, so another
    // save adds them again instead of editing currencies that don't exist.
    for (const auto& [i, id] : added)
        rates[i].CurrencyId = id;
    return true;
}

} // namespace qrt::client
