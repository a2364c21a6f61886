/*
 * Checks the small client helpers one by one on fixed inputs: day and week bounds, number parsing,
 * Russian date text, the recent-items combo box, id lists, string sorting and status text. Most
 * cases are tables or literal calls whose expected results can be worked out by hand. Two tests go
 * through state outside the helper under test: one writes to the application clipboard before each
 * read, the other registers a status receiver and must unregister it before leaving. The clipboard
 * and combo box tests also need a running Qt GUI application.
 */
#include "SharedHelpers.h"
#include "OperRecords.h"
#include "WindowMessages.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace qrt::client;

TEST(SharedHelpers, DayBoundAndWeekStart)
{
    const QDateTime t(QDate(2024, 3, 15), QTime(14, 30));
    EXPECT_EQ(DayBound(t, false), QDateTime(QDate(2024, 3, 15), QTime(0, 0)));
    EXPECT_EQ(DayBound(t, true), QDateTime(QDate(2024, 3, 15), QTime(23, 59, 59, 999)));
    // 17 March 2024 is a Sunday, so the week starts six days back on Monday the 11th. The time of
    // day, 9:05, is kept and not cut to midnight. A Monday gives itself.
    EXPECT_EQ(WeekStart(QDateTime(QDate(2024, 3, 17), QTime(9, 5))), QDateTime(QDate(2024, 3, 11), QTime(9, 5)));
    EXPECT_EQ(WeekStart(QDateTime(QDate(2024, 3, 11), QTime(0, 0))), QDateTime(QDate(2024, 3, 11), QTime(0, 0)));
    EXPECT_EQ(WeekStart(QDateTime(QDate(2024, 3, 16), QTime(0, 0))).date(), QDate(2024, 3, 11));
    EXPECT_EQ(DayOfWeekName(QDate(2024, 3, 17)), QStringLiteral("воскресение"));
    EXPECT_EQ(DayOfWeekName(QDate(2024, 3, 13)), QStringLiteral("среда"));
}

TEST(SharedHelpers, TextToFloatAnyReadsTypedNumbers)
{
    // Spaces, no-break ones included, are dropped, and a comma or a dot can be the decimal mark: "
    // 5 678,25 " gives 5678.25. Text holding both marks, or a trailing letter as in "12x", gives 0
    // as a whole, not the number read so far.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {" 5 678,25 ", 5678.25},
        {"5678.25", 5678.25},
        {"5\u00a0678,5", 5678.5},
        {"-1,5", -1.5},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"1,234.56", 0},
        {"12x", 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TextToFloatAny(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(SharedHelpers, FloatFromClipboardRefusesMixedSeparators)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("1 234,5"));
    EXPECT_DOUBLE_EQ(FloatFromClipboard(), 1234.5);
    // A dot and a comma together leave it unclear which one is the decimal mark, so the result is
    // 0 and not 5678.2.
    QGuiApplication::clipboard()->setText(QStringLiteral("5.678,2"));
    EXPECT_DOUBLE_EQ(FloatFromClipboard(), 0);
}

TEST(SharedHelpers, FormatDateGenitiveTurnsMonthNames)
{
    struct Case {
        QDate date;
        const char* expected;
    } cases[] = {
        {QDate(2024, 5, 1), "01 Мая 2024"},
        {QDate(2024, 7, 1), "01 Июля 2024"},
        {QDate(2024, 1, 9), "09 Января 2024"},
        {QDate(2024, 3, 8), "08 Марта 2024"},
        {QDate(2024, 8, 31), "31 Августа 2024"},
        {QDate(2024, 6, 2), "02 Июня 2024"},
    };
    // The null QTime becomes midnight because the date is valid. The pattern writes the month as
    // mmmm, where Qt's own patterns use MMMM.
    for (const auto& c : cases)
        EXPECT_EQ(FormatDateGenitive(QStringLiteral("dd mmmm yyyy"), QDateTime(c.date, QTime())),
            QString::fromUtf8(c.expected));
    // 30 December 1899 is day zero of the Delphi date type and stands for no date here, so the
    // text is empty.
    EXPECT_EQ(FormatDateGenitive(QStringLiteral("dd mmmm yyyy"), QDateTime(QDate(1899, 12, 30), QTime())), QString());
}

TEST(SharedHelpers, RecentItemsKeepTenNewestWithoutDuplicates)
{
    QComboBox box;
    for (int i = 1; i <= 10; ++i)
        AddRecentItem(&box, QString::number(i));
    // The box now reads 10 down to 1. Adding "5" again moves it to the top, so the count stays at
    // ten and "1" remains last, at index 9.
    AddRecentItem(&box, QStringLiteral("5"));
    EXPECT_EQ(box.count(), 10);
    EXPECT_EQ(box.itemText(0), QStringLiteral("5"));
    EXPECT_EQ(box.findText(QStringLiteral("1")), 9);
    AddRecentItem(&box, QStringLiteral("11"));
    EXPECT_EQ(box.count(), 10);
    EXPECT_EQ(box.findText(QStringLiteral("1")), -1) << "the oldest is dropped";
    EXPECT_EQ(box.currentText(), QStringLiteral("11"));
    // An empty text adds nothing and leaves the current item alone.
    AddRecentItem(&box, QString());
    EXPECT_EQ(box.currentText(), QStringLiteral("11"));
}

TEST(SharedHelpers, ListsAndObjects)
{
    TIDList ids;
    EXPECT_EQ(ids.Add(10), 0);
    EXPECT_EQ(ids.Add(20), 1);
    EXPECT_EQ(ids.IndexOf(20), 1);
    EXPECT_EQ(ids.IndexOf(30), -1);
    EXPECT_EQ(ids.Get(0), 10);

    TBsnObj b;
    // The id is a typed null: the variant has a type but no value, so isValid and isNull both
    // hold.
    EXPECT_TRUE(b.ID.isValid() && b.ID.isNull());
    EXPECT_TRUE(b.Name.isEmpty());

    QStringList names{
        QStringLiteral("яблоко"), QStringLiteral("Арбуз"), QStringLiteral("банан"), QStringLiteral("Банан")};
    SortStringList(names);
    EXPECT_EQ(names.first(), QStringLiteral("Арбуз"));
    EXPECT_EQ(names.last(), QStringLiteral("яблоко"));
}

TEST(SharedHelpers, StatusTextReachesTheReceiverSynchronously)
{
    struct Receiver : QObject {
        QString text;
        qint64 panel = -1;
        bool event(QEvent* e) override
        {
            // The cast below relies on this check, since only a matching event is known to be a
            // WindowMessageEvent.
            if (isWindowMessage(e, WM_SETSTATUSTEXT)) {
                auto* m = static_cast<WindowMessageEvent*>(e);
                text = m->text;
                panel = m->lParam;
                return true;
            }
            return QObject::event(e);
        }
    } receiver;
    SetStatusText(QStringLiteral("ничего"), 1); // no receiver yet: ignored
    SetStatusReceiver(&receiver);
    SetStatusText(QStringLiteral("Всего контрагентов: 5"), 1);
    // No event loop runs between the call and this check, so a posted message would not have
    // arrived yet.
    EXPECT_EQ(receiver.text, QStringLiteral("Всего контрагентов: 5"));
    EXPECT_EQ(receiver.panel, 1);
    // The receiver lives on this test's stack; left registered, it would be a dangling pointer for
    // the next status text.
    SetStatusReceiver(nullptr);
}
