/*
 * Turns the user's choices above the journal into row conditions and day ranges. ArcTextFilter
 * normalises the typed text once, in its constructor; expr() then builds a predicate that tests
 * number fields by value and text fields against one joined string per row. ArcSearchTexts keeps
 * those strings between keystrokes, so an edited row has to go through forget() before it is
 * searched again. While rows are tested, the predicate records matching fields in a set shared
 * with the filter, so matchedFields() fills up only as the condition is applied.
 */
#include "ArcFilters.h"

#include "ClientDataSet.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace qrt::client {

namespace {

constexpr QChar kComma = u',';

// A blank as the typed text's trimming sees it; Cyrillic and other letters
// below U+1680 are decided without the Unicode tables.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    if (u < 0x1680)
        return u == 0x85 || u == 0xA0;
    // The kept texts' field end counts as a blank, so that no text holds it.
    return u == ArcSearchTexts::kEnd.unicode() || c.isSpace();
}

// Applied to the typed text, this also drops kEnd, so a search text cannot hold the separator and
// a match cannot run from one field into the next.
QString withoutBlanks(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s)
        if (!isBlank(c))
            out.append(c);
    return out;
}

// q (folded, without blanks) in v with v's blanks skipped, letter case
// ignored. p occurring in v implies it, so this one test decides a match;
// nothing is allocated.
bool containsSkippingBlanks(QStringView v, QStringView q)
{
    if (q.isEmpty())
        return true;
    // Each position is tried as a start; blanks are skipped only after the first character has
    // matched. With v "12 1" and q "21" the start is i = 1, the blank at 2 is passed over and the
    // "1" at 3 completes the match.
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (v[i].toCaseFolded() != q[0])
            continue;
        qsizetype k = 1;
        for (qsizetype j = i + 1; k < q.size() && j < v.size(); ++j) {
            if (isBlank(v[j]))
                continue;
            if (v[j].toCaseFolded() != q[k])
                break;
            ++k;
        }
        if (k == q.size())
            return true;
    }
    return false;
}

// Whether a number's "0.00" text can hold q at all: only digits, the
// decimal comma and the minus sign.
bool numericText(QStringView q)
{
    // A quick rejection only: "1-2" passes here and simply matches no number later.
    return std::all_of(q.begin(), q.end(), [](QChar c) { return c.isDigit() || c == kComma || c == u'-'; });
}

} // namespace

FilterExpr ArcUserFilterExpr(ArcUserFilter choice, int userId)
{
    switch (choice) {
    case ArcUserFilter::Own:
        return FilterExpr::where(QStringLiteral("id_UserChecker"), FilterOp::Equal, userId);
    case ArcUserFilter::Unassigned:
        return FilterExpr::where(QStringLiteral("id_UserChecker"), FilterOp::IsNull);
    case ArcUserFilter::Assigned:
        return FilterExpr::where(QStringLiteral("id_UserChecker"), FilterOp::IsNotNull);
    case ArcUserFilter::All:
        break;
    }
    return FilterExpr();
}

const QStringList& ArcTextFilter::searchedFields()
{
    // 13 names plus Str1 to Str15 make 28, which must equal kArcSearchedFields: the arrays of
    // start offsets and flags are sized by that constant and indexed by the place in this list. A
    // new name needs the constant raised too.
    static const QStringList fields = [] {
        QStringList f{QStringLiteral("PriceOper"), QStringLiteral("SummOper"), QStringLiteral("OperNum"),
            QStringLiteral("WareName"), QStringLiteral("SrcName"), QStringLiteral("ReprName"),
            QStringLiteral("ContrAgentName"), QStringLiteral("FormalDistribName"), QStringLiteral("FuncDistribName"),
            QStringLiteral("Imp_PayBasic"), QStringLiteral("AccInv_PayAssignment"), QStringLiteral("Contract"),
            QStringLiteral("OpComment")};
        for (int i = 1; i <= 15; ++i)
            f << QStringLiteral("Str%1").arg(i);
        return f;
    }();
    return fields;
}

// m_q is built from m_p, so m_p has to stay declared first. Typing "1 234.5" gives m_q "1234.5"
// and m_qNumber "1234,5". m_matched is a shared pointer, so copies of the filter write to the same
// set.
ArcTextFilter::ArcTextFilter(const QString& typed, const QSet<QString>& shown)
    : m_p(typed.trimmed().toUpper())
    , m_q(withoutBlanks(m_p))
    , m_matched(std::make_shared<QSet<QString>>())
{
    m_qNumber = m_q;
    m_qNumber.replace(u'.', kComma);
    m_numbersPossible = numericText(m_qNumber);
    m_qFolded = m_q.toCaseFolded();
    for (const QString& f : shown)
        m_shown.insert(f.toLower());
}

bool ArcTextFilter::matchesNumber(double value) const
{
    if (!m_numbersPossible)
        return false;
    // 1234.5 becomes "1234,50", without group separators; "34,5" finds it, "1234,6" does not.
    QString v = QString::number(value, 'f', 2);
    v.replace(u'.', kComma);
    return containsSkippingBlanks(v, m_qNumber);
}

int ArcSearchTexts::Row::fieldAt(qsizetype pos) const
{
    // Finds the last start not beyond pos. With starts 0, 1, 5 (an empty field, then three
    // letters) pos 2 gives upper_bound index 2, hence field 1. Starts strictly increase because
    // even an empty field adds its kEnd.
    return int(std::upper_bound(start.begin(), start.end(), quint32(pos)) - start.begin()) - 1;
}

ArcSearchTexts::Row ArcSearchTexts::read(const RecordRef& row)
{
    Row out;
    const ClientDataSet& ds = row.dataSet();
    const QStringList& names = ArcTextFilter::searchedFields();
    for (int n = 0; n < kArcSearchedFields; ++n) {
        out.start[size_t(n)] = quint32(out.text.size());
        const int i = ds.fieldIndex(names.at(n));
        if (i >= 0 && !ds.field(i).isNumeric()) {
            // Declared outside the branch because text may be a view into it and must stay valid
            // through the loop below.
            QString copy;
            std::optional<QStringView> text = row.textView(i);
            if (!text)
                text = copy = valueAsString(row.value(i));
            for (QChar c : *text)
                if (!isBlank(c))
                    out.text.append(c.toCaseFolded());
        }
        out.text.append(kEnd);
    }
    // The extra last offset lets start[n + 1] be read for the last field as well.
    out.start[kArcSearchedFields] = quint32(out.text.size());
    return out;
}

void ArcSearchTexts::clear()
{
    m_near.clear();
    m_rows.clear();
}

void ArcSearchTexts::forget(Bookmark row)
{
    if (row >= m_base && row - m_base < m_near.size())
        m_near[size_t(row - m_base)].reset();
    else
        m_rows.remove(row);
}

void ArcSearchTexts::fill(const ClientDataSet& dataSet)
{
    if (!dataSet.isActive())
        return;
    const int n = dataSet.recordCount();
    // The base is chosen only while nothing is kept, since moving it would assign kept rows to
    // other bookmarks. Otherwise the loop at the end just reads the rows still lacking texts.
    if (m_near.empty() && m_rows.isEmpty() && n > 0) {
        Bookmark low = dataSet.bookmarkAt(0);
        Bookmark high = low;
        for (int r = 1; r < n; ++r) {
            low = std::min(low, dataSet.bookmarkAt(r));
            high = std::max(high, dataSet.bookmarkAt(r));
        }
        // Slots are used only if the bookmarks are dense enough: 100 rows may spread over fewer
        // than 1224 values. Zero is excluded because it marks a row without a bookmark.
        if (low != 0 && high - low < Bookmark(2 * n + 1024)) {
            m_base = low;
            m_near.resize(size_t(high - low + 1));
        }
    }
    for (int r = 0; r < n; ++r)
        textsOf(dataSet.recordAt(r));
}

// Use the returned reference before the next call: a later insertion can move the hash's entries,
// and m_unread is overwritten by the next row without a bookmark.
const ArcSearchTexts::Row& ArcSearchTexts::textsOf(const RecordRef& row)
{
    const Bookmark b = row.bookmark();
    if (b == 0)
        return m_unread = read(row);
    if (b >= m_base && b - m_base < m_near.size()) {
        std::optional<Row>& kept = m_near[size_t(b - m_base)];
        if (!kept)
            kept = read(row);
        return *kept;
    }
    if (const auto it = m_rows.constFind(b); it != m_rows.cend())
        return *it;
    return *m_rows.insert(b, read(row));
}

FilterExpr ArcTextFilter::expr(const ClientDataSet& dataSet, std::shared_ptr<ArcSearchTexts> texts) const
{
    if (isEmpty())
        return FilterExpr();
    // What one key looks for, shared by the row tests of one filtering pass.
    struct Pass {
        ArcTextFilter filter;
        std::shared_ptr<ArcSearchTexts> texts;
        std::array<char, kArcSearchedFields> shownText{}; // a shown text field, by searched place
        std::array<char, kArcSearchedFields> seen{}; // a field that has matched some row
        QList<std::pair<int, int>> numbers; // shown number fields: (field, searched place)
        int unseen = 0; // shown fields not yet matched
        void hit(int n)
        {
            if (std::exchange(seen[size_t(n)], char(1)))
                return;
            --unseen;
            filter.m_matched->insert(searchedFields().at(n).toLower());
        }
    };
    // Held by shared pointer so that copies of the predicate go on counting in one state.
    auto pass = std::make_shared<Pass>(Pass{*this, std::move(texts), {}, {}, {}, 0});
    for (int n = 0; n < kArcSearchedFields; ++n) {
        const QString& name = searchedFields().at(n);
        const int i = dataSet.fieldIndex(name);
        if (i < 0 || !m_shown.contains(name.toLower()))
            continue;
        if (dataSet.field(i).isNumeric()) {
            // A number field that cannot match is left out of unseen too; counted, it would keep
            // unseen above zero and the early stop in the text search would not be reached.
            if (m_numbersPossible)
                pass->numbers.append({i, n});
            else
                continue;
        } else {
            pass->shownText[size_t(n)] = 1;
        }
        ++pass->unseen;
    }
    // Building a new condition discards the matches noted for the previous one.
    m_matched->clear();
    return FilterExpr::predicate([pass](const RecordRef& row) {
        Pass& p = *pass;
        bool any = false;
        // Once the row passes, a field that already coloured its title needs no look.
        for (const auto& [field, n] : std::as_const(p.numbers)) {
            // Until the row has passed, even a field already seen must be tested, because it may
            // be the one that lets this row through.
            if (any && p.seen[size_t(n)])
                continue;
            const QVariant v = row.value(field);
            if (!isNullish(v) && p.filter.matchesNumber(valueAsFloat(v))) {
                p.hit(n);
                any = true;
            }
        }
        ArcSearchTexts::Row fresh;
        // Both branches yield an lvalue, so r refers to the kept or the fresh row without copying
        // it.
        const ArcSearchTexts::Row& r = p.texts ? p.texts->textsOf(row) : (fresh = ArcSearchTexts::read(row));
        const QStringView text(r.text);
        for (qsizetype at = text.indexOf(p.filter.m_qFolded); at >= 0;) {
            const int n = r.fieldAt(at);
            if (p.shownText[size_t(n)]) {
                p.hit(n);
                any = true;
                // Every field that can match has been noted and this row has passed, so further
                // searching would change nothing.
                if (p.unseen == 0)
                    break;
            }
            // One hit settles a field, shown or not, so the search resumes at the start of the
            // next one.
            at = text.indexOf(p.filter.m_qFolded, r.start[size_t(n) + 1]);
        }
        return any;
    });
}

const QStringList& ArcPeriodCaptions()
{
    static const QStringList captions{QStringLiteral("Все время"), QStringLiteral("Сегодня"), QStringLiteral("Вчера"),
        QStringLiteral("С начала недели"), QStringLiteral("С начала месяца"), QStringLiteral("С начала квартала"),
        QStringLiteral("Прошлая неделя"), QStringLiteral("Прошлый месяц"), QStringLiteral("За неделю"),
        QStringLiteral("За месяц"), QStringLiteral("За полгода")};
    return captions;
}

std::pair<QDate, QDate> ArcPeriodDates(ArcPeriod period, const QDate& today)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: a Wednesday goes back two days, a Sunday
    // six.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate monthStart(today.year(), today.month(), 1);
    switch (period) {
    case ArcPeriod::AllTime:
        return {QDate(2000, 1, 1), today};
    case ArcPeriod::Today:
        return {today, today};
    case ArcPeriod::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case ArcPeriod::WeekStart:
        return {monday, today};
    case ArcPeriod::MonthStart:
        return {monthStart, today};
    case ArcPeriod::QuarterStart:
        // Integer division finds the quarter: August gives 7 / 3 * 3 + 1 = 7, so 1 July.
        return {QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1), today};
    case ArcPeriod::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case ArcPeriod::LastMonth: {
        const QDate from = monthStart.addMonths(-1);
        // The day before the following month's first, which suits any month length: from 1
        // February it gives the 28th or 29th.
        return {from, from.addMonths(1).addDays(-1)};
    }
    case ArcPeriod::Week:
        // Both ends count, so this spans eight days.
        return {today.addDays(-7), today};
    case ArcPeriod::Month:
        // addMonths() falls back to the month's last day when the date does not exist, as from 31
        // March to the end of February.
        return {today.addMonths(-1), today};
    case ArcPeriod::HalfYear:
        return {today.addMonths(-6), today};
    }
    // Reached only by a value outside the enumerators.
    return {today, today};
}

} // namespace qrt::client
