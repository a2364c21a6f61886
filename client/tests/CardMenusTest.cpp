// The card's date menu (the period each item sets from a given day) and the
// amount its copy item offers for a cell.

#include "CurrencyCard.h"

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// Checks both ends of each period, including days where a week, month, quarter or year turns.
TEST(CardDateMenu, PeriodOfEachItem)
{
    struct Case {
        const char* item;
        QDate today;
        QDate from;
        QDate to;
    };
    // For Wednesday 7 January 2026 the current week starts on Monday the 5th, so last week runs
    // from 29 December to 4 January, across the year. The previous month ends on its own last day:
    // from 31 March 2024 that is 29 February.
    const Case cases[] = {
        {"Сегодня", {2026, 5, 15}, {2026, 5, 15}, {2026, 5, 15}},
        {"Вчера", {2024, 3, 1}, {2024, 2, 29}, {2024, 2, 29}},
        // A Sunday belongs to the week that began on the Monday before.
        {"С начала недели", {2024, 3, 31}, {2024, 3, 25}, {2024, 3, 31}},
        {"С начала недели", {2026, 1, 7}, {2026, 1, 5}, {2026, 1, 7}},
        {"С начала месяца", {2026, 5, 15}, {2026, 5, 1}, {2026, 5, 15}},
        {"С начала квартала", {2026, 5, 15}, {2026, 4, 1}, {2026, 5, 15}},
        {"С начала квартала", {2026, 10, 1}, {2026, 10, 1}, {2026, 10, 1}},
        {"С начала квартала", {2026, 12, 31}, {2026, 10, 1}, {2026, 12, 31}},
        {"Прошлая неделя", {2026, 1, 7}, {2025, 12, 29}, {2026, 1, 4}},
        {"Прошлая неделя", {2024, 3, 31}, {2024, 3, 18}, {2024, 3, 24}},
        {"Прошлый месяц", {2024, 3, 31}, {2024, 2, 1}, {2024, 2, 29}},
        {"Прошлый месяц", {2026, 1, 7}, {2025, 12, 1}, {2025, 12, 31}},
    };
    for (const Case& c : cases) {
        // Fresh invalid dates for each case, so a result left unset cannot pass on the values of
        // the case before.
        QDate from, to;
        EXPECT_TRUE(DateMenuPeriod(QString::fromUtf8(c.item), c.today, from, to)) << c.item;
        EXPECT_EQ(from, c.from) << c.item << " on " << c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(to, c.to) << c.item << " on " << c.today.toString(Qt::ISODate).toStdString();
    }
}

TEST(CardDateMenu, AllTimeLeavesTheDaysAndTheMenuHasEveryItem)
{
    // These days differ from the given one, so any write to them would show.
    QDate from(2026, 2, 3), to(2026, 3, 4);
    EXPECT_FALSE(DateMenuPeriod(QStringLiteral("Все время"), QDate(2026, 5, 15), from, to));
    EXPECT_EQ(from, QDate(2026, 2, 3));
    EXPECT_EQ(to, QDate(2026, 3, 4));
    EXPECT_EQ(DateMenuItems(),
        QStringList({"Все время", "Сегодня", "Вчера", "С начала недели", "С начала месяца", "С начала квартала",
            "Прошлая неделя", "Прошлый месяц"}));
}

TEST(CardCopyValue, BareAmountOfACell)
{
    // The period's ends matter: an opening balance label is dropped only with the first day's
    // date, a closing one only with the last day's.
    const QDate from(2026, 5, 1), to(2026, 5, 31);
    struct Case {
        const char* text;
        const char* currency;
        const char* offered;
    };
    // The offered text loses the currency, line end and trailing zeros but keeps the thousands
    // gap: "1 234,50 руб." gives "1 234,5" and "-20,00 руб." gives "-20". Zero and plain words
    // offer nothing.
    const Case cases[] = {
        {"Входящий остаток на 01.05.2026    1 234,50 руб.", "руб.", "1 234,5"},
        {"Исходящий остаток на 31.05.2026    -20,00 руб.", "руб.", "-20"},
        {"250,00", "", "250"},
        {"1 000,25\r\n", "", "1 000,25"},
        {"0,00", "", ""},
        {"Оборот", "", ""},
        // Another day's balance row keeps its date: no number.
        {"Входящий остаток на 02.05.2026    5,00 руб.", "руб.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardCopyValue(QString::fromUtf8(c.text), from, to, QString::fromUtf8(c.currency)),
            QString::fromUtf8(c.offered))
            << c.text;
}

} // namespace
