/*
 * Holds, as constant tables, how members are carried out: the function to call, how arguments
 * become parameters, which fields of a row fill by-reference arguments, and what comes back on
 * success and failure. A hash index, built on the first lookup, maps a member name in any letter
 * case to its binding row and to its runs of parameter and output rows. The lookups match the
 * stages of a call: findBinding, resolveParams, outputRules, and failureText if it fails. Tables
 * and index do not change afterwards, so the returned pointers and spans stay valid while the
 * program runs.
 */
#include "QortMembers.h"

#include <QHash>

namespace qrt::server {

namespace {

// Short names for the table columns.
constexpr Call NoCall = Call::None;
// Stands beside results that need no row: the return value, a new id, a constant, nothing at all,
// or an answer made by the member's own code. Result::Field does not occur beside it, and no
// member with rows in kOutputRules uses it, since those rules need a row to read.
constexpr Call Exec = Call::Exec;
// For functions that hand back rows. The result then comes from a field, from whether there is a
// row, or merely from the opening, and kOutputRules can copy further fields of the first row.
// UNSel_CABsn does both: it returns id_business and also fills isOwn and id_CAGroup.
constexpr Call Open = Call::Open;
// Used by four deletes that name their function, by DocDel and by the five LNK members. The order
// of the list from resolveParams matters here, not just the names in it, so the declared arguments
// must stand in the order the function expects. A rule with an empty argument column would put its
// parameter at the end.
constexpr Call ByPos = Call::ByPosition;
// Both rows with it, SHOWCONTIG and DBREINDEX, leave the function column empty and set the
// own-code flag, as the tables hold no statement for them. Their TableName is skipped in
// kParamRules, so the table name does not turn into a parameter.
constexpr Call Query = Call::Query;
// The member itself returns nothing. The failure value beside it is None or AsSet; AsSet marks the
// members whose by-reference arguments carry the answer and keep their reset values when the call
// fails.
constexpr Result RNone = Result::None;
// Occurs only with Exec. Many of these rows are adds, but the row decides and not the member's
// name: xxx_Group_Edit_v2 and OP_BlockIt also give the function's return value, while
// OP_BuffAddItem and AP_OperAdd answer with a plain 1.
constexpr Result RetVal = Result::ReturnValue;
// Success is a fixed 1. The failure value beside it is -1 in every row but Inv_ProjectComment,
// which has 0, so a caller that tests for a result above zero handles both.
constexpr Result One = Result::One;
// For members that add and change through one name: the new id after an add, 1 after a change.
// Most of these rows name two functions, as Doc_AccountEdit does with its add and edit;
// WareUnEdit, Acc_Edit, MN_Edit, WH_Edit and BJ_ItemEdit_v2 leave both cases to a single function.
// A result of 1 alone does not prove that a change took place.
constexpr Result NewOr1 = Result::NewIdOrOne;
// Like NewIdOrOne, except that the fixed answer is the number in the row's result-value column.
// That number is 15 in all three rows that use it: AP_CnstItemEdit, APN_ObjEdit and
// APN_AccListEdit. A new row with this result has to fill that column as well.
constexpr Result NewOrC = Result::NewIdOrConstant;
// Also takes its constant from the result-value column: 10 for SetGroupDetail, 1 for the measure,
// business and replicator details, 0 for SetUserDetail_2. These five rows all set the own-code
// flag, so a change to one of them has to be checked against that member's code too.
constexpr Result ActNew = Result::ActNewIdOrConstant;
// Answers 1 when the opened set has a row. The same row usually feeds kOutputRules: GetDefOrg says
// whether there is an organisation and fills nine arguments from it. Arc_OperLastBal has no output
// rows and gives only the answer.
constexpr Result IfRow = Result::OneIfRow;
// The reverse of OneIfRow: here 1 stands for an empty set. The UN_Check members,
// xxx_Group_Check_v2 and BJ_TreeCheck use it, all of them with LogRaise. Exchanging the two
// results in a row would turn the member's answer round without any error to show it.
constexpr Result IfNoRow = Result::OneIfNoRow;
// Success needs only the opening, not a row, so 1 does not prove that anything was found.
// PL_GetAccSum over an empty set still answers 1, with TotalSum at its reset value of 0. Callers
// have to judge by the by-reference arguments.
constexpr Result Opened = Result::OneOnceOpened;
// Gives back one field of the row, named in the result-field column and converted as the next
// column says. The name has to be the one the function uses in its rows: GetCASumm reads OperSumm,
// UN_AccSummByCur reads Summ. All such rows are Open, apart from SHOWCONTIG, a Query that reads
// ScanDensity.
constexpr Result Field = Result::Field;
// The five LNK members answer true instead of 1 and have False as their failure value, so their
// callers get a boolean either way.
constexpr Result RTrue = Result::True;
// The tables do not describe the answer; the member's own code makes it. Each row with this result
// sets the own-code flag, but the flag also occurs without it: CurByID has own code and still
// answers by OneIfRow.
constexpr Result ROwn = Result::Own;
// The caller learns of the failure from the returned value and not from an error. For that reason
// each row with it names a failure value other than None, and the caller has to test for that
// value.
constexpr Failure LogRet = Failure::LogReturn;
// The failure reaches the caller as an error. Changing a row between this and LogReturn changes
// what clients see: OP_OperSetCheckDate logs and returns -1, while OP_OperSetCheckDate_v2 raises.
// Every row with a prefix text is of this kind, because the prefix introduces the message of that
// error.
constexpr Failure LogRaise = Failure::LogRaise;
// An error without a log entry. All rows with it carry the own-code flag: the session properties
// and settings, the three transaction members, SetUserDetail_2 and SHOWCONTIG.
constexpr Failure Raise = Failure::RaiseNoLog;
// Neither an error nor a value tells the caller about the failure, which is why these rows pair it
// with Result::None. Six of them read fields into by-reference arguments, where the reset values
// are the only sign; BJ_ObjEdit2 and BJ_Copy2 make no call at all.
constexpr Failure LogOnly = Failure::LogNothing;
// No value is given on failure, because the member has no result or, in SetUserDetail_2 and
// SHOWCONTIG, because the failure is raised as an error instead.
constexpr FailValue FNone = FailValue::None;
// Stands against the fixed 1 in many rows and against an id in others, as in GetFirstRepr. The
// number has a related use on the way in: parameters flagged MinusOneToNull, such as @PID of
// xxx_Group_Add_v2, treat a passed -1 as null.
constexpr FailValue M1 = FailValue::MinusOne;
// Found on sums and prices, on the login and password checks, on Rights_GetUserRights and on
// Inv_ProjectComment. UN_AccSummByCur and Rights_GetUserRights log and return, so a 0 from them
// can stand for a failed call as well as for a real zero; only the log tells the two apart.
constexpr FailValue Zero = FailValue::Zero;
// For results where no ordinary value could stand for a failure, such as dates, prices, document
// numbers and the row version. GetMeasureName has it too, although it reads Name as text like the
// getters that fall back to empty text, so a caller of that member must be ready for null.
constexpr FailValue FNull = FailValue::Null;
// Keeps the name getters textual even when they fail, so GetAccName and its neighbours always
// answer with a string. The three OP_OperList members have it as well, but with LogRaise, so there
// the failure also arrives as an error.
constexpr FailValue ETxt = FailValue::EmptyText;
// Belongs to the members with a boolean answer, the five LNK rows and isPPP, and keeps the type of
// the result the same on failure as on success.
constexpr FailValue FFalse = FailValue::False;
// Leaves the by-reference arguments as they were set before the call. This works because every
// output row of the six members using it has a reset value: after a failed Get_AccInfos, AName is
// empty text and id_business is -1. A new output row for one of these members needs a reset value
// too.
constexpr FailValue AsSet = FailValue::AsSet;
// Serves as a filler in many binding rows. The columns are filled by position, so a row that needs
// a time-out, the own-code flag or a kind switch must write out this column first, even with an
// empty result field. BJ_Copy, for one, has it only to reach its 300 seconds.
constexpr As AsVar = As::Variant;
// Used for names, and also for numbers that are kept as text: GetOperNum returns OperNum this way,
// and BsnNumByID puts Num into Param2 as text.
constexpr As AsTxt = As::Text;
// For keys and counts that the caller wants as whole numbers. One field can be read in two ways by
// different members: id_business is an Int for UNSel_AccBsn and a Variant for SnglObj_Acc, so a
// change in one row must not be copied blindly to the other.
constexpr As AsInt = As::Int;
// For sums and prices, and for the ScanDensity of SHOWCONTIG. Several costing members, such as
// GetINV_Form with Price and UN_InvCalc with SummOper, leave the column out instead and so take
// the default conversion of MemberBinding.
constexpr As AsDbl = As::Double;
// Occurs only in kOutputRules, for isOwn of UNSel_CABsn, UNSel_ReprBsn and UNSel_ReprBsn_v2. No
// member returns a field as a boolean; the LNK members take theirs from Result::True.
constexpr As AsBool = As::Bool;
// One row uses it, RP_WHStateDates_Get for DateCreate. Rows that read StartDate or VirtDate, such
// as BJ_ObjDateStart and DD_MaxDay, leave the conversion at the default.
constexpr As AsDate = As::Date;
// The function column is empty in these rows, because ObjID picks the function from kGroupKinds
// when the call is made. With ObjID 2, xxx_Group_Del_v2 stands for MN_Group_Del_v2 and its id
// parameter is @id_Manufact_Group. ObjID itself is skipped in kParamRules for all five members, so
// it chooses the function without being sent to it.
constexpr KindSwitch KGroup = KindSwitch::GroupKind;
// DocDel alone has it. Its AType picks the delete function from kDocumentKinds, 3 giving Doc_AFDel
// and 10 giving Doc_UPDDel, and is not passed on. The id parameter has another name for each kind,
// which suits a call by position.
constexpr KindSwitch KDoc = KindSwitch::DocumentKind;
// On CtgByID and WareAdd, whose AType is skipped as a parameter. Unlike the other two switches it
// chooses no function: the rows name theirs, PL_Ctg_GoodsGetProp and PL_GoodsAdd, and there is no
// second one for another kind.
constexpr KindSwitch KZero = KindSwitch::KindZeroOnly;
// The value comes from the argument named in the same row. Such a row is needed only where the
// default parameter name does not fit, as with id_WHGroup going to @id_WareHouse_Group, or where a
// flag has to be attached, as with the IfExists rows of WareUnEdit.
constexpr Source SArg = Source::Arg;
// The user of the session goes into the parameter in place of what the client passed. Where the
// row names an argument, as id_User in SnglObj_Acc, that argument is matched and its value
// replaced; where the column is empty, as in OP_BuffAdd, the parameter is added. UnlessNull, on
// OP_OperSetCheckDate and BJ_Ch, makes a null argument the exception.
constexpr Source SLogin = Source::LoginUser;
// For parameters the member has no argument for; all rows with it leave the argument column empty,
// so they join the end of the list. OP_OperAdd_v2 sends five of them, from @AddOldData to
// @RateInv, and OP_OperEdit_v2 sends @RateInv alone.
constexpr Source SNull = Source::Null;
// Only @ClosePeriod of UN_BalanceForm_v2 has it. Together with the null @Date and the three False
// parameters it fixes the mode in which that member runs its function; these five rows name no
// argument, so the values are set here and not by the client.
constexpr Source STrue = Source::True;
// Used for @isDeBug, @CalcAll and @Save of UN_BalanceForm_v2, which are sent outright instead of
// being left to whatever the function does without them.
constexpr Source SFalse = Source::False;
// Sends the whole number in the value column. BJ_ObjEdit_v2 calls the same two functions as
// BJ_ObjEdit and differs from it in the tables by sending @Ver as 2, flagged IfExists.
// BJ_OperRelEDIT sends -1 as @id_OperRel.
constexpr Source SInt = Source::Int;
// Takes an argument out of the call. Without its row the default naming would send it: TableName
// of SHOWCONTIG would become @TableName. The row must name the argument, because resolveParams
// tests for Skip only while it goes through the declared arguments; the parameter column stays
// empty.
constexpr Source SSkip = Source::Skip;
// A reset is what a by-reference argument holds before the call, and so what the caller finds when
// there is no row. Null is the most frequent choice, as for all eight arguments of
// Doc_ReprGetProp, and lets the caller tell a missing row from an empty text.
constexpr Reset RNull = Reset::Null;
// A state of its own beside Null, used for Price and ID_Cur of PL_GetDefsGoods.
// PL_GetDefPriceGoods resets arguments of the same names to Null. Clients may test for one or the
// other, so the two cannot be exchanged freely.
constexpr Reset REmpty = Reset::Empty;
// Gives AName of BsnByID, CA_CAGetProp and Get_AccInfos a string even when no row is found.
// CtgByID and CurByID also read AName as text but name no reset, so the default of OutputRule
// applies to them.
constexpr Reset REmptyText = Reset::EmptyText;
// For id_Bsn of CA_CAGetProp, TotalAmount of PL_GetDefPriceGoods and TotalSum of PL_GetAccSum.
// Each of these is read as Int or Double, so the argument holds a number whether or not a row was
// found.
constexpr Reset RZero = Reset::Zero;
// Only id_business of Get_AccInfos starts from -1. CA_CAGetProp starts its id_Bsn from 0, so a
// caller that looks for a missing business has to test for a different number after each of the
// two.
constexpr Reset RMinusOne = Reset::MinusOne;
// Only isOwn of UNSel_CABsn has it, so without a row that argument reads as not own. UNSel_ReprBsn
// and its v2 member fill an isOwn too, but with no reset of their own.
constexpr Reset RFalse = Reset::False;

// Texts put before the database message.
constexpr std::string_view kErrLogin = "Ошибка при подключени к базе ";
// failureText joins prefix and message with nothing between them, so the dash and the last space
// must stay in the text. Shared by six deletes: CA_ContrAgentDel, CA_ReprDel, PL_Ctg_GoodsDel,
// PL_GoodsDel, MN_Del and WH_Del.
constexpr std::string_view kErrDelete = "Ошибка при удалении - ";
// For Acc_Del alone. The MN_Del and WH_Del rows near it have the general delete text.
constexpr std::string_view kErrDeleteAccount = "Ошибка при удалении счета - ";
// Used by BJ_TreeDel and BJ_ItemDel. Deletes through xxx_Group_Del_v2 have no prefix and raise the
// database message as it comes.
constexpr std::string_view kErrDeleteGroup = "Ошибка при удалении группы - ";
// A row has a single prefix for both of its functions, so this text also stands before a failed
// change: BJ_ObjEdit has it for errors of BJ_ObjAdd and BJ_ObjEdit alike. Wording that must tell
// the two apart cannot come from this column.
constexpr std::string_view kErrCreate = "Ошибка при создании - ";
// For BJ_Copy only. BJ_Copy2 has no function to call and therefore no text.
constexpr std::string_view kErrCopy = "Ошибка при копировании - ";
// Ends in a full stop and a space instead of a dash, so the database message follows as a sentence
// of its own. Only ContrAgentSetGrp has it; moves made through xxx_SetGrp carry no prefix.
constexpr std::string_view kErrMoveCA = "Ошибка при перенесении контрагента в другую группу. ";
// For CH_Checked, which raises. CH_Deleted, its neighbour in the table, logs and returns -1, so it
// has no use for a prefix.
constexpr std::string_view kErrVisa = "Ошибка при визировании объекта. ";
// For ExpSetID, whose function is xxx_SetID; the prefix tells the user which step of the work
// failed, as the member's name would not.
constexpr std::string_view kErrLoadReport = "Ошибка при загрузке отчета - ";
// The line break at the end puts the database message on a line of its own. Used by
// LC_OP_OperAdd_v2 and LC_OP_OperEdit_v2; OP_OperAdd_v2 and OP_OperEdit_v2 raise without a prefix.
constexpr std::string_view kErrSaveOper = "Произошла ощибка при сохранении операции\r\n";

// clang-format off

// One row per member: member, function (the add function of a pair), change function, call, result,
// failure, failure value, [prefix, result field, field as, result value, time-out, own code, kind switch].
constexpr MemberBinding kBindings[] = {
    // Session: login, properties, connection settings and transactions
    {"DoLogin",                     "USR_WhoIAm",                  "",                   Open,   ROwn,    LogRaise, Zero,   kErrLogin,         "",            AsVar,  0,  0,   true},
    {"id_User",                     "",                            "",                   NoCall, ROwn,    Raise,    FNull,  "",                "",            AsVar,  0,  0,   true},
    {"ConfirmPassword",             "USR_CheckPassword",           "",                   Exec,   ROwn,    LogRaise, Zero,   "",                "",            AsVar,  0,  0,   true},
    {"FIO",                         "",                            "",                   NoCall, ROwn,    Raise,    ETxt,   "",                "",            AsVar,  0,  0,   true},
    {"isPPP",                       "",                            "",                   NoCall, ROwn,    Raise,    FFalse, "",                "",            AsVar,  0,  0,   true},
    {"SetBaseName",                 "",                            "",                   NoCall, RNone,   Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    {"LC_SetBaseName",              "",                            "",                   NoCall, RNone,   Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    {"BeginTruns",                  "",                            "",                   NoCall, RNone,   Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    {"CommitTrans",                 "",                            "",                   NoCall, RNone,   Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    {"RollbackTrans",               "",                            "",                   NoCall, RNone,   Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    // Lookups: object to business, display names, single objects, account sums
    {"UNSel_AccBsn",                "UNSel_AccBsn",                "",                   Open,   IfRow,   LogRet,   M1},
    {"UNSel_WHBsn",                 "UNSel_WHBsn",                 "",                   Open,   IfRow,   LogRet,   M1},
    {"UNSel_ManufBsn",              "UNSel_ManufBsn",              "",                   Open,   IfRow,   LogRet,   M1},
    {"UNSel_CABsn",                 "UNSel_CABsn",                 "",                   Open,   Field,   LogRet,   M1,     "",                "id_business", AsInt},
    {"UNSel_ReprBsn",               "UNSel_ReprBsn",               "",                   Open,   Field,   LogRet,   M1,     "",                "id_business", AsInt},
    {"UNSel_ReprBsn_v2",            "UNSel_ReprBsn",               "",                   Open,   IfRow,   LogRet,   M1},
    {"UNSel_PL_GoodsInf",           "UNSel_PL_GoodsInf",           "",                   Open,   Field,   LogRet,   M1,     "",                "id_business", AsInt},
    {"GetAccName",                  "GetName_Acc",                 "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetAccGroupName",             "GetName_AccGroup",            "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetWHName",                   "GetName_WH",                  "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetWHGroupName",              "GetName_WHGroup",             "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetCAName",                   "GetName_CA",                  "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetCAGroupName",              "GetName_CAGroup",             "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetMNName",                   "GetName_MN",                  "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetReprName",                 "GetName_Repr",                "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"GetMeasureName",              "ADM_GetMeasureInfo_v2",       "",                   Open,   Field,   LogRet,   FNull,  "",                "Name",        AsTxt,  0,  0,   true},
    {"GetBsnCur",                   "ADM_GetBusinessesInfo",       "",                   Open,   Field,   LogRet,   M1,     "",                "id_Currency", AsInt},
    {"SnglObj_Acc",                 "SnglObj_Acc",                 "",                   Open,   IfRow,   LogRet,   M1},
    {"SnglObj_CA",                  "SnglObj_CA",                  "",                   Open,   IfRow,   LogRet,   M1},
    {"SnglObj_MN",                  "SnglObj_MN",                  "",                   Open,   IfRow,   LogRet,   M1},
    {"SnglObj_wh",                  "SnglObj_wh",                  "",                   Open,   IfRow,   LogRet,   M1},
    {"UN_AccSumm",                  "UN_AccSumm",                  "",                   Open,   ROwn,    LogRet,   ETxt,   "",                "",            AsVar,  0,  0,   true},
    {"UN_AccSummByCur",             "UN_AccSumm",                  "",                   Open,   Field,   LogRet,   Zero,   "",                "Summ",        AsDbl},
    // Administration: rights, business lookups, detail records, business erasure, table maintenance
    {"Rights_GetUserRights",        "Rights_GetUserRights",        "",                   Exec,   RetVal,  LogRet,   Zero},
    {"Rights_GetFuncName",          "Rights_GetFuncName",          "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"BsnByID",                     "Dict_GetBusinessesProp",      "",                   Open,   IfRow,   LogRet,   M1},
    {"BsnNumByID",                  "UN_BusinessGetNum",           "",                   Open,   IfRow,   LogRet,   M1},
    {"SetGroupDetail",              "ADM_SetGroupInfo",            "",                   Exec,   ActNew,  LogRet,   M1,     "",                "",            AsVar,  10, 0,   true},
    {"SetMeasureDetail",            "ADM_SetMeasureInfo",          "",                   Exec,   ActNew,  LogRaise, M1,     "",                "",            AsVar,  1,  0,   true},
    {"SetBusinessDetail",           "ADM_SetBusinessesInfo",       "",                   Exec,   ActNew,  LogRet,   M1,     "",                "",            AsVar,  1,  0,   true},
    {"SetReplicatorDetail",         "ADM_SetReplicatorInfo",       "",                   Exec,   ActNew,  LogRet,   M1,     "",                "",            AsVar,  1,  0,   true},
    {"SetUserDetail_2",             "ADM_SetUserInfo",             "",                   Exec,   ActNew,  Raise,    FNone,  "",                "",            AsVar,  0,  0,   true},
    {"SetUserGroups",               "ADM_SetUserGroups",           "",                   Exec,   RNone,   LogRaise, FNone},
    {"SetMeasureBusiness",          "ADM_SetMeasureBus",           "",                   Exec,   RNone,   LogRaise, FNone},
    {"SetReplBusiness",             "ADM_SetReplBus",              "",                   Exec,   RNone,   LogRaise, FNone},
    {"SetCurid_Bsn",                "Crn_2_SetCurid_Bsn",          "",                   Exec,   One,     LogRaise, M1},
    {"Bsn_DellAll",                 "Bsn_DellAll",                 "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  480},
    {"Bsn_BlockBusiness",           "Bsn_BlockBusiness",           "",                   Exec,   One,     LogRet,   M1},
    {"SHOWCONTIG",                  "",                            "",                   Query,  Field,   Raise,    FNone,  "",                "ScanDensity", AsDbl,  0,  0,   true},
    {"DBREINDEX",                   "",                            "",                   Query,  One,     LogRet,   M1,     "",                "",            AsVar,  0,  3600, true},
    // Counterparties, counterparty groups and representatives
    {"CAGroup_Add",                 "CA_CAGroup_Add",              "",                   Exec,   RetVal,  LogRet,   M1},
    {"CAGroup_Edit",                "CA_CAGroup_Edit",             "",                   Exec,   One,     LogRet,   M1},
    {"CAGroup_Del",                 "CA_CAGroup_Del",              "",                   Exec,   One,     LogRet,   M1},
    {"UN_Check_CAGroup",            "UN_Check_CAGroup",            "",                   Open,   IfNoRow, LogRaise, M1},
    {"CA_CAGroupGetProp",           "CA_CAGroupGetProp",           "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"ContrAgentAdd",               "CA_ContrAgentAdd",            "",                   Exec,   RetVal,  LogRaise, M1},
    {"ContrAgentEdit",              "CA_ContrAgentEdit",           "",                   Exec,   One,     LogRaise, M1},
    {"ContrAgentSetGrp",            "CA_ContrAgentSetGrp",         "",                   Exec,   One,     LogRaise, M1,     kErrMoveCA},
    {"CA_ContrAgentDel",            "CA_ContrAgentDel",            "",                   ByPos,  One,     LogRaise, M1,     kErrDelete},
    {"UN_Check_CA_ContrAgent",      "UN_Check_CA_ContrAgent",      "",                   Open,   IfNoRow, LogRaise, M1},
    {"CA_CAGetProp",                "CA_ContrAgentGetProp",        "",                   Open,   RNone,   LogOnly,  AsSet},
    {"GetCASumm",                   "UN_CASumm",                   "",                   Open,   Field,   LogRaise, Zero,   "",                "OperSumm",    AsDbl},
    {"ReprAdd",                     "CA_ReprAdd",                  "",                   Exec,   RetVal,  LogRaise, M1},
    {"ReprEdit",                    "CA_ReprEdit",                 "",                   Exec,   One,     LogRaise, M1},
    {"ReprAdd_LC",                  "CA_LC_ReprAdd",               "",                   Exec,   RetVal,  LogRet,   M1},
    {"ReprEdit_LC",                 "CA_LC_ReprEdit",              "",                   Exec,   One,     LogRet,   M1},
    {"CA_ReprDel",                  "CA_ReprDel",                  "",                   ByPos,  One,     LogRaise, M1,     kErrDelete},
    {"UN_Check_CA_Repr",            "UN_Check_CA_Repr",            "",                   Open,   IfNoRow, LogRaise, M1},
    {"GetFirstRepr",                "CA_GetFirstRepr",             "",                   Open,   Field,   LogRaise, M1,     "",                "id_Repr",     AsInt},
    // Goods and goods categories
    {"Ctg_GoodsAdd",                "PL_Ctg_GoodsAdd",             "",                   Exec,   RetVal,  LogRet,   M1},
    {"Ctg_GoodsEdit",               "PL_Ctg_GoodsEdit",            "",                   Exec,   One,     LogRet,   M1},
    {"CtgByID",                     "PL_Ctg_GoodsGetProp",         "",                   Open,   IfRow,   LogRet,   M1,     "",                "",            AsVar,  0,  0,   true,  KZero},
    {"PL_Ctg_GoodsDel",             "PL_Ctg_GoodsDel",             "",                   ByPos,  One,     LogRaise, M1,     kErrDelete},
    {"UN_Check_Ctg_Ware",           "UN_Check_Ctg_Ware_Goods",     "",                   Open,   IfNoRow, LogRaise, M1},
    {"PL_UN_WareCtgGetProp",        "PL_UN_WareCtgGetProp",        "",                   Open,   Field,   LogRet,   ETxt,   "",                "Name",        AsTxt},
    {"PL_GetDefsGoods",             "PL_GetDefsGoods",             "",                   Open,   IfRow,   LogRet,   M1},
    {"PL_GetDefPriceGoods",         "PL_GetDefPriceGoods",         "",                   Open,   Opened,  LogRet,   M1},
    {"WareAdd",                     "PL_GoodsAdd",                 "",                   Exec,   RetVal,  LogRet,   M1,     "",                "",            AsVar,  0,  0,   true,  KZero},
    {"WareEdit",                    "PL_GoodsEdit",                "",                   Exec,   One,     LogRet,   M1},
    {"WareUnEdit",                  "PL_GoodsUNEdit",              "",                   Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"PL_GoodsDel",                 "PL_GoodsDel",                 "",                   ByPos,  One,     LogRaise, M1,     kErrDelete},
    {"UN_Check_Ware",               "UN_Check_Ware_Goods",         "",                   Open,   IfNoRow, LogRaise, M1},
    {"CheckGoods",                  "UNSel_PL_GoodsExists",        "",                   Open,   Field,   LogRet,   M1,     "",                "ID",          AsInt},
    {"UN_Sel_PL_GoodsCtg",          "UN_Sel_PL_GoodsCtg",          "",                   Open,   Field,   LogRet,   M1,     "",                "ID",          AsInt},
    {"PL_WareMeasureGet",           "PL_WareMeasureGet",           "",                   Open,   Opened,  LogRet,   M1},
    {"PL_WareNameGet",              "UN_WareName",                 "",                   Open,   Opened,  LogRet,   M1},
    {"GetWateCtg",                  "UN_WareCtgName",              "",                   Open,   Field,   LogRet,   FNull,  "",                "Name"},
    {"PL_LastPrice",                "PL_LastPrice",                "",                   Open,   Field,   LogRaise, Zero,   "",                "PriceOper",   AsDbl},
    {"PL_Ctg_Goods_COPY",           "PL_Ctg_Goods_COPY",           "",                   Exec,   One,     LogRet,   M1},
    // Accounts, warehouses, production units and the four group kinds
    {"xxx_Group_Check_v2",          "",                            "",                   Open,   IfNoRow, LogRaise, M1,     "",                "",            AsVar,  0,  0,   false, KGroup},
    {"xxx_Group_Add_v2",            "",                            "",                   Exec,   RetVal,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   false, KGroup},
    {"xxx_Group_Edit_v2",           "",                            "",                   Exec,   RetVal,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   false, KGroup},
    {"xxx_Group_Del_v2",            "",                            "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  0,   false, KGroup},
    {"xxx_SetGrp",                  "",                            "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  0,   false, KGroup},
    {"Acc_Edit",                    "Acc_Edit",                    "",                   Exec,   NewOr1,  LogRet,   M1},
    {"Acc_Del",                     "Acc_Del",                     "",                   Exec,   One,     LogRaise, M1,     kErrDeleteAccount},
    {"MN_Edit",                     "MN_Edit",                     "",                   Exec,   NewOr1,  LogRet,   M1},
    {"MN_Del",                      "MN_Del",                      "",                   Exec,   One,     LogRaise, M1,     kErrDelete},
    {"WH_Edit",                     "WH_Edit",                     "",                   Exec,   NewOr1,  LogRet,   M1},
    {"WH_Del",                      "WH_Del",                      "",                   Exec,   One,     LogRaise, M1,     kErrDelete},
    {"UN_ShowInRoot",               "UN_ShowInRoot",               "",                   Exec,   One,     LogRet,   M1},
    {"GetWH",                       "ADM_GetWhouseInfo",           "",                   Open,   IfRow,   LogRaise, M1},
    {"Get_AccInfos",                "GetName_Acc",                 "",                   Open,   RNone,   LogOnly,  AsSet},
    {"PL_GetAccSum",                "PL_GetAccSum",                "",                   Open,   Opened,  LogRet,   M1},
    // Currencies and rate sources
    {"CurByID",                     "Crn_CurrencyByID",            "",                   Open,   IfRow,   LogRet,   M1,     "",                "",            AsVar,  0,  0,   true},
    {"CurrencyAdd_2",               "Crn_2_CurrencyAdd",           "",                   Exec,   RetVal,  LogRaise, M1},
    {"CurrencyEdit_2",              "Crn_2_CurrencyEdit",          "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  180},
    {"CurrencyEditRate",            "Crn_CurrencyEditRate",        "",                   Exec,   One,     LogRaise, M1},
    {"Crn_URLAdd",                  "Crn_URLAdd",                  "",                   Exec,   RetVal,  LogRaise, M1},
    {"Crn_URLEdit",                 "Crn_URLEdit",                 "",                   Exec,   One,     LogRaise, M1},
    {"Crn_URLDel",                  "Crn_URLDel",                  "",                   Exec,   One,     LogRaise, M1},
    // New-object review and relinking
    {"CH_Checked",                  "CH_Checked",                  "",                   Exec,   One,     LogRaise, M1,     kErrVisa},
    {"CH_Deleted",                  "CH_Deleted",                  "",                   Exec,   One,     LogRet,   M1},
    {"LNK_Acc",                     "LNK_Acc",                     "",                   ByPos,  RTrue,   LogRet,   FFalse},
    {"LNK_Warehouse",               "LNK_Warehouse",               "",                   ByPos,  RTrue,   LogRet,   FFalse},
    {"LNK_Repr",                    "LNK_Repr",                    "",                   ByPos,  RTrue,   LogRet,   FFalse},
    {"LNK_Manufact",                "LNK_Manufact",                "",                   ByPos,  RTrue,   LogRet,   FFalse},
    {"LNK_Goods",                   "LNK_Goods",                   "",                   ByPos,  RTrue,   LogRet,   FFalse},
    // Operations: headers, states, visas, buffers, distributions, extra data. The
    // members of the editors raise a refusal with the database's reason.
    {"OP_OperAdd_v2",               "OP_OperAdd_v2",               "",                   Exec,   RetVal,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"OP_OperEdit_v2",              "OP_OperEdit_v2",              "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"OP_EmptyAdd",                 "OP_EmptyOperAdd",             "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_EmptyEdit",                "OP_EmptyOperEdit",            "",                   Exec,   One,     LogRaise, M1},
    {"OP_OperDel",                  "OP_OperDel",                  "",                   Exec,   One,     LogRaise, M1},
    {"OP_OperSetOperState",         "OP_OperSetOperState",         "",                   Exec,   One,     LogRet,   M1},
    {"OP_OperSetOperState_v2",      "OP_OperSetOperState_v2",      "",                   Exec,   One,     LogRaise, M1},
    {"OP_OperSetCheckDate",         "OP_OperSetCheckDate",         "",                   Exec,   One,     LogRet,   M1},
    {"OP_OperSetCheckDate_v2",      "OP_OperSetCheckDate_v2",      "",                   Exec,   One,     LogRaise, M1},
    {"OP_OperDelCheckDate",         "OP_OperDelCheckDate",         "",                   Exec,   One,     LogRet,   M1},
    {"OP_OperDelCheckDate_v2",      "OP_OperDelCheckDate_v2",      "",                   Exec,   One,     LogRaise, M1},
    {"SetUserForOper",              "OP_OperSetUser",              "",                   Exec,   One,     LogRet,   M1},
    {"OP__SetKoeff",                "OP__SetKoeff",                "",                   Exec,   One,     LogRet,   M1},
    {"OP_ReplaceDate_CH",           "OP_ReplaceDate_CH",           "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_BlockIt",                  "OP_BlockIt",                  "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_OperGetEditID",            "OP_OperGetEditID",            "",                   Open,   Field,   LogRaise, M1,     "",                "id_Oper",     AsInt},
    {"GetOperNum",                  "OP_OperGetProp",              "",                   Open,   Field,   LogRet,   ETxt,   "",                "OperNum",     AsTxt},
    {"OP_DoOk",                     "OP_DoOk",                     "",                   Exec,   One,     LogRaise, M1},
    {"OP_DoCancel",                 "OP_DoCancel",                 "",                   Exec,   One,     LogRaise, M1},
    {"OP_BuffAdd",                  "OP_BuffAdd",                  "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_BuffEdit",                 "OP_BuffEdit",                 "",                   Exec,   One,     LogRaise, M1},
    {"OP_BuffDel",                  "OP_BuffDel",                  "",                   Exec,   One,     LogRaise, M1},
    {"OP_BuffAddItem",              "OP_BuffAddItem",              "",                   Exec,   One,     LogRaise, M1},
    {"OP_BuffAddList",              "OP_BuffAddList",              "",                   Exec,   RetVal,  LogRaise, M1},
    {"WZ_RequireCleared",           "WZ_RequireCleared",           "",                   Exec,   One,     LogRaise, M1},
    {"AP_GenRecord",                "AP_GenRecord",                "",                   Exec,   One,     LogRaise, M1},
    {"WZ_RequireReturnWithin",      "WZ_RequireReturnWithin",      "",                   Exec,   One,     LogRaise, M1},
    {"OP_OperRowVersion",           "OP_OperRowVersion",           "",                   Open,   Field,   LogRaise, FNull,  "",                "RowVersion",  AsVar},
    {"OP_FuncDistribAdd",           "OP_FuncDistribAdd",           "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_FuncDistribEdit",          "OP_FuncDistribEdit",          "",                   Exec,   One,     LogRaise, M1},
    {"OP_FuncDistribDel",           "OP_FuncDistribDel",           "",                   Exec,   One,     LogRaise, M1},
    {"OP_FormalDistribAdd",         "OP_FormalDistribAdd",         "",                   Exec,   RetVal,  LogRaise, M1},
    {"OP_FormalDistribEdit",        "OP_FormalDistribEdit",        "",                   Exec,   One,     LogRaise, M1},
    {"OP_FormalDistribDel",         "OP_FormalDistribDel",         "",                   Exec,   One,     LogRaise, M1},
    {"OP_Oper_ExtDataNamesEdit",    "OP_Oper_ExtDataNamesEdit",    "",                   Exec,   One,     LogRet,   M1},
    {"OP_OperExtDataEdit_v2",       "OP_OperExtDataEdit_v2",       "",                   Exec,   One,     LogRet,   M1},
    {"OP_OperWareAdd_BackToCA",     "OP_OperWareAdd_BackToCA",     "",                   Exec,   One,     LogRaise, M1},
    {"OffPayment",                  "__OffPayment",                "",                   Exec,   One,     LogRet,   M1},
    {"ExpSetID",                    "xxx_SetID",                   "",                   Exec,   One,     LogRaise, M1,     kErrLoadReport},
    {"Imp_Oper_UnEdit",             "Imp_Oper_UnEdit",             "",                   Exec,   RetVal,  LogRet,   M1},
    // Local copies of operations and objects
    {"LC_OP_OperAdd_v2",            "LC_OP_OperAdd_v2",            "",                   Exec,   RetVal,  LogRaise, M1,     kErrSaveOper},
    {"LC_OP_OperEdit_v2",           "LC_OP_OperEdit_v2",           "",                   Exec,   One,     LogRaise, M1,     kErrSaveOper},
    {"LC_OP_EmptyAdd",              "LC_OP_EmptyOperAdd",          "",                   Exec,   RetVal,  LogRet,   M1},
    {"LC_OP_EmptyEdit",             "LC_OP_EmptyOperEdit",         "",                   Exec,   One,     LogRet,   M1},
    {"LC_OP_DEL",                   "LC_OP_OperDel",               "",                   Exec,   One,     LogRet,   M1},
    {"LC_OP_OperSetCheckDate",      "OP_LC_OperSetCheckDate",      "",                   Exec,   One,     LogRet,   M1},
    {"LC_OP_OperDelCheckDate",      "OP_LC_OperDeltCheckDate",     "",                   Exec,   One,     LogRet,   M1},
    // Journal: bulk changes over the selected operations; the refused ones come back as text
    {"OP_OperListSetCheckDate",      "OP_OperListSetCheckDate",     "",                   Open,   Field,   LogRaise, ETxt,   "",                "OP_OperListSetCheckDate",AsTxt},
    {"OP_OperListDelCheckDate",      "OP_OperListDelCheckDate",     "",                   Open,   Field,   LogRaise, ETxt,   "",                "OP_OperListDelCheckDate",AsTxt},
    {"OP_OperListDel",               "OP_OperListDel",              "",                   Open,   Field,   LogRaise, ETxt,   "",                "OP_OperListDel",AsTxt},
    {"LC_Acc_Add",                  "LC_Acc_Add",                  "",                   Exec,   RetVal,  LogRet,   M1},
    {"LC_Acc_Edit",                 "LC_Acc_Edit",                 "",                   Exec,   One,     LogRet,   M1},
    {"LC_WH_Add",                   "LC_WH_Add",                   "",                   Exec,   RetVal,  LogRet,   M1},
    {"LC_WH_Edit",                  "LC_WH_Edit",                  "",                   Exec,   One,     LogRet,   M1},
    {"LC_MN_Add",                   "LC_MN_Add",                   "",                   Exec,   RetVal,  LogRet,   M1},
    {"LC_MN_Edit",                  "LC_MN_Edit",                  "",                   Exec,   One,     LogRet,   M1},
    // Operation archive
    {"Arc_OperAdd",                 "Arc_OperAdd",                 "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  300},
    {"Arc_OperLastBal",             "Arc_OperLastBal",             "",                   Open,   IfRow,   LogRaise, M1},
    {"Arc_OperClear",               "Arc_OperClear",               "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  300},
    {"Arc_OldOperCount",            "Arc_OldOperCount",            "",                   Open,   IfRow,   LogRet,   M1},
    {"Arc_OP_OperAdd",              "Arc_OP_OperAdd",              "",                   Exec,   RetVal,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"Arc_OP_OperWareAdd",          "Arc_OP_OperWareAdd",          "",                   Exec,   RetVal,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    // Data exchange: imported operations and find-or-create steps
    {"DCh_Oper",                    "DCh_Oper",                    "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_OperWare",                "DCh_OperWare",                "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_Oper_LC",                 "DCh_LC_Oper",                 "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_OperWare_LC",             "DCh_LC_OperWare",             "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_Oper_Impex",              "DCh_Oper_Impex",              "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_MeasureAdd",              "DCh_MeasureAdd",              "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_WareHouseAdd",            "DCh_WareHouseAdd",            "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_WareGoodsAdd",            "DCh_WareGoodsAdd",            "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_WareAmountAdd",           "DCh_WareAmountAdd",           "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_ReprAdd",                 "DCh_ReprAdd",                 "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_CA_DeptAdd",              "DCh_CA_DeptAdd",              "",                   Exec,   RetVal,  LogRet,   M1},
    {"DCh_WareAmount_IMP",          "DCh_WareAmount_IMP",          "",                   Exec,   RetVal,  LogRet,   M1},
    // Documents: save members by kind, delete, requisites, numbers
    {"Doc_Pay_InEdit",              "Doc_Pay_InAdd",               "Doc_Pay_InEdit",     Exec,   NewOr1,  LogRaise, M1},
    {"Doc_ActClEdit",               "Doc_ActClAdd",                "Doc_ActClEdit",      Exec,   NewOr1,  LogRaise, M1},
    {"Doc_AccountEdit",             "Doc_AccountAdd",              "Doc_AccountEdit",    Exec,   NewOr1,  LogRaise, M1},
    {"Doc_FinalActEdit",            "Doc_FinalActAdd",             "Doc_FinalActEdit",   Exec,   NewOr1,  LogRaise, M1},
    {"Doc_WarrantEdit",             "Doc_WarrantAdd",              "Doc_WarrantEdit",    Exec,   NewOr1,  LogRaise, M1},
    {"Doc_WHOrdEdit",               "Doc_WHOrdAdd",                "Doc_WHOrdEdit",      Exec,   NewOr1,  LogRaise, M1},
    {"Doc_InvoiceEdit",             "Doc_InvoiceAdd",              "Doc_InvoiceEdit",    Exec,   NewOr1,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"Doc_AFEdit",                  "Doc_AFAdd",                   "Doc_AFEdit",         Exec,   NewOr1,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"Doc_WBillEdit",               "Doc_WBillAdd",                "Doc_WBillEdit",      Exec,   NewOr1,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"Doc_UPDUnEdit",               "Doc_UPDAdd",                  "Doc_UPDEdit",        Exec,   NewOr1,  LogRaise, M1,     "",                "",            AsVar,  0,  0,   true},
    {"DocDel",                      "",                            "",                   ByPos,  One,     LogRet,   M1,     "",                "",            AsVar,  0,  0,   true,  KDoc},
    {"Doc_ReprGetProp",             "Doc_ReprGetProp",             "",                   Open,   RNone,   LogOnly,  AsSet},
    {"Doc_GoodsGetProp",            "Doc_GoodsGetProp",            "",                   Open,   RNone,   LogOnly,  AsSet},
    {"GetDoc_Num2",                 "GetDoc_Num",                  "",                   Exec,   RetVal,  LogRet,   FNull},
    {"GetDoc_Num",                  "GetDoc_Num",                  "",                   Exec,   RetVal,  LogRet,   FNull},
    {"Doc_MeasureOKEI",             "Doc_MeasureOKEI",             "",                   Open,   Field,   LogRet,   FNull,  "",                "OKEI"},
    // Document organisations and the document dictionary
    {"Doc_OrgEdit",                 "Doc_OrgAdd",                  "Doc_OrgEdit",        Exec,   NewOr1,  LogRaise, M1},
    {"Doc_OrgDel",                  "Doc_OrgDel",                  "",                   Exec,   One,     LogRaise, M1},
    {"GetDefOrg",                   "Doc_OrgGetDef",               "",                   Open,   IfRow,   LogRet,   M1},
    {"Doc_OrgBankGetDef",           "Doc_OrgBankGetDef",           "",                   Open,   Opened,  LogRet,   M1},
    {"DocDictEdit",                 "Doc_DictAdd",                 "Doc_DictEdit",       Exec,   NewOr1,  LogRaise, M1},
    {"DocDictDel",                  "Doc_DictDel",                 "",                   Exec,   One,     LogRet,   M1},
    {"DocDictSetDef",               "Doc_DictSetDef",              "",                   Exec,   One,     LogRet,   M1},
    {"Doc_DictUNSetDef",            "Doc_DictUNSetDef",            "",                   Exec,   One,     LogRet,   M1},
    // Budgets: budgets, sections, items, order, copying, remainders, operation relations
    {"BJ_ObjEdit",                  "BJ_ObjAdd",                   "BJ_ObjEdit",         Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"BJ_ObjEdit_v2",               "BJ_ObjAdd",                   "BJ_ObjEdit",         Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"BJ_TreeEdit",                 "BJ_TreeAdd",                  "BJ_TreeEdit",        Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"BJ_ItemEdit",                 "BJ_ItemAdd",                  "BJ_ItemEdit",        Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"BJ_ItemEdit_v2",              "BJ_ItemEdit_v2",              "",                   Exec,   NewOr1,  LogRaise, M1,     kErrCreate},
    {"BJ_ObjDel",                   "BJ_ObjDel",                   "",                   Exec,   One,     LogRaise, M1},
    {"BJ_TreeDel",                  "BJ_TreeDel",                  "",                   Exec,   One,     LogRaise, M1,     kErrDeleteGroup},
    {"BJ_ItemDel",                  "BJ_ItemDel",                  "",                   Exec,   One,     LogRaise, M1,     kErrDeleteGroup},
    {"BJ_TreeGetProp",              "BJ_TreeGetProp",              "",                   Open,   RNone,   LogRaise, FNone},
    {"BJ_TreeCheck",                "BJ_TreeCheck",                "",                   Open,   IfNoRow, LogRaise, M1},
    {"BJ_ObjDateStart",             "BJ_ObjProp",                  "",                   Open,   Field,   LogRaise, FNull,  "",                "StartDate"},
    {"BJ_ItemSetOrdNum",            "BJ_ItemSetOrdNum",            "",                   Exec,   One,     LogRaise, M1},
    {"BJ_TreeSetOrdNum",            "BJ_TreeSetOrdNum",            "",                   Exec,   One,     LogRaise, M1},
    {"BJ_Copy",                     "BJ_Copy",                     "",                   Exec,   One,     LogRaise, M1,     kErrCopy,          "",            AsVar,  0,  300},
    {"BJ_Ch",                       "BJ_Obj_SetCh",                "",                   Exec,   One,     LogRaise, M1},
    {"BJ_ItemEdit_Check",           "BJ_ItemEdit_Check",           "",                   Exec,   One,     LogRaise, M1},
    {"BJ_SetInitial",               "BJ_SetInitial",               "",                   Exec,   One,     LogRaise, M1},
    {"BJ_OperRelEDIT",              "BJ_OperRelEDIT",              "",                   Exec,   RNone,   LogRaise, FNone},
    {"BJ_ObjEdit2",                 "",                            "",                   NoCall, RNone,   LogOnly,  FNone},
    {"BJ_Copy2",                    "",                            "",                   NoCall, RNone,   LogOnly,  FNone},
    // Posting rules, constants and accruals
    {"AP_ObjEdit",                  "AP_ObjAdd",                   "AP_ObjEdit",         Exec,   NewOr1,  LogRaise, M1},
    {"AP_ObjItemEdit",              "AP_ObjItemAdd",               "AP_ObjItemEdit",     Exec,   NewOr1,  LogRaise, M1},
    {"AP_ObjItemSummAdd",           "AP_ObjItemSummAdd",           "AP_ObjItemSummEdit", Exec,   RetVal,  LogRaise, M1},
    {"AP_CnstItemEdit",             "AP_CnstItemAdd",              "AP_CnstItemEdit",    Exec,   NewOrC,  LogRaise, M1,     "",                "",            AsVar,  15},
    {"APN_ObjEdit",                 "APN_ObjAdd",                  "APN_ObjEdit",        Exec,   NewOrC,  LogRaise, M1,     "",                "",            AsVar,  15},
    {"APN_AccListEdit",             "APN_AccListAdd",              "APN_AccListEdit",    Exec,   NewOrC,  LogRaise, M1,     "",                "",            AsVar,  15},
    {"AP_ObjDel",                   "AP_ObjDel",                   "",                   Exec,   One,     LogRaise, M1},
    {"AP_CondClear",                "AP_CondClear",                "",                   Exec,   One,     LogRaise, M1},
    {"AP_CondAdd",                  "AP_CondAdd",                  "",                   Exec,   One,     LogRaise, M1},
    {"AP_ObjItemDel",               "AP_ObjItemDel",               "",                   Exec,   One,     LogRaise, M1},
    {"AP_OperClear",                "AP_OperDel",                  "",                   Exec,   One,     LogRaise, M1},
    {"AP_OperAdd",                  "AP_OperAdd",                  "",                   Exec,   One,     LogRaise, M1},
    {"APOperSort",                  "AP_OperSort",                 "",                   Exec,   RNone,   LogRaise, FNone},
    {"AP_CnstItemDel",              "AP_CnstItemDel",              "",                   Exec,   One,     LogRaise, M1},
    {"AP_CnstGetProp",              "AP_CnstGetProp",              "",                   Open,   RNone,   LogOnly,  AsSet},
    {"APN_ObjDel",                  "APN_ObjDel",                  "",                   Exec,   RNone,   LogRaise, FNone},
    {"APN_AccListDel",              "APN_AccListDel",              "",                   Exec,   RNone,   LogRaise, FNone},
    {"APN_ObjDoIt",                 "APN_ObjDoIt",                 "",                   Exec,   RNone,   LogRaise, FNone},
    // Production costing
    {"GetINV_Form",                 "GetINV_Form",                 "",                   Open,   Field,   LogRaise, FNull,  "",                "Price"},
    {"INV_GetFormPrice",            "INV_GetFormPrice",            "",                   Open,   Field,   LogRaise, FNull,  "",                "PriceOper"},
    {"INV_ExtPrice",                "INV_ExtPrice",                "",                   Open,   Field,   LogRaise, FNull,  "",                "Price"},
    {"Inv_TimeGet",                 "Inv_TimeGet",                 "",                   Open,   Field,   LogRaise, FNull,  "",                "SumVal"},
    {"Inv_InvWare",                 "Inv_InvWare",                 "",                   Open,   Field,   LogRaise, FNull,  "",                "AmountOper"},
    {"Inv_InvGoods",                "Inv_InvGoods",                "",                   Open,   Field,   LogRaise, FNull,  "",                "AmountOper"},
    {"UN_InvCalc",                  "Inv_InvCalc",                 "",                   Open,   Field,   LogRaise, FNull,  "",                "SummOper"},
    {"Inv_GetMN",                   "Inv_GetMN",                   "",                   Open,   Field,   LogRaise, FNull,  "",                "id_Manufact"},
    {"INV_LinesPrice",              "INV_LinesPrice",              "",                   Open,   RNone,   LogOnly,  AsSet},
    {"Getid_Project",               "Inv_ProjectGetMax",           "",                   Open,   Field,   LogRet,   M1,     "",                "id_Project"},
    {"Inv_ProjectEdit",             "Inv_ProjectAdd",              "Inv_ProjectEdit",    Exec,   NewOr1,  LogRaise, M1},
    {"Inv_ProjectDel",              "Inv_ProjectDel",              "",                   Exec,   RNone,   LogRaise, FNone},
    {"Inv_ProjectSetCheckDate",     "Inv_ProjectSetCheckDate",     "",                   Exec,   RNone,   LogRaise, FNone},
    {"Inv_ProjectSetCheckDateFact", "Inv_ProjectSetCheckDateFact", "",                   Exec,   RNone,   LogRaise, FNone},
    {"Inv_ProjectComment",          "Inv_ProjectComment",          "",                   Exec,   One,     LogRet,   Zero},
    {"INV_FormEdit",                "INV_FormEdit",                "",                   Exec,   One,     LogRaise, M1},
    {"Inv_DictAdd",                 "Inv_DictAdd",                 "",                   Exec,   RetVal,  LogRaise, M1},
    // Operational day, messages and report support
    {"DD_DayOpen",                  "DD_DayOpen",                  "",                   Exec,   RetVal,  LogRaise, M1},
    {"DD_DayClose",                 "DD_DayClose",                 "",                   Exec,   One,     LogRaise, M1},
    {"DD_Cancel",                   "DD_Cancel",                   "",                   Exec,   One,     LogRaise, M1},
    {"DD_DayGetProp",               "DD_DayGetProp",               "",                   Open,   Field,   LogRaise,  FNull,  "",                "VirtDate"},
    {"DD_MaxDay",                   "DD_MaxDay",                   "",                   Open,   Field,   LogRaise,  FNull,  "",                "VirtDate"},
    {"DD_MaxDay_Ex",                "DD_MaxDay_Ex",                "",                   Open,   Field,   LogRaise,  FNull,  "",                "VirtDate"},
    {"MSG_Add",                     "MSG_Add",                     "",                   Exec,   RetVal,  LogRet,   M1},
    {"MSG_Edit",                    "MSG_Edit",                    "",                   Exec,   One,     LogRet,   M1},
    {"MSG_SetClosed",               "MSG_SetClosed",               "",                   Exec,   One,     LogRet,   M1},
    {"MSG_SetWasRead",              "MSG_SetWasRead",              "",                   Exec,   One,     LogRet,   M1},
    {"UN_BalanceForm_v2",           "UN_BalanceForm_v2",           "",                   Exec,   One,     LogRaise, M1,     "",                "",            AsVar,  0,  180},
    {"RP_WHStateDates_Get",         "RP_WHStateDates_Get",         "",                   Open,   Field,   LogRet,   FNull,  "",                "DateCreate",  AsDate},
    {"CustRep_RepGetProp",          "CustRep_RepGetProp",          "",                   Open,   Field,   LogRet,   FNull,  "",                "RepName"},
    {"CustRep_CatAdd",              "CustRep_CatAdd",              "",                   Exec,   RetVal,  LogRaise, M1},
    {"CustRep_CatDel",              "CustRep_CatDel",              "",                   Exec,   RNone,   LogRaise, FNone},
};

// Parameter rules: member, parameter, argument, source, flags, [value, other arguments].
// Rows of one member stand together.
constexpr ParamRule kParamRules[] = {
    {"DoLogin",                     "@Login",              "UserName",       SArg,   PNone},
    {"DoLogin",                     "@Password",           "Password",       SArg,   PNone},
    {"SetBaseName",                 "",                    "AName",          SSkip,  PNone},
    {"SetBaseName",                 "",                    "AUserName",      SSkip,  PNone},
    {"SetBaseName",                 "",                    "APassword",      SSkip,  PNone},
    {"LC_SetBaseName",              "",                    "AName",          SSkip,  PNone},
    {"UNSel_AccBsn",                "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_WHBsn",                 "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_ManufBsn",              "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_CABsn",                 "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_ReprBsn",               "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_ReprBsn_v2",            "@ID",                 "Param1",         SArg,   PNone},
    {"UNSel_PL_GoodsInf",           "@ID",                 "Param1",         SArg,   PNone},
    {"GetWHGroupName",              "@id_WareHouse_Group", "id_WHGroup",     SArg,   PNone},
    {"GetCAName",                   "@id_ContrAgent",      "id_Ca",          SArg,   PNone},
    {"GetMNName",                   "@ID_MN",              "id_MN",          SArg,   PNone},
    {"GetBsnCur",                   "@id",                 "id_Bsn",         SArg,   PNone},
    {"SnglObj_Acc",                 "@id_User",            "id_User",        SLogin, PNone},
    {"SnglObj_CA",                  "@id_User",            "id_User",        SLogin, PNone},
    {"SnglObj_MN",                  "@id_User",            "id_User",        SLogin, PNone},
    {"SnglObj_wh",                  "@id_User",            "id_User",        SLogin, PNone},
    {"UN_AccSumm",                  "@Date",               "ADate",          SArg,   PNone},
    {"UN_AccSumm",                  "@Id_Currency",        "",               SNull,  PNone},
    {"UN_AccSummByCur",             "@Date",               "ADate",          SArg,   PNone},
    {"Rights_GetUserRights",        "@id_User",            "id_User",        SLogin, PNone},
    {"BsnByID",                     "@Id",                 "ID",             SArg,   PNone},
    {"BsnNumByID",                  "@id_business",        "AID",            SArg,   PNone},
    {"SetGroupDetail",              "@Id",                 "ID",             SArg,   PNone},
    {"SetGroupDetail",              "@Name",               "GroupName",      SArg,   PNone},
    {"SetMeasureDetail",            "@Id",                 "ID",             SArg,   PNone},
    {"SetMeasureDetail",            "@Name",               "MeasureName",    SArg,   PNone},
    {"SetBusinessDetail",           "@Id",                 "ID",             SArg,   PNone},
    {"SetBusinessDetail",           "@Name",               "BusinessName",   SArg,   PNone},
    {"SetReplicatorDetail",         "@Id",                 "ID",             SArg,   PNone},
    {"SetReplicatorDetail",         "@Name",               "ReplicatorName", SArg,   PNone},
    {"SetUserDetail_2",             "@Id",                 "ID",             SArg,   PNone},
    {"SetUserDetail_2",             "@PassWord",           "Password",       SArg,   PNone},
    {"SetUserGroups",               "@Id_User",            "ID",             SArg,   PNone},
    {"SetMeasureBusiness",          "@id_Measure",         "ID",             SArg,   PNone},
    {"SetReplBusiness",             "@id_Replicator",      "ID",             SArg,   PNone},
    {"Bsn_DellAll",                 "@id_User",            "",               SLogin, PNone},
    {"SHOWCONTIG",                  "",                    "TableName",      SSkip,  PNone},
    {"DBREINDEX",                   "",                    "TableName",      SSkip,  PNone},
    {"CAGroup_Add",                 "@id_business",        "id_Bsn",         SArg,   PNone},
    {"CAGroup_Edit",                "@id_CAGroup",         "ID",             SArg,   PNone},
    {"CAGroup_Del",                 "@id_CAGroup",         "ID",             SArg,   PNone},
    {"Ctg_GoodsAdd",                "@id_BaseCtg_Goods",   "id_BaseCtg",     SArg,   PNone},
    {"Ctg_GoodsEdit",               "@id_Ctg_Goods",       "id_Ctg",         SArg,   PNone},
    {"Ctg_GoodsEdit",               "@id_BaseCtg_Goods",   "id_BaseCtg",     SArg,   PNone},
    {"CtgByID",                     "",                    "AType",          SSkip,  PNone},
    {"CtgByID",                     "@id_Ctg",             "ID",             SArg,   PNone},
    {"UN_Check_Ctg_Ware",           "",                    "WareType",       SSkip,  PNone},
    {"PL_GetDefsGoods",             "@ID_Ctg",             "AID_Ctg",        SArg,   PNone},
    {"PL_GetDefPriceGoods",         "@ID",                 "AID_Ctg",        SArg,   PNone},
    {"PL_GetDefPriceGoods",         "@ID_Warehouse",       "id_Warehouse",   SArg,   IfExists},
    {"WareAdd",                     "",                    "AType",          SSkip,  PNone},
    {"WareAdd",                     "@id_Ctg_Goods",       "id_Ctg",         SArg,   PNone},
    {"WareEdit",                    "",                    "AType",          SSkip,  PNone},
    {"WareEdit",                    "@id_Goods",           "AID",            SArg,   PNone},
    {"WareEdit",                    "@id_Ctg_Goods",       "id_Ctg",         SArg,   PNone},
    {"WareUnEdit",                  "@id_Goods",           "id_Goods",       SArg,   IfExists},
    {"WareUnEdit",                  "@Id_Ctg_Goods",       "Id_Ctg_Goods",   SArg,   IfExists},
    {"WareUnEdit",                  "@Name",               "AName",          SArg,   IfExists},
    {"WareUnEdit",                  "@ShortName",          "ShortName",      SArg,   IfExists},
    {"WareUnEdit",                  "@BarCode",            "BarCode",        SArg,   IfExists},
    {"WareUnEdit",                  "@Disabled",           "Disabled",       SArg,   IfExists},
    {"WareUnEdit",                  "@id_Measure",         "id_Measure",     SArg,   IfExists},
    {"WareUnEdit",                  "@GTD",                "GTD",            SArg,   IfExists},
    {"WareUnEdit",                  "@Country",            "Country",        SArg,   IfExists},
    {"WareUnEdit",                  "@DocNomCode",         "DocNomCode",     SArg,   IfExists},
    {"WareUnEdit",                  "@DocPriceCode",       "DocPriceCode",   SArg,   IfExists},
    {"WareUnEdit",                  "@DocArt",             "DocArt",         SArg,   IfExists},
    {"WareUnEdit",                  "@DocNumber",          "DocNumber",      SArg,   IfExists},
    {"WareUnEdit",                  "@Price",              "Price",          SArg,   IfExists},
    {"UN_Check_Ware",               "",                    "WareType",       SSkip,  PNone},
    {"CheckGoods",                  "@BarCode",            "Param1",         SArg,   PNone},
    {"UN_Sel_PL_GoodsCtg",          "@ID",                 "AID",            SArg,   PNone},
    {"PL_WareNameGet",              "@id_goods",           "id_Goods",       SArg,   PNone},
    {"GetWateCtg",                  "@id_goods",           "id_Goods",       SArg,   PNone},
    {"xxx_Group_Check_v2",          "",                    "ObjID",          SSkip,  PNone},
    {"xxx_Group_Check_v2",          "@PID",                "PID",            SArg,   MinusOneToNull|IfExists},
    {"xxx_Group_Add_v2",            "",                    "ObjID",          SSkip,  PNone},
    {"xxx_Group_Add_v2",            "@ShowInRoot",         "ShowInRoot",     SArg,   IfExists},
    {"xxx_Group_Add_v2",            "@PID",                "PID",            SArg,   MinusOneToNull|IfExists},
    {"xxx_Group_Edit_v2",           "",                    "ObjID",          SSkip,  PNone},
    {"xxx_Group_Edit_v2",           kGroupIdParam,         "id_Group",       SArg,   PNone},
    {"xxx_Group_Edit_v2",           "@PID",                "PID",            SArg,   MinusOneToNull|IfExists},
    {"xxx_Group_Del_v2",            "",                    "ObjID",          SSkip,  PNone},
    {"xxx_Group_Del_v2",            kGroupIdParam,         "id_Group",       SArg,   PNone},
    {"xxx_SetGrp",                  "",                    "ObjID",          SSkip,  PNone},
    {"xxx_SetGrp",                  kMoveObjectParam,      "AID",            SArg,   PNone},
    {"xxx_SetGrp",                  kMoveGroupParam,       "id_Group",       SArg,   MinusOneToNull},
    {"Acc_Edit",                    "@Id",                 "id_Acc",         SArg,   PNone},
    {"Acc_Edit",                    "@Name",               "AccName",        SArg,   PNone},
    {"Acc_Edit",                    "@Inn",                "INN",            SArg,   PNone},
    {"Acc_Edit",                    "@Bik",                "BIK",            SArg,   PNone},
    {"Acc_Edit",                    "@id_Acc_Group",       "id_Group",       SArg,   PNone},
    {"Acc_Del",                     "@ID_Acc",             "id_Acc",         SArg,   PNone},
    {"MN_Edit",                     "@Name",               "ManufactName",   SArg,   PNone},
    {"MN_Edit",                     "@id_Manufact_Group",  "id_Group",       SArg,   PNone},
    {"MN_Del",                      "@ID_Manufact",        "id_MN",          SArg,   PNone},
    {"WH_Edit",                     "@ID_WareHouse",       "id_Warehouse",   SArg,   PNone},
    {"WH_Edit",                     "@ID_WareHouse_Group", "id_Group",       SArg,   PNone},
    {"WH_Del",                      "@ID_WareHouse",       "id_WH",          SArg,   PNone},
    {"GetWH",                       "@Id",                 "ID",             SArg,   PNone},
    {"PL_GetAccSum",                "@ID",                 "id_Acc",         SArg,   PNone},
    {"CurByID",                     "@Id_Currency",        "ID",             SArg,   PNone},
    {"CurrencyAdd_2",               "@Value",              "AValue",         SArg,   PNone},
    {"CurrencyAdd_2",               "@id_Bsn",             "id_Bsn",         SArg,   MinusOneToNull},
    {"CurrencyAdd_2",               "@DocCurPartName",     "DocCurPartName", SArg,   MissingToNull},
    {"CurrencyEdit_2",              "@Value",              "AValue",         SArg,   PNone},
    {"CurrencyEdit_2",              "@DocCurPartName",     "DocCurPartName", SArg,   MissingToNull},
    {"Crn_URLEdit",                 "@Id_URL",             "ID",             SArg,   PNone},
    {"CH_Checked",                  "@ID",                 "AID",            SArg,   PNone},
    {"CH_Deleted",                  "@ID",                 "AID",            SArg,   PNone},
    {"CH_Deleted",                  "@ObjID",              "AObjID",         SArg,   PNone},
    {"OP_OperAdd_v2",               "@AutoGen",            "AutoGen",        SArg,   MissingToFalse},
    {"OP_OperAdd_v2",               "@AddOldData",         "",               SNull,  PNone},
    {"OP_OperAdd_v2",               "@DateLocal",          "",               SNull,  PNone},
    {"OP_OperAdd_v2",               "@id_Replicator",      "",               SNull,  PNone},
    {"OP_OperAdd_v2",               "@id_LC_Oper",         "",               SNull,  PNone},
    {"OP_OperAdd_v2",               "@RateInv",            "",               SNull,  PNone},
    {"OP_OperEdit_v2",              "@AutoGen",            "AutoGen",        SArg,   MissingToFalse},
    {"OP_OperEdit_v2",              "@RowVersion",         "RowVersion",     SArg,   MissingToNull},
    {"OP_OperEdit_v2",              "@RateInv",            "",               SNull,  PNone},
    {"OP_OperSetCheckDate",         "@id_UserChecker",     "id_UserChecker", SLogin, UnlessNull},
    {"OP_OperSetCheckDate_v2",      "@id_UserChecker",     "id_UserChecker", SLogin, UnlessNull},
    {"SetUserForOper",              "@id_UserChecker",     "id_User",        SArg,   PNone},
    {"OP_BuffAdd",                  "@id_User",            "",               SLogin, PNone},
    {"OP_Oper_ExtDataNamesEdit",    "@Type",               "AType",          SArg,   PNone},
    {"OP_Oper_ExtDataNamesEdit",    "@Visible",            "AVisible",       SArg,   PNone},
    {"OP_OperExtDataEdit_v2",       "@Type",               "AType",          SArg,   PNone},
    {"OffPayment",                  "@id_CA",              "id_Ca",          SArg,   PNone},
    {"Imp_Oper_UnEdit",             "@id_User",            "",               SLogin, IfExists},
    {"Imp_Oper_UnEdit",             "@id_Bsn",             "id_Bsn",         SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@OperDate",           "OperDate",       SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@Summ",               "Summ",           SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@Narr",               "Narr",           SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@ReprName",           "ReprName",       SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@OperType",           "OperType",       SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@OperNum",            "OperNum",        SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@OperNum2",           "OperNum2",       SArg,   IfExists},
    {"Imp_Oper_UnEdit",             "@Acc",                "Acc",            SArg,   IfExists},
    {"LC_OP_OperEdit_v2",           "@id_LC_OPer",         "id_LC_Oper",     SArg,   PNone},
    {"LC_Acc_Edit",                 "@id_Acc",             "AID",            SArg,   PNone},
    {"LC_WH_Edit",                  "@id_Warehouse",       "AID",            SArg,   PNone},
    {"LC_MN_Edit",                  "@id_Manufact",        "AID",            SArg,   PNone},
    {"Arc_OperAdd",                 "@Date",               "ADate",          SArg,   PNone},
    {"Arc_OperAdd",                 "@id_User",            "id_User",        SLogin, PNone},
    {"Arc_OP_OperAdd",              "",                    "V",              SSkip,  PNone},
    {"Arc_OP_OperWareAdd",          "",                    "V",              SSkip,  PNone},
    {"DCh_Oper_Impex",              "@id_UserCreator",     "",               SLogin, PNone},
    {"DCh_WareAmountAdd",           "@id_UserCreator",     "",               SLogin, PNone},
    {"DCh_CA_DeptAdd",              "@id_UserCreator",     "",               SLogin, PNone},
    {"DCh_WareAmount_IMP",          "@id_UserCreator",     "",               SLogin, PNone},
    {"Doc_Pay_InEdit",              "@id_Pay_In",          "id_Pay_In",      SArg,   KeyNonNegative},
    {"Doc_Pay_InEdit",              "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_ActClEdit",               "@id_ActCl",           "id_ActCl",       SArg,   KeyNonNegative},
    {"Doc_ActClEdit",               "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_AccountEdit",             "@id_Account",         "id_Account",     SArg,   KeyNonNegative},
    {"Doc_AccountEdit",             "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_FinalActEdit",            "@id_FinalAct",        "id_FinalAct",    SArg,   KeyNonNegative},
    {"Doc_FinalActEdit",            "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_WarrantEdit",             "@id_Warrant",         "id_Warrant",     SArg,   KeyNonNegative},
    {"Doc_WarrantEdit",             "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_WarrantEdit",             "@PspDate",            "Pspdate",        SArg,   PNone},
    {"Doc_WarrantEdit",             "@Post",               "APost",          SArg,   PNone},
    {"Doc_WHOrdEdit",               "@id_WHOrd",           "id_WHOrd",       SArg,   KeyNonNegative},
    {"Doc_WHOrdEdit",               "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_WHOrdEdit",               "@id_business",        "id_business",    SArg,   NonPositiveToNull},
    {"Doc_InvoiceEdit",             "@id_invoice",         "id_invoice",     SArg,   KeyNonNegative},
    {"Doc_InvoiceEdit",             "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_InvoiceEdit",             "",                    "V",              SSkip,  PNone},
    {"Doc_AFEdit",                  "@id_AF",              "id_AF",          SArg,   KeyNonNegative},
    {"Doc_AFEdit",                  "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_AFEdit",                  "",                    "V",              SSkip,  PNone},
    {"Doc_WBillEdit",               "@id_WBill",           "id_WBill",       SArg,   KeyNonNegative},
    {"Doc_WBillEdit",               "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_WBillEdit",               "",                    "V",              SSkip,  PNone},
    {"Doc_UPDUnEdit",               "@id_UPD",             "id_UPD",         SArg,   KeyNonNegative},
    {"Doc_UPDUnEdit",               "@id_Doc_Org",         "id_Doc_Org",     SArg,   NonPositiveToNull},
    {"Doc_UPDUnEdit",               "",                    "V",              SSkip,  PNone},
    {"DocDel",                      "",                    "AType",          SSkip,  PNone},
    {"GetDoc_Num",                  "@id_Bsn",             "",               SNull,  PNone},
    {"Doc_MeasureOKEI",             "@ID_Measure",         "id_Measure",     SArg,   PNone},
    {"Doc_OrgEdit",                 "@id_Doc_Org",         "id_Doc_Org",     SArg,   KeyNonNegative},
    {"DocDictEdit",                 "@id_DD",              "ID",             SArg,   KeyNonNegative},
    {"BJ_ObjEdit",                  "@id_BJ_Obj",          "id_BJ_Obj",      SArg,   ChangeOnly},
    {"BJ_ObjEdit",                  "@id_Creator",         "",               SLogin, PNone},
    {"BJ_ObjEdit_v2",               "@id_BJ_Obj",          "id_BJ_Obj",      SArg,   ChangeOnly},
    {"BJ_ObjEdit_v2",               "@id_Creator",         "",               SLogin, PNone},
    {"BJ_ObjEdit_v2",               "@Ver",                "",               SInt,   IfExists,                2},
    {"BJ_TreeEdit",                 "@id_BJ_Tree",         "id_BJ_Tree",     SArg,   ChangeOnly},
    {"BJ_TreeEdit",                 "@ExtID",              "ExtID",          SArg,   AddOnly},
    {"BJ_ItemEdit",                 "@id_BJ_Item",         "id_BJ_Item",     SArg,   ChangeOnly},
    {"BJ_ItemEdit",                 "@Name",               "AName",          SArg,   NullUnlessOthersNull,    0,  "id_Acc,id_ContrAgent"},
    {"BJ_ItemEdit",                 "@NeedCalc",           "NeedCalc",       SArg,   AddOnly},
    {"BJ_ItemEdit_v2",              "@id_BJ_Item",         "id_BJ_Item",     SArg,   MinusOneToNull|IfExists},
    {"BJ_ItemEdit_v2",              "@id_BJ_Tree",         "id_BJ_Tree",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@Name",               "AName",          SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanIn",             "PlanIn",         SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@id_ContrAgent",      "id_ContrAgent",  SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@id_Acc",             "id_Acc",         SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@NeedCalc",           "NeedCalc",       SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@isDirect",           "isDirect",       SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@isInState",          "isInState",      SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta1",         "PlanDelta1",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect1",       "PlanCorrect1",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta2",         "PlanDelta2",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect2",       "PlanCorrect2",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta3",         "PlanDelta3",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect3",       "PlanCorrect3",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta4",         "PlanDelta4",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect4",       "PlanCorrect4",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta5",         "PlanDelta5",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect5",       "PlanCorrect5",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta6",         "PlanDelta6",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect6",       "PlanCorrect6",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta7",         "PlanDelta7",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect7",       "PlanCorrect7",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta8",         "PlanDelta8",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect8",       "PlanCorrect8",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta9",         "PlanDelta9",     SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect9",       "PlanCorrect9",   SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta10",        "PlanDelta10",    SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect10",      "PlanCorrect10",  SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta11",        "PlanDelta11",    SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect11",      "PlanCorrect11",  SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanDelta12",        "PlanDelta12",    SArg,   IfExists},
    {"BJ_ItemEdit_v2",              "@PlanCorrect12",      "PlanCorrect12",  SArg,   IfExists},
    {"BJ_Ch",                       "@id_User",            "aid_User",       SLogin, UnlessNull},
    {"BJ_SetInitial",               "@id_User",            "",               SLogin, PNone},
    {"BJ_OperRelEDIT",              "@id_OperRel",         "",               SInt,   PNone,                   -1},
    {"BJ_OperRelEDIT",              "@id_BJ_Item",         "id_BJ_Item",     SArg,   NonPositiveToNull},
    {"BJ_ObjEdit2",                 "",                    "id_BJ_Obj",      SSkip,  PNone},
    {"BJ_ObjEdit2",                 "",                    "id_business",    SSkip,  PNone},
    {"BJ_ObjEdit2",                 "",                    "AName",          SSkip,  PNone},
    {"BJ_ObjEdit2",                 "",                    "id_Creator",     SSkip,  PNone},
    {"BJ_ObjEdit2",                 "",                    "StartDate",      SSkip,  PNone},
    {"BJ_ObjEdit2",                 "",                    "StopDate",       SSkip,  PNone},
    {"BJ_Copy2",                    "",                    "OLD_ID",         SSkip,  PNone},
    {"BJ_Copy2",                    "",                    "NEW_ID",         SSkip,  PNone},
    {"AP_ObjEdit",                  "@id_AP_Obj",          "id_AP_Obj",      SArg,   KeyNonNegative},
    {"AP_ObjEdit",                  "@id_User",            "id_User",        SLogin, PNone},
    {"AP_ObjItemEdit",              "@id_ObjItem",         "id_ObjItem",     SArg,   KeyNonNegative},
    {"AP_ObjItemSummAdd",           "@id_ObjItemSumm",     "id_ObjItemSumm", SArg,   ChangeOnly},
    {"AP_CnstItemEdit",             "@id_CnstItem",        "id_CnstItem",    SArg,   KeyNonNegative},
    {"AP_CnstItemEdit",             "@id_Business",        "id_business",    SArg,   KeyNegative},
    {"AP_CnstItemEdit",             "@Val",                "aVal",           SArg,   PNone},
    {"APN_ObjEdit",                 "@id_APN_Obj",         "id_APN_Obj",     SArg,   KeyNonNegative},
    {"APN_AccListEdit",             "@id_APN_AccList",     "id_APN_AccList", SArg,   KeyNonNegative},
    {"INV_GetFormPrice",            "@id_manufact",        "id_Manufact",    SArg,   PNone},
    {"Inv_InvWare",                 "@OPComment",          "OpComment",      SArg,   PNone},
    {"Inv_InvGoods",                "@OPComment",          "OpComment",      SArg,   PNone},
    {"UN_InvCalc",                  "@OPComment",          "OpComment",      SArg,   PNone},
    {"Inv_ProjectEdit",             "@id_Project",         "id_Project",     SArg,   KeyNonNegative},
    {"Inv_ProjectEdit",             "@id_User",            "id_User",        SLogin, PNone},
    {"Inv_ProjectEdit",             "@id_Oper",            "",               SNull,  PNone},
    {"Inv_ProjectSetCheckDate",     "@id_Checker",         "",               SLogin, PNone},
    {"Inv_ProjectSetCheckDateFact", "@id_CheckerFFF",      "",               SLogin, PNone},
    {"MSG_Add",                     "@id_User",            "id_User",        SLogin, PNone},
    {"UN_BalanceForm_v2",           "@Date",               "",               SNull,  PNone},
    {"UN_BalanceForm_v2",           "@isDeBug",            "",               SFalse, PNone},
    {"UN_BalanceForm_v2",           "@ClosePeriod",        "",               STrue,  PNone},
    {"UN_BalanceForm_v2",           "@CalcAll",            "",               SFalse, PNone},
    {"UN_BalanceForm_v2",           "@Save",               "",               SFalse, PNone},
};

// By-reference arguments read from the first row: member, argument, field, read as, [value before the call].
// Rows of one member stand together.
constexpr OutputRule kOutputRules[] = {
    {"UNSel_AccBsn",        "id_Bsn",        "id_business",   AsInt},
    {"UNSel_AccBsn",        "id_Group",      "id_Group",      AsVar},
    {"UNSel_WHBsn",         "id_Bsn",        "id_business",   AsInt},
    {"UNSel_WHBsn",         "id_Group",      "id_Group",      AsVar},
    {"UNSel_ManufBsn",      "id_Bsn",        "id_business",   AsInt},
    {"UNSel_ManufBsn",      "id_Group",      "id_Group",      AsVar},
    {"UNSel_CABsn",         "isOwn",         "isOwn",         AsBool, RFalse},
    {"UNSel_CABsn",         "id_CAGroup",    "id_CAGroup",    AsVar,  RNull},
    {"UNSel_ReprBsn",       "isOwn",         "isOwn",         AsBool},
    {"UNSel_ReprBsn",       "id_CAGroup",    "id_CAGroup",    AsVar},
    {"UNSel_ReprBsn",       "id_Ca",         "id_Ca",         AsVar},
    {"UNSel_ReprBsn_v2",    "isOwn",         "isOwn",         AsBool},
    {"UNSel_ReprBsn_v2",    "id_CAGroup",    "id_CAGroup",    AsVar},
    {"UNSel_ReprBsn_v2",    "id_Ca",         "id_Ca",         AsVar},
    {"UNSel_ReprBsn_v2",    "id_Repr_Group", "id_Repr_Group", AsVar},
    {"UNSel_ReprBsn_v2",    "id_Bsn",        "id_business",   AsInt},
    {"SnglObj_Acc",         "ObjName",       "ObjName",       AsVar},
    {"SnglObj_Acc",         "ObjID",         "ObjID",         AsVar},
    {"SnglObj_Acc",         "BsnName",       "BsnName",       AsVar},
    {"SnglObj_Acc",         "id_business",   "id_business",   AsVar},
    {"SnglObj_CA",          "ObjName",       "ObjName",       AsVar},
    {"SnglObj_CA",          "ObjID",         "ObjID",         AsVar},
    {"SnglObj_CA",          "BsnName",       "BsnName",       AsVar},
    {"SnglObj_CA",          "id_business",   "id_business",   AsVar},
    {"SnglObj_MN",          "ObjName",       "ObjName",       AsVar},
    {"SnglObj_MN",          "ObjID",         "ObjID",         AsVar},
    {"SnglObj_MN",          "BsnName",       "BsnName",       AsVar},
    {"SnglObj_MN",          "id_business",   "id_business",   AsVar},
    {"SnglObj_wh",          "ObjName",       "ObjName",       AsVar},
    {"SnglObj_wh",          "ObjID",         "ObjID",         AsVar},
    {"SnglObj_wh",          "BsnName",       "BsnName",       AsVar},
    {"SnglObj_wh",          "id_business",   "id_business",   AsVar},
    {"BsnByID",             "AName",         "Name",          AsTxt,  REmptyText},
    {"BsnNumByID",          "Param2",        "Num",           AsTxt},
    {"CA_CAGetProp",        "AName",         "Name",          AsTxt,  REmptyText},
    {"CA_CAGetProp",        "id_Bsn",        "id_business",   AsInt,  RZero},
    {"CtgByID",             "AName",         "Name",          AsTxt},
    {"PL_GetDefsGoods",     "Price",         "DefPrice",      AsVar,  REmpty},
    {"PL_GetDefsGoods",     "ID_Cur",        "Id_Currency",   AsVar,  REmpty},
    {"PL_GetDefPriceGoods", "Price",         "Price",         AsVar,  RNull},
    {"PL_GetDefPriceGoods", "ID_Cur",        "Id_Currency",   AsVar,  RNull},
    {"PL_GetDefPriceGoods", "TotalAmount",   "TotalAmount",   AsDbl,  RZero},
    {"PL_WareMeasureGet",   "id_Measure",    "id_Measure",    AsVar,  RNull},
    {"PL_WareMeasureGet",   "ShortName",     "ShortName",     AsVar,  RNull},
    {"PL_WareNameGet",      "AName",         "Name",          AsVar},
    {"PL_WareNameGet",      "ShortName",     "ShortName",     AsVar},
    {"GetWH",               "AName",         "Name",          AsTxt},
    {"GetWH",               "ABsnName",      "BusinessName",  AsTxt},
    {"GetWH",               "id_business",   "id_Business",   AsVar},
    {"Get_AccInfos",        "AName",         "Name",          AsTxt,  REmptyText},
    {"Get_AccInfos",        "id_business",   "id_business",   AsInt,  RMinusOne},
    {"PL_GetAccSum",        "TotalSum",      "RBL_TotalSum",  AsDbl,  RZero},
    {"CurByID",             "AName",         "Name",          AsTxt},
    {"CurByID",             "AShortName",    "ShortName",     AsTxt},
    {"Arc_OldOperCount",    "id_OP_Arc",     "id_OP_Arc",     AsInt},
    {"Arc_OldOperCount",    "CNT",           "CNT",           AsInt},
    {"Doc_ReprGetProp",     "BIK",           "BIK",           AsVar,  RNull},
    {"Doc_ReprGetProp",     "Bank",          "Bank",          AsVar,  RNull},
    {"Doc_ReprGetProp",     "AccName",       "AccName",       AsVar,  RNull},
    {"Doc_ReprGetProp",     "CorAccNAme",    "CorAccNAme",    AsVar,  RNull},
    {"Doc_ReprGetProp",     "OKPO",          "OKPO",          AsVar,  RNull},
    {"Doc_ReprGetProp",     "Addr",          "Addr",          AsVar,  RNull},
    {"Doc_ReprGetProp",     "INN",           "INN",           AsVar,  RNull},
    {"Doc_ReprGetProp",     "KPP",           "KPP",           AsVar,  RNull},
    {"Doc_GoodsGetProp",    "GTD",           "GTD",           AsVar,  RNull},
    {"Doc_GoodsGetProp",    "Country",       "Country",       AsVar,  RNull},
    {"Doc_GoodsGetProp",    "DocNomCode",    "DocNomCode",    AsVar,  RNull},
    {"Doc_GoodsGetProp",    "DocPriceCode",  "DocPriceCode",  AsVar,  RNull},
    {"Doc_GoodsGetProp",    "DocArt",        "DocArt",        AsVar,  RNull},
    {"Doc_GoodsGetProp",    "DocNumber",     "DocNumber",     AsVar,  RNull},
    {"GetDefOrg",           "id_Doc_Org",    "id_Doc_Org",    AsVar},
    {"GetDefOrg",           "OrgName",       "OrgName",       AsVar},
    {"GetDefOrg",           "INN",           "INN",           AsVar},
    {"GetDefOrg",           "KPP",           "KPP",           AsVar},
    {"GetDefOrg",           "Chif",          "Chif",          AsVar},
    {"GetDefOrg",           "Buh",           "Buh",           AsVar},
    {"GetDefOrg",           "OKPO",          "OKPO",          AsVar},
    {"GetDefOrg",           "OKPD",          "OKPD",          AsVar},
    {"GetDefOrg",           "Address",       "Address",       AsVar},
    {"Doc_OrgBankGetDef",   "Bank",          "Bank",          AsVar,  RNull},
    {"Doc_OrgBankGetDef",   "BIK",           "BIK",           AsVar,  RNull},
    {"Doc_OrgBankGetDef",   "Acc",           "Acc",           AsVar,  RNull},
    {"Doc_OrgBankGetDef",   "CorrAcc",       "CorAcc",        AsVar,  RNull},
    {"BJ_TreeGetProp",      "id_BJ_Obj",     "id_BJ_Obj",     AsInt},
    {"BJ_TreeGetProp",      "AName",         "Name",          AsTxt},
    {"BJ_TreeGetProp",      "PID",           "PID",           AsVar},
    {"AP_CnstGetProp",      "AName",         "NAme",          AsVar,  RNull},
    {"AP_CnstGetProp",      "Val",           "Val",           AsVar,  RNull},
    {"INV_LinesPrice",      "id_Lines",      "id_Lines",      AsVar,  RNull},
    {"INV_LinesPrice",      "TimePrice",     "TimePrice",     AsVar,  RNull},
};

// The group family by ObjID.
constexpr GroupKind kGroupKinds[] = {
    {0, "UN_Check_AccGroup_v2",  "Acc_Group_Add_v2",     "Acc_Group_Edit_v2",     "Acc_Group_Del_v2",     "@id_Acc_Group",       "Acc_SetGrp",     "@id_Acc",       "@id_Acc_Group"},
    {1, "UN_Check_ReprGroup_v2", "CA_Repr_Group_Add_v2", "CA_Repr_Group_Edit_v2", "CA_Repr_Group_Del_v2", "@id_Repr_Group",      "CA_Repr_SetGrp", "@id_Repr",      "@id_Repr_Group"},
    {2, "UN_Check_MNGroup_v2",   "MN_Group_Add_v2",      "MN_Group_Edit_v2",      "MN_Group_Del_v2",      "@id_Manufact_Group",  "Mn_SetGrp",      "@id_Manufact",  "@id_Manufact_Group"},
    {3, "UN_Check_WHGroup_v2",   "WH_Group_Add_v2",      "WH_Group_Edit_v2",      "WH_Group_Del_v2",      "@id_WareHouse_Group", "WH_SetGrp",      "@id_WareHouse", "@id_WareHouse_Group"},
};

// Document kinds: save member, add and change functions, delete function (id first), id parameter.
constexpr DocumentKind kDocumentKinds[] = {
    {1, "Doc_AccountEdit",  "Doc_AccountAdd",  "Doc_AccountEdit",  "Doc_AccountDel",  "@id_Account"},
    {2, "Doc_ActClEdit",    "Doc_ActClAdd",    "Doc_ActClEdit",    "Doc_ActCLDel",    "@id_ActCl"},
    {3, "Doc_AFEdit",       "Doc_AFAdd",       "Doc_AFEdit",       "Doc_AFDel",       "@id_AF"},
    {4, "Doc_FinalActEdit", "Doc_FinalActAdd", "Doc_FinalActEdit", "Doc_FinalActDel", "@id_FinalAct"},
    {5, "Doc_InvoiceEdit",  "Doc_InvoiceAdd",  "Doc_InvoiceEdit",  "Doc_InvoiceDel",  "@id_invoice"},
    {6, "Doc_Pay_InEdit",   "Doc_Pay_InAdd",   "Doc_Pay_InEdit",   "Doc_Pay_InDel",   "@id_Pay_In"},
    {7, "Doc_WarrantEdit",  "Doc_WarrantAdd",  "Doc_WarrantEdit",  "Doc_WarrantDel",  "@id_Warrant"},
    {8, "Doc_WBillEdit",    "Doc_WBillAdd",    "Doc_WBillEdit",    "Doc_WBillDel",    "@id_WBill"},
    {9, "Doc_WHOrdEdit",    "Doc_WHOrdAdd",    "Doc_WHOrdEdit",    "Doc_WHOrdDel",    "@id_WHOrd"},
    {10, "Doc_UPDUnEdit",   "Doc_UPDAdd",      "Doc_UPDEdit",      "Doc_UPDDel",      "@id_UPD"},
};

// clang-format on

QByteArray folded(std::string_view s)
{
    // Makes the comparison key: spellings that differ only in the case of ASCII letters give equal
    // bytes, so DoLogin and DOLOGIN both become dologin. Index and lookups both have to go through
    // it, or a name would be sought in a form that was not stored. The length is passed because a
    // string_view need not end in a zero byte, and the bytes are copied, so the key does not
    // depend on the caller's memory.
    return QByteArray(s.data(), qsizetype(s.size())).toLower();
}

// A run of neighbouring rows in one of the rule tables. It can describe a member's rows only while
// they stand together: rows at 0, 1 and 5 would give first 0 and count 3, which takes in the
// foreign row 2 and leaves out row 5.
struct Range {
    // Position in the whole table, counted from 0. For a member without rows it stays 0, which
    // with a count of 0 still makes a valid, empty subspan.
    qsizetype first = 0;
    // Zero has two uses: while the index is built it shows that the member has not been met yet,
    // and in a lookup it means that the member has no rules.
    qsizetype count = 0;
};

// The three maps share the same kind of key but not the same set of members. BeginTruns is bound
// and has no row in either rule table, which is normal and has to be read as no special rules, not
// as an unknown member.
struct Index {
    // Points into kBindings, which lives as long as the program, so a pointer can be kept by
    // whoever receives it. insert replaces the value of an equal key: of two binding rows whose
    // names differ only in case, the later one would win, so member names must be unique without
    // regard to case.
    QHash<QByteArray, const MemberBinding*> bindings;
    // Keyed by the member and not by the function it calls. UNSel_ReprBsn and UNSel_ReprBsn_v2
    // share one function, yet each needs its own row that sends Param1 as @ID.
    QHash<QByteArray, Range> params;
    // Here too the member counts and not the function: from the same function UNSel_ReprBsn fills
    // three arguments and UNSel_ReprBsn_v2 five, among them id_Bsn, which the former gives as its
    // result instead.
    QHash<QByteArray, Range> outputs;
};

// Turns a table into runs in a single pass; both rule tables can use it because it needs only the
// member field of a row. The first six rows of kParamRules give DoLogin first 0 and count 2,
// SetBaseName first 2 and count 3, LC_SetBaseName first 5 and count 1.
template <typename Row> void indexRows(std::span<const Row> rows, QHash<QByteArray, Range>& out)
{
    for (qsizetype i = 0; i < qsizetype(rows.size()); ++i) {
        const QByteArray key = folded(rows[size_t(i)].member);
        // operator[] creates a Range of zeros for a name met for the first time. The reference is
        // used only until the end of this turn of the loop, before another insertion could move
        // the entry.
        Range& r = out[key];
        // The count is tested, not the position, because 0 is a real position: the rows of DoLogin
        // start there. Later rows of the same member only raise the count.
        if (r.count == 0)
            r.first = i;
        ++r.count;
    }
}

// Gives out the one shared index. It is built when the first lookup needs it and not at program
// start, so the lookups also work if they are called while static objects of other source files
// are still being set up.
const Index& index()
{
    // The language runs this initialiser once even if several threads arrive together, the others
    // waiting for it. From then on idx is const, and const lookups in a QHash neither insert nor
    // detach, so readers need no lock.
    static const Index idx = [] {
        Index i;
        for (const MemberBinding& b : kBindings)
            i.bindings.insert(folded(b.member), &b);
        // The row type is written out because the compiler cannot deduce it when an array is
        // passed where a span is expected.
        indexRows<ParamRule>(kParamRules, i.params);
        indexRows<OutputRule>(kOutputRules, i.outputs);
        return i;
    }();
    return idx;
}

} // namespace

// Decodes table text as UTF-8, which the Cyrillic prefixes need; function and parameter names are
// ASCII and would come out the same in any case. An empty view gives an empty string, so rows
// without a prefix need no special treatment.
QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// For callers that walk through all members instead of looking one up. The span refers to the
// static array and owns nothing, so it can be copied and kept. Members without a function, such as
// BeginTruns or BJ_ObjEdit2, are in it as well, so the function column may be empty.
std::span<const MemberBinding> allBindings()
{
    return kBindings;
}
// Rows of all members follow one another here, so a caller has to watch the member field;
// paramRules cuts out the run of a single member. Skip rows are included, and their parameter name
// is empty.
std::span<const ParamRule> allParamRules()
{
    return kParamRules;
}
// Covers only members that fill by-reference arguments from a row; a member missing here simply
// has none. The order within a member is that of the table.
std::span<const OutputRule> allOutputRules()
{
    return kOutputRules;
}
// The position of a row equals its objId at present, but groupKind compares the number and does
// not use it as an index, so code that walks this span should read objId too.
std::span<const GroupKind> groupKinds()
{
    return kGroupKinds;
}
// Position and number differ here, kind 1 standing at position 0, so a kind must not be used as an
// index. Each row repeats the add and change functions that kBindings gives for the same save
// member, for example Doc_UPDAdd and Doc_UPDEdit for Doc_UPDUnEdit; a change in one table has to
// be made in the other.
std::span<const DocumentKind> documentKinds()
{
    return kDocumentKinds;
}

// The letter case of the name does not matter, so dologin finds the row of DoLogin. Null means
// that the name is not in the table, and the caller has to test for it before reading the row.
const MemberBinding* findBinding(std::string_view member)
{
    return index().bindings.value(folded(member), nullptr);
}

// An empty span is an ordinary answer: the member has no special rules, and resolveParams then
// names its parameters by default. An unknown name gives the same answer, so this cannot be used
// to ask whether a member exists; findBinding can.
std::span<const ParamRule> paramRules(std::string_view member)
{
    // value gives a default Range for a missing key, with first and count both 0, so the line
    // below needs no branch of its own.
    const Range r = index().params.value(folded(member));
    // With first 2 and count 3 for SetBaseName, the span covers rows 2, 3 and 4, its three skipped
    // arguments.
    return std::span<const ParamRule>(kParamRules).subspan(size_t(r.first), size_t(r.count));
}

// Tells which field of the first row goes into which by-reference argument. The two names may
// differ, as UNSel_AccBsn puts the field id_business into the argument id_Bsn, so neither can be
// derived from the other.
std::span<const OutputRule> outputRules(std::string_view member)
{
    const Range r = index().outputs.value(folded(member));
    // For UNSel_CABsn first is 6 and count 2, after three members with two rows each, which gives
    // its isOwn and id_CAGroup rows.
    return std::span<const OutputRule>(kOutputRules).subspan(size_t(r.first), size_t(r.count));
}

// Numbers 0 to 3 have a row, and anything else gives null. Since the number comes from the ObjID
// argument of the xxx members, the caller must test for null before it takes a function name from
// the row. groupKind(1) leads to CA_Repr_Group_Add_v2 and the other functions with that beginning.
const GroupKind* groupKind(int objId)
{
    for (const GroupKind& k : kGroupKinds)
        if (k.objId == objId)
            return &k;
    return nullptr;
}

// Kinds run from 1 to 10; 0 and unknown numbers give null, which the caller has to test for.
// DocDel depends on this lookup entirely, its own function column being empty: documentKind(5)
// gives Doc_InvoiceDel.
const DocumentKind* documentKind(int kind)
{
    for (const DocumentKind& k : kDocumentKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

// A positive number in the row wins: 3600 seconds for DBREINDEX, 480 for Bsn_DellAll, 180 for
// CurrencyEdit_2. Rows that write 0 only to reach a later column, such as CtgByID, get the common
// default.
int timeoutSeconds(const MemberBinding& b)
{
    // Testing for more than zero also sends a negative number to the default, so no row can pass
    // on a time-out of zero or less from its own column.
    return b.timeoutSeconds > 0 ? b.timeoutSeconds : kDefaultTimeoutSeconds;
}

// Names the parameter of an argument that has no row in kParamRules: an at sign and the argument's
// own name, so id_Group gives @id_Group. If a function calls its parameter anything else, the
// member needs a rule.
QString defaultParamName(std::string_view arg)
{
    // AName is the only argument that loses its leading letter here. AID would become @AID, which
    // is why CH_Checked has a row sending it to @ID, and AValue of CurrencyAdd_2 likewise reaches
    // @Value through a row.
    if (sameIdentifier(arg, "AName"))
        return QStringLiteral("@Name");
    // The declared letter case is kept. A rule such as @ID_MN for id_MN in GetMNName differs from
    // this result in case alone and fixes that spelling.
    return QLatin1Char('@') + toQString(arg);
}

// Works out what a call sends without reading any value: each entry says which argument or source
// the value comes from and which flags apply to it. Declared arguments come first in their own
// order, then the parameters that have no argument. For UN_AccSumm, ADate becomes @Date, and
// @Id_Currency is added at the end with source Null and index -1.
QList<ResolvedParam> resolveParams(const MemberDecl& decl)
{
    QList<ResolvedParam> out;
    // Looked up by the member's name, so members that share a function still get their own rules.
    // The span may be empty, and then the default naming below does all the work.
    const auto rules = paramRules(decl.name);
    // Goes by index because each entry stores the argument's position. That is the position in
    // decl.args and not in the result: when the first argument is skipped, the first entry carries
    // index 1.
    for (size_t i = 0; i < decl.args.size(); ++i) {
        const ArgDecl& a = decl.args[i];
        const ParamRule* rule = nullptr;
        // Rules with an empty argument column are passed over here and left to the last loop. A
        // rule whose argument is not declared by the member matches nothing and adds nothing, so a
        // misspelt argument name gives no error; the argument is just sent under its default name.
        for (const ParamRule& r : rules)
            if (!r.arg.empty() && sameIdentifier(r.arg, a.name)) {
                // The first matching row wins, so a second row for the same argument would have no
                // effect.
                rule = &r;
                break;
            }
        // A row replaces the default naming altogether and does not ask how the argument is
        // passed: with a row that is not Skip, even a by-reference argument is sent.
        if (rule) {
            // A skipped argument leaves no gap in the list. For DocDel, with AType gone, the
            // following arguments move up, as a call by position needs.
            if (rule->source == Source::Skip)
                continue;
            // Names such as kGroupIdParam pass through unchanged, because only the group kind,
            // known at the call, can replace them. Flags are only copied as well: a parameter
            // marked AddOnly or ChangeOnly is in the list whichever function of the pair will run,
            // and whoever uses the list has to act on the mark.
            out.append({toQString(rule->param), int(i), rule->source, rule->flags, rule->value, rule->others});
        } else if (!a.byReference()) {
            // A by-value argument without a row goes out under its default name with no flags. A
            // by-reference argument without one meets neither condition and is not sent;
            // kOutputRules is the table for filling those.
            out.append({defaultParamName(a.name), int(i), Source::Arg, PNone, 0, {}});
        }
    }
    // Adds what the client does not pass, such as @id_Creator of BJ_ObjEdit, in table order after
    // the arguments; index -1 marks that there is no argument to read. Skip is not tested here, so
    // a Skip row with an empty argument column would come out as a parameter without a name.
    for (const ParamRule& r : rules)
        if (r.arg.empty())
            out.append({toQString(r.param), -1, r.source, r.flags, r.value, r.others});
    return out;
}

// Puts the row's prefix straight before the message. For WH_Del that is the delete text with its
// dash, then the database's words; for DocDel, whose prefix is empty, the message comes back
// unchanged. Any space or line break between the two has to be part of the prefix.
QString failureText(const MemberBinding& b, const QString& message)
{
    return toQString(b.prefix) + message;
}

} // namespace qrt::server
