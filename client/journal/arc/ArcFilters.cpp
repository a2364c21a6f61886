#include "ArcFilters.h"

#include "ClientDataSet.h"

#include <algorithm>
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
    return c.isSpace();
}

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

bool ArcTextFilter::matchesText(QStringView valueText) const
{
    return containsSkippingBlanks(valueText, m_qFolded);
}

bool ArcTextFilter::matchesNumber(double value) const
{
    if (!m_numbersPossible)
        return false;
    QString v = QString::number(value, 'f', 2);
    v.replace(u'.', kComma);
    return containsSkippingBlanks(v, m_qNumber);
}

void ArcSearchTexts::fill(const ClientDataSet& dataSet)
{
    if (!dataSet.isActive())
        return;
    m_rows.reserve(dataSet.recordCount());
    for (int r = 0; r < dataSet.recordCount(); ++r)
        textsOf(dataSet.recordAt(r));
}

const QStringList& ArcSearchTexts::textsOf(const RecordRef& row)
{
    const Bookmark b = row.bookmark();
    if (b != 0)
        if (const auto it = m_rows.constFind(b); it != m_rows.cend())
            return *it;
    QStringList texts;
    const ClientDataSet& ds = row.dataSet();
    for (const QString& name : ArcTextFilter::searchedFields()) {
        const int i = ds.fieldIndex(name);
        texts << (i >= 0 && !ds.field(i).isNumeric() ? valueAsString(row.value(i)) : QString());
    }
    if (b == 0)
        return m_unread = texts;
    return *m_rows.insert(b, texts);
}

FilterExpr ArcTextFilter::expr(const ClientDataSet& dataSet, std::shared_ptr<ArcSearchTexts> texts) const
{
    if (isEmpty())
        return FilterExpr();
    struct Probe {
        int field;
        int searched; // place in searchedFields()
        QString name;
        bool numeric;
    };
    auto probes = std::make_shared<QList<Probe>>();
    for (int n = 0; n < searchedFields().size(); ++n) {
        const QString& name = searchedFields().at(n);
        const int i = dataSet.fieldIndex(name);
        if (i >= 0 && m_shown.contains(name.toLower()))
            probes->append({i, n, name.toLower(), dataSet.field(i).isNumeric()});
    }
    m_matched->clear();
    const ArcTextFilter self = *this;
    auto seen = std::make_shared<std::vector<char>>(probes->size(), 0); // a probe has matched some row
    return FilterExpr::predicate([self, probes, seen, texts](const RecordRef& row) {
        bool any = false;
        const QStringList* kept = texts ? &texts->textsOf(row) : nullptr;
        for (qsizetype i = 0; i < probes->size(); ++i) {
            const Probe& p = probes->at(i);
            // Once the row passes, a field that already coloured its title needs no look.
            if ((p.numeric && !self.m_numbersPossible) || (any && (*seen)[size_t(i)]))
                continue;
            bool hit = false;
            if (kept && !p.numeric) {
                hit = self.matchesText(kept->at(p.searched));
            } else {
                const QVariant v = row.value(p.field);
                if (isNullish(v))
                    continue;
                hit = p.numeric ? self.matchesNumber(valueAsFloat(v)) : self.matchesText(valueAsString(v));
            }
            if (hit) {
                if (!std::exchange((*seen)[size_t(i)], char(1)))
                    self.m_matched->insert(p.name);
                any = true;
            }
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
        return {QDate(today.year(), (today.month() - 1) / 3 * 3 + 1, 1), today};
    case ArcPeriod::LastWeek:
        return {monday.addDays(-7), monday.addDays(-1)};
    case ArcPeriod::LastMonth: {
        const QDate from = monthStart.addMonths(-1);
        return {from, from.addMonths(1).addDays(-1)};
    }
    case ArcPeriod::Week:
        return {today.addDays(-7), today};
    case ArcPeriod::Month:
        return {today.addMonths(-1), today};
    case ArcPeriod::HalfYear:
        return {today.addMonths(-6), today};
    }
    return {today, today};
}

} // namespace qrt::client
