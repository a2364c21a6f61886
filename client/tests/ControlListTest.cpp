// The control lists' frame without a server: the user list counts every row
// of the journal by its key, and choosing a row of it narrows the journal.

#include "ClientDataSet.h"
#include "frArc.h"
#include "frRptFrame.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

// Journal rows (operation, creator, name): Петров twice, one without a
// creator, Иванов once, in the order they are met.
class UserList : public ::testing::Test {
protected:
    UserList()
        : frame(nullptr, QString())
    {
        rows.createDataSet({{QStringLiteral("id_Oper"), FieldType::Integer},
            {QStringLiteral("is_Mirr"), FieldType::Boolean}, {QStringLiteral("id_UserCreator"), FieldType::Integer},
            {QStringLiteral("CreatorFIO"), FieldType::String, 152},
            {QStringLiteral("ReprName"), FieldType::String, 255}});
        rows.appendRecord({1, false, 7, QStringLiteral("Петров Петр"), QStringLiteral("Альфа")});
        rows.appendRecord({2, false, QVariant(), QVariant(), QVariant()});
        rows.appendRecord({3, false, 5, QStringLiteral("Иванов Иван"), QStringLiteral("Альфа")});
        rows.appendRecord({4, false, 7, QStringLiteral("Петров Петр"), QStringLiteral("Бета")});
        frame.fArc1->setDataSet(&rows);
    }

    QStringList userList()
    {
        QStringList out;
        for (int row = 0; row < frame.cdsUser.recordCount(); ++row) {
            const RecordRef r = frame.cdsUser.recordAt(row);
            out << r.asString(u"FIO") + " " + QString::number(r.asInteger(u"Cnt"));
        }
        return out;
    }

    QList<int> shownOperations()
    {
        QList<int> out;
        for (int row = 0; row < rows.recordCount(); ++row)
            out << int(rows.recordAt(row).asInteger(u"id_Oper"));
        return out;
    }

    ClientDataSet rows;
    TfRptFrame frame;
};

TEST_F(UserList, CountsEveryRowByCreatorAndNarrowsToTheChosenRow)
{
    frame.FillUserList(nullptr, QStringLiteral("id_UserCreator"), QStringLiteral("CreatorFIO"));
    EXPECT_EQ(userList(), (QStringList{"Петров Петр 2", "не задано 1", "Иванов Иван 1", "Все операции 4"}));
    // The first row is current and the journal shows its rows.
    EXPECT_EQ(frame.cdsUser.recNo(), 1);
    EXPECT_EQ(shownOperations(), (QList<int>{1, 4}));

    const struct {
        int userRow;
        QList<int> shown;
    } cases[] = {{2, {2}}, {3, {3}}, {4, {1, 2, 3, 4}}, {1, {1, 4}}};
    for (const auto& c : cases) {
        frame.cdsUser.setRecNo(c.userRow);
        EXPECT_EQ(shownOperations(), c.shown) << c.userRow;
    }
    frame.ShowAllUsers();
    EXPECT_EQ(frame.cdsUser.asString(u"FIO"), "Все операции");
    EXPECT_EQ(shownOperations(), (QList<int>{1, 2, 3, 4}));
}

// Counted over all rows while the journal shows one user's; grouped by a text
// key (the object), an empty name falling into "не задано".
TEST_F(UserList, CountsRowsTheJournalHidesAndGroupsByText)
{
    frame.FillUserList(nullptr, QStringLiteral("id_UserCreator"), QStringLiteral("CreatorFIO"));
    frame.cdsUser.setRecNo(3);
    ASSERT_EQ(shownOperations(), (QList<int>{3}));
    frame.FillUserList(&rows, QStringLiteral("ReprName"), QStringLiteral("ReprName"));
    EXPECT_EQ(userList(), (QStringList{"Альфа 2", "не задано 1", "Бета 1", "Все операции 4"}));
    EXPECT_EQ(shownOperations(), (QList<int>{1, 3}));
    frame.cdsUser.setRecNo(2);
    EXPECT_EQ(shownOperations(), (QList<int>{2}));
}

TEST_F(UserList, EmptyOrUnreadJournalGivesOnlyAllOperations)
{
    rows.emptyDataSet();
    frame.FillUserList(nullptr, QStringLiteral("id_UserCreator"), QStringLiteral("CreatorFIO"));
    EXPECT_EQ(userList(), QStringList{"Все операции 0"});
    rows.close();
    frame.FillUserList(nullptr, QStringLiteral("id_UserCreator"), QStringLiteral("CreatorFIO"));
    EXPECT_EQ(userList(), QStringList{"Все операции 0"});
}

} // namespace
