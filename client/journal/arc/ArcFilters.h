#pragma once

// The journal's client-side narrowing: the "Обработчик" choice (own,
// unassigned, assigned operations) and the text filter that searches the
// shown text columns as the user types (numbers as "0.00" text with the
// decimal comma, blanks ignored).

#include "ClientDataSet.h"
#include "DataSetFilter.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace qrt::client {

// How many fields the text filter searches (ArcTextFilter::searchedFields()).
constexpr int kArcSearchedFields = 28;

// The searched fields' texts of a journal's rows, read out of the data set
// once (when the rows are read, or when a row is first searched) in the form
// they are compared in: each key typed then only searches them. A row whose
// values change is forgotten and read again.
class ArcSearchTexts {
public:
    // A row's texts case-folded and without blanks, one after another in the
    // order of ArcTextFilter::searchedFields(), each closed by kEnd (empty for
    // a field the data set lacks, a number or a Null); field i spans
    // [start[i], start[i + 1] - 1).
    struct Row {
        QString text;
        std::array<quint32, kArcSearchedFields + 1> start{};
        // The searched field an occurrence at pos lies in.
        int fieldAt(qsizetype pos) const;
    };
    static constexpr QChar kEnd = QChar(0xFFFF);
    // The row's texts read afresh.
    static Row read(const RecordRef& row);

    void clear();
    void forget(Bookmark row);
    // Reads the rows the data set shows.
    void fill(const ClientDataSet& dataSet);
    const Row& textsOf(const RecordRef& row);

private:
    // The bookmarks of one read lie close together: their rows are kept by
    // place from m_base, the others by bookmark.
    std::vector<std::optional<Row>> m_near;
    Bookmark m_base = 0;
    QHash<Bookmark, Row> m_rows;
    Row m_unread; // a row without a bookmark
};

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
    // in matchedFields() (without letter case, lower-cased names). The texts
    // are read through texts when given.
    FilterExpr expr(const ClientDataSet& dataSet, std::shared_ptr<ArcSearchTexts> texts = {}) const;
    const QSet<QString>& matchedFields() const { return *m_matched; }

    // A number against the text, as "0.00" with the decimal comma.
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
