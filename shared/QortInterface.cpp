/*
 * Describes a callable interface as constant data: small builders make argument entries,
 * per-member arrays hold them in order, and one table of 286 rows ties each name to its dispatch
 * id, kind, arguments and result type. Callers either walk the whole table or look a member up by
 * name through a hash built from it on first use. With a member in hand they can ask for an
 * argument's position, the number of arguments that must be given, and the value standing in for
 * one left out. Names of members and arguments compare without regard to ASCII case, through one
 * shared folding function.
 */
#include "QortInterface.h"

#include "QrtValue.h"

#include <QHash>

namespace qrt {

namespace {

// clang-format off

// Argument builders: kind, then mode (Out, Ref = by reference "in", InOut), then Opt.
constexpr ArgDecl V(std::string_view n) { return {n, ArgType::Variant, ArgMode::In, false}; }
// Optional Variant. When left out, ArgDecl::defaultValue gives missingValue() for it, not a
// number. It has to stand at the end of a list, because requiredArgCount stops counting at the
// first optional entry. AutoGen, RowVersion and DocCurPartName are the arguments built with it.
constexpr ArgDecl VOpt(std::string_view n) { return {n, ArgType::Variant, ArgMode::In, true}; }
// An Out argument is still not optional, so requiredArgCount includes it: PL_WareNameGet has one
// input and two of these and counts as three required arguments.
constexpr ArgDecl VOut(std::string_view n) { return {n, ArgType::Variant, ArgMode::Out, false}; }
// RefIn is a mode of its own, distinct from both In and Out. Several lists use it where a sibling
// list uses VOut, so the mode has to be read from the entry and not inferred from the argument's
// name.
constexpr ArgDecl VRef(std::string_view n) { return {n, ArgType::Variant, ArgMode::RefIn, false}; }
// Used where one argument is declared to travel both ways: RateRBL in CurByID, and id_Bsn with
// id_Group in the three UNSel lists for accounts, warehouses and manufacturers.
constexpr ArgDecl VInOut(std::string_view n) { return {n, ArgType::Variant, ArgMode::InOut, false}; }
constexpr ArgDecl I(std::string_view n) { return {n, ArgType::Int32, ArgMode::In, false}; }
// Optional Int32, whose default is -1 and not missingValue(): an omitted PID or id_Doc_Org becomes
// qint32(-1). Code that consumes these defaults must treat -1 as a value that can arrive without
// the caller having written it.
constexpr ArgDecl IOpt(std::string_view n) { return {n, ArgType::Int32, ArgMode::In, true}; }
// By-reference integer, found in Doc_UPDUnEdit and Arc_OldOperCount. It isn't optional, so it gets
// no -1 default even where a sibling list declares the same name with IOpt.
constexpr ArgDecl IRef(std::string_view n) { return {n, ArgType::Int32, ArgMode::RefIn, false}; }
// The type is fixed by the entry and not by the name: OperTypeIn is Bool in OP_OperAdd_v2, Variant
// in AP_ObjEdit and Int32 in DCh_Oper_Impex.
constexpr ArgDecl B(std::string_view n) { return {n, ArgType::Bool, ArgMode::In, false}; }
// Only isOwn in UNSel_CABsn uses this; the two UNSel_ReprBsn lists declare the same name with
// BRef.
constexpr ArgDecl BOut(std::string_view n) { return {n, ArgType::Bool, ArgMode::Out, false}; }
// Carries isOwn in both UNSel_ReprBsn lists, which keeps their shared first four arguments
// identical.
constexpr ArgDecl BRef(std::string_view n) { return {n, ArgType::Bool, ArgMode::RefIn, false}; }
// Used for RateOper, AmountOper and the Rate of CurrencyEditRate. Other amounts and prices are
// declared Variant, so a numeric-looking name doesn't imply Double.
constexpr ArgDecl D(std::string_view n) { return {n, ArgType::Double, ArgMode::In, false}; }
// A typed output, for TotalAmount in PL_GetDefPriceGoods and TotalSum in PL_GetAccSum; the other
// numeric outputs in those lists, Price and ID_Cur, are Variant.
constexpr ArgDecl DOut(std::string_view n) { return {n, ArgType::Double, ArgMode::Out, false}; }
// Only VirtDate in DD_DayOpen and ADate in Arc_OperAdd are typed as Date. Other date arguments are
// mostly Variant, including a VirtDate in OP_BlockIt and an ADate in UN_AccSumm, so the conversion
// has to follow the entry.
constexpr ArgDecl Dt(std::string_view n) { return {n, ArgType::Date, ArgMode::In, false}; }

// Short aliases keep each table row on one line and the columns aligned. They sit in the unnamed
// namespace, so these very general names don't leak out of this source file.
constexpr MemberKind Method = MemberKind::Method;
// Two rows have this kind, id_User and FIO, with dispatch ids 5 and 6. isPPP and Getid_Project
// also take no arguments, yet they are declared as methods, so an empty argument list doesn't
// identify a property.
constexpr MemberKind Property = MemberKind::Property;
// The result type of most rows. It says nothing about what the number means; the table records
// only that an integer comes back.
constexpr ResultType RInt = ResultType::Integer;
// Used by both properties and by members whose result isn't declared with a fixed type, such as
// the name lookups GetAccName and GetWHName.
constexpr ResultType RVar = ResultType::Variant;
// Returned by the five LNK members and by isPPP; other members that report an outcome do so as
// Integer.
constexpr ResultType RBool = ResultType::Boolean;
// No result value. A member with this type can still hand data back through its arguments:
// CA_CAGetProp returns nothing but declares AName and id_Bsn as Out.
constexpr ResultType RNone = ResultType::None;
// An empty span, needed because C++ has no zero-length arrays. Loops over such a list run zero
// times, so argIndex gives -1 for every name and requiredArgCount gives 0.
constexpr std::span<const ArgDecl> kNoArgs{};

// Arguments of each member, in declared order.
constexpr ArgDecl a_DoLogin[] = {V("UserName"), V("Password")};
// The Add and Edit lists have the same length and the same types, Int32, Variant, Bool, but the
// first number is id_Bsn here and ID in CAGroup_Edit. Calling one with the other's arguments would
// pass every type check.
constexpr ArgDecl a_CAGroup_Add[] = {I("id_Bsn"), V("AName"), B("ShowInRoot")};
constexpr ArgDecl a_CAGroup_Edit[] = {I("ID"), V("AName"), B("ShowInRoot")};
constexpr ArgDecl a_CAGroup_Del[] = {I("ID")};
// Shows three modes together: ID goes in, AName and AShortName come out, RateRBL goes both ways.
// All four count as required, since requiredArgCount looks at the optional flag and ignores the
// mode. argIndex("raterbl") gives 3.
constexpr ArgDecl a_CurByID[] = {V("ID"), VOut("AName"), VOut("AShortName"), VInOut("RateRBL")};
constexpr ArgDecl a_ContrAgentAdd[] = {
    V("AName"), V("id_business"), V("id_CAGroup"), B("isOwn"), V("Id_Currency"), V("Addr"), V("Descr"),
    B("ShowInRoot")
};
// Not simply the Add list with an id in front: Disabled is inserted after isOwn as well. AName
// moves from 0 to 1, but Id_Currency moves from 4 to 6, so positions can't be converted between
// the two with one fixed offset.
constexpr ArgDecl a_ContrAgentEdit[] = {
    I("id_ContrAgent"), V("AName"), V("id_business"), V("id_CAGroup"), B("isOwn"), B("Disabled"), V("Id_Currency"),
    V("Addr"), V("Descr"), B("ShowInRoot")
};
// NeedSend is Int32 in this list and in ReprEdit, but Bool in Acc_Edit, MN_Edit and WH_Edit. The
// spelling CorAccNAme causes no lookup trouble, because argIndex ignores case and CorAccName finds
// it at position 15.
constexpr ArgDecl a_ReprAdd[] = {
    V("id_ContrAgent"), B("isJur"), V("AName"), V("FirstName"), V("MiddleName"), V("LastName"), V("Id_Currency"),
    B("Disabled"), V("Addr"), V("Descr"), V("id_Bsn_ex"), I("NeedSend"), V("BIK"), V("Bank"), V("AccName"),
    V("CorAccNAme"), V("OKPO"), V("INN"), V("KPP")
};
// Has 19 arguments, as ReprAdd does, so a count can't tell them apart. id_Repr is added at the
// front and id_Bsn_ex is dropped: AName sits at 3 here and at 2 in the Add list, while everything
// from NeedSend at position 11 onwards lines up again.
constexpr ArgDecl a_ReprEdit[] = {
    I("id_Repr"), V("id_ContrAgent"), B("isJur"), V("AName"), V("FirstName"), V("MiddleName"), V("LastName"),
    V("Id_Currency"), B("Disabled"), V("Addr"), V("Descr"), I("NeedSend"), V("BIK"), V("Bank"), V("AccName"),
    V("CorAccNAme"), V("OKPO"), V("INN"), V("KPP")
};
constexpr ArgDecl a_ContrAgentSetGrp[] = {I("id_ContrAgent"), V("id_CAGroup")};
// Ctg_GoodsAdd is this list without id_Ctg, so each shared argument sits one place earlier there.
// The two are separate arrays and a new field has to be added to both.
constexpr ArgDecl a_Ctg_GoodsEdit[] = {
    I("id_Ctg"), I("id_business"), V("id_BaseCtg"), V("AName"), V("ShortName"), B("Disabled")
};
// AType comes before the id. AName is a true Out here, whereas the similar BsnByID declares its
// AName by reference with mode RefIn.
constexpr ArgDecl a_CtgByID[] = {I("AType"), V("ID"), VOut("AName")};
constexpr ArgDecl a_Ctg_GoodsAdd[] = {I("id_business"), V("id_BaseCtg"), V("AName"), V("ShortName"), B("Disabled")};
constexpr ArgDecl a_WareAdd[] = {
    I("AType"), V("id_Ctg"), V("AName"), V("ShortName"), V("BarCode"), B("Disabled"), V("id_Measure"), V("GTD"),
    V("Country"), V("DocNomCode"), V("DocPriceCode"), V("DocArt"), V("DocNumber")
};
// The id of the edited record, AID, is the second argument and not the first: AType keeps position
// 0 as in WareAdd, and id_Ctg and all that follow move up by one, from 13 arguments to 14.
constexpr ArgDecl a_WareEdit[] = {
    I("AType"), I("AID"), V("id_Ctg"), V("AName"), V("ShortName"), V("BarCode"), B("Disabled"), V("id_Measure"),
    V("GTD"), V("Country"), V("DocNomCode"), V("DocPriceCode"), V("DocArt"), V("DocNumber")
};
// The name comes by reference with mode RefIn, so code that collects results by looking for Out or
// InOut alone would not pick it up. BsnNumByID declares its second argument the same way.
constexpr ArgDecl a_BsnByID[] = {V("ID"), VRef("AName")};
constexpr ArgDecl a_LC_OP_EmptyAdd[] = {
    I("id_UserCreator"), B("OperTypeIn"), V("id_DocType"), V("Contract"), V("OpComment"), I("id_business"),
    V("Imp_PayBasic"), V("AccInv_PayAssignment")
};
// Has eight arguments, like LC_OP_EmptyAdd. id_LC_Oper is put in front and OperTypeIn is absent,
// so id_UserCreator moves from 0 to 1, while id_DocType is at 2 in both lists and the rest follow
// in step.
constexpr ArgDecl a_LC_OP_EmptyEdit[] = {
    I("id_LC_Oper"), I("id_UserCreator"), V("id_DocType"), V("Contract"), V("OpComment"), I("id_business"),
    V("Imp_PayBasic"), V("AccInv_PayAssignment")
};
constexpr ArgDecl a_LC_OP_DEL[] = {I("id_LC_Oper")};
constexpr ArgDecl a_SetUserForOper[] = {V("id_User"), I("id_Oper")};
constexpr ArgDecl a_OP_OperDel[] = {I("id_Oper")};
// The checker is a Variant and has to be supplied, even if only as an empty value, because it
// isn't optional. The counterpart LC_OP_OperSetCheckDate takes the operation id alone.
constexpr ArgDecl a_OP_OperSetCheckDate[] = {I("id_Oper"), V("id_UserChecker")};
// The LC_Acc, LC_WH and LC_MN pairs all follow one pattern. Add takes the name, id_Bsn and
// id_Group; Edit takes AID, the name and id_Group, with no id_Bsn. Both have three entries, and
// the name moves from position 0 to position 1.
constexpr ArgDecl a_LC_Acc_Add[] = {V("AName"), V("id_Bsn"), V("id_Group")};
constexpr ArgDecl a_LC_Acc_Edit[] = {I("AID"), V("AName"), V("id_Group")};
constexpr ArgDecl a_LC_WH_Add[] = {V("AName"), V("id_Bsn"), V("id_Group")};
constexpr ArgDecl a_LC_WH_Edit[] = {I("AID"), V("AName"), V("id_Group")};
constexpr ArgDecl a_LC_MN_Add[] = {V("AName"), V("id_Bsn"), V("id_Group")};
constexpr ArgDecl a_LC_MN_Edit[] = {I("AID"), V("AName"), V("id_Group")};
constexpr ArgDecl a_CH_Checked[] = {I("AID"), I("ObjID")};
constexpr ArgDecl a_OP_OperDelCheckDate[] = {I("id_Oper")};
// The first argument selects and the other two are InOut, so a caller has to provide variables for
// id_Bsn and id_Group that can receive a value, and must expect what it put there to be replaced.
// The warehouse and manufacturer lists below have the same shape.
constexpr ArgDecl a_UNSel_AccBsn[] = {V("Param1"), VInOut("id_Bsn"), VInOut("id_Group")};
constexpr ArgDecl a_UNSel_WHBsn[] = {V("Param1"), VInOut("id_Bsn"), VInOut("id_Group")};
constexpr ArgDecl a_UNSel_ManufBsn[] = {V("Param1"), VInOut("id_Bsn"), VInOut("id_Group")};
// isOwn is an Out here, while the UNSel_ReprBsn lists take it by reference as RefIn. The three
// lists share that name and position 1, so only the mode separates them.
constexpr ArgDecl a_UNSel_CABsn[] = {I("Param1"), BOut("isOwn"), VOut("id_CAGroup")};
// Extends UNSel_ReprBsn: the first four entries are the same and id_Repr_Group and id_Bsn are
// appended. Both forms stay in the table under different ids, 54 for this one and 147 for the
// shorter, so a change to the common part belongs in both arrays.
constexpr ArgDecl a_UNSel_ReprBsn_v2[] = {
    I("Param1"), BRef("isOwn"), VOut("id_CAGroup"), VOut("id_Ca"), VOut("id_Repr_Group"), VOut("id_Bsn")
};
constexpr ArgDecl a_PL_Ctg_GoodsDel[] = {I("Param1")};
constexpr ArgDecl a_PL_GoodsDel[] = {I("Param1")};
constexpr ArgDecl a_CA_ContrAgentDel[] = {I("Param1")};
constexpr ArgDecl a_CA_ReprDel[] = {I("Param1")};
constexpr ArgDecl a_UNSel_PL_GoodsInf[] = {I("Param1")};
// Both arguments are Int32 and the operation comes first. OP__SetKoeff takes its pair the other
// way round, value first and operation second, so the two can't be filled by the same positional
// code.
constexpr ArgDecl a_OP_OperSetOperState[] = {I("id_Oper"), I("OperState")};
constexpr ArgDecl a_BsnNumByID[] = {I("AID"), VRef("Param2")};
constexpr ArgDecl a_CheckGoods[] = {V("Param1")};
constexpr ArgDecl a_PL_GetDefsGoods[] = {I("AID_Ctg"), VOut("Price"), VOut("ID_Cur")};
// id_Warehouse is inserted ahead of the outputs, so Price moves from 1 in PL_GetDefsGoods to 2
// here and ID_Cur from 2 to 3. TotalAmount is a Double output where its neighbours are Variants.
constexpr ArgDecl a_PL_GetDefPriceGoods[] = {
    I("AID_Ctg"), V("id_Warehouse"), VOut("Price"), VOut("ID_Cur"), DOut("TotalAmount")
};
constexpr ArgDecl a_OP_OperGetEditID[] = {I("id_OperParent")};
constexpr ArgDecl a_OP_DoCancel[] = {I("id_Oper")};
constexpr ArgDecl a_OP_DoOk[] = {I("id_Oper")};
// All five LNK lists are an old id followed by a new id, both Int32. Swapping them would go
// unnoticed by any type or count check, so the order is the only thing that gives the two numbers
// their meaning.
constexpr ArgDecl a_LNK_Acc[] = {I("id_Old"), I("id_New")};
constexpr ArgDecl a_LNK_Warehouse[] = {I("id_Old"), I("id_New")};
constexpr ArgDecl a_LNK_Repr[] = {I("id_Old"), I("id_New")};
constexpr ArgDecl a_LNK_Manufact[] = {I("id_Old"), I("id_New")};
constexpr ArgDecl a_LNK_Goods[] = {I("id_Old"), I("id_New")};
constexpr ArgDecl a_OP_BuffAdd[] = {V("AName")};
constexpr ArgDecl a_OP_BuffDel[] = {I("id_Buff")};
constexpr ArgDecl a_OP_BuffEdit[] = {I("id_Buff"), V("AName")};
constexpr ArgDecl a_PL_UN_WareCtgGetProp[] = {I("id_Ctg"), I("ID_TYPE")};
constexpr ArgDecl a_CA_CAGroupGetProp[] = {V("id_CAGroup")};
// This member has no result value: both outputs are arguments. CA_CAGroupGetProp just above has no
// outputs and gives its answer as a Variant result instead.
constexpr ArgDecl a_CA_CAGetProp[] = {V("id_ContrAgent"), VOut("AName"), VOut("id_Bsn")};
// VirtDate has type Date and not Variant, unlike the VirtDate of OP_ReplaceDate_CH and OP_BlockIt.
// DD_DayClose and DD_DayGetProp take the business alone.
constexpr ArgDecl a_DD_DayOpen[] = {I("id_business"), Dt("VirtDate")};
constexpr ArgDecl a_DD_DayClose[] = {I("id_business")};
constexpr ArgDecl a_DD_DayGetProp[] = {I("id_business")};
constexpr ArgDecl a_PL_GetAccSum[] = {I("id_Acc"), DOut("TotalSum")};
constexpr ArgDecl a_OP_FuncDistribAdd[] = {V("AName"), I("id_Bsn")};
constexpr ArgDecl a_OP_FuncDistribEdit[] = {I("id_FuncDistrib"), V("AName")};
constexpr ArgDecl a_OP_FuncDistribDel[] = {I("id_FuncDistrib")};
constexpr ArgDecl a_OP_FormalDistribAdd[] = {V("AName"), I("id_Bsn")};
constexpr ArgDecl a_OP_FormalDistribEdit[] = {I("id_FormalDistrib"), V("AName")};
constexpr ArgDecl a_OP_FormalDistribDel[] = {I("id_FormalDistrib")};
constexpr ArgDecl a_GetWH[] = {I("ID"), VOut("AName"), VOut("ABsnName"), VOut("id_business")};
constexpr ArgDecl a_GetOperNum[] = {I("id_Oper")};
constexpr ArgDecl a_Rights_GetUserRights[] = {I("id_Func"), V("id_business"), I("id_User")};
constexpr ArgDecl a_Rights_GetFuncName[] = {I("id_Func")};
// OrdNum is a Variant beside the Int32 NumPrm, and NeedSend is Bool as in the other Edit lists
// outside ReprAdd and ReprEdit. The eight entries are all required.
constexpr ArgDecl a_OP_Oper_ExtDataNamesEdit[] = {
    I("id_Oper_ExtDataNames"), I("id_business"), I("AType"), I("NumPrm"), V("ParName"), B("AVisible"),
    B("NeedSend"), V("OrdNum")
};
// The UN_Check lists end with AName and id_real in that order. What comes before them varies: this
// one has three leading arguments, UN_Check_Ware two, and the remaining ones a single id.
constexpr ArgDecl a_UN_Check_Ctg_Ware[] = {I("WareType"), I("id_business"), V("id_Ctg"), V("AName"), V("id_real")};
constexpr ArgDecl a_UN_Check_Ware[] = {I("WareType"), V("id_Ctg"), V("AName"), V("id_real")};
constexpr ArgDecl a_UN_Check_CAGroup[] = {I("id_business"), V("AName"), V("id_real")};
constexpr ArgDecl a_UN_Check_CA_ContrAgent[] = {I("id_business"), V("AName"), V("id_real")};
constexpr ArgDecl a_UN_Check_CA_Repr[] = {I("id_ContrAgent"), V("AName"), V("id_real")};
constexpr ArgDecl a_UN_Sel_PL_GoodsCtg[] = {I("AID")};
constexpr ArgDecl a_LC_OP_OperSetCheckDate[] = {I("id_LC_Oper")};
constexpr ArgDecl a_LC_OP_OperDelCheckDate[] = {I("id_LC_Oper")};
constexpr ArgDecl a_LC_SetBaseName[] = {V("AName")};
constexpr ArgDecl a_CH_Deleted[] = {I("AID"), I("AObjID")};
// PID is optional, so four of the five arguments are required and an omitted PID becomes -1. The
// Add and Edit lists of this family end the same way, while Del takes only ObjID and id_Group.
constexpr ArgDecl a_xxx_Group_Check_v2[] = {I("ObjID"), I("id_business"), V("AName"), V("id_real"), IOpt("PID")};
constexpr ArgDecl a_xxx_Group_Add_v2[] = {I("ObjID"), I("id_business"), V("AName"), B("ShowInRoot"), IOpt("PID")};
// Position 1 holds id_Group here but id_business in the Check and Add lists, and both are Int32.
// The other positions of Add and Edit agree, which makes this the one place where the two calls
// can be confused.
constexpr ArgDecl a_xxx_Group_Edit_v2[] = {I("ObjID"), I("id_Group"), V("AName"), B("ShowInRoot"), IOpt("PID")};
constexpr ArgDecl a_xxx_Group_Del_v2[] = {I("ObjID"), I("id_Group")};
constexpr ArgDecl a_xxx_SetGrp[] = {I("ObjID"), I("AID"), V("id_Group")};
constexpr ArgDecl a_Acc_Del[] = {I("id_Acc")};
// The id and the Disabled flag are Variants, so they can hold null, while NeedSend and ShowInRoot
// are plain Bool and can't. The bank fields are spelled CorrAccName and PrsnAccName here; argIndex
// ignores case but not spelling, so the CorAccNAme of ReprEdit isn't found in this list.
constexpr ArgDecl a_Acc_Edit[] = {
    V("id_Acc"), V("AccName"), V("Bank"), V("id_business"), V("PrsnAccName"), V("CorrAccName"), V("INN"), V("BIK"),
    V("Disabled"), B("NeedSend"), V("id_Group"), B("ShowInRoot")
};
constexpr ArgDecl a_MN_Del[] = {I("id_MN")};
// Parallel to WH_Edit, argument by argument, except for two names: the id, and the name itself,
// which is ManufactName here and AName there. Code that fills both by name needs to allow for
// that.
constexpr ArgDecl a_MN_Edit[] = {
    V("id_Manufact"), V("ManufactName"), V("id_business"), V("Addr"), V("Disabled"), B("NeedSend"), V("id_Group"),
    B("ShowInRoot")
};
constexpr ArgDecl a_WH_Del[] = {I("id_WH")};
constexpr ArgDecl a_WH_Edit[] = {
    V("id_Warehouse"), V("AName"), V("id_business"), V("Addr"), V("Disabled"), B("NeedSend"), V("id_Group"),
    B("ShowInRoot")
};
// These four entries are also the start of UNSel_ReprBsn_v2. isOwn is RefIn in both, although the
// values after it are outputs.
constexpr ArgDecl a_UNSel_ReprBsn[] = {I("Param1"), BRef("isOwn"), VOut("id_CAGroup"), VOut("id_Ca")};
constexpr ArgDecl a_ReprAdd_LC[] = {
    B("isJur"), V("AName"), V("FirstName"), V("MiddleName"), V("LastName"), V("Id_Currency"), B("Disabled"),
    V("Addr"), V("Descr"), V("id_Bsn_ex"), V("id_Group")
};
// Eleven arguments, the same as ReprAdd_LC: id_Repr comes in front and id_Bsn_ex goes. isJur to
// Descr each move up by one, and id_Group stays at position 10. Unlike ReprEdit, there is no
// id_ContrAgent and there are no bank fields.
constexpr ArgDecl a_ReprEdit_LC[] = {
    I("id_Repr"), B("isJur"), V("AName"), V("FirstName"), V("MiddleName"), V("LastName"), V("Id_Currency"),
    B("Disabled"), V("Addr"), V("Descr"), V("id_Group")
};
constexpr ArgDecl a_GetAccName[] = {I("id_Acc")};
constexpr ArgDecl a_GetAccGroupName[] = {I("id_Acc_Group")};
constexpr ArgDecl a_GetWHName[] = {I("id_WH")};
constexpr ArgDecl a_GetWHGroupName[] = {I("id_WHGroup")};
constexpr ArgDecl a_GetCAName[] = {I("id_Ca")};
constexpr ArgDecl a_GetCAGroupName[] = {I("id_CAGroup")};
constexpr ArgDecl a_DD_MaxDay[] = {I("id_business")};
// Has 76 arguments, 75 of them required. Positions 0 to 28 are the named fields, then come three
// runs of fifteen: Dig1 at 29, Str1 at 44 and Date1 at 59. VatIn follows at 74 and the optional
// AutoGen at 75. For example, Str4 is at 44 + 3 = 47. A field inserted among the named ones moves
// every run.
constexpr ArgDecl a_OP_OperAdd_v2[] = {
    I("OperVid"), V("id_business"), B("Correct"), B("OperTypeIn"), V("Id_CurrencyOper"), V("PriceFinOper"),
    D("RateOper"), V("Id_CurrencySys"), V("SummSysFin"), V("RateSys"), V("id_Repr"), V("id_Acc"), V("id_Acc_Ext"),
    V("id_Warehouse"), V("id_Warehouse_Ext"), V("id_Manufact"), V("id_Manufact_Ext"), V("id_FormalDistrib"),
    V("id_FuncDistrib"), V("Koeff"), V("Id_CurrencyInv"), V("id_OperParent"), I("OperState"), V("id_UserCreator"),
    V("id_DocType"), V("Imp_PayBasic"), V("AccInv_PayAssignment"), V("Contract"), V("OpComment"), V("Dig1"),
    V("Dig2"), V("Dig3"), V("Dig4"), V("Dig5"), V("Dig6"), V("Dig7"), V("Dig8"), V("Dig9"), V("Dig10"), V("Dig11"),
    V("Dig12"), V("Dig13"), V("Dig14"), V("Dig15"), V("Str1"), V("Str2"), V("Str3"), V("Str4"), V("Str5"),
    V("Str6"), V("Str7"), V("Str8"), V("Str9"), V("Str10"), V("Str11"), V("Str12"), V("Str13"), V("Str14"),
    V("Str15"), V("Date1"), V("Date2"), V("Date3"), V("Date4"), V("Date5"), V("Date6"), V("Date7"), V("Date8"),
    V("Date9"), V("Date10"), V("Date11"), V("Date12"), V("Date13"), V("Date14"), V("Date15"), B("VatIn"),
    VOpt("AutoGen")
};
// OP_OperAdd_v2 with id_Oper in front, so everything up to Date15 is one place later: Dig1 is at
// 30, Date15 at 74. CheckDate is then inserted before VatIn, which moves by two, from 74 to 76.
// AutoGen at 77 and RowVersion at 78 are optional, giving 77 required arguments out of 79.
// Supplying RowVersion by position means filling AutoGen too.
constexpr ArgDecl a_OP_OperEdit_v2[] = {
    I("id_Oper"), I("OperVid"), V("id_business"), B("Correct"), B("OperTypeIn"), V("Id_CurrencyOper"),
    V("PriceFinOper"), D("RateOper"), V("Id_CurrencySys"), V("SummSysFin"), V("RateSys"), V("id_Repr"),
    V("id_Acc"), V("id_Acc_Ext"), V("id_Warehouse"), V("id_Warehouse_Ext"), V("id_Manufact"), V("id_Manufact_Ext"),
    V("id_FormalDistrib"), V("id_FuncDistrib"), V("Koeff"), V("Id_CurrencyInv"), V("id_OperParent"),
    I("OperState"), V("id_UserCreator"), V("id_DocType"), V("Imp_PayBasic"), V("AccInv_PayAssignment"),
    V("Contract"), V("OpComment"), V("Dig1"), V("Dig2"), V("Dig3"), V("Dig4"), V("Dig5"), V("Dig6"), V("Dig7"),
    V("Dig8"), V("Dig9"), V("Dig10"), V("Dig11"), V("Dig12"), V("Dig13"), V("Dig14"), V("Dig15"), V("Str1"),
    V("Str2"), V("Str3"), V("Str4"), V("Str5"), V("Str6"), V("Str7"), V("Str8"), V("Str9"), V("Str10"), V("Str11"),
    V("Str12"), V("Str13"), V("Str14"), V("Str15"), V("Date1"), V("Date2"), V("Date3"), V("Date4"), V("Date5"),
    V("Date6"), V("Date7"), V("Date8"), V("Date9"), V("Date10"), V("Date11"), V("Date12"), V("Date13"),
    V("Date14"), V("Date15"), V("CheckDate"), B("VatIn"), VOpt("AutoGen"), VOpt("RowVersion")
};
// Has the same arguments as OP_OperSetOperState but its own array and its own dispatch id, 160
// against 70. The _v2 pair for setting and deleting the check date likewise repeats the older
// lists, so either generation can change without altering the other.
constexpr ArgDecl a_OP_OperSetOperState_v2[] = {I("id_Oper"), I("OperState")};
constexpr ArgDecl a_OP_OperDelCheckDate_v2[] = {I("id_Oper")};
constexpr ArgDecl a_OP_OperSetCheckDate_v2[] = {I("id_Oper"), V("id_UserChecker")};
// The declared result is a Variant, although the two outputs come through arguments.
// PL_WareNameGet, which has the same layout of one input and two outputs, declares an Integer
// result.
constexpr ArgDecl a_PL_WareMeasureGet[] = {V("id_Goods"), VOut("id_Measure"), VOut("ShortName")};
constexpr ArgDecl a_GetBsnCur[] = {I("id_Bsn")};
// Four pairs of an item id and its group id, then the flag. All eight ids are Variants, which lets
// each be empty, and all nine arguments are required, so a caller interested in one id still has
// to fill the other seven.
constexpr ArgDecl a_UN_ShowInRoot[] = {
    V("id_Acc"), V("id_Acc_Group"), V("id_Warehouse"), V("id_Warehouse_Group"), V("id_ContrAgent"),
    V("id_CAGroup"), V("id_Manufact"), V("id_Manufact_Group"), B("ShowInRoot")
};
constexpr ArgDecl a_GetWateCtg[] = {V("id_Goods")};
// Takes names where OP_OperAdd_v2 takes ids: CurrencyOperName, AccName, WarehouseName and so on.
// OpComment comes before Contract here, at 23 and 24, while OP_OperAdd_v2 has Contract first; both
// are Variants, so a swap would not show up as a type mismatch.
constexpr ArgDecl a_DCh_Oper[] = {
    I("id_business"), I("OperVid"), V("id_UserCreator"), V("DateLocal"), B("Correct"), B("OperTypeIn"),
    V("CurrencyOperName"), V("PriceFinOper"), V("CurrencySysName"), V("SummSysFin"), V("AccName"),
    V("AccName_Ext"), V("WarehouseName"), V("WarehouseName_Ext"), V("ManufactName"), V("ManufactName_Ext"),
    V("ReprName"), V("CAName"), I("Koeff"), V("FormalDistribName"), V("FuncDistribName"), V("Imp_PayBasic"),
    V("AccInv_PayAssignment"), V("OpComment"), V("Contract"), V("ReprName_Ex"), V("id_Replicator"),
    V("id_LC_Oper")
};
// The category, goods and measure are given by name, and only AmountOper has a fixed numeric type.
// DCh_OperWare_LC is the same list with id_LC_Oper in place of id_Oper.
constexpr ArgDecl a_DCh_OperWare[] = {
    I("id_Oper"), V("CtgName"), V("GoodsName"), V("MeasureName"), D("AmountOper"), V("PriceOper"), V("SummSys")
};
constexpr ArgDecl a_OP_BuffAddItem[] = {I("id_Buff"), I("id_Oper")};
// Takes a whole list in one Variant, where OP_BuffAddItem takes a single id_Oper. Both return an
// integer, but their ids are far apart: 1700 here, 162 there.
constexpr ArgDecl a_OP_BuffAddList[] = {I("id_Buff"), V("LDList")};
constexpr ArgDecl a_WZ_RequireCleared[] = {I("id_Oper")};
// Three Int32 values in a row, with the source operation first and the other operation last. Their
// order can't be checked by type.
constexpr ArgDecl a_AP_GenRecord[] = {I("id_Oper_Src"), I("id_ObjItem"), I("id_Oper")};
constexpr ArgDecl a_ConfirmPassword[] = {V("Password")};
constexpr ArgDecl a_WZ_RequireReturnWithin[] = {I("id_Oper"), I("id_OperSrc")};
constexpr ArgDecl a_OP_OperRowVersion[] = {I("id_Oper")};
constexpr ArgDecl a_OP_OperWareAdd_BackToCA[] = {
    I("id_Oper"), V("id_Goods"), V("id_Measure"), V("Amount"), V("PriceOper"), V("SummSys"), B("OupByInv")
};
constexpr ArgDecl a_PL_WareNameGet[] = {V("id_Goods"), VOut("AName"), VOut("ShortName")};
// Has 70 arguments and none are optional. It isn't laid out like OP_OperAdd_v2: there are no rate
// arguments, id_Repr follows the manufacturers, and Koeff is an Int32 placed after OpComment. The
// runs therefore start elsewhere, with Dig1 at 22, Str1 at 37 and Date1 at 52, and the two Distrib
// ids come after Date15.
constexpr ArgDecl a_LC_OP_OperAdd_v2[] = {
    I("OperVid"), V("id_business"), B("Correct"), B("OperTypeIn"), V("Id_CurrencyOper"), V("PriceFinOper"),
    V("Id_CurrencySys"), V("SummSysFin"), V("id_Acc"), V("id_Acc_Ext"), V("id_Warehouse"), V("id_Warehouse_Ext"),
    V("id_Manufact"), V("id_Manufact_Ext"), V("id_Repr"), V("id_UserCreator"), V("id_DocType"), V("Imp_PayBasic"),
    V("AccInv_PayAssignment"), V("Contract"), V("OpComment"), I("Koeff"), V("Dig1"), V("Dig2"), V("Dig3"),
    V("Dig4"), V("Dig5"), V("Dig6"), V("Dig7"), V("Dig8"), V("Dig9"), V("Dig10"), V("Dig11"), V("Dig12"),
    V("Dig13"), V("Dig14"), V("Dig15"), V("Str1"), V("Str2"), V("Str3"), V("Str4"), V("Str5"), V("Str6"),
    V("Str7"), V("Str8"), V("Str9"), V("Str10"), V("Str11"), V("Str12"), V("Str13"), V("Str14"), V("Str15"),
    V("Date1"), V("Date2"), V("Date3"), V("Date4"), V("Date5"), V("Date6"), V("Date7"), V("Date8"), V("Date9"),
    V("Date10"), V("Date11"), V("Date12"), V("Date13"), V("Date14"), V("Date15"), V("id_FormalDistrib"),
    V("id_FuncDistrib"), V("id_LC_Oper_Ext")
};
// Differs from DCh_Oper in more than length. DateLocal is absent, so Correct is at 3 instead of 4,
// CAName is absent too, and Koeff comes after Contract instead of before FormalDistribName. Map
// between the two by name, not by position.
constexpr ArgDecl a_DCh_Oper_LC[] = {
    I("id_business"), I("OperVid"), V("id_UserCreator"), B("Correct"), B("OperTypeIn"), V("CurrencyOperName"),
    V("PriceFinOper"), V("CurrencySysName"), V("SummSysFin"), V("AccName"), V("AccName_Ext"), V("WarehouseName"),
    V("WarehouseName_Ext"), V("ManufactName"), V("ManufactName_Ext"), V("ReprName"), V("Imp_PayBasic"),
    V("AccInv_PayAssignment"), V("OpComment"), V("Contract"), I("Koeff"), V("FormalDistribName"),
    V("FuncDistribName")
};
constexpr ArgDecl a_DCh_OperWare_LC[] = {
    I("id_LC_Oper"), V("CtgName"), V("GoodsName"), V("MeasureName"), D("AmountOper"), V("PriceOper"), V("SummSys")
};
constexpr ArgDecl a_ExpSetID[] = {I("id_Oper"), I("id_LC_Oper")};
// The same eight arguments as LC_OP_EmptyAdd, in the same order. OP_EmptyEdit relates to it as the
// LC pair does: id_Oper is added, OperTypeIn is removed, and positions from id_DocType onwards
// coincide.
constexpr ArgDecl a_OP_EmptyAdd[] = {
    I("id_UserCreator"), B("OperTypeIn"), V("id_DocType"), V("Contract"), V("OpComment"), I("id_business"),
    V("Imp_PayBasic"), V("AccInv_PayAssignment")
};
constexpr ArgDecl a_OP_EmptyEdit[] = {
    I("id_Oper"), I("id_UserCreator"), V("id_DocType"), V("Contract"), V("OpComment"), I("id_business"),
    V("Imp_PayBasic"), V("AccInv_PayAssignment")
};
// The five Set...Detail lists all begin with Act and ID, in place of separate Add and Edit
// members. The last argument, id_UADM, is a Bool despite its prefix, and so are isRelp and isPPP;
// Disabled is a Variant.
constexpr ArgDecl a_SetUserDetail_2[] = {
    V("Act"), V("ID"), V("FirstName"), V("MiddleName"), V("LastName"), V("Login"), V("Password"), V("PspSeries"),
    V("PspNumber"), V("PspPlace"), V("Pspdate"), V("PspAddr"), V("AddrReal"), V("Phones"), V("Emails"),
    V("OrgPost"), V("Disabled"), B("isRelp"), B("isPPP"), B("id_UADM")
};
// ID with Ids is the shape shared by SetUserGroups, SetMeasureBusiness and SetReplBusiness. All
// three are declared without a result, so the table offers no return value from which a caller
// could read success.
constexpr ArgDecl a_SetUserGroups[] = {V("ID"), V("Ids")};
constexpr ArgDecl a_SetGroupDetail[] = {V("Act"), V("ID"), V("GroupName"), V("Disabled")};
constexpr ArgDecl a_SetMeasureDetail[] = {
    V("Act"), V("ID"), V("MeasureName"), V("ShortName"), V("id_BaseMeasure"), V("id_business"), V("Koef"),
    V("Disabled"), V("OKEI")
};
constexpr ArgDecl a_SetMeasureBusiness[] = {V("ID"), V("Ids")};
constexpr ArgDecl a_SetBusinessDetail[] = {
    V("Act"), V("ID"), V("BusinessName"), V("ShortName"), V("Id_Currency"), V("Num"), V("Disabled")
};
constexpr ArgDecl a_SetReplicatorDetail[] = {
    V("Act"), V("ID"), V("ReplicatorName"), V("ShortName"), V("Login"), V("Password"), V("DelPeriod"),
    V("Disabled")
};
constexpr ArgDecl a_SetReplBusiness[] = {V("ID"), V("Ids")};
// The four SnglObj lists are identical: a user goes in, then the object's name and id and the
// business's name and id come out. Names come before ids in each pair, which matters when the
// outputs are read by position.
constexpr ArgDecl a_SnglObj_Acc[] = {
    I("id_User"), VOut("ObjName"), VOut("ObjID"), VOut("BsnName"), VOut("id_business")
};
constexpr ArgDecl a_SnglObj_MN[] = {
    I("id_User"), VOut("ObjName"), VOut("ObjID"), VOut("BsnName"), VOut("id_business")
};
constexpr ArgDecl a_SnglObj_wh[] = {
    I("id_User"), VOut("ObjName"), VOut("ObjID"), VOut("BsnName"), VOut("id_business")
};
constexpr ArgDecl a_SnglObj_CA[] = {
    I("id_User"), VOut("ObjName"), VOut("ObjID"), VOut("BsnName"), VOut("id_business")
};
constexpr ArgDecl a_MSG_Add[] = {V("Body"), I("id_User"), B("WasRead"), V("DateClose"), V("RepBody"), V("id_State")};
// MSG_Add with id_Msg in front, so each shared argument is one place later. MSG_SetClosed and
// MSG_SetWasRead each cover a single one of these fields, with DateClose a Variant and WasRead a
// Bool as here.
constexpr ArgDecl a_MSG_Edit[] = {
    I("id_Msg"), V("Body"), I("id_User"), B("WasRead"), V("DateClose"), V("RepBody"), V("id_State")
};
constexpr ArgDecl a_MSG_SetClosed[] = {I("id_Msg"), V("DateClose")};
constexpr ArgDecl a_MSG_SetWasRead[] = {I("id_Msg"), B("WasRead")};
// DigVal, StrVal and DateVal are three separate Variants and all are required, so a call carries
// all three slots whatever AType says.
constexpr ArgDecl a_OP_OperExtDataEdit_v2[] = {
    I("id_Oper"), I("AType"), I("NumPrm"), V("DigVal"), V("StrVal"), V("DateVal")
};
// LC_OP_OperAdd_v2 with id_LC_Oper in front and nothing else changed: all positions are one
// higher, for 71 arguments in total. Dig1 is at 23, Str1 at 38 and Date1 at 53. Keep the two
// arrays in step, since that fixed offset of one is the whole difference.
constexpr ArgDecl a_LC_OP_OperEdit_v2[] = {
    I("id_LC_Oper"), I("OperVid"), V("id_business"), B("Correct"), B("OperTypeIn"), V("Id_CurrencyOper"),
    V("PriceFinOper"), V("Id_CurrencySys"), V("SummSysFin"), V("id_Acc"), V("id_Acc_Ext"), V("id_Warehouse"),
    V("id_Warehouse_Ext"), V("id_Manufact"), V("id_Manufact_Ext"), V("id_Repr"), V("id_UserCreator"),
    V("id_DocType"), V("Imp_PayBasic"), V("AccInv_PayAssignment"), V("Contract"), V("OpComment"), I("Koeff"),
    V("Dig1"), V("Dig2"), V("Dig3"), V("Dig4"), V("Dig5"), V("Dig6"), V("Dig7"), V("Dig8"), V("Dig9"), V("Dig10"),
    V("Dig11"), V("Dig12"), V("Dig13"), V("Dig14"), V("Dig15"), V("Str1"), V("Str2"), V("Str3"), V("Str4"),
    V("Str5"), V("Str6"), V("Str7"), V("Str8"), V("Str9"), V("Str10"), V("Str11"), V("Str12"), V("Str13"),
    V("Str14"), V("Str15"), V("Date1"), V("Date2"), V("Date3"), V("Date4"), V("Date5"), V("Date6"), V("Date7"),
    V("Date8"), V("Date9"), V("Date10"), V("Date11"), V("Date12"), V("Date13"), V("Date14"), V("Date15"),
    V("id_FormalDistrib"), V("id_FuncDistrib"), V("id_LC_Oper_Ext")
};
constexpr ArgDecl a_Crn_URLAdd[] = {
    V("AName"), V("URL"), I("UseTable"), I("ColName"), I("ColISO"), I("ColCode"), I("ColRate"), I("ColPieces")
};
constexpr ArgDecl a_Crn_URLEdit[] = {
    I("ID"), V("AName"), V("URL"), I("UseTable"), I("ColName"), I("ColISO"), I("ColCode"), I("ColRate"),
    I("ColPieces")
};
// Rate is a Double here but a Variant in CurrencyAdd_2 and CurrencyEdit_2, so a null rate fits
// those two and not this one.
constexpr ArgDecl a_CurrencyEditRate[] = {I("Id_Currency"), D("Rate")};
constexpr ArgDecl a_CurrencyAdd_2[] = {
    V("AName"), V("ShortName"), V("ISOCode"), V("NumberCode"), B("FastAccess"), I("AValue"), V("Rate"),
    B("AvForPay"), V("Id_URL"), I("id_Bsn"), VOpt("DocCurPartName")
};
// The Add list with Id_Currency in front. DocCurPartName is optional in both, giving 10 required
// arguments of 11 for Add and 11 of 12 for Edit; when left out it becomes missingValue().
constexpr ArgDecl a_CurrencyEdit_2[] = {
    I("Id_Currency"), V("AName"), V("ShortName"), V("ISOCode"), V("NumberCode"), B("FastAccess"), I("AValue"),
    V("Rate"), B("AvForPay"), V("Id_URL"), I("id_Bsn"), VOpt("DocCurPartName")
};
constexpr ArgDecl a_SetCurid_Bsn[] = {I("Id_Currency"), I("id_Bsn")};
// OperVid, OperTypeIn and Correct are Variants here and can be empty, while OP_OperAdd_v2 has them
// as Int32 and Bool. The order differs as well: OperTypeIn precedes Correct in this list and
// follows it there.
constexpr ArgDecl a_AP_ObjEdit[] = {
    I("id_AP_Obj"), I("id_business"), V("OperVid"), V("OperTypeIn"), V("Correct"), V("AName"), V("id_User"),
    V("AutoGen"), V("Id_CurrencyOper"), V("Id_CurrencySys"), V("id_Acc"), V("id_Warehouse"), V("id_Manufact"),
    V("id_Acc_Ext"), V("id_Warehouse_Ext"), V("id_Manufact_Ext"), V("id_Repr"), V("id_ContrAgent"), V("Koeff"),
    V("id_FormalDistrib"), V("id_FuncDistrib"), V("OpComment"), V("Imp_PayBasic"), V("AccInv_PayAssignment"),
    V("Contract"), V("id_Goods")
};
constexpr ArgDecl a_AP_CondClear[] = {I("id_AP_Obj")};
constexpr ArgDecl a_AP_CondAdd[] = {I("id_AP_Obj"), I("ExtID"), I("APCond"), V("V_Str"), V("V_Str2")};
constexpr ArgDecl a_AP_ObjDel[] = {I("id_AP_Obj")};
// id_Doc_Org is optional and comes last: 15 of 16 arguments are required and the omitted one
// becomes -1. id_DocCur is a Variant here and an Int32 in the Doc_ActClEdit, Doc_AccountEdit and
// Doc_FinalActEdit lists.
constexpr ArgDecl a_Doc_Pay_InEdit[] = {
    I("id_Pay_In"), I("id_Oper"), V("Doc_Num"), V("Doc_Date"), V("OKPO"), V("Summ"), V("VAT"), V("BasePM"),
    V("Payer"), V("Buh"), V("Casser"), V("id_UserCreator"), V("OrgName"), V("ExtInfo"), V("id_DocCur"),
    IOpt("id_Doc_Org")
};
constexpr ArgDecl a_Doc_ActClEdit[] = {
    I("id_ActCl"), I("id_Oper"), V("Doc_Num"), V("Doc_Date"), V("OrgName1"), V("OrgName2"), V("Summ1"), V("Summ2"),
    V("Doc1"), V("Doc2"), V("Name1"), V("Name2"), V("Post1"), V("Post2"), V("Summ"), V("id_UserCreator"),
    I("id_DocCur"), IOpt("id_Doc_Org")
};
// id_Doc_Org is required here and isn't even last, since VAT follows it. Doc_FinalActEdit ends the
// same way, and Doc_WarrantEdit ends with a required id_Doc_Org. Making it optional in this list
// would need a move to the end, because requiredArgCount would otherwise leave VAT uncounted.
constexpr ArgDecl a_Doc_AccountEdit[] = {
    I("id_Account"), I("id_Oper"), V("Doc_Num"), V("Doc_Date"), V("BIK"), V("id_UserCreator"), V("INN"),
    V("Payer"), V("Chif"), V("Buh"), V("customer"), V("Bank"), V("Acc1"), V("Acc2"), V("OrgName"), V("Address"),
    V("KPP"), I("id_DocCur"), I("id_Doc_Org"), V("VAT")
};
constexpr ArgDecl a_Doc_FinalActEdit[] = {
    I("id_FinalAct"), I("id_Oper"), V("Doc_Num"), V("Doc_Date"), V("id_UserCreator"), V("OrgName"), V("Address"),
    V("performer"), V("customer"), V("CusPerson"), I("id_DocCur"), I("id_Doc_Org"), V("VAT")
};
constexpr ArgDecl a_Doc_WarrantEdit[] = {
    I("id_Warrant"), V("GarbDate"), V("Pspdate"), V("Doc_Date"), V("DateTo"), V("BIK"), V("id_Oper"),
    V("id_UserCreator"), V("INN"), V("Chif"), V("Buh"), V("PspSer"), V("PspNum"), V("PspOwner"), V("CorAcc"),
    V("customer"), V("FIO"), V("GarbNum"), V("Acc"), V("Bank"), V("OKPO"), V("Person"), V("APost"), V("Doc_Num"),
    V("OrgName"), V("Address"), V("OrgName2"), V("Address2"), V("INN2"), I("id_Doc_Org")
};
// The invoice, AF and WBill lists share one shape: an id, a single Variant and an optional
// id_Doc_Org. requiredArgCount is 2 for each, and leaving out the third gives -1.
constexpr ArgDecl a_Doc_InvoiceEdit[] = {I("id_invoice"), V("V"), IOpt("id_Doc_Org")};
constexpr ArgDecl a_Doc_AFEdit[] = {I("id_AF"), V("V"), IOpt("id_Doc_Org")};
constexpr ArgDecl a_Doc_WBillEdit[] = {I("id_WBill"), V("V"), IOpt("id_Doc_Org")};
// The same three positions as Doc_InvoiceEdit, but all by reference and none optional. All three
// count as required, and defaultValue for id_Doc_Org is an invalid QVariant instead of -1.
constexpr ArgDecl a_Doc_UPDUnEdit[] = {IRef("id_UPD"), VRef("V"), IRef("id_Doc_Org")};
constexpr ArgDecl a_DocDictEdit[] = {I("ID"), V("AName"), I("id_DT"), V("id_business")};
constexpr ArgDecl a_DocDictDel[] = {I("id_DD")};
constexpr ArgDecl a_DocDictSetDef[] = {I("id_DD")};
constexpr ArgDecl a_Doc_DictUNSetDef[] = {I("id_DD")};
constexpr ArgDecl a_Doc_MeasureOKEI[] = {I("id_Measure")};
constexpr ArgDecl a_DocDel[] = {I("AType"), I("ID_Doc")};
// Eight values are declared by reference as RefIn, and the member itself has no result. Their
// order isn't that of ReprEdit: Addr stands between OKPO and INN, so the two lists can't be
// matched by a block of positions.
constexpr ArgDecl a_Doc_ReprGetProp[] = {
    I("id_Repr"), VRef("BIK"), VRef("Bank"), VRef("AccName"), VRef("CorAccNAme"), VRef("OKPO"), VRef("Addr"),
    VRef("INN"), VRef("KPP")
};
constexpr ArgDecl a_Doc_GoodsGetProp[] = {
    I("id_Goods"), VRef("GTD"), VRef("Country"), VRef("DocNomCode"), VRef("DocPriceCode"), VRef("DocArt"),
    VRef("DocNumber")
};
constexpr ArgDecl a_GetDoc_Num[] = {I("DocType")};
constexpr ArgDecl a_GetMNName[] = {I("id_MN")};
constexpr ArgDecl a_GetReprName[] = {I("id_Repr")};
constexpr ArgDecl a_GetDoc_Num2[] = {I("DocType"), I("id_Bsn")};
// Returns an integer as well as taking nine by-reference Variants, unlike Doc_ReprGetProp, which
// has no result. The fields overlap with Doc_OrgEdit but stand in a different order: OrgName is at
// 2 here and at 11 there.
constexpr ArgDecl a_GetDefOrg[] = {
    I("id_business"), VRef("id_Doc_Org"), VRef("OrgName"), VRef("INN"), VRef("KPP"), VRef("Chif"), VRef("Buh"),
    VRef("OKPO"), VRef("OKPD"), VRef("Address")
};
// After the id, the arguments run alphabetically, which places the Bool pair DefOrg and
// DisabledOrg and the Int32 id_business between text fields. A new argument placed by meaning
// would shift the positions that argIndex reports for those behind it.
constexpr ArgDecl a_Doc_OrgEdit[] = {
    I("id_Doc_Org"), V("Address"), V("Buh"), V("Chif"), B("DefOrg"), B("DisabledOrg"), I("id_business"), V("INN"),
    V("KPP"), V("OKPD"), V("OKPO"), V("OrgName"), V("VAT")
};
constexpr ArgDecl a_Doc_OrgDel[] = {I("id_Doc_Org")};
constexpr ArgDecl a_Doc_OrgBankGetDef[] = {I("id_Doc_Org"), VRef("Bank"), VRef("BIK"), VRef("Acc"), VRef("CorrAcc")};
constexpr ArgDecl a_DCh_MeasureAdd[] = {I("id_business"), V("AName")};
constexpr ArgDecl a_GetMeasureName[] = {I("id_Measure")};
constexpr ArgDecl a_AP_ObjItemEdit[] = {
    I("id_ObjItem"), I("id_AP_Obj"), V("OperVid"), V("OperTypeIn"), V("Correct"), V("OpName")
};
constexpr ArgDecl a_AP_OperAdd[] = {I("ExtID"), I("id_ObjItem"), I("ParamType"), V("V_Str"), V("V1")};
constexpr ArgDecl a_AP_OperClear[] = {I("id_ObjItem")};
constexpr ArgDecl a_AP_ObjItemDel[] = {I("id_ObjItem")};
// The suffixes number three Koeff and Znak groups, but the first has Summ_B between its two
// members: Summ_Koeff is at 5 and Summ_Znak at 7, whereas Summ_Koeff2 and Summ_Znak2 are adjacent
// at 8 and 9. A loop with a fixed step from the first group would miss.
constexpr ArgDecl a_AP_ObjItemSummAdd[] = {
    I("id_ObjItemSumm"), I("id_ObjItem"), B("isSys"), V("Summ_Type"), V("Summ_FormType"), V("Summ_Koeff"),
    V("Summ_B"), V("Summ_Znak"), V("Summ_Koeff2"), V("Summ_Znak2"), V("Summ_Koeff3"), V("Summ_Znak3"),
    B("inPercent"), V("Id_Currency"), I("Currency_Type"), V("Summ_Formulas"), B("Summ_UseSys"), V("id_CnstItem"),
    V("ZnakCnstItem"), V("K_CnstItem")
};
// ADate is a Variant, here and in UN_AccSummByCur, so it can be empty; Arc_OperAdd has an ADate of
// type Date. Id_Currency is the only addition in the ByCur list, at the end.
constexpr ArgDecl a_UN_AccSumm[] = {I("id_Acc"), V("ADate")};
constexpr ArgDecl a_UN_AccSummByCur[] = {I("id_Acc"), V("ADate"), I("Id_Currency")};
constexpr ArgDecl a_Arc_OperAdd[] = {I("id_business"), Dt("ADate"), V("id_User")};
constexpr ArgDecl a_Arc_OperLastBal[] = {I("id_business"), I("DateCreate")};
constexpr ArgDecl a_UN_BalanceForm_v2[] = {I("id_business")};
constexpr ArgDecl a_Arc_OperClear[] = {I("id_business")};
// Both counters are Int32 by reference with mode RefIn, and the member also returns an integer.
// All three arguments are required.
constexpr ArgDecl a_Arc_OldOperCount[] = {I("id_business"), IRef("id_OP_Arc"), IRef("CNT")};
constexpr ArgDecl a_Bsn_DellAll[] = {I("id_business")};
constexpr ArgDecl a_Arc_OP_OperAdd[] = {
    V("V"), V("Imp_PayBasic"), V("AccInv_PayAssignment"), V("Contract"), V("OpComment")
};
constexpr ArgDecl a_Arc_OP_OperWareAdd[] = {V("V")};
constexpr ArgDecl a_APOperSort[] = {I("id_ObjItem"), I("OrderNum")};
constexpr ArgDecl a_SHOWCONTIG[] = {V("TableName")};
constexpr ArgDecl a_DBREINDEX[] = {V("TableName")};
constexpr ArgDecl a_SetBaseName[] = {V("AName"), V("AUserName"), V("APassword")};
constexpr ArgDecl a_GetCASumm[] = {I("Id_Currency"), I("id_ContrAgent")};
constexpr ArgDecl a_GetFirstRepr[] = {I("id_ContrAgent")};
constexpr ArgDecl a_Crn_URLDel[] = {I("Id_URL")};
constexpr ArgDecl a_BJ_TreeEdit[] = {I("id_BJ_Tree"), I("id_BJ_Obj"), V("AName"), V("PID"), B("isDeb"), V("ExtID")};
constexpr ArgDecl a_BJ_TreeDel[] = {I("id_BJ_Tree")};
constexpr ArgDecl a_BJ_TreeGetProp[] = {I("id_BJ_Tree"), VRef("id_BJ_Obj"), VRef("AName"), VRef("PID")};
constexpr ArgDecl a_BJ_TreeCheck[] = {I("id_BJ_Tree"), V("PID"), V("AName")};
// BJ_ItemEdit is declared with a Variant result, while BJ_TreeEdit and BJ_ObjEdit return Integer.
// The three flags are Bool here; BJ_ItemEdit_Check and BJ_ItemEdit_v2 take theirs as Variants.
constexpr ArgDecl a_BJ_ItemEdit[] = {
    I("id_BJ_Item"), I("id_BJ_Tree"), V("AName"), V("id_ContrAgent"), V("id_Acc"), V("PlanIn"), V("PlanDelta"),
    B("NeedCalc"), V("PlanCorrect"), B("isDirect"), B("isInState")
};
constexpr ArgDecl a_BJ_ObjEdit[] = {I("id_BJ_Obj"), I("id_business"), V("AName"), V("StartDate"), V("StopDate")};
constexpr ArgDecl a_BJ_ItemDel[] = {I("id_BJ_Item")};
constexpr ArgDecl a_Get_AccInfos[] = {I("id_Acc"), VOut("AName"), VOut("id_business")};
constexpr ArgDecl a_BJ_ObjDel[] = {I("id_BJ_Obj")};
// BJ_ObjEdit with id_Creator inserted at position 3, so StartDate and StopDate move to 4 and 5.
// BJ_ObjEdit_v2, despite its suffix, has the five arguments of the plain BJ_ObjEdit and no
// id_Creator.
constexpr ArgDecl a_BJ_ObjEdit2[] = {
    I("id_BJ_Obj"), I("id_business"), V("AName"), I("id_Creator"), V("StartDate"), V("StopDate")
};
constexpr ArgDecl a_BJ_ObjDateStart[] = {I("id_BJ_Obj")};
constexpr ArgDecl a_BJ_ItemSetOrdNum[] = {I("id_BJ_Item"), I("OrdNum")};
constexpr ArgDecl a_BJ_TreeSetOrdNum[] = {I("id_BJ_Tree"), I("OrdNum")};
constexpr ArgDecl a_BJ_Copy[] = {I("OLD_ID"), I("NEW_ID")};
constexpr ArgDecl a_DD_MaxDay_Ex[] = {I("id_business")};
constexpr ArgDecl a_BJ_Ch[] = {I("id_BJ_Obj"), V("aid_User")};
constexpr ArgDecl a_BJ_ItemEdit_Check[] = {I("id_BJ_Item"), V("isDirect"), V("isInState")};
// The optional argument is id_business, not id_Doc_Org as in the other Doc lists with an optional
// end; id_Doc_Org is a required Variant at position 1. Twelve of thirteen arguments are required.
constexpr ArgDecl a_Doc_WHOrdEdit[] = {
    I("id_WHOrd"), V("id_Doc_Org"), V("id_Oper"), V("Doc_Num"), V("Doc_Date"), V("id_UserCreator"), V("Payer"),
    V("Expeditor"), V("OpComment"), V("id_DocCur"), V("TotalAmount_Pack"), V("TotalAmount_Box"),
    IOpt("id_business")
};
constexpr ArgDecl a_UN_InvCalc[] = {V("OpComment"), V("OrdN"), V("id_Manufact"), V("OperTypeIn")};
constexpr ArgDecl a_GetINV_Form[] = {I("id_business"), I("ExtID")};
constexpr ArgDecl a_INV_GetFormPrice[] = {I("id_Goods"), I("id_Manufact"), V("DateCreate")};
constexpr ArgDecl a_Inv_InvWare[] = {V("OpComment"), V("OrdN"), V("GName"), V("id_Manufact")};
constexpr ArgDecl a_Inv_InvGoods[] = {
    V("OpComment"), V("OrdN"), V("Id_Ctg_Goods"), V("Id_Ctg_Goods2"), V("id_Manufact")
};
constexpr ArgDecl a_Inv_TimeGet[] = {I("id_Project"), I("id_Lines"), V("ExtID")};
constexpr ArgDecl a_INV_FormEdit[] = {I("id_Form"), V("Price")};
constexpr ArgDecl a_Inv_ProjectDel[] = {I("id_Project")};
constexpr ArgDecl a_Inv_ProjectEdit[] = {
    I("id_Project"), V("AName"), I("id_User"), V("PrjNum"), V("PrjDate"), V("id_Goods")
};
// The two results are by-reference Variants, and the member has no return value. OrdNum comes
// before id_business, both Int32, so their order has to be kept by hand.
constexpr ArgDecl a_INV_LinesPrice[] = {I("OrdNum"), I("id_business"), VRef("id_Lines"), VRef("TimePrice")};
constexpr ArgDecl a_Inv_ProjectSetCheckDate[] = {I("id_Project"), V("CheckDate")};
constexpr ArgDecl a_INV_ExtPrice[] = {I("id_Lines"), V("Amount")};
constexpr ArgDecl a_Inv_GetMN[] = {I("id_Manufact")};
constexpr ArgDecl a_Inv_ProjectComment[] = {I("id_Project"), V("Comment")};
constexpr ArgDecl a_AP_CnstItemEdit[] = {I("id_CnstItem"), V("AName"), V("aVal"), I("id_business")};
constexpr ArgDecl a_AP_CnstItemDel[] = {I("id_CnstItem")};
constexpr ArgDecl a_AP_CnstGetProp[] = {I("id_CnstItem"), VRef("AName"), VRef("Val")};
constexpr ArgDecl a_CustRep_RepGetProp[] = {I("id_Rep")};
constexpr ArgDecl a_CustRep_CatDel[] = {I("id_Cat")};
constexpr ArgDecl a_CustRep_CatAdd[] = {
    I("id_Rep"), V("AName"), V("PID"), V("ExtStr"), V("id_FormalDistrib"), V("id_FuncDistrib"), V("id_Acc"),
    B("isCat"), V("APlan"), V("F_id_ContrAgent")
};
constexpr ArgDecl a_Inv_ProjectSetCheckDateFact[] = {I("id_Project"), V("CheckDateFact")};
constexpr ArgDecl a_APN_ObjEdit[] = {
    I("id_APN_Obj"), I("id_business"), V("id_Repr"), V("id_Acc"), B("OperTypeIn"), I("DayNum"), V("AName")
};
constexpr ArgDecl a_APN_AccListDel[] = {I("id_APN_AccList")};
constexpr ArgDecl a_APN_ObjDel[] = {I("id_APN_Obj")};
constexpr ArgDecl a_APN_ObjDoIt[] = {I("id_APN_Obj")};
constexpr ArgDecl a_APN_AccListEdit[] = {
    I("id_APN_AccList"), I("id_APN_Obj"), I("id_Acc"), V("ASumm"), V("Id_Currency"), V("APrc")
};
constexpr ArgDecl a_OP_ReplaceDate_CH[] = {I("id_Oper"), V("VirtDate")};
// Shared by three rows, OP_OperListSetCheckDate, OP_OperListDelCheckDate and OP_OperListDel, with
// ids 1668 to 1670. An edit here changes all three at once. They return a Variant where the
// single-operation members OP_OperSetCheckDate, OP_OperDelCheckDate and OP_OperDel return an
// Integer.
constexpr ArgDecl a_OP_OperList[] = {V("id_OperList")};
constexpr ArgDecl a_PL_LastPrice[] = {I("id_Goods")};
constexpr ArgDecl a_DD_Cancel[] = {I("id_business")};
// OperTypeIn is Int32 here although DCh_Oper has it as Bool, and the account is an id while the
// currency is a name. DateCreate comes first, ahead of id_business.
constexpr ArgDecl a_DCh_Oper_Impex[] = {
    V("DateCreate"), I("id_business"), I("OperVid"), I("OperTypeIn"), V("CurrencyOperName"), V("PriceFinOper"),
    I("id_Acc"), V("AccInv_PayAssignment"), V("OpComment"), V("KS"), V("ReprName"), V("INN"), V("Contract"),
    V("Koeff")
};
// The value precedes the operation, and both are Int32. Filled in the usual order of id then
// value, the call would still fit the declared types.
constexpr ArgDecl a_OP__SetKoeff[] = {I("Koeff"), I("id_Oper")};
constexpr ArgDecl a_OffPayment[] = {I("id_Ca")};
constexpr ArgDecl a_DCh_WareGoodsAdd[] = {I("id_business"), V("CtgName"), V("AName"), I("id_Measure")};
constexpr ArgDecl a_DCh_WareHouseAdd[] = {I("id_business"), V("AName")};
constexpr ArgDecl a_DCh_WareAmountAdd[] = {
    I("id_business"), I("id_Goods"), I("id_Warehouse"), I("id_Measure"), V("Amount"), V("Price")
};
constexpr ArgDecl a_DCh_ReprAdd[] = {I("id_business"), V("AName"), V("CAName")};
constexpr ArgDecl a_DCh_CA_DeptAdd[] = {I("id_business"), I("id_Repr"), V("S_RUB"), V("S_USD"), V("S_EUR")};
constexpr ArgDecl a_DCh_WareAmount_IMP[] = {I("id_Goods_OLD"), I("id_Goods_NEW")};
constexpr ArgDecl a_PL_Ctg_Goods_COPY[] = {I("id_business_OLD"), I("id_business_new"), B("NeedAmount")};
constexpr ArgDecl a_Bsn_BlockBusiness[] = {I("id_business"), B("Block")};
constexpr ArgDecl a_BJ_ObjEdit_v2[] = {I("id_BJ_Obj"), I("id_business"), V("AName"), V("StartDate"), V("StopDate")};
// Nine leading arguments are followed by twelve pairs of PlanDelta and PlanCorrect, 33 in all.
// PlanDelta for month number n is at 9 + 2 * (n - 1) and PlanCorrect right after it: the third
// pair is at 13 and 14, the twelfth at 31 and 32. PlanIn also comes before id_ContrAgent, whereas
// BJ_ItemEdit has it after id_Acc.
constexpr ArgDecl a_BJ_ItemEdit_v2[] = {
    V("id_BJ_Item"), V("id_BJ_Tree"), V("AName"), V("PlanIn"), V("id_ContrAgent"), V("id_Acc"), V("NeedCalc"),
    V("isDirect"), V("isInState"), V("PlanDelta1"), V("PlanCorrect1"), V("PlanDelta2"), V("PlanCorrect2"),
    V("PlanDelta3"), V("PlanCorrect3"), V("PlanDelta4"), V("PlanCorrect4"), V("PlanDelta5"), V("PlanCorrect5"),
    V("PlanDelta6"), V("PlanCorrect6"), V("PlanDelta7"), V("PlanCorrect7"), V("PlanDelta8"), V("PlanCorrect8"),
    V("PlanDelta9"), V("PlanCorrect9"), V("PlanDelta10"), V("PlanCorrect10"), V("PlanDelta11"), V("PlanCorrect11"),
    V("PlanDelta12"), V("PlanCorrect12")
};
// Same arguments as BJ_Copy, but that one returns an Integer and this one is declared without a
// result, so they aren't interchangeable for a caller that reads the return value.
constexpr ArgDecl a_BJ_Copy2[] = {I("OLD_ID"), I("NEW_ID")};
constexpr ArgDecl a_BJ_SetInitial[] = {V("id_BJ_Obj"), V("Month"), V("SetNull")};
constexpr ArgDecl a_BJ_OperRelEDIT[] = {I("id_BJ_Obj"), I("id_BJ_Item"), I("id_Oper")};
// Starts with the goods id and has no AType, unlike WareEdit, and adds Price at the end. The
// category is spelled Id_Ctg_Goods here and id_Ctg there, which a case-insensitive lookup doesn't
// bridge.
constexpr ArgDecl a_WareUnEdit[] = {
    I("id_Goods"), V("Id_Ctg_Goods"), V("AName"), V("ShortName"), V("BarCode"), B("Disabled"), V("id_Measure"),
    V("GTD"), V("Country"), V("DocNomCode"), V("DocPriceCode"), V("DocArt"), V("DocNumber"), V("Price")
};
constexpr ArgDecl a_Imp_Oper_UnEdit[] = {
    V("id_Bsn"), V("OperDate"), V("Summ"), V("Narr"), V("ReprName"), V("OperType"), V("OperNum"), V("OperNum2"),
    V("Acc")
};
constexpr ArgDecl a_Inv_DictAdd[] = {I("xType"), V("Val")};
constexpr ArgDecl a_OP_BlockIt[] = {I("id_business"), V("VirtDate")};

// The members in their order of declaration: name, dispatch id, kind, arguments, result.
constexpr MemberDecl kMembers[] = {
    {"DoLogin",                      2,    Method,   a_DoLogin,                        RInt},
    {"CAGroup_Add",                  1,    Method,   a_CAGroup_Add,                    RInt},
    {"CAGroup_Edit",                 3,    Method,   a_CAGroup_Edit,                   RInt},
    {"CAGroup_Del",                  4,    Method,   a_CAGroup_Del,                    RInt},
    {"id_User",                      5,    Property, kNoArgs,                          RVar},
    {"FIO",                          6,    Property, kNoArgs,                          RVar},
    {"CurByID",                      7,    Method,   a_CurByID,                        RInt},
    {"ContrAgentAdd",                8,    Method,   a_ContrAgentAdd,                  RInt},
    {"ContrAgentEdit",               9,    Method,   a_ContrAgentEdit,                 RInt},
    {"BeginTruns",                   10,   Method,   kNoArgs,                          RNone},
    {"CommitTrans",                  11,   Method,   kNoArgs,                          RNone},
    {"RollbackTrans",                12,   Method,   kNoArgs,                          RNone},
    {"ReprAdd",                      13,   Method,   a_ReprAdd,                        RInt},
    {"ReprEdit",                     14,   Method,   a_ReprEdit,                       RInt},
    {"ContrAgentSetGrp",             15,   Method,   a_ContrAgentSetGrp,               RInt},
    {"Ctg_GoodsEdit",                17,   Method,   a_Ctg_GoodsEdit,                  RInt},
    {"CtgByID",                      18,   Method,   a_CtgByID,                        RInt},
    {"Ctg_GoodsAdd",                 16,   Method,   a_Ctg_GoodsAdd,                   RInt},
    {"WareAdd",                      20,   Method,   a_WareAdd,                        RInt},
    {"WareEdit",                     22,   Method,   a_WareEdit,                       RInt},
    {"BsnByID",                      23,   Method,   a_BsnByID,                        RInt},
    {"LC_OP_EmptyAdd",               28,   Method,   a_LC_OP_EmptyAdd,                 RInt},
    {"LC_OP_EmptyEdit",              33,   Method,   a_LC_OP_EmptyEdit,                RInt},
    {"LC_OP_DEL",                    39,   Method,   a_LC_OP_DEL,                      RInt},
    {"SetUserForOper",               21,   Method,   a_SetUserForOper,                 RInt},
    {"OP_OperDel",                   24,   Method,   a_OP_OperDel,                     RInt},
    {"OP_OperSetCheckDate",          26,   Method,   a_OP_OperSetCheckDate,            RInt},
    {"LC_Acc_Add",                   35,   Method,   a_LC_Acc_Add,                     RInt},
    {"LC_Acc_Edit",                  40,   Method,   a_LC_Acc_Edit,                    RInt},
    {"LC_WH_Add",                    44,   Method,   a_LC_WH_Add,                      RInt},
    {"LC_WH_Edit",                   45,   Method,   a_LC_WH_Edit,                     RInt},
    {"LC_MN_Add",                    50,   Method,   a_LC_MN_Add,                      RInt},
    {"LC_MN_Edit",                   51,   Method,   a_LC_MN_Edit,                     RInt},
    {"CH_Checked",                   42,   Method,   a_CH_Checked,                     RInt},
    {"OP_OperDelCheckDate",          43,   Method,   a_OP_OperDelCheckDate,            RInt},
    {"UNSel_AccBsn",                 46,   Method,   a_UNSel_AccBsn,                   RInt},
    {"UNSel_WHBsn",                  48,   Method,   a_UNSel_WHBsn,                    RInt},
    {"UNSel_ManufBsn",               52,   Method,   a_UNSel_ManufBsn,                 RInt},
    {"UNSel_CABsn",                  53,   Method,   a_UNSel_CABsn,                    RInt},
    {"UNSel_ReprBsn_v2",             54,   Method,   a_UNSel_ReprBsn_v2,               RInt},
    {"PL_Ctg_GoodsDel",              58,   Method,   a_PL_Ctg_GoodsDel,                RInt},
    {"PL_GoodsDel",                  62,   Method,   a_PL_GoodsDel,                    RInt},
    {"CA_ContrAgentDel",             65,   Method,   a_CA_ContrAgentDel,               RInt},
    {"CA_ReprDel",                   66,   Method,   a_CA_ReprDel,                     RInt},
    {"UNSel_PL_GoodsInf",            67,   Method,   a_UNSel_PL_GoodsInf,              RInt},
    {"OP_OperSetOperState",          70,   Method,   a_OP_OperSetOperState,            RInt},
    {"BsnNumByID",                   71,   Method,   a_BsnNumByID,                     RInt},
    {"CheckGoods",                   72,   Method,   a_CheckGoods,                     RInt},
    {"PL_GetDefsGoods",              77,   Method,   a_PL_GetDefsGoods,                RInt},
    {"PL_GetDefPriceGoods",          83,   Method,   a_PL_GetDefPriceGoods,            RInt},
    {"OP_OperGetEditID",             76,   Method,   a_OP_OperGetEditID,               RInt},
    {"OP_DoCancel",                  78,   Method,   a_OP_DoCancel,                    RInt},
    {"OP_DoOk",                      79,   Method,   a_OP_DoOk,                        RInt},
    {"LNK_Acc",                      88,   Method,   a_LNK_Acc,                        RBool},
    {"LNK_Warehouse",                92,   Method,   a_LNK_Warehouse,                  RBool},
    {"LNK_Repr",                     94,   Method,   a_LNK_Repr,                       RBool},
    {"LNK_Manufact",                 95,   Method,   a_LNK_Manufact,                   RBool},
    {"LNK_Goods",                    100,  Method,   a_LNK_Goods,                      RBool},
    {"OP_BuffAdd",                   86,   Method,   a_OP_BuffAdd,                     RInt},
    {"OP_BuffDel",                   91,   Method,   a_OP_BuffDel,                     RInt},
    {"OP_BuffEdit",                  93,   Method,   a_OP_BuffEdit,                    RInt},
    {"PL_UN_WareCtgGetProp",         96,   Method,   a_PL_UN_WareCtgGetProp,           RVar},
    {"CA_CAGroupGetProp",            97,   Method,   a_CA_CAGroupGetProp,              RVar},
    {"CA_CAGetProp",                 120,  Method,   a_CA_CAGetProp,                   RNone},
    {"DD_DayOpen",                   99,   Method,   a_DD_DayOpen,                     RInt},
    {"DD_DayClose",                  103,  Method,   a_DD_DayClose,                    RInt},
    {"DD_DayGetProp",                105,  Method,   a_DD_DayGetProp,                  RVar},
    {"PL_GetAccSum",                 101,  Method,   a_PL_GetAccSum,                   RInt},
    {"OP_FuncDistribAdd",            106,  Method,   a_OP_FuncDistribAdd,              RInt},
    {"OP_FuncDistribEdit",           107,  Method,   a_OP_FuncDistribEdit,             RInt},
    {"OP_FuncDistribDel",            108,  Method,   a_OP_FuncDistribDel,              RInt},
    {"OP_FormalDistribAdd",          110,  Method,   a_OP_FormalDistribAdd,            RInt},
    {"OP_FormalDistribEdit",         112,  Method,   a_OP_FormalDistribEdit,           RInt},
    {"OP_FormalDistribDel",          115,  Method,   a_OP_FormalDistribDel,            RInt},
    {"GetWH",                        109,  Method,   a_GetWH,                          RInt},
    {"GetOperNum",                   111,  Method,   a_GetOperNum,                     RVar},
    {"Rights_GetUserRights",         113,  Method,   a_Rights_GetUserRights,           RInt},
    {"Rights_GetFuncName",           114,  Method,   a_Rights_GetFuncName,             RVar},
    {"OP_Oper_ExtDataNamesEdit",     116,  Method,   a_OP_Oper_ExtDataNamesEdit,       RInt},
    {"UN_Check_Ctg_Ware",            117,  Method,   a_UN_Check_Ctg_Ware,              RInt},
    {"UN_Check_Ware",                118,  Method,   a_UN_Check_Ware,                  RInt},
    {"UN_Check_CAGroup",             119,  Method,   a_UN_Check_CAGroup,               RInt},
    {"UN_Check_CA_ContrAgent",       121,  Method,   a_UN_Check_CA_ContrAgent,         RInt},
    {"UN_Check_CA_Repr",             122,  Method,   a_UN_Check_CA_Repr,               RInt},
    {"UN_Sel_PL_GoodsCtg",           124,  Method,   a_UN_Sel_PL_GoodsCtg,             RInt},
    {"LC_OP_OperSetCheckDate",       127,  Method,   a_LC_OP_OperSetCheckDate,         RInt},
    {"LC_OP_OperDelCheckDate",       128,  Method,   a_LC_OP_OperDelCheckDate,         RInt},
    {"LC_SetBaseName",               129,  Method,   a_LC_SetBaseName,                 RNone},
    {"CH_Deleted",                   130,  Method,   a_CH_Deleted,                     RInt},
    {"RP_WHStateDates_Get",          131,  Method,   kNoArgs,                          RVar},
    {"xxx_Group_Check_v2",           132,  Method,   a_xxx_Group_Check_v2,             RInt},
    {"xxx_Group_Add_v2",             133,  Method,   a_xxx_Group_Add_v2,               RInt},
    {"xxx_Group_Edit_v2",            135,  Method,   a_xxx_Group_Edit_v2,              RInt},
    {"xxx_Group_Del_v2",             134,  Method,   a_xxx_Group_Del_v2,               RInt},
    {"xxx_SetGrp",                   136,  Method,   a_xxx_SetGrp,                     RInt},
    {"Acc_Del",                      137,  Method,   a_Acc_Del,                        RInt},
    {"Acc_Edit",                     139,  Method,   a_Acc_Edit,                       RInt},
    {"MN_Del",                       138,  Method,   a_MN_Del,                         RInt},
    {"MN_Edit",                      142,  Method,   a_MN_Edit,                        RInt},
    {"WH_Del",                       141,  Method,   a_WH_Del,                         RInt},
    {"WH_Edit",                      144,  Method,   a_WH_Edit,                        RInt},
    {"UNSel_ReprBsn",                147,  Method,   a_UNSel_ReprBsn,                  RInt},
    {"ReprAdd_LC",                   151,  Method,   a_ReprAdd_LC,                     RInt},
    {"ReprEdit_LC",                  153,  Method,   a_ReprEdit_LC,                    RInt},
    {"GetAccName",                   140,  Method,   a_GetAccName,                     RVar},
    {"GetAccGroupName",              143,  Method,   a_GetAccGroupName,                RVar},
    {"GetWHName",                    145,  Method,   a_GetWHName,                      RVar},
    {"GetWHGroupName",               146,  Method,   a_GetWHGroupName,                 RVar},
    {"GetCAName",                    148,  Method,   a_GetCAName,                      RVar},
    {"GetCAGroupName",               149,  Method,   a_GetCAGroupName,                 RVar},
    {"DD_MaxDay",                    150,  Method,   a_DD_MaxDay,                      RVar},
    {"OP_OperAdd_v2",                155,  Method,   a_OP_OperAdd_v2,                  RInt},
    {"OP_OperEdit_v2",               156,  Method,   a_OP_OperEdit_v2,                 RInt},
    {"OP_OperSetOperState_v2",       160,  Method,   a_OP_OperSetOperState_v2,         RInt},
    {"OP_OperDelCheckDate_v2",       163,  Method,   a_OP_OperDelCheckDate_v2,         RInt},
    {"OP_OperSetCheckDate_v2",       1667, Method,   a_OP_OperSetCheckDate_v2,         RInt},
    {"PL_WareMeasureGet",            152,  Method,   a_PL_WareMeasureGet,              RVar},
    {"GetBsnCur",                    154,  Method,   a_GetBsnCur,                      RInt},
    {"UN_ShowInRoot",                157,  Method,   a_UN_ShowInRoot,                  RInt},
    {"GetWateCtg",                   158,  Method,   a_GetWateCtg,                     RVar},
    {"DCh_Oper",                     159,  Method,   a_DCh_Oper,                       RInt},
    {"DCh_OperWare",                 161,  Method,   a_DCh_OperWare,                   RInt},
    {"OP_BuffAddItem",               162,  Method,   a_OP_BuffAddItem,                 RInt},
    {"OP_OperWareAdd_BackToCA",      164,  Method,   a_OP_OperWareAdd_BackToCA,        RInt},
    {"PL_WareNameGet",               171,  Method,   a_PL_WareNameGet,                 RInt},
    {"LC_OP_OperAdd_v2",             169,  Method,   a_LC_OP_OperAdd_v2,               RInt},
    {"DCh_Oper_LC",                  178,  Method,   a_DCh_Oper_LC,                    RInt},
    {"DCh_OperWare_LC",              177,  Method,   a_DCh_OperWare_LC,                RInt},
    {"ExpSetID",                     165,  Method,   a_ExpSetID,                       RInt},
    {"OP_EmptyAdd",                  172,  Method,   a_OP_EmptyAdd,                    RInt},
    {"OP_EmptyEdit",                 168,  Method,   a_OP_EmptyEdit,                   RInt},
    {"SetUserDetail_2",              175,  Method,   a_SetUserDetail_2,                RInt},
    {"SetUserGroups",                179,  Method,   a_SetUserGroups,                  RNone},
    {"SetGroupDetail",               182,  Method,   a_SetGroupDetail,                 RInt},
    {"SetMeasureDetail",             185,  Method,   a_SetMeasureDetail,               RInt},
    {"SetMeasureBusiness",           187,  Method,   a_SetMeasureBusiness,             RNone},
    {"SetBusinessDetail",            191,  Method,   a_SetBusinessDetail,              RInt},
    {"SetReplicatorDetail",          194,  Method,   a_SetReplicatorDetail,            RInt},
    {"SetReplBusiness",              197,  Method,   a_SetReplBusiness,                RNone},
    {"SnglObj_Acc",                  166,  Method,   a_SnglObj_Acc,                    RInt},
    {"SnglObj_MN",                   167,  Method,   a_SnglObj_MN,                     RInt},
    {"SnglObj_wh",                   173,  Method,   a_SnglObj_wh,                     RInt},
    {"SnglObj_CA",                   174,  Method,   a_SnglObj_CA,                     RInt},
    {"MSG_Add",                      176,  Method,   a_MSG_Add,                        RInt},
    {"MSG_Edit",                     183,  Method,   a_MSG_Edit,                       RInt},
    {"MSG_SetClosed",                180,  Method,   a_MSG_SetClosed,                  RInt},
    {"MSG_SetWasRead",               181,  Method,   a_MSG_SetWasRead,                 RInt},
    {"OP_OperExtDataEdit_v2",        184,  Method,   a_OP_OperExtDataEdit_v2,          RInt},
    {"LC_OP_OperEdit_v2",            188,  Method,   a_LC_OP_OperEdit_v2,              RInt},
    {"Crn_URLAdd",                   190,  Method,   a_Crn_URLAdd,                     RInt},
    {"Crn_URLEdit",                  200,  Method,   a_Crn_URLEdit,                    RInt},
    {"CurrencyEditRate",             210,  Method,   a_CurrencyEditRate,               RInt},
    {"CurrencyAdd_2",                212,  Method,   a_CurrencyAdd_2,                  RInt},
    {"CurrencyEdit_2",               213,  Method,   a_CurrencyEdit_2,                 RInt},
    {"SetCurid_Bsn",                 214,  Method,   a_SetCurid_Bsn,                   RInt},
    {"AP_ObjEdit",                   19,   Method,   a_AP_ObjEdit,                     RInt},
    {"AP_CondClear",                 25,   Method,   a_AP_CondClear,                   RInt},
    {"AP_CondAdd",                   27,   Method,   a_AP_CondAdd,                     RInt},
    {"AP_ObjDel",                    29,   Method,   a_AP_ObjDel,                      RInt},
    {"Doc_Pay_InEdit",               30,   Method,   a_Doc_Pay_InEdit,                 RInt},
    {"Doc_ActClEdit",                31,   Method,   a_Doc_ActClEdit,                  RInt},
    {"Doc_AccountEdit",              32,   Method,   a_Doc_AccountEdit,                RInt},
    {"Doc_FinalActEdit",             34,   Method,   a_Doc_FinalActEdit,               RInt},
    {"Doc_WarrantEdit",              36,   Method,   a_Doc_WarrantEdit,                RInt},
    {"Doc_InvoiceEdit",              37,   Method,   a_Doc_InvoiceEdit,                RInt},
    {"Doc_AFEdit",                   201,  Method,   a_Doc_AFEdit,                     RInt},
    {"Doc_WBillEdit",                203,  Method,   a_Doc_WBillEdit,                  RInt},
    {"DocDictEdit",                  38,   Method,   a_DocDictEdit,                    RInt},
    {"DocDictDel",                   41,   Method,   a_DocDictDel,                     RInt},
    {"DocDictSetDef",                47,   Method,   a_DocDictSetDef,                  RInt},
    {"Doc_DictUNSetDef",             49,   Method,   a_Doc_DictUNSetDef,               RInt},
    {"Doc_MeasureOKEI",              55,   Method,   a_Doc_MeasureOKEI,                RVar},
    {"DocDel",                       56,   Method,   a_DocDel,                         RInt},
    {"Doc_ReprGetProp",              69,   Method,   a_Doc_ReprGetProp,                RNone},
    {"Doc_GoodsGetProp",             57,   Method,   a_Doc_GoodsGetProp,               RNone},
    {"GetDoc_Num",                   59,   Method,   a_GetDoc_Num,                     RVar},
    {"GetMNName",                    60,   Method,   a_GetMNName,                      RVar},
    {"GetReprName",                  61,   Method,   a_GetReprName,                    RVar},
    {"GetDoc_Num2",                  63,   Method,   a_GetDoc_Num2,                    RVar},
    {"GetDefOrg",                    64,   Method,   a_GetDefOrg,                      RInt},
    {"Doc_OrgEdit",                  68,   Method,   a_Doc_OrgEdit,                    RInt},
    {"Doc_OrgDel",                   73,   Method,   a_Doc_OrgDel,                     RInt},
    {"Doc_OrgBankGetDef",            74,   Method,   a_Doc_OrgBankGetDef,              RInt},
    {"DCh_MeasureAdd",               75,   Method,   a_DCh_MeasureAdd,                 RInt},
    {"GetMeasureName",               80,   Method,   a_GetMeasureName,                 RVar},
    {"AP_ObjItemEdit",               81,   Method,   a_AP_ObjItemEdit,                 RInt},
    {"AP_OperAdd",                   82,   Method,   a_AP_OperAdd,                     RInt},
    {"AP_OperClear",                 84,   Method,   a_AP_OperClear,                   RInt},
    {"AP_ObjItemDel",                85,   Method,   a_AP_ObjItemDel,                  RInt},
    {"AP_ObjItemSummAdd",            87,   Method,   a_AP_ObjItemSummAdd,              RInt},
    {"UN_AccSumm",                   89,   Method,   a_UN_AccSumm,                     RVar},
    {"UN_AccSummByCur",              90,   Method,   a_UN_AccSummByCur,                RVar},
    {"Arc_OperAdd",                  98,   Method,   a_Arc_OperAdd,                    RInt},
    {"Arc_OperLastBal",              102,  Method,   a_Arc_OperLastBal,                RInt},
    {"UN_BalanceForm_v2",            104,  Method,   a_UN_BalanceForm_v2,              RInt},
    {"Arc_OperClear",                123,  Method,   a_Arc_OperClear,                  RInt},
    {"Arc_OldOperCount",             125,  Method,   a_Arc_OldOperCount,               RInt},
    {"Bsn_DellAll",                  126,  Method,   a_Bsn_DellAll,                    RInt},
    {"Arc_OP_OperAdd",               170,  Method,   a_Arc_OP_OperAdd,                 RInt},
    {"Arc_OP_OperWareAdd",           186,  Method,   a_Arc_OP_OperWareAdd,             RInt},
    {"APOperSort",                   189,  Method,   a_APOperSort,                     RNone},
    {"SHOWCONTIG",                   192,  Method,   a_SHOWCONTIG,                     RVar},
    {"DBREINDEX",                    193,  Method,   a_DBREINDEX,                      RInt},
    {"SetBaseName",                  195,  Method,   a_SetBaseName,                    RNone},
    {"GetCASumm",                    196,  Method,   a_GetCASumm,                      RVar},
    {"GetFirstRepr",                 198,  Method,   a_GetFirstRepr,                   RInt},
    {"Crn_URLDel",                   199,  Method,   a_Crn_URLDel,                     RInt},
    {"BJ_TreeEdit",                  208,  Method,   a_BJ_TreeEdit,                    RInt},
    {"BJ_TreeDel",                   209,  Method,   a_BJ_TreeDel,                     RInt},
    {"BJ_TreeGetProp",               202,  Method,   a_BJ_TreeGetProp,                 RNone},
    {"BJ_TreeCheck",                 204,  Method,   a_BJ_TreeCheck,                   RVar},
    {"BJ_ItemEdit",                  205,  Method,   a_BJ_ItemEdit,                    RVar},
    {"BJ_ObjEdit",                   206,  Method,   a_BJ_ObjEdit,                     RInt},
    {"BJ_ItemDel",                   207,  Method,   a_BJ_ItemDel,                     RInt},
    {"Get_AccInfos",                 216,  Method,   a_Get_AccInfos,                   RNone},
    {"BJ_ObjDel",                    211,  Method,   a_BJ_ObjDel,                      RInt},
    {"BJ_ObjEdit2",                  215,  Method,   a_BJ_ObjEdit2,                    RInt},
    {"BJ_ObjDateStart",              217,  Method,   a_BJ_ObjDateStart,                RVar},
    {"BJ_ItemSetOrdNum",             218,  Method,   a_BJ_ItemSetOrdNum,               RInt},
    {"BJ_TreeSetOrdNum",             219,  Method,   a_BJ_TreeSetOrdNum,               RInt},
    {"BJ_Copy",                      220,  Method,   a_BJ_Copy,                        RInt},
    {"DD_MaxDay_Ex",                 221,  Method,   a_DD_MaxDay_Ex,                   RVar},
    {"BJ_Ch",                        222,  Method,   a_BJ_Ch,                          RInt},
    {"BJ_ItemEdit_Check",            223,  Method,   a_BJ_ItemEdit_Check,              RInt},
    {"Doc_WHOrdEdit",                224,  Method,   a_Doc_WHOrdEdit,                  RInt},
    {"UN_InvCalc",                   225,  Method,   a_UN_InvCalc,                     RVar},
    {"GetINV_Form",                  226,  Method,   a_GetINV_Form,                    RVar},
    {"INV_GetFormPrice",             227,  Method,   a_INV_GetFormPrice,               RVar},
    {"Inv_InvWare",                  228,  Method,   a_Inv_InvWare,                    RVar},
    {"Inv_InvGoods",                 229,  Method,   a_Inv_InvGoods,                   RVar},
    {"Inv_TimeGet",                  230,  Method,   a_Inv_TimeGet,                    RVar},
    {"INV_FormEdit",                 231,  Method,   a_INV_FormEdit,                   RInt},
    {"Inv_ProjectDel",               233,  Method,   a_Inv_ProjectDel,                 RNone},
    {"Inv_ProjectEdit",              234,  Method,   a_Inv_ProjectEdit,                RVar},
    {"Getid_Project",                232,  Method,   kNoArgs,                          RVar},
    {"INV_LinesPrice",               235,  Method,   a_INV_LinesPrice,                 RNone},
    {"Inv_ProjectSetCheckDate",      236,  Method,   a_Inv_ProjectSetCheckDate,        RNone},
    {"INV_ExtPrice",                 237,  Method,   a_INV_ExtPrice,                   RVar},
    {"Inv_GetMN",                    280,  Method,   a_Inv_GetMN,                      RVar},
    {"Inv_ProjectComment",           239,  Method,   a_Inv_ProjectComment,             RInt},
    {"AP_CnstItemEdit",              240,  Method,   a_AP_CnstItemEdit,                RInt},
    {"AP_CnstItemDel",               241,  Method,   a_AP_CnstItemDel,                 RInt},
    {"AP_CnstGetProp",               242,  Method,   a_AP_CnstGetProp,                 RNone},
    {"CustRep_RepGetProp",           243,  Method,   a_CustRep_RepGetProp,             RVar},
    {"CustRep_CatDel",               244,  Method,   a_CustRep_CatDel,                 RNone},
    {"CustRep_CatAdd",               245,  Method,   a_CustRep_CatAdd,                 RInt},
    {"Inv_ProjectSetCheckDateFact",  246,  Method,   a_Inv_ProjectSetCheckDateFact,    RInt},
    {"APN_ObjEdit",                  247,  Method,   a_APN_ObjEdit,                    RInt},
    {"APN_AccListDel",               248,  Method,   a_APN_AccListDel,                 RInt},
    {"APN_ObjDel",                   249,  Method,   a_APN_ObjDel,                     RInt},
    {"APN_ObjDoIt",                  250,  Method,   a_APN_ObjDoIt,                    RInt},
    {"APN_AccListEdit",              251,  Method,   a_APN_AccListEdit,                RInt},
    {"isPPP",                        252,  Method,   kNoArgs,                          RBool},
    {"OP_ReplaceDate_CH",            253,  Method,   a_OP_ReplaceDate_CH,              RInt},
    {"PL_LastPrice",                 254,  Method,   a_PL_LastPrice,                   RVar},
    {"DD_Cancel",                    238,  Method,   a_DD_Cancel,                      RInt},
    {"DCh_Oper_Impex",               255,  Method,   a_DCh_Oper_Impex,                 RInt},
    {"OP__SetKoeff",                 256,  Method,   a_OP__SetKoeff,                   RInt},
    {"OffPayment",                   257,  Method,   a_OffPayment,                     RInt},
    {"DCh_WareGoodsAdd",             258,  Method,   a_DCh_WareGoodsAdd,               RInt},
    {"DCh_WareHouseAdd",             260,  Method,   a_DCh_WareHouseAdd,               RInt},
    {"DCh_WareAmountAdd",            261,  Method,   a_DCh_WareAmountAdd,              RInt},
    {"DCh_ReprAdd",                  259,  Method,   a_DCh_ReprAdd,                    RInt},
    {"DCh_CA_DeptAdd",               262,  Method,   a_DCh_CA_DeptAdd,                 RInt},
    {"DCh_WareAmount_IMP",           263,  Method,   a_DCh_WareAmount_IMP,             RInt},
    {"PL_Ctg_Goods_COPY",            264,  Method,   a_PL_Ctg_Goods_COPY,              RInt},
    {"Bsn_BlockBusiness",            265,  Method,   a_Bsn_BlockBusiness,              RInt},
    {"BJ_ObjEdit_v2",                267,  Method,   a_BJ_ObjEdit_v2,                  RInt},
    {"BJ_ItemEdit_v2",               266,  Method,   a_BJ_ItemEdit_v2,                 RInt},
    {"BJ_Copy2",                     268,  Method,   a_BJ_Copy2,                       RNone},
    {"BJ_SetInitial",                270,  Method,   a_BJ_SetInitial,                  RInt},
    {"BJ_OperRelEDIT",               269,  Method,   a_BJ_OperRelEDIT,                 RNone},
    {"WareUnEdit",                   271,  Method,   a_WareUnEdit,                     RInt},
    {"Imp_Oper_UnEdit",              272,  Method,   a_Imp_Oper_UnEdit,                RInt},
    {"Inv_DictAdd",                  273,  Method,   a_Inv_DictAdd,                    RInt},
    {"OP_BlockIt",                   274,  Method,   a_OP_BlockIt,                     RInt},
    {"OP_OperListSetCheckDate",      1668, Method,   a_OP_OperList,                    RVar},
    {"OP_OperListDelCheckDate",      1669, Method,   a_OP_OperList,                    RVar},
    {"OP_OperListDel",               1670, Method,   a_OP_OperList,                    RVar},
    {"OP_BuffAddList",               1700, Method,   a_OP_BuffAddList,                 RInt},
    {"WZ_RequireCleared",            1760, Method,   a_WZ_RequireCleared,              RInt},
    {"WZ_RequireReturnWithin",       1761, Method,   a_WZ_RequireReturnWithin,         RInt},
    {"OP_OperRowVersion",            1762, Method,   a_OP_OperRowVersion,              RVar},
    {"Doc_UPDUnEdit",                1780, Method,   a_Doc_UPDUnEdit,                  RInt},
    {"AP_GenRecord",                 1800, Method,   a_AP_GenRecord,                   RInt},
    {"ConfirmPassword",              1820, Method,   a_ConfirmPassword,                RInt},
};

// clang-format on

static_assert(std::size(kMembers) == 286);

// Folds only the 26 ASCII capitals, independent of any locale, so a lookup gives the same answer
// on every system. 'D' is 68, and 68 - 65 + 97 gives 100, which is 'd'. The underscore, digits and
// bytes of 0x80 and above fall outside the range and pass through unchanged, whether char is
// signed or not.
char lowerAscii(char c)
{
    // The arithmetic is done in int and cast back to char; the range test before it keeps the
    // result between 'a' and 'z'.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Makes the hash key for a member name. Building the index and looking a name up both go through
// here, so stored and requested keys can't be folded by different rules. "DoLogin" and "DOLOGIN"
// both become "dologin"; an empty name gives an empty key.
QByteArray foldedKey(std::string_view name)
{
    // The bytes start out uninitialised to save a pass over memory, so the loop below has to write
    // every one of them before the key is used.
    QByteArray key(qsizetype(name.size()), Qt::Uninitialized);
    for (size_t i = 0; i < name.size(); ++i)
        key[qsizetype(i)] = lowerAscii(name[i]);
    return key;
}

// Maps a folded name to its table row. The hash holds pointers, not copies, which stay usable
// because kMembers lives as long as the program. Keys must be unique after folding: QHash::insert
// replaces the value of an equal key, so of two names differing only in case the earlier row could
// no longer be found by name.
const QHash<QByteArray, const MemberDecl*>& memberIndex()
{
    // A function-local static is built on the first call, and the language makes other threads
    // wait until that is finished. Being const afterwards, it is only read, so lookups need no
    // lock of their own.
    static const QHash<QByteArray, const MemberDecl*> index = [] {
        QHash<QByteArray, const MemberDecl*> h;
        // Makes room for all rows at once, so the table doesn't have to grow and rehash while it
        // is being filled.
        h.reserve(qsizetype(std::size(kMembers)));
        // The loop variable has to be a reference: &m then points at the element of kMembers. With
        // a copy, each stored pointer would refer to a local that is gone after its iteration.
        for (const MemberDecl& m : kMembers)
            h.insert(foldedKey(m.name), &m);
        return h;
    }();
    return index;
}

} // namespace

// Gives the value that stands in for an omitted argument. PID, an optional Int32, gives -1;
// RowVersion, an optional Variant, gives missingValue(); AName, a required argument, gives an
// invalid QVariant. The caller must check optional itself if it needs to reject a missing required
// argument, as this method reports no error.
QVariant ArgDecl::defaultValue() const
{
    // Tested before the type, so that a required Int32 doesn't receive -1 as if it had been
    // declared with a default.
    if (!optional)
        return QVariant();
    // The explicit qint32 keeps the stored type a 32-bit integer, matching the declared argument
    // type. The -1 applies to every optional Int32 alike; an entry can't carry a default of its
    // own.
    if (type == ArgType::Int32)
        return QVariant::fromValue(qint32(-1));
    // Reached by optional arguments of every type other than Int32. In the lists above those are
    // all Variants, so an optional Bool, Double or Date would be the first of its kind and would
    // get this same marker.
    return missingValue();
}

// Finds the zero-based position of an argument by name, ignoring ASCII case, by walking the list
// from the front. The lists are short enough, 79 entries at most, to do without an index. If a
// list held the same name twice, the first would win. Zero is a valid position, so callers must
// compare with -1 and not test for truth.
int MemberDecl::argIndex(std::string_view argName) const
{
    for (size_t i = 0; i < args.size(); ++i)
        if (sameIdentifier(args[i].name, argName))
            return int(i);
    // Unknown names, an empty name and any lookup in a member without arguments end here.
    return -1;
}

// Counts the arguments before the first optional one, which equals the number required only while
// optional arguments stay at the end of the list. For OP_OperEdit_v2 it counts 77 and stops at
// AutoGen. Out and by-reference arguments count like any others.
int MemberDecl::requiredArgCount() const
{
    int n = 0;
    for (const ArgDecl& a : args) {
        // Stops instead of skipping: a required argument placed after an optional one would be
        // left out of the count, and a call lacking it would look complete.
        if (a.optional)
            break;
        ++n;
    }
    return n;
}

// A view of the table in declaration order, without copying. That order isn't the order of
// dispatch ids: Ctg_GoodsEdit, CtgByID and Ctg_GoodsAdd stand together with 17, 18 and 16.
// Searching by id therefore needs a scan, not a binary search or an array index.
std::span<const MemberDecl> allMembers()
{
    return kMembers;
}

// Looks up by name in any ASCII case and returns null when there is none, so the result must be
// tested before use. The pointer refers to the constant table; the caller doesn't own it and may
// keep it for as long as it likes.
const MemberDecl* findMember(std::string_view name)
{
    // value() with an explicit nullptr leaves the hash unchanged when the name is unknown.
    return memberIndex().value(foldedKey(name), nullptr);
}

// Lets Qt code look up a UTF-16 name without converting it first. Any character outside ASCII
// means no match, which is right because all names in the table are ASCII.
const MemberDecl* findMember(QStringView name)
{
    // This check has to come before the conversion. toLatin1 replaces what it can't represent,
    // usually with a question mark, and the lookup would then run on a different name than the one
    // given. Both halves of a surrogate pair exceed 0x7f, so characters beyond the basic plane are
    // refused too.
    for (QChar c : name)
        if (c.unicode() > 0x7f)
            return nullptr;
    // Needs a named variable: the string_view on the next line only points into this buffer, which
    // must live until the lookup has made its own folded key. After the check above, each
    // character becomes exactly one byte.
    const QByteArray latin = name.toLatin1();
    return findMember(std::string_view(latin.constData(), size_t(latin.size())));
}

// Compares two names by the same folding that foldedKey uses, so arguments and members follow one
// rule. It works directly on both views and allocates nothing, which suits argIndex calling it
// once per entry.
bool sameIdentifier(std::string_view a, std::string_view b)
{
    // Besides ending early for different lengths, this keeps the loop within b, since it is
    // bounded by the size of a alone. Two empty names pass it, skip the loop and count as equal.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace qrt
