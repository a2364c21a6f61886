/*
 * Checks the tables that bind the remote members to database procedures, with no server or
 * database involved. findMember gives a member's declaration, and findBinding the row that says
 * how it is called, what it answers and what happens on failure; resolveParams joins the declared
 * arguments with the parameter rules into the list that is sent. The tests compare these tables
 * with each other and with expected lists written here, so a deliberate change to a binding may
 * need the matching change in a list. Small helpers turn names and parameters into sets and
 * strings that are easy to compare and print.
 */
#include "QortMembers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

using namespace qrt;
using namespace qrt::server;

namespace {

// The members documented as logging and raising, separated by blanks.
const char* const kLogAndRaise
    = "APN_AccListEdit APN_ObjEdit APOperSort AP_CnstItemDel AP_CnstItemEdit AP_CondAdd AP_CondClear "
      "AP_ObjDel AP_ObjEdit AP_ObjItemDel AP_ObjItemEdit AP_ObjItemSummAdd AP_OperAdd AP_OperClear Acc_Del "
      "Arc_OP_OperAdd Arc_OP_OperWareAdd Arc_OperAdd Arc_OperClear Arc_OperLastBal BJ_Ch BJ_Copy BJ_ItemDel "
      "BJ_ItemEdit BJ_ItemEdit_Check BJ_ItemEdit_v2 BJ_ItemSetOrdNum BJ_ObjDateStart BJ_ObjDel BJ_ObjEdit "
      "BJ_ObjEdit_v2 BJ_OperRelEDIT BJ_SetInitial BJ_TreeDel BJ_TreeEdit BJ_TreeGetProp BJ_TreeSetOrdNum "
      "Bsn_DellAll CH_Checked ContrAgentSetGrp Crn_URLDel CurrencyEdit_2 CustRep_CatAdd DD_Cancel "
      "DD_DayClose DD_DayOpen DoLogin DocDictEdit Doc_AFEdit Doc_AccountEdit Doc_ActClEdit Doc_FinalActEdit "
      "Doc_InvoiceEdit Doc_OrgDel Doc_OrgEdit Doc_Pay_InEdit Doc_WBillEdit Doc_WHOrdEdit Doc_WarrantEdit "
      "ExpSetID GetCASumm GetFirstRepr GetWH INV_FormEdit Inv_DictAdd Inv_ProjectDel Inv_ProjectEdit "
      "Inv_ProjectSetCheckDate Inv_ProjectSetCheckDateFact LC_OP_OperAdd_v2 LC_OP_OperEdit_v2 MN_Del "
      "OP_BlockIt OP_FormalDistribAdd OP_FormalDistribDel OP_FormalDistribEdit OP_FuncDistribAdd "
      "OP_FuncDistribDel OP_FuncDistribEdit OP_OperDelCheckDate_v2 OP_OperListDel OP_OperListDelCheckDate "
      "OP_OperListSetCheckDate OP_OperSetCheckDate_v2 OP_ReplaceDate_CH "
      "PL_LastPrice SetCurid_Bsn SetMeasureDetail UN_BalanceForm_v2 WH_Del WareUnEdit xxx_Group_Add_v2 "
      "xxx_Group_Del_v2 xxx_Group_Edit_v2 xxx_SetGrp ";

// The members of the operation editors and the wizards: a refusal reaches the window with its reason.
const char* const kOperationRefusalsRaise
    = "OP_DoCancel OP_DoOk OP_EmptyAdd OP_EmptyEdit OP_OperAdd_v2 OP_OperDel "
      "OP_OperEdit_v2 OP_OperGetEditID OP_OperRowVersion OP_OperSetOperState_v2 OP_OperWareAdd_BackToCA "
      "WZ_RequireCleared WZ_RequireReturnWithin AP_GenRecord";

// The buffer members raise the database's reason (another user's buffer, a
// malformed list of operations) rather than answering -1.
const char* const kBufferRefusalsRaise = "OP_BuffAdd OP_BuffEdit OP_BuffDel OP_BuffAddItem OP_BuffAddList";

// The transfer document's save raises as the other document saves do.
const char* const kDocumentSavesRaise = "Doc_UPDUnEdit";

// The password confirmation of an erasure raises a database failure as the login does.
const char* const kConfirmationRaises = "ConfirmPassword";

// Deletes through the shared delete routine raise "Ошибка при удалении - " too.
const char* const kDeleteByIdRaise = "CA_ContrAgentDel CA_ReprDel PL_Ctg_GoodsDel PL_GoodsDel";

// Failures that would otherwise read as an answer (a taken name, an empty value,
// saved links, a finished accrual, a failed delete of an accrual or a day
// that could not be read) raise instead.
const char* const kRaiseInsteadOfSilentFailure
    = "UN_Check_CAGroup UN_Check_CA_ContrAgent UN_Check_CA_Repr UN_Check_Ctg_Ware UN_Check_Ware "
      "xxx_Group_Check_v2 BJ_TreeCheck APN_ObjDoIt APN_ObjDel APN_AccListDel DD_DayGetProp DD_MaxDay DD_MaxDay_Ex "
      "GetINV_Form INV_GetFormPrice INV_ExtPrice Inv_TimeGet "
      "Inv_InvWare Inv_InvGoods UN_InvCalc Inv_GetMN SetUserGroups SetMeasureBusiness SetReplBusiness CurrencyAdd_2 "
      "CurrencyEditRate Crn_URLAdd Crn_URLEdit ContrAgentAdd ContrAgentEdit ReprAdd ReprEdit CustRep_CatDel";

// Splits a list at its blanks into a set. Empty parts are skipped, so a trailing blank adds no
// empty name, and a name listed twice counts once.
std::set<std::string> words(const char* text)
{
    std::set<std::string> out;
    for (const QString& w : QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.insert(w.toStdString());
    return out;
}

std::string str(std::string_view s)
{
    return std::string(s);
}

const MemberDecl& decl(const char* name)
{
    const MemberDecl* m = findMember(std::string_view(name));
    EXPECT_NE(m, nullptr) << name;
    return *m;
}

// "param<-arg" for arguments, "param=source" for the server's own values.
std::string describe(const MemberDecl& m)
{
    std::string out;
    // The text follows the order in which resolveParams returns the parameters, so the expected
    // strings fix that order too.
    for (const ResolvedParam& p : resolveParams(m)) {
        if (!out.empty())
            out += ' ';
        out += p.param.toStdString();
        if (p.argIndex >= 0)
            out += "<-" + str(m.args[size_t(p.argIndex)].name);
        // The source is written independently of the argument, so a parameter may show both:
        // "@id_User<-id_User=login" means that the client has such an argument but the session's
        // user is sent in its place. A source not named here adds nothing, which is how a plain
        // argument looks.
        if (p.source == Source::LoginUser)
            out += "=login";
        else if (p.source == Source::Null)
            out += "=null";
        else if (p.source == Source::Int)
            out += "=" + std::to_string(p.value);
        else if (p.source == Source::True || p.source == Source::False)
            out += p.source == Source::True ? "=true" : "=false";
    }
    return out;
}

} // namespace

// Gathers the names from both tables and compares the sets, which finds a missing binding and a
// superfluous one alike. A member bound twice would vanish in the set, so the result of each
// insert is checked as well.
TEST(QortMembers, EveryDeclaredMemberHasExactlyOneBinding)
{
    std::set<std::string> declared, bound;
    for (const MemberDecl& m : allMembers())
        declared.insert(str(m.name));
    for (const MemberBinding& b : allBindings()) {
        EXPECT_TRUE(bound.insert(str(b.member)).second) << b.member;
        EXPECT_NE(findMember(b.member), nullptr) << b.member;
    }
    EXPECT_EQ(bound, declared);
    // The sets show only what the tables hold. This sends each declared name through findBinding,
    // so the lookup itself is checked too.
    for (const MemberDecl& m : allMembers())
        EXPECT_NE(findBinding(m.name), nullptr) << m.name;
}

// Builds the expected names from the lists above and compares them with the bindings in both
// directions: a member that newly raises fails, and so does one that no longer does. Changing a
// member's failure mode therefore means moving its name here.
TEST(QortMembers, RaisingMembersAreTheDocumentedOnesPlusTheDeletesAndTheMendedReads)
{
    std::set<std::string> expected = words(kLogAndRaise);
    // Counted before the other lists are added. A missing blank between two adjoining string
    // literals would fuse two names, and a repeated name would disappear in the set; either
    // changes the count.
    ASSERT_EQ(expected.size(), 95u);
    for (const auto& extra :
        {words(kDeleteByIdRaise), words(kRaiseInsteadOfSilentFailure), words(kOperationRefusalsRaise),
            words(kBufferRefusalsRaise), words(kDocumentSavesRaise), words(kConfirmationRaises)})
        expected.insert(extra.begin(), extra.end());

    std::set<std::string> logAndRaise, raiseNoLog;
    for (const MemberBinding& b : allBindings()) {
        if (b.failure == Failure::LogRaise)
            logAndRaise.insert(str(b.member));
        if (b.failure == Failure::RaiseNoLog)
            raiseNoLog.insert(str(b.member));
    }
    EXPECT_EQ(logAndRaise, expected);
    // These raise without a log entry. Both lists are complete, so a member moved from one of the
    // two modes to the other fails both comparisons.
    EXPECT_EQ(raiseNoLog,
        words("id_User FIO isPPP SetBaseName LC_SetBaseName BeginTruns CommitTrans RollbackTrans SetUserDetail_2 "
              "SHOWCONTIG"));
}

// Checks each rule against its member's declaration and requires the rows of a member to form one
// unbroken run. For rows of members A, A, B, A the fourth differs from the previous one, finds A
// already in seen and fails.
TEST(QortMembers, RulesNameDeclaredArgumentsAndStandTogether)
{
    std::set<std::string> seen;
    std::string previous;
    for (const ParamRule& r : allParamRules()) {
        SCOPED_TRACE(str(r.member) + " " + str(r.param) + " " + str(r.arg));
        const MemberDecl* m = findMember(r.member);
        ASSERT_NE(m, nullptr);
        if (str(r.member) != previous) {
            EXPECT_TRUE(seen.insert(str(r.member)).second) << "rules of a member are split";
            previous = str(r.member);
        }
        // A rule may leave arg empty, as for a parameter filled with null or a constant. A name
        // that is given must be a declared argument.
        if (!r.arg.empty()) {
            EXPECT_GE(m->argIndex(r.arg), 0);
        }
        // A Skip rule keeps a declared argument from being sent, so it names the argument and no
        // parameter. Rules with another source name a parameter, written with its leading "@".
        if (r.source == Source::Skip) {
            EXPECT_TRUE(r.param.empty());
            EXPECT_FALSE(r.arg.empty());
        } else {
            EXPECT_TRUE(r.param.starts_with("@"));
        }
        if (r.source == Source::Arg) {
            EXPECT_FALSE(r.arg.empty());
        }
        // The field holds argument names separated by commas. Its length is passed along because a
        // string_view need not end in a zero byte.
        for (const QString& other : QString::fromLatin1(r.others.data(), qsizetype(r.others.size()))
                                        .split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            EXPECT_GE(m->argIndex(other.toStdString()), 0) << other.toStdString();
        }
    }
    // A member may have both parameter rules and outputs. Without this reset the second walk would
    // report such a member's outputs as split.
    seen.clear();
    previous.clear();
    for (const OutputRule& o : allOutputRules()) {
        SCOPED_TRACE(str(o.member) + " " + str(o.arg));
        const MemberDecl* m = findMember(o.member);
        ASSERT_NE(m, nullptr);
        if (str(o.member) != previous) {
            EXPECT_TRUE(seen.insert(str(o.member)).second) << "outputs of a member are split";
            previous = str(o.member);
        }
        const int i = m->argIndex(o.arg);
        // Has to stop the test for an unknown name: -1 cast to size_t would index far outside args
        // in the next check.
        ASSERT_GE(i, 0);
        // An output travels back to the caller in the argument itself, which only a by-reference
        // argument can do.
        EXPECT_TRUE(m->args[size_t(i)].byReference());
    }
}

// Checks between the binding and the declaration that a wrong row would break.
TEST(QortMembers, BindingsAgreeWithTheirDeclarations)
{
    for (const MemberBinding& b : allBindings()) {
        SCOPED_TRACE(str(b.member));
        const MemberDecl& m = *findMember(b.member);
        const bool callsDatabase = b.call != Call::None && b.call != Call::Query;
        // For these members the procedure depends on the kind of object and comes from the kind
        // tables, so the binding's own procedure stays empty.
        const bool kindChosen = b.kindSwitch == KindSwitch::GroupKind || b.kindSwitch == KindSwitch::DocumentKind;
        // The equality works both ways: a database call without a procedure fails, and so does a
        // procedure named for a member that would not call it.
        EXPECT_EQ(callsDatabase && !kindChosen, !b.procedure.empty());
        // Members that can both add and change, and those that answer a new id, take the row's id
        // as their first argument. It must therefore exist and have a type that can hold a number.
        if (!b.changeProcedure.empty() || b.result == Result::NewIdOrOne || b.result == Result::NewIdOrConstant) {
            ASSERT_FALSE(m.args.empty());
            EXPECT_TRUE(m.args[0].type == ArgType::Int32 || m.args[0].type == ArgType::Variant);
            // The transfer document's save takes its id by reference.
            EXPECT_EQ(m.args[0].byReference(), b.member == "Doc_UPDUnEdit");
        }
        if (b.result == Result::ActNewIdOrConstant) {
            EXPECT_EQ(m.args[0].name, "Act");
        }
        // An answer read from a row needs the name of the field to read.
        if (b.result == Result::Field) {
            EXPECT_FALSE(b.field.empty());
        }
        // An opened call delivers rows, so its answer cannot be the procedure's return value.
        if (b.call == Call::Open) {
            EXPECT_NE(b.result, Result::ReturnValue);
        }
        if (m.result == ResultType::None) {
            EXPECT_EQ(b.result, Result::None);
        }
        if (m.result == ResultType::Boolean) {
            EXPECT_TRUE(b.result == Result::True || b.result == Result::Own);
        }
        // A member that answers nothing cannot return a failure value.
        if (b.failure == Failure::LogReturn) {
            EXPECT_NE(b.result, Result::None);
            EXPECT_NE(b.failValue, FailValue::None);
        }
        // The prefix is put before the reason in the raised text. A member that answers a failure
        // value raises nothing, so its prefix would be lost.
        if (!b.prefix.empty()) {
            EXPECT_NE(b.failure, Failure::LogReturn);
        }
        // Members without a database call send no parameters.
        if (b.call == Call::None) {
            EXPECT_TRUE(resolveParams(m).empty());
        }
        // Outputs filled from a row need a call that opens one.
        if (!outputRules(b.member).empty()) {
            EXPECT_EQ(b.call, Call::Open);
        }
    }
}

TEST(QortMembers, ParameterMapsOfRepresentativeMembers)
{
    struct Case {
        const char* member;
        const char* params;
    };
    // Each row is compared in full. For DoLogin the argument UserName goes out under another name,
    // @Login, while Password keeps its own. An argument that is absent from the text is not sent,
    // and one sent by mistake makes the comparison fail.
    const Case cases[] = {
        // renames and the AName default
        {"DoLogin", "@Login<-UserName @Password<-Password"},
        {"CAGroup_Add", "@id_business<-id_Bsn @Name<-AName @ShowInRoot<-ShowInRoot"},
        {"Acc_Edit",
            "@Id<-id_Acc @Name<-AccName @Bank<-Bank @id_business<-id_business @PrsnAccName<-PrsnAccName "
            "@CorrAccName<-CorrAccName @Inn<-INN @Bik<-BIK @Disabled<-Disabled @NeedSend<-NeedSend "
            "@id_Acc_Group<-id_Group @ShowInRoot<-ShowInRoot"},
        // unused kind arguments are not passed
        {"WareEdit",
            "@id_Goods<-AID @id_Ctg_Goods<-id_Ctg @Name<-AName @ShortName<-ShortName @BarCode<-BarCode "
            "@Disabled<-Disabled @id_Measure<-id_Measure @GTD<-GTD @Country<-Country "
            "@DocNomCode<-DocNomCode @DocPriceCode<-DocPriceCode @DocArt<-DocArt @DocNumber<-DocNumber"},
        // by-reference arguments are read back, not sent
        {"UNSel_ReprBsn_v2", "@ID<-Param1"},
        {"GetDefOrg", "@id_business<-id_business"},
        // the chosen user; the database checks who may assign another
        {"SetUserForOper", "@id_UserChecker<-id_User @id_Oper<-id_Oper"},
        // the session's user replaces the client's
        {"SnglObj_CA", "@id_User<-id_User=login"},
        {"DCh_CA_DeptAdd",
            "@id_business<-id_business @id_Repr<-id_Repr @S_RUB<-S_RUB @S_USD<-S_USD @S_EUR<-S_EUR "
            "@id_UserCreator=login"},
        // values of the server's own
        {"UN_AccSumm", "@id_Acc<-id_Acc @Date<-ADate @Id_Currency=null"},
        {"UN_BalanceForm_v2",
            "@id_business<-id_business @Date=null @isDeBug=false @ClosePeriod=true @CalcAll=false @Save=false"},
        {"BJ_OperRelEDIT", "@id_BJ_Obj<-id_BJ_Obj @id_BJ_Item<-id_BJ_Item @id_Oper<-id_Oper @id_OperRel=-1"},
        {"GetDoc_Num", "@DocType<-DocType @id_Bsn=null"},
        // the group family's kind-dependent parameters
        {"xxx_SetGrp", "@<object id><-AID @<group of object><-id_Group"},
        {"xxx_Group_Edit_v2", "@<group id><-id_Group @Name<-AName @ShowInRoot<-ShowInRoot @PID<-PID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const MemberDecl& m = decl(c.member);
        if (c.params) {
            EXPECT_EQ(describe(m), c.params);
        }
    }
    // The long headers send every argument, plus the nulls the header member leaves unset.
    const std::string add = describe(decl("OP_OperAdd_v2"));
    // For the long headers only the two ends are spelled out; the count below covers the middle.
    EXPECT_TRUE(add.starts_with("@OperVid<-OperVid @id_business<-id_business")) << add;
    EXPECT_TRUE(add.ends_with("@VatIn<-VatIn @AutoGen<-AutoGen @AddOldData=null @DateLocal=null @id_Replicator=null "
                              "@id_LC_Oper=null @RateInv=null"))
        << add;
    // 76 declared arguments plus the five trailing nulls AddOldData, DateLocal, id_Replicator,
    // id_LC_Oper and RateInv, 81 in all. An argument dropped from the middle would show here.
    EXPECT_EQ(resolveParams(decl("OP_OperAdd_v2")).size(), 76 + 5);
    EXPECT_TRUE(describe(decl("LC_OP_OperEdit_v2")).starts_with("@id_LC_OPer<-id_LC_Oper @OperVid<-OperVid"));
}

TEST(QortMembers, TransformsOfTheOptionalAndSpecialArguments)
{
    struct Case {
        const char* member;
        const char* arg;
        quint16 flags;
    };
    // The flags are bits and are compared as a whole, so a row must name all of them: PID of
    // xxx_Group_Add_v2 needs MinusOneToNull and IfExists together, and PNone expects no flag. The
    // same argument may differ between adding and changing, as id_Bsn does in CurrencyAdd_2 and
    // CurrencyEdit_2.
    const Case cases[] = {
        {"xxx_Group_Add_v2", "PID", MinusOneToNull | IfExists},
        {"xxx_Group_Add_v2", "ShowInRoot", IfExists},
        {"xxx_Group_Edit_v2", "ShowInRoot", PNone},
        {"xxx_SetGrp", "id_Group", MinusOneToNull},
        {"CurrencyAdd_2", "id_Bsn", MinusOneToNull},
        {"CurrencyEdit_2", "id_Bsn", PNone},
        {"CurrencyAdd_2", "DocCurPartName", MissingToNull},
        {"OP_OperEdit_v2", "AutoGen", MissingToFalse},
        {"OP_OperEdit_v2", "RowVersion", MissingToNull},
        {"Doc_Pay_InEdit", "id_Pay_In", KeyNonNegative},
        {"Doc_Pay_InEdit", "id_Doc_Org", NonPositiveToNull},
        {"Doc_WHOrdEdit", "id_Doc_Org", NonPositiveToNull},
        {"Doc_WHOrdEdit", "id_business", NonPositiveToNull},
        {"AP_CnstItemEdit", "id_CnstItem", KeyNonNegative},
        {"AP_CnstItemEdit", "id_business", KeyNegative},
        {"AP_ObjItemSummAdd", "id_ObjItemSumm", ChangeOnly},
        {"BJ_TreeEdit", "ExtID", AddOnly},
        {"BJ_ItemEdit", "AName", NullUnlessOthersNull},
        {"BJ_ItemEdit_v2", "id_BJ_Item", MinusOneToNull | IfExists},
        {"WareUnEdit", "Price", IfExists},
        {"BJ_Ch", "aid_User", UnlessNull},
        {"OP_OperSetCheckDate_v2", "id_UserChecker", UnlessNull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + "." + c.arg);
        const MemberDecl& m = decl(c.member);
        const int i = m.argIndex(c.arg);
        ASSERT_GE(i, 0);
        // resolveParams leaves out arguments that are not sent. Without this flag the loop would
        // match nothing for such an argument and the case would pass unchecked.
        bool found = false;
        for (const ResolvedParam& p : resolveParams(m))
            if (p.argIndex == i) {
                found = true;
                EXPECT_EQ(p.flags, c.flags);
            }
        EXPECT_TRUE(found);
    }
}

TEST(QortMembers, FailureTextsAndTimeouts)
{
    struct Case {
        const char* member;
        const char* text;
    };
    // The prefix brings its own separator, be it a dash, a full stop or a line break, and the
    // reason "нет" follows directly. CurrencyEdit_2 has no prefix, so its reason stands alone.
    const Case prefixed[] = {
        {"CA_ReprDel", "Ошибка при удалении - нет"},
        {"Acc_Del", "Ошибка при удалении счета - нет"},
        {"WareUnEdit", "Ошибка при создании - нет"},
        {"ContrAgentSetGrp", "Ошибка при перенесении контрагента в другую группу. нет"},
        {"CH_Checked", "Ошибка при визировании объекта. нет"},
        {"ExpSetID", "Ошибка при загрузке отчета - нет"},
        {"LC_OP_OperAdd_v2", "Произошла ощибка при сохранении операции\r\nнет"},
        {"BJ_ItemDel", "Ошибка при удалении группы - нет"},
        {"BJ_Copy", "Ошибка при копировании - нет"},
        {"CurrencyEdit_2", "нет"},
    };
    for (const Case& c : prefixed) {
        const MemberBinding* b = findBinding(c.member);
        ASSERT_NE(b, nullptr) << c.member;
        EXPECT_EQ(failureText(*b, QStringLiteral("нет")), QString::fromUtf8(c.text)) << c.member;
    }

    // The exceptions to the usual limit of 30 seconds. Bindings not named here must have exactly
    // 30, so a member given another limit has to be entered.
    const std::map<std::string, int> longer{{"CurrencyEdit_2", 180}, {"UN_BalanceForm_v2", 180}, {"Arc_OperAdd", 300},
        {"Arc_OperClear", 300}, {"BJ_Copy", 300}, {"Bsn_DellAll", 480}, {"DBREINDEX", 3600}};
    for (const MemberBinding& b : allBindings()) {
        const auto it = longer.find(str(b.member));
        EXPECT_EQ(timeoutSeconds(b), it == longer.end() ? 30 : it->second) << b.member;
    }
}

TEST(QortMembers, KindTablesMatchTheirMembers)
{
    ASSERT_EQ(groupKinds().size(), 4u);
    for (int objId = 0; objId < 4; ++objId)
        ASSERT_NE(groupKind(objId), nullptr);
    // Group kinds are numbered from 0 to 3 and document kinds from 1 to 10. The number just
    // outside either end must give a null pointer, not a neighbouring row.
    EXPECT_EQ(groupKind(4), nullptr);
    EXPECT_EQ(groupKind(-1), nullptr);
    EXPECT_EQ(groupKind(3)->idParam, "@id_WareHouse_Group");

    ASSERT_EQ(documentKinds().size(), 10u);
    EXPECT_EQ(documentKind(0), nullptr);
    ASSERT_NE(documentKind(10), nullptr);
    EXPECT_EQ(documentKind(11), nullptr);
    for (const DocumentKind& k : documentKinds()) {
        SCOPED_TRACE(str(k.saveMember));
        const MemberBinding* b = findBinding(k.saveMember);
        ASSERT_NE(b, nullptr);
        // The add and change procedures stand both in the save member's binding and in the kind
        // table. The two must stay equal, or the member and the kind would lead to different
        // procedures for the same document.
        EXPECT_EQ(b->procedure, k.add);
        EXPECT_EQ(b->changeProcedure, k.change);
        const MemberDecl& m = *findMember(k.saveMember);
        // The kind's id parameter is the save member's first argument with "@" before it, so an
        // argument named id_X requires "@id_X". Renaming either one alone breaks the match.
        EXPECT_EQ("@" + str(m.args[0].name), str(k.idParam));
    }
}
