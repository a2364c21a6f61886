/*
 * Checks how edited values become lines of a change log and a question to the user, and how work
 * on the server is bracketed by a transaction. A value is first turned into Russian text; two such
 * texts are compared to decide whether a line is due; and LogFieldChange takes the two values from
 * a data set's old and current record. The resulting lines are what ConfirmChanges shows.
 * RunInServerTrans stands apart from these and is tested with a callback that records the member
 * names it is given.
 */
#include "ChangeLog.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ServerTrans.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qrt;
using namespace qrt::client;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(ChangeLog, ValueToLogText)
{
    struct Case {
        QVariant value;
        bool quote;
        const char* format;
        const char* expected;
    };
    // Blank text counts as not set, just like Null and Empty. With quote on, texts, dates,
    // Booleans and the words for a missing value get quotation marks, while numbers stay bare. The
    // mask acts on numbers: 1234.5000 under "# ##0.00" becomes 1 234,50.
    const Case cases[] = {
        {nullValue(), true, "0.##", "\"не задано\""},
        {QVariant(), false, "0.##", "не задано"},
        {QVariant(s("   ")), true, "0.##", "\"не задано\""},
        {QVariant(5), true, "0.##", "5"},
        {QVariant(2.5), true, "0.##", "2,5"},
        {decimalValue(*Decimal::fromString(u"1234.5000")), true, "# ##0.00", "1 234,50"},
        {QVariant(true), true, "0.##", "\"Да\""},
        {QVariant(false), false, "0.##", "Нет"},
        {QVariant(s("  Альфа ")), true, "0.##", "\"Альфа\""},
        {QVariant(QDate(2024, 3, 5)), true, "0.##", "\"05.03.2024\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueToLogText(c.value, c.quote, s(c.format)), s(c.expected)) << c.expected;
}

TEST(ChangeLog, AddChangeLineComparesTrimmedTexts)
{
    struct Case {
        QVariant oldValue, newValue;
        bool detailed;
        const char* expected; // nullptr: no line
    };
    // The first three pairs differ as values but not as log text: Null and an empty text both read
    // as not set, the trailing space is trimmed, and 5 and 5.0 both print as 5. Without detail the
    // line stops after the field's title.
    const Case cases[] = {
        {nullValue(), QVariant(s("")), true, nullptr},
        {QVariant(s("Альфа")), QVariant(s("Альфа ")), true, nullptr},
        {QVariant(5), QVariant(5.0), true, nullptr},
        {nullValue(), QVariant(s("Бета")), true, "изменено Название: \"не задано\" -> \"Бета\""},
        {QVariant(1.5), QVariant(2), true, "изменено Название: 1,5 -> 2"},
        {QVariant(false), QVariant(true), false, "изменено Название"},
    };
    for (const Case& c : cases) {
        QStringList list;
        AddChangeLine(c.oldValue, c.newValue, s("Название"), list, c.detailed, s("0.##"));
        if (c.expected)
            EXPECT_EQ(list, QStringList{s(c.expected)});
        else
            EXPECT_TRUE(list.isEmpty()) << list.join(u'|').toStdString();
    }
}

TEST(ChangeLog, LogFieldChangeUsesOldValuesAndConfirmationAsks)
{
    ClientDataSet ds;
    DataPacket p;
    p.fields = {*FieldDef::fromNotation(u"Name S50"), *FieldDef::fromNotation(u"Sum F")};
    p.rows = {{s("Альфа"), 1.0}};
    ds.open(p);

    QStringList lines;
    LogFieldChange(ds, s("Name"), s("название"), lines, true);
    EXPECT_TRUE(lines.isEmpty()) << "no unapplied changes";

    ds.edit();
    ds.setValue(u"Name", s("Бета"));
    ds.post();
    // One line comes out of three calls. The field name is matched without letter case, Sum has
    // not changed, and an unknown field is passed over without an error.
    LogFieldChange(ds, s("name"), s("название"), lines, true);
    LogFieldChange(ds, s("Sum"), s("сумма"), lines, true);
    LogFieldChange(ds, s("Missing"), s("нет"), lines, true);
    ASSERT_EQ(lines, QStringList{s("изменено название: \"Альфа\" -> \"Бета\"")});

    DialogRequest asked;
    DialogService::setHandler([&](const DialogRequest& r) {
        asked = r;
        return QMessageBox::No;
    });
    EXPECT_FALSE(ConfirmChanges(lines));
    EXPECT_EQ(asked.caption, s("Подтвердите изменения"));
    EXPECT_EQ(asked.text, s("Были изменены следующие данные:\n") + lines.first());
    // Cleared so that a question asked by the next call would show up as a text. An empty list
    // counts as confirmed.
    asked = {};
    EXPECT_TRUE(ConfirmChanges({}));
    EXPECT_TRUE(asked.text.isEmpty()) << "nothing changed: no question";
    // The handler holds a reference to the local asked and must not outlive this test.
    DialogService::setHandler(nullptr);
}

TEST(ServerTrans, BracketCommitsOrRollsBackAndKeepsTheError)
{
    QStringList calls;
    QString failOn;
    // Records the name before it throws, so a failed call is still in the list and its place in
    // the order can be checked.
    const ServerTransCall call = [&](const QString& member) {
        calls.append(member);
        if (member == failOn)
            throw std::runtime_error("server says no");
    };

    RunInServerTrans(call, [&] { calls.append(s("save")); });
    EXPECT_EQ(calls, (QStringList{s("BeginTruns"), s("save"), s("CommitTrans")}));

    calls.clear();
    EXPECT_THROW(
        RunInServerTrans(call, [] { throw std::runtime_error("Ошибка при сохранении свойств"); }), std::runtime_error);
    EXPECT_EQ(calls, (QStringList{s("BeginTruns"), s("RollbackTrans")}));

    // A failed commit rolls back; a failing rollback does not hide the first error.
    calls.clear();
    failOn = s("CommitTrans");
    EXPECT_THROW(RunInServerTrans(call, [] {}), std::runtime_error);
    EXPECT_EQ(calls, (QStringList{s("BeginTruns"), s("CommitTrans"), s("RollbackTrans")}));

    calls.clear();
    failOn = s("RollbackTrans");
    // Both the work and the rollback throw here, with different types. Catching invalid_argument
    // proves that the work's error gets through and the rollback's runtime_error is swallowed.
    try {
        RunInServerTrans(call, [] { throw std::invalid_argument("first"); });
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "first");
    }
}
