#pragma once

// The journal's client-side narrowing: the "Обработчик" choice (own,
// unassigned, assigned operations) and the text filter that searches the
// shown text columns as the user types (numbers as "0.00" text with the
// decimal comma, blanks ignored).

#include "DataSetFilter.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace qrt::client {

class ClientDataSet;

// The radio items of "Обработчик".
enum class ArcUserFilter { Own, Unassigned, Assigned, All };

// The condition of the choice on id_UserChecker; true for All.
FilterExpr ArcUserFilterExpr(ArcUserFilter choice, int userId);

class ArcTextFilter {
public:
    // The fields the text is searched in.
    static const QStringList& searchedFields();

    // typed: the edit's text; shown: the fields a visible column shows.
    ArcTextFilter(const QString& typed, const QSet<QString>& shown);

    bool isEmpty() const { return m_p.isEmpty(); }
    // The row condition over the data set; every field that matched is noted
    // in matchedFields() (without letter case, lower-cased names).
    FilterExpr expr(const ClientDataSet& dataSet) const;
    const QSet<QString>& matchedFields() const { return *m_matched; }

    // One value against the text: numbers as "0.00" with the decimal comma.
    bool matchesText(QStringView valueText) const;
    bool matchesNumber(double value) const;

private:
    QString m_p; // trimmed, upper case
    QString m_q; // m_p without blanks
    QString m_qFolded; // m_q case-folded, as the values are compared
    QString m_qNumber; // m_q with "." and "," as the decimal comma
    bool m_numbersPossible = false; // m_qNumber can occur in a number's text
    QSet<QString> m_shown;
    std::shared_ptr<QSet<QString>> m_matched;
};

// The presets of the button "Дата", in the menu's order.
enum class ArcPeriod {
    AllTime, // "Все время": from 1 January 2000 to today
    Today,
    Yesterday,
    WeekStart,
    MonthStart,
    QuarterStart,
    LastWeek,
    LastMonth,
    Week,
    Month,
    HalfYear,
};

// The menu's captions, in the order of ArcPeriod.
const QStringList& ArcPeriodCaptions();
// The first and last day of a preset seen on the day today.
std::pair<QDate, QDate> ArcPeriodDates(ArcPeriod period, const QDate& today);

} // namespace qrt::client
