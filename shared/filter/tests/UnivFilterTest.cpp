/*
 * Checks the filter model end to end: loading relations and properties, adding and copying
 * conditions, turning conditions into display text, and the small label and number helpers. Each
 * test that needs a model loads the shared test model into its own task, so conditions and in-use
 * marks never leak between tests. Conditions are addressed by position in the task, in the order
 * they were added, and several checks rely on that index. Names of referenced objects come from a
 * counting in-memory lookup, which is how caching is proved.
 */
#include "UnivFilter.h"
#include "FilterModel.h"
#include "FltCondKinds.h"

#include <gtest/gtest.h>

#include <map>

using namespace qrt;
using namespace qrt::filter;
using namespace qrt::filter::test;

namespace {

// Stands in for the real name source. Ids outside the map yield no name, which lets a test see the
// text of a condition whose object is unknown.
class Names : public IFltObjNames {
public:
    std::optional<QString> ObjName(int idObj, int id) override
    {
        // Misses are counted too, so an unchanged counter proves that no lookup was tried at all.
        ++calls;
        const auto it = names.find({idObj, id});
        if (it == names.end())
            return std::nullopt;
        return it->second;
    }
    // The key is the object's id, then the item's id; 2 is the object that RelCa points to in the
    // test model.
    std::map<std::pair<int, int>, QString> names{{{2, 5}, QStringLiteral("Альфа")}, {{2, 9}, QStringLiteral("Бета")}};
    int calls = 0;
};

// Adds a condition and returns it as the last one in the task. Without a property the condition
// applies to the related object itself. The values are taken here as first, second, while AddCond
// wants the second before the first, so the swap below is deliberate.
TFilterData* addCond(
    TTaskMasterClass& task, std::optional<int> prop, int rel, int code, const QString& par1, const QString& par2 = {})
{
    const QVariant idProp = prop ? QVariant(*prop) : nullValue();
    const QVariant idObj = task.FindRel(rel) ? QVariant(task.FindRel(rel)->ID) : nullValue();
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(AddCond(task, idProp, idObj, par2, par1, code, rel));
    return task.GetCond(task.CondCount() - 1);
}

} // namespace

TEST(UnivFilter, LoadsRelationsPropertiesAndGroups)
{
    TTaskMasterClass task;
    LoadTestModel(task);
    ASSERT_EQ(task.ObjCount(), 6);
    EXPECT_EQ(task.GetRootObj()->ID_Rel.toInt(), int(RelOper));
    // Two relations of one kind carry their own copies of its properties.
    TPropData* first = task.FindProp(PropCaName, RelCa);
    TPropData* second = task.FindProp(PropCaName, RelCa2);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->Owner->ID_Rel.toInt(), int(RelCa2));
    EXPECT_EQ(task.PropCount(), 14);
    // "group|name" splits at the first bar; one group for both properties.
    TPropData* sum = task.FindProp(PropSum, RelOper);
    TPropData* qty = task.FindProp(PropQty, RelOper);
    ASSERT_TRUE(sum->Group && sum->Group == qty->Group);
    // The second bar stays in the name: only the text before the first one became the group.
    EXPECT_EQ(qty->Name, QStringLiteral("Количество|штук"));
    EXPECT_EQ(sum->Kind, int(KindFloat));
    EXPECT_EQ(task.FindProp(PropOther, RelOper)->Kind, int(KindOther));
    // Full names: no object prefix on the root's properties.
    EXPECT_EQ(sum->GetFullName(), QStringLiteral("Суммы/Сумма"));
    EXPECT_EQ(first->GetFullName(), QStringLiteral("Контрагент.Наименование"));
    EXPECT_TRUE(CondKindNames(KindOther, false, false).isEmpty());
}

TEST(UnivFilter, ExtraDataNamesShowOnlyVisibleNamedColumns)
{
    TTaskMasterClass task;
    LoadTestModel(task);
    DataPacket ext;
    // The order of these fields is the order of the values in the rows below.
    for (const char* f : {"Type", "NumPrm", "Visible", "ParName"})
        ext.fields.append(*FieldDef::fromNotation(QString::fromLatin1(f) + QStringLiteral(" S50")));
    ext.rows.append({1, 1, true, QStringLiteral("Вес")});
    // Type 1 with NumPrm 1 is the pair that addresses this property.
    TPropData* dig1 = task.FindProp(PropDig1, RelOper);
    LoadExtDataNames(task, ext);
    EXPECT_TRUE(dig1->Shown);
    EXPECT_EQ(dig1->Name, QStringLiteral("Вес"));
    // Another business without a row for the column hides it again.
    ext.rows = {{1, 1, true, nullValue()}};
    LoadExtDataNames(task, ext);
    EXPECT_FALSE(dig1->Shown);
}

TEST(UnivFilter, ConditionsMarkMembersAndTellCompleteness)
{
    TTaskMasterClass task;
    LoadTestModel(task);
    addCond(task, std::nullopt, RelCa, CondEmpty, {});
    addCond(task, PropChecked, RelOper, CondYes, {});
    TFilterData* between = addCond(task, PropSum, RelOper, CondBetween, QStringLiteral("1"));
    EXPECT_TRUE(task.FindRel(RelCa)->InUse);
    // Conditions 0 and 1 need no value, so the first incomplete one is the range at index 2, which
    // has only its lower bound.
    EXPECT_EQ(task.FirstIncompleteCond(), 2);
    // Setting the field directly is enough, since completeness is worked out anew on each call.
    between->Par2 = QStringLiteral("5");
    EXPECT_EQ(task.FirstIncompleteCond(), -1);
    // A member the model lacks adds nothing.
    EXPECT_FALSE(AddCond(task, 999, 1, {}, QStringLiteral("x"), CondEqual, RelOper));
    EXPECT_EQ(task.CondCount(), 3);
    task.ClearConds();
    EXPECT_FALSE(task.FindRel(RelCa)->InUse);
    // Par2 counts only for codes 9 and 10, also when copied.
    TTaskMasterClass other;
    LoadTestModel(other);
    // The 7 is surplus for an equality and must not reach the copy.
    TFilterData* eq = addCond(task, PropSum, RelOper, CondEqual, QStringLiteral("1"), QStringLiteral("7"));
    ASSERT_TRUE(CopyCond(other, *eq));
    EXPECT_EQ(other.GetCond(0)->Par2, QString());
    // The copy is bound to the target task's own property, not to the source's, so it does not
    // depend on the source model.
    EXPECT_EQ(other.GetCond(0)->GetMember(), other.FindProp(PropSum, RelOper));
}

TEST(UnivFilter, ConditionTexts)
{
    // Declared before the task, which keeps a pointer to it, and therefore destroyed after it.
    Names names;
    TTaskMasterClass task(&names);
    LoadTestModel(task);
    // 45292 is 2024-01-01; .5 is noon.
    struct Case {
        // Empty means a condition on the object of the relation. The rows also show that a day
        // number may use a comma or a point, that midnight prints no time, and that id 7, having
        // no name, leaves nothing after the colon.
        std::optional<int> prop;
        int rel;
        int code;
        const char* par1;
        const char* par2;
        const char* text;
    } cases[] = {
        {PropComment, RelOper, CondContains, "abc", "", "Комментарий содержит abc"},
        {PropComment, RelOper, CondEqual, "abc", "", "Комментарий: abc"},
        {PropDate, RelOper, CondBetween, "45292", "45322,5", "Дата в период 01.01.2024 и 31.01.2024 12:00:00"},
        {PropDate, RelOper, CondLess, "45292.25", "", "Дата до 01.01.2024 06:00:00"},
        {PropSum, RelOper, CondGreaterEq, "10", "", "Суммы/Сумма Больше или равно 10"},
        {std::nullopt, RelCa, CondInList, "5;9", "", "Контрагент: Альфа; Бета"},
        {std::nullopt, RelCa, CondNotEqual, "7", "", "Контрагент кроме:"},
        {std::nullopt, RelCa, CondEmpty, "", "", "Контрагент Пустое"},
        {PropChecked, RelOper, CondNo, "", "", "Проверена: Нет"},
    };
    // All cases go into one task, so a case's row number is also its condition index; reordering
    // rows breaks the GetCond(5) below.
    for (const Case& c : cases) {
        TFilterData* f = addCond(task, c.prop, c.rel, c.code, QString::fromUtf8(c.par1), QString::fromUtf8(c.par2));
        EXPECT_EQ(f->GetText(), QString::fromUtf8(c.text)) << c.text;
    }
    // The names list holds the first name, then both joined.
    const TFilterData* list = task.GetCond(5);
    EXPECT_EQ(list->Names, QStringList({QStringLiteral("Альфа"), QStringLiteral("Альфа; Бета")}));
    EXPECT_EQ(list->GetFirstValue(), QStringLiteral("Альфа"));
    // Texts are cached: the group text looks nothing up again.
    const int calls = names.calls;
    // Nine conditions joined by line breaks give eight breaks, with none at the end.
    EXPECT_EQ(CondGroupText(task).count(QStringLiteral("\r\n")), 8);
    EXPECT_EQ(names.calls, calls);
    // Ids that are not integers cannot be shown.
    TFilterData* bad = addCond(task, std::nullopt, RelCa, CondEqual, QStringLiteral("x"));
    EXPECT_THROW(CondText(*bad, &names), FilterError);
}

TEST(UnivFilter, KindsLabelsAndCaptions)
{
    // Keeps just the condition codes of the list, in display order, so both choice and order are
    // compared.
    const auto codes = [](int kind, bool noLists, bool shortList) {
        QList<int> list;
        for (const auto& item : CondKindNames(kind, noLists, shortList))
            list.append(item.second);
        return list;
    };
    EXPECT_EQ(codes(KindObject, false, true), QList<int>({3, 19}));
    EXPECT_EQ(codes(KindStr, true, false), QList<int>({3, 4, 11, 12, 13, 14}));
    EXPECT_EQ(codes(KindDate, true, false).size(), 12);
    EXPECT_EQ(CondKindNames(KindStr, false, false).at(6).first, QStringLiteral("Содержит"));
    EXPECT_EQ(FirstValueLabel(CondBetween), QStringLiteral("1-е значение"));
    // A condition that takes no value gets no label.
    EXPECT_EQ(FirstValueLabel(CondEmpty), QString());
    EXPECT_EQ(FirstValueLabel(CondInList), QStringLiteral("Значение"));
    EXPECT_EQ(SecondValueLabel(CondNotBetween), QStringLiteral("2-е значение"));
    EXPECT_EQ(CondCaption(KindDate, CondGreaterEq), QStringLiteral("с(включительно) "));
    EXPECT_EQ(CondCaption(KindBit, CondGreater), QString());
    EXPECT_EQ(ParseNumberText(QStringLiteral(" 12,5 ")), 12.5);
    // Only the number before the semicolon is read, and text that is no number gives 0 instead of
    // an error.
    EXPECT_EQ(ParseNumberText(QStringLiteral("3; 4")), 3.0);
    EXPECT_EQ(ParseNumberText(QStringLiteral("abc")), 0.0);
    // A value below one day prints as a time alone, and exactly 0 prints as nothing.
    EXPECT_EQ(DateTimeText(0.25), QStringLiteral("06:00:00"));
    EXPECT_EQ(DateTimeText(0), QString());
}
