/*
 * Checks the member table that allMembers returns against a declaration list kept here as text,
 * and against fixed totals. parseDeclared turns the list into records, which the first test
 * compares with the table position by position. Further tests walk the table to check uniqueness
 * and count arguments and results, and the last ones look up single members through findMember.
 * Nothing is shared between tests except the constant list. Adding or changing a member therefore
 * means updating the list, the size of 286 and the affected totals together.
 */
#include "QortInterface.h"

#include "QrtValue.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace qrt;

namespace {

// The declaration list of the interface as its documentation gives it:
// "Name id" or "Name id, property", separated by "; ".
const char* const kDeclaredList
    = "DoLogin 2; CAGroup_Add 1; CAGroup_Edit 3; CAGroup_Del 4; id_User 5, property; FIO 6, property; "
      "CurByID 7; ContrAgentAdd 8; ContrAgentEdit 9; BeginTruns 10; CommitTrans 11; RollbackTrans 12; "
      "ReprAdd 13; ReprEdit 14; ContrAgentSetGrp 15; Ctg_GoodsEdit 17; CtgByID 18; Ctg_GoodsAdd 16; WareAdd"
      " 20; WareEdit 22; BsnByID 23; LC_OP_EmptyAdd 28; LC_OP_EmptyEdit 33; LC_OP_DEL 39; SetUserForOper "
      "21; OP_OperDel 24; OP_OperSetCheckDate 26; LC_Acc_Add 35; LC_Acc_Edit 40; LC_WH_Add 44; LC_WH_Edit "
      "45; LC_MN_Add 50; LC_MN_Edit 51; CH_Checked 42; OP_OperDelCheckDate 43; UNSel_AccBsn 46; UNSel_WHBsn"
      " 48; UNSel_ManufBsn 52; UNSel_CABsn 53; UNSel_ReprBsn_v2 54; PL_Ctg_GoodsDel 58; PL_GoodsDel 62; "
      "CA_ContrAgentDel 65; CA_ReprDel 66; UNSel_PL_GoodsInf 67; OP_OperSetOperState 70; BsnNumByID 71; "
      "CheckGoods 72; PL_GetDefsGoods 77; PL_GetDefPriceGoods 83; OP_OperGetEditID 76; OP_DoCancel 78; "
      "OP_DoOk 79; LNK_Acc 88; LNK_Warehouse 92; LNK_Repr 94; LNK_Manufact 95; LNK_Goods 100; OP_BuffAdd "
      "86; OP_BuffDel 91; OP_BuffEdit 93; PL_UN_WareCtgGetProp 96; CA_CAGroupGetProp 97; CA_CAGetProp 120; "
      "DD_DayOpen 99; DD_DayClose 103; DD_DayGetProp 105; PL_GetAccSum 101; OP_FuncDistribAdd 106; "
      "OP_FuncDistribEdit 107; OP_FuncDistribDel 108; OP_FormalDistribAdd 110; OP_FormalDistribEdit 112; "
      "OP_FormalDistribDel 115; GetWH 109; GetOperNum 111; Rights_GetUserRights 113; Rights_GetFuncName "
      "114; OP_Oper_ExtDataNamesEdit 116; UN_Check_Ctg_Ware 117; UN_Check_Ware 118; UN_Check_CAGroup 119; "
      "UN_Check_CA_ContrAgent 121; UN_Check_CA_Repr 122; UN_Sel_PL_GoodsCtg 124; LC_OP_OperSetCheckDate "
      "127; LC_OP_OperDelCheckDate 128; LC_SetBaseName 129; CH_Deleted 130; RP_WHStateDates_Get 131; "
      "xxx_Group_Check_v2 132; xxx_Group_Add_v2 133; xxx_Group_Edit_v2 135; xxx_Group_Del_v2 134; "
      "xxx_SetGrp 136; Acc_Del 137; Acc_Edit 139; MN_Del 138; MN_Edit 142; WH_Del 141; WH_Edit 144; "
      "UNSel_ReprBsn 147; ReprAdd_LC 151; ReprEdit_LC 153; GetAccName 140; GetAccGroupName 143; GetWHName "
      "145; GetWHGroupName 146; GetCAName 148; GetCAGroupName 149; DD_MaxDay 150; OP_OperAdd_v2 155; "
      "OP_OperEdit_v2 156; OP_OperSetOperState_v2 160; OP_OperDelCheckDate_v2 163; OP_OperSetCheckDate_v2 "
      "1667; PL_WareMeasureGet 152; GetBsnCur 154; UN_ShowInRoot 157; GetWateCtg 158; DCh_Oper 159; "
      "DCh_OperWare 161; OP_BuffAddItem 162; OP_OperWareAdd_BackToCA 164; PL_WareNameGet 171; "
      "LC_OP_OperAdd_v2 169; DCh_Oper_LC 178; DCh_OperWare_LC 177; ExpSetID 165; OP_EmptyAdd 172; "
      "OP_EmptyEdit 168; SetUserDetail_2 175; SetUserGroups 179; SetGroupDetail 182; SetMeasureDetail 185; "
      "SetMeasureBusiness 187; SetBusinessDetail 191; SetReplicatorDetail 194; SetReplBusiness 197; "
      "SnglObj_Acc 166; SnglObj_MN 167; SnglObj_wh 173; SnglObj_CA 174; MSG_Add 176; MSG_Edit 183; "
      "MSG_SetClosed 180; MSG_SetWasRead 181; OP_OperExtDataEdit_v2 184; LC_OP_OperEdit_v2 188; Crn_URLAdd "
      "190; Crn_URLEdit 200; CurrencyEditRate 210; CurrencyAdd_2 212; CurrencyEdit_2 213; SetCurid_Bsn 214;"
      " AP_ObjEdit 19; AP_CondClear 25; AP_CondAdd 27; AP_ObjDel 29; Doc_Pay_InEdit 30; Doc_ActClEdit 31; "
      "Doc_AccountEdit 32; Doc_FinalActEdit 34; Doc_WarrantEdit 36; Doc_InvoiceEdit 37; Doc_AFEdit 201; "
      "Doc_WBillEdit 203; DocDictEdit 38; DocDictDel 41; DocDictSetDef 47; Doc_DictUNSetDef 49; "
      "Doc_MeasureOKEI 55; DocDel 56; Doc_ReprGetProp 69; Doc_GoodsGetProp 57; GetDoc_Num 59; GetMNName 60;"
      " GetReprName 61; GetDoc_Num2 63; GetDefOrg 64; Doc_OrgEdit 68; Doc_OrgDel 73; Doc_OrgBankGetDef 74; "
      "DCh_MeasureAdd 75; GetMeasureName 80; AP_ObjItemEdit 81; AP_OperAdd 82; AP_OperClear 84; "
      "AP_ObjItemDel 85; AP_ObjItemSummAdd 87; UN_AccSumm 89; UN_AccSummByCur 90; Arc_OperAdd 98; "
      "Arc_OperLastBal 102; UN_BalanceForm_v2 104; Arc_OperClear 123; Arc_OldOperCount 125; Bsn_DellAll "
      "126; Arc_OP_OperAdd 170; Arc_OP_OperWareAdd 186; APOperSort 189; SHOWCONTIG 192; DBREINDEX 193; "
      "SetBaseName 195; GetCASumm 196; GetFirstRepr 198; Crn_URLDel 199; BJ_TreeEdit 208; BJ_TreeDel 209; "
      "BJ_TreeGetProp 202; BJ_TreeCheck 204; BJ_ItemEdit 205; BJ_ObjEdit 206; BJ_ItemDel 207; Get_AccInfos "
      "216; BJ_ObjDel 211; BJ_ObjEdit2 215; BJ_ObjDateStart 217; BJ_ItemSetOrdNum 218; BJ_TreeSetOrdNum "
      "219; BJ_Copy 220; DD_MaxDay_Ex 221; BJ_Ch 222; BJ_ItemEdit_Check 223; Doc_WHOrdEdit 224; UN_InvCalc "
      "225; GetINV_Form 226; INV_GetFormPrice 227; Inv_InvWare 228; Inv_InvGoods 229; Inv_TimeGet 230; "
      "INV_FormEdit 231; Inv_ProjectDel 233; Inv_ProjectEdit 234; Getid_Project 232; INV_LinesPrice 235; "
      "Inv_ProjectSetCheckDate 236; INV_ExtPrice 237; Inv_GetMN 280; Inv_ProjectComment 239; "
      "AP_CnstItemEdit 240; AP_CnstItemDel 241; AP_CnstGetProp 242; CustRep_RepGetProp 243; CustRep_CatDel "
      "244; CustRep_CatAdd 245; Inv_ProjectSetCheckDateFact 246; APN_ObjEdit 247; APN_AccListDel 248; "
      "APN_ObjDel 249; APN_ObjDoIt 250; APN_AccListEdit 251; isPPP 252; OP_ReplaceDate_CH 253; PL_LastPrice"
      " 254; DD_Cancel 238; DCh_Oper_Impex 255; OP__SetKoeff 256; OffPayment 257; DCh_WareGoodsAdd 258; "
      "DCh_WareHouseAdd 260; DCh_WareAmountAdd 261; DCh_ReprAdd 259; DCh_CA_DeptAdd 262; DCh_WareAmount_IMP"
      " 263; PL_Ctg_Goods_COPY 264; Bsn_BlockBusiness 265; BJ_ObjEdit_v2 267; BJ_ItemEdit_v2 266; BJ_Copy2 "
      "268; BJ_SetInitial 270; BJ_OperRelEDIT 269; WareUnEdit 271; Imp_Oper_UnEdit 272; Inv_DictAdd 273; "
      "OP_BlockIt 274; OP_OperListSetCheckDate 1668; OP_OperListDelCheckDate 1669; OP_OperListDel 1670; OP_BuffAddList "
      "1700; WZ_RequireCleared 1760; WZ_RequireReturnWithin 1761; OP_OperRowVersion 1762; Doc_UPDUnEdit 1780; AP_GenRecord 1800; "
      "ConfirmPassword 1820";

// One entry of the list, holding just what the list can tell: arguments and results are covered by
// the totals and spot checks instead.
struct Declared {
    std::string name;
    int dispatchId;
    bool property;
};

// Splits the list into entries and each entry at its spaces. "CAGroup_Add 1" gives a name and a
// number; "id_User 5, property" gives three parts, with the comma still attached to the 5.
std::vector<Declared> parseDeclared()
{
    std::vector<Declared> out;
    // The compiler joins the adjacent literals first, so an entry broken across two source lines,
    // such as "WareAdd" and " 20", is whole by now. Entries must be parted by a semicolon and one
    // space; without the space two of them would run together.
    const QStringList items = QString::fromLatin1(kDeclaredList).split(QStringLiteral("; "));
    for (const QString& item : items) {
        const QStringList parts = item.trimmed().split(QLatin1Char(' '));
        Declared d;
        d.name = parts.at(0).toStdString();
        QString id = parts.at(1);
        // The comma after the number is what marks a property; the word behind it is not read. For
        // "5," the flag becomes true and chop leaves "5". Without chop, toInt would fail on the
        // comma and return 0.
        d.property = id.endsWith(QLatin1Char(','));
        if (d.property)
            id.chop(1);
        d.dispatchId = id.toInt();
        out.push_back(d);
    }
    return out;
}

} // namespace

TEST(QortInterface, OrderAndDispatchIdsFollowTheDeclarationList)
{
    // The list keeps declaration order, which is not numeric order: DoLogin with id 2 stands at
    // index 0 and CAGroup_Add with id 1 at index 1. Sorting either side by id would break the
    // comparison.
    const auto declared = parseDeclared();
    const auto members = allMembers();
    // Both sizes are asserted before the loop because it indexes members with positions taken from
    // declared.
    ASSERT_EQ(declared.size(), 286u);
    ASSERT_EQ(members.size(), 286u);
    for (size_t i = 0; i < declared.size(); ++i) {
        // Adds the declared name to a failure message. One missing or extra entry shifts those
        // after it, so the first name reported is the one to look at.
        SCOPED_TRACE(declared[i].name);
        EXPECT_EQ(std::string(members[i].name), declared[i].name);
        EXPECT_EQ(members[i].dispatchId, declared[i].dispatchId);
        EXPECT_EQ(members[i].isProperty(), declared[i].property);
    }
}

TEST(QortInterface, NamesDispatchIdsAndArgumentNamesAreUnique)
{
    std::set<QByteArray> names;
    std::set<int> ids;
    for (const MemberDecl& m : allMembers()) {
        SCOPED_TRACE(std::string(m.name));
        // insert returns false in second for a duplicate. Names are lowered first, since
        // findMember ignores letter case and two names differing just in case could not be told
        // apart by it.
        EXPECT_TRUE(names.insert(QByteArray(m.name.data(), qsizetype(m.name.size())).toLower()).second);
        EXPECT_TRUE(ids.insert(m.dispatchId).second);
        // Created anew for each member: different members may share argument names, as id_LC_Oper
        // does in LC_OP_OperEdit_v2 and DCh_Oper.
        std::set<QByteArray> argNames;
        // Turns true at the first optional argument and stays so for the rest of the member. With
        // the flags false, true, false the third argument fails the check.
        bool seenOptional = false;
        for (const ArgDecl& a : m.args) {
            EXPECT_TRUE(argNames.insert(QByteArray(a.name.data(), qsizetype(a.name.size())).toLower()).second)
                << a.name;
            // Optional arguments close the list and are passed by value.
            if (seenOptional) {
                EXPECT_TRUE(a.optional) << a.name;
            }
            seenOptional = seenOptional || a.optional;
            // An optional argument passed by reference would also upset the totals, where the
            // optional ones are counted among the by-value kinds.
            if (a.optional) {
                EXPECT_EQ(a.mode, ArgMode::In) << a.name;
            }
        }
        if (m.isProperty()) {
            EXPECT_TRUE(m.args.empty());
        }
    }
}

// The documented totals count by-value arguments per kind and, apart,
// the by-reference ones per kind and mode.
TEST(QortInterface, ArgumentTotalsMatchTheDocumentedCounts)
{
    // byValue and byRef split the arguments between them, while optional counts some of them a
    // second time. The 926 Variant arguments by value thus include the 5 optional ones.
    std::map<ArgType, int> byValue, optional;
    std::map<std::pair<ArgType, ArgMode>, int> byRef;
    for (const MemberDecl& m : allMembers())
        for (const ArgDecl& a : m.args) {
            // Changing one Variant from by-value to InOut moves it from one map to the other: 926
            // becomes 925 and the 7 below becomes 8.
            if (a.byReference())
                ++byRef[{a.type, a.mode}];
            else
                ++byValue[a.type];
            if (a.optional)
                ++optional[a.type];
        }
    // Reading a map with [] yields 0 for an absent type, so a kind that has vanished from the
    // table shows up as a wrong number.
    EXPECT_EQ(byValue[ArgType::Variant], 926);
    EXPECT_EQ(byValue[ArgType::Int32], 361);
    EXPECT_EQ(byValue[ArgType::Bool], 71);
    EXPECT_EQ(byValue[ArgType::Double], 5);
    EXPECT_EQ(byValue[ArgType::Date], 2);
    EXPECT_EQ(optional[ArgType::Variant], 5);
    EXPECT_EQ(optional[ArgType::Int32], 9);
    // Catches optional arguments of a third type. The lookups above touch just the two expected
    // keys; reading another type with [] before this line would insert it and make the size 3.
    EXPECT_EQ(optional.size(), 2u);

    const std::map<std::pair<ArgType, ArgMode>, int> expectedRef{
        {{ArgType::Variant, ArgMode::RefIn}, 37},
        {{ArgType::Variant, ArgMode::Out}, 41},
        {{ArgType::Variant, ArgMode::InOut}, 7},
        {{ArgType::Int32, ArgMode::RefIn}, 4},
        {{ArgType::Bool, ArgMode::RefIn}, 2},
        {{ArgType::Bool, ArgMode::Out}, 1},
        {{ArgType::Double, ArgMode::Out}, 2},
    };
    // Comparing the maps whole also catches combinations that are not listed, such as a Date
    // passed by reference, which single lookups would miss.
    EXPECT_EQ(byRef, expectedRef);
}

TEST(QortInterface, ResultTotalsMatchTheDocumentedCounts)
{
    std::map<ResultType, int> results;
    for (const MemberDecl& m : allMembers())
        ++results[m.result];
    // The four numbers add up to 286, the size of the table, so no member is left with some other
    // result type.
    EXPECT_EQ(results[ResultType::Integer], 212);
    EXPECT_EQ(results[ResultType::Variant], 47);
    EXPECT_EQ(results[ResultType::Boolean], 6);
    EXPECT_EQ(results[ResultType::None], 21);
}

// Spot checks of argument lists that the totals alone would not catch:
// long headers, the position of inserted arguments and the optional tails.
TEST(QortInterface, ArgumentListsOfTheLongAndOptionalMembers)
{
    // count is the full number of arguments, optional ones included, and index is zero-based.
    // OP_OperAdd_v2 has 76 arguments, so its last one, AutoGen, has index 75.
    struct Case {
        const char* member;
        size_t count;
        int index;
        const char* argAtIndex;
        ArgType type;
        ArgMode mode;
        bool optional;
    };
    // Checking a position near the end also checks what lies before it: an argument inserted or
    // dropped earlier shifts the name found there. OP_OperEdit_v2 is probed at 75, 76 and 78 to
    // fix the order of its tail.
    const Case cases[] = {
        {"OP_OperAdd_v2", 76, 6, "RateOper", ArgType::Double, ArgMode::In, false},
        {"OP_OperAdd_v2", 76, 75, "AutoGen", ArgType::Variant, ArgMode::In, true},
        {"OP_OperEdit_v2", 79, 75, "CheckDate", ArgType::Variant, ArgMode::In, false},
        {"OP_OperEdit_v2", 79, 76, "VatIn", ArgType::Bool, ArgMode::In, false},
        {"OP_OperEdit_v2", 79, 78, "RowVersion", ArgType::Variant, ArgMode::In, true},
        {"LC_OP_OperAdd_v2", 70, 69, "id_LC_Oper_Ext", ArgType::Variant, ArgMode::In, false},
        {"LC_OP_OperEdit_v2", 71, 0, "id_LC_Oper", ArgType::Int32, ArgMode::In, false},
        {"DCh_Oper", 28, 27, "id_LC_Oper", ArgType::Variant, ArgMode::In, false},
        {"DCh_Oper_LC", 23, 20, "Koeff", ArgType::Int32, ArgMode::In, false},
        {"BJ_ItemEdit_v2", 33, 32, "PlanCorrect12", ArgType::Variant, ArgMode::In, false},
        {"ReprAdd", 19, 11, "NeedSend", ArgType::Int32, ArgMode::In, false},
        {"ReprEdit", 19, 0, "id_Repr", ArgType::Int32, ArgMode::In, false},
        {"CurrencyEdit_2", 12, 11, "DocCurPartName", ArgType::Variant, ArgMode::In, true},
        {"xxx_Group_Check_v2", 5, 4, "PID", ArgType::Int32, ArgMode::In, true},
        {"Doc_WHOrdEdit", 13, 12, "id_business", ArgType::Int32, ArgMode::In, true},
        {"Doc_AccountEdit", 20, 18, "id_Doc_Org", ArgType::Int32, ArgMode::In, false},
        {"CurByID", 4, 3, "RateRBL", ArgType::Variant, ArgMode::InOut, false},
        {"UNSel_CABsn", 3, 1, "isOwn", ArgType::Bool, ArgMode::Out, false},
        {"Arc_OldOperCount", 3, 2, "CNT", ArgType::Int32, ArgMode::RefIn, false},
        {"PL_GetDefPriceGoods", 5, 4, "TotalAmount", ArgType::Double, ArgMode::Out, false},
        {"Arc_OperAdd", 3, 1, "ADate", ArgType::Date, ArgMode::In, false},
        {"DD_DayOpen", 2, 1, "VirtDate", ArgType::Date, ArgMode::In, false},
        {"SetUserDetail_2", 20, 19, "id_UADM", ArgType::Bool, ArgMode::In, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + "." + c.argAtIndex);
        const MemberDecl* m = findMember(std::string_view(c.member));
        // The pointer and the size are asserted before use. Every index in the table is below its
        // count, so a matching size keeps the access to args in range. A failed ASSERT ends the
        // whole test, and the cases after it do not run.
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->args.size(), c.count);
        const ArgDecl& a = m->args[size_t(c.index)];
        EXPECT_EQ(std::string(a.name), c.argAtIndex);
        EXPECT_EQ(a.type, c.type);
        EXPECT_EQ(a.mode, c.mode);
        EXPECT_EQ(a.optional, c.optional);
    }
}

TEST(QortInterface, FindMemberIgnoresLetterCaseAndRefusesUnknownNames)
{
    // The lookup ignores case, but the entry found carries the declared spelling, as the next
    // check of its name shows.
    const MemberDecl* m = findMember(QStringView(u"dologin"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, "DoLogin");
    // Compares addresses: the QStringView and string_view overloads must lead to the very same
    // table entry, not to equal copies.
    EXPECT_EQ(findMember(QStringView(u"OP_OPERADD_V2")), findMember(std::string_view("OP_OperAdd_v2")));
    // The transfer document's save: all three arguments by reference.
    const MemberDecl* upd = findMember(QStringView(u"doc_updunedit"));
    ASSERT_NE(upd, nullptr);
    EXPECT_EQ(upd->name, "Doc_UPDUnEdit");
    // Fixes the size before args is indexed up to 2.
    ASSERT_EQ(upd->args.size(), 3u);
    EXPECT_EQ(upd->args[0].type, ArgType::Int32);
    EXPECT_EQ(upd->args[1].mode, ArgMode::RefIn);
    EXPECT_EQ(upd->args[2].mode, ArgMode::RefIn);
    // One letter too many must be refused, so a known name at the start is not enough for a match.
    EXPECT_EQ(findMember(QStringView(u"Doc_UPDUnEditX")), nullptr);
    EXPECT_EQ(findMember(QStringView(u"")), nullptr);
    EXPECT_EQ(findMember(QStringView(u"DoLoginX")), nullptr);
    EXPECT_EQ(findMember(QStringView(u"DoLogın")), nullptr); // non-ASCII letter
    // m is still the DoLogin entry. Positions count from 0, and -1 means that no argument has that
    // name; "Login" is part of the member's name, not one of its arguments.
    EXPECT_EQ(m->argIndex("password"), 1);
    EXPECT_EQ(m->argIndex("Login"), -1);
}

TEST(QortInterface, OptionalArgumentsDefaultToMinusOneOrMissing)
{
    const MemberDecl* group = findMember(std::string_view("xxx_Group_Add_v2"));
    ASSERT_NE(group, nullptr);
    // Since optional arguments close the list, the number of required ones is also the index of
    // the first optional one, here 4.
    EXPECT_EQ(group->requiredArgCount(), 4);
    const QVariant pid = group->args[4].defaultValue();
    // Both kind and value are checked, because an omitted Int32 argument must arrive as a real
    // 32-bit -1 and not as a null or missing value.
    EXPECT_EQ(valueKind(pid), ValueKind::Int32);
    EXPECT_EQ(pid.toInt(), -1);

    const MemberDecl* cur = findMember(std::string_view("CurrencyAdd_2"));
    ASSERT_NE(cur, nullptr);
    // An omitted Variant argument has its own marker. It must differ from null, or a call that
    // leaves the argument out would look like one that passes null.
    EXPECT_TRUE(isMissing(cur->args[10].defaultValue()));
    EXPECT_FALSE(isNull(cur->args[10].defaultValue()));
    // Argument 0 is a required one, and its default is the empty value, a third state beside
    // missing and null.
    EXPECT_TRUE(isEmpty(cur->args[0].defaultValue()));
    EXPECT_EQ(cur->requiredArgCount(), 10);
}
