#pragma once

// The rates of a business's currencies read from the tables of its rate
// sources: one row per currency, the readings of each source of the run,
// the new rates, and the save of the chosen rows. No windows here.

#include "uHyperParse.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace qrt::client {

class ClientDataSet;

// A rate source: its page, table and the column numbers (from 1).
struct TRateSource {
    QVariant Id;
    QString Name;
    QString URL;
    int UseTable = 0;
    int ColName = 0;
    int ColISO = 0;
    int ColCode = 0;
    int ColRate = 0;
    int ColPieces = 0;

    static TRateSource fromRecord(const ClientDataSet& record);
};

// One row of the rate updater.
struct TRate {
    bool Selected = false;
    QVariant NewRate; // Null until read or typed
    QVariant CurrencyId; // Null for a currency only a page lists
    QVariant SourceId; // the source the currency follows
    QString Name;
    QString ShortName;
    QString ISOCode;
    QString NumberCode;
    int Value = 0;
    QVariant Rate;
    bool FastAccess = false;
    bool AvForPay = false;
    QStringList Readings; // one text per source of the run

    // A new rate that differs from the current one.
    bool changed() const;
};

class TRateReading {
public:
    // Calls a member of the application server and returns its result.
    using ServerCall = std::function<QVariant(const QString& member, const QVariantList& args)>;
    // Runs the writes in one server transaction, rolled back when they
    // throw; false then.
    using InTransaction = std::function<bool(const std::function<void()>& writes)>;

    QList<TRate> rates;
    QList<TRateSource> sources; // the sources read in this run, in column order

    // One row per currency of "dsRates2" (letter code in upper case).
    void loadCurrencies(ClientDataSet& currencies);
    // A new run: no source columns, no readings; new rates stay.
    void startRun();
    // Reads a source's table, every row after the title row: the reading
    // goes to the currency with the same letter code (trimmed, exact), a
    // currency of no row is appended; a currency that follows this source
    // gets the reading, converted to its units, as its new rate. Throws
    // UserError for a column past the row's end or units that are no
    // integer for a currency only the page lists.
    void applyTable(const TRateSource& source, const THtmlTable& table);

    void selectAll(bool selected);
    // A selected row with a changed rate.
    bool canSave() const;
    // Writes every selected row: the rate of a currency, or a currency only
    // the page lists added to the business. The writes throw UserError with
    // the reason when a row has no new rate or the server refuses; false
    // when the transaction did not commit.
    bool save(const ServerCall& call, const QVariant& business, const InTransaction& inTransaction);

private:
    TRate& rowFor(const QString& code);
};

// A rate text as a number: nullopt when it is no number above 0.
std::optional<double> RateFromText(const QString& text);

} // namespace qrt::client
