/*
 * Checks the fds format in both directions: conditions are written, compared byte for byte with
 * the expected text and read back. Further cases cover numbering that stops at a gap, content that
 * must be refused, and the exchange of conditions with a task. The task case fills two tasks from
 * the same test model, so that conditions taken from one can be found again in the other.
 */
#include "FdsFile.h"
#include "FilterModel.h"
#include "FltCondKinds.h"
#include "UnivFilter.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::filter;
using namespace qrt::filter::test;

TEST(FdsFile, WritesWindows1251WithCrLfAndReadsBackByteExact)
{
    FdsContent content;
    content.business = 5;
    content.general = {{"2", "", "2", CondInList, "5;9", ""},
        {"1", "11", "1", CondContains, QStringLiteral("Оплата №5 «аванс» a=b; c"), ""}};
    content.groups = {{{"1", "12", "1", CondBetween, "1,5", "7.25"}}, {}, {{"1", "13", "1", CondEqual, "45292", ""}}};
    const QByteArray bytes = WriteFds(content);
    // The literals are split before the 5 because a hex escape takes every hex digit that follows
    // it: \xB95 would be read as one escape.
    const QByteArray expected
        = QByteArray("[general]\r\nBSN=5\r\n"
                     "[FLT-1]\r\nid_Obj0=2\r\nid_Prop0=\r\nid_Rel0=2\r\nCondCode0=19\r\nPar10=5;9\r\nPar20=\r\n"
                     "id_Obj1=1\r\nid_Prop1=11\r\nid_Rel1=1\r\nCondCode1=13\r\nPar11=")
        + QByteArray("\xCE\xEF\xEB\xE0\xF2\xE0 \xB9"
                     "5 \xAB\xE0\xE2\xE0\xED\xF1\xBB a=b; c")
        + QByteArray("\r\nPar21=\r\n"
                     "[FLT0]\r\nid_Obj0=1\r\nid_Prop0=12\r\nid_Rel0=1\r\nCondCode0=9\r\nPar10=1,5\r\nPar20=7.25\r\n"
                     "[FLT1]\r\nid_Obj0=1\r\nid_Prop0=13\r\nid_Rel0=1\r\nCondCode0=3\r\nPar10=45292\r\nPar20=\r\n");
    EXPECT_EQ(bytes, expected);
    // The empty group wrote no section; the group after it reads back.
    FdsContent back = ReadFds(bytes);
    EXPECT_EQ(back.groups.size(), 2);
    // Reading gives two groups, so the empty one is removed from the expected content before the
    // comparison.
    content.groups.removeAt(1);
    EXPECT_EQ(back, content);
    EXPECT_EQ(WriteFds(back), bytes);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("фильтр.fds"));
    SaveFdsFile(path, content);
    EXPECT_EQ(LoadFdsFile(path), content);
    EXPECT_THROW(LoadFdsFile(dir.filePath(QStringLiteral("нет.fds"))), FilterError);
}

TEST(FdsFile, ReadsWhileNumbersAreContiguous)
{
    // The groups field lists the size of each group read, so {1} means one group with one
    // condition.
    struct Case {
        const char* text;
        int business;
        int general;
        QList<int> groups;
    } cases[] = {
        // No general conditions: group 0 alone.
        {"[general]\r\nBSN=-1\r\n[FLT0]\r\nid_Obj0=1\r\nCondCode0=11\r\n", -1, 0, {1}},
        // Groups 0 and 2 without 1: group 0 only.
        {"[FLT0]\r\nid_Obj0=1\r\n[FLT2]\r\nid_Obj0=1\r\n", -1, 0, {1}},
        // Conditions 0 and 2 without 1: condition 0 only.
        {"[general]\nBSN = 7\n[flt-1]\nID_OBJ0=1\nid_Obj2=1\n", 7, 1, {}},
        {"", -1, 0, {}},
    };
    for (const Case& c : cases) {
        const FdsContent f = ReadFds(QByteArray(c.text));
        EXPECT_EQ(f.business, c.business) << c.text;
        EXPECT_EQ(f.general.size(), c.general) << c.text;
        QList<int> sizes;
        for (const auto& g : f.groups)
            sizes.append(int(g.size()));
        EXPECT_EQ(sizes, c.groups) << c.text;
    }
    const FdsContent f = ReadFds("[FLT-1]\r\nid_Obj0=1\r\nCondCode0=x\r\nPar10= a \r\n");
    // A code that is no number reads as 0, absent keys read as empty texts, and the blanks around
    // the value of Par10 stay.
    EXPECT_EQ(f.general.at(0), (FdsCond{"1", "", "", 0, " a ", ""}));
}

TEST(FdsFile, RefusesWhatTheFileCannotHold)
{
    FdsContent content;
    // This character has no code in Windows-1251.
    content.general = {{"1", "11", "1", CondEqual, QStringLiteral("中"), ""}};
    EXPECT_THROW(WriteFds(content), FilterError);
    // A line break inside a value would end its line, and the rest would read as a key of its own.
    content.general = {{"1", "11", "1", CondEqual, QStringLiteral("a\r\nBSN=1"), ""}};
    EXPECT_THROW(WriteFds(content), FilterError);
}

TEST(FdsFile, MovesConditionsBetweenATaskAndTheFile)
{
    TTaskMasterClass task;
    LoadTestModel(task);
    ASSERT_TRUE(AddCond(task, PropCaName, 2, {}, QStringLiteral("a"), CondEqual, RelCa2));
    // CondEqual takes one value, so the second text must come out empty in the list below.
    ASSERT_TRUE(AddCond(task, nullValue(), 2, QStringLiteral("ignored"), QStringLiteral("5"), CondEqual, RelCa));
    const QList<FdsCond> conds = FdsCondsOf(task);
    EXPECT_EQ(conds.at(0), (FdsCond{"2", "21", "6", CondEqual, "a", ""}));
    EXPECT_EQ(conds.at(1), (FdsCond{"2", "", "2", CondEqual, "5", ""}));
    TTaskMasterClass other;
    LoadTestModel(other);
    // A condition whose member the model lacks is skipped.
    EXPECT_EQ(AddFdsConds(other, conds + QList<FdsCond>{{"1", "999", "1", CondEqual, "x", ""}}), 2);
    // Object 2 stands in two relations of the model, so the relation id must pick the right copy
    // of the property.
    EXPECT_EQ(other.GetCond(0)->GetMember(), other.FindProp(PropCaName, RelCa2));
    EXPECT_EQ(other.GetCond(1)->GetMember(), other.FindRel(RelCa));
}
