/*
 * Builds the catalog of data providers from static tables and answers lookups in it. The first
 * call of catalog() constructs the one Catalog: it loads the provider rows, then lays the
 * statement, data-set, parameter and read-field tables over them by provider name, and last checks
 * that updatable providers have statements. A mistake in a table does not stop the load; it is
 * added to a list of errors that providerCatalogErrors returns. After construction nothing
 * changes, so the pointers and references the lookup functions hand out stay good while the
 * process runs.
 */
#include "ProviderCatalog.h"

#include <QHash>

namespace qrt::server {

namespace {

// Short names that keep the statement table readable. The constructor's last check treats None as
// no statement at all, while Blank counts as one although it names no procedure: dsRates2 with
// three Blanks passes as updatable, three Nones would be reported. Call is the one kind whose
// procedure and parameter list toStatement copies.
constexpr StatementKind None = StatementKind::None;
constexpr StatementKind Blank = StatementKind::Blank;
constexpr StatementKind Call = StatementKind::Call;

// Statements of the updatable providers: changed, inserted, deleted row.
// clang-format off
const ProviderStatementsRow kStatements[] = {
    {"dsCAComment",
     {Call, "CA_CommentEdit", "id_comment, id_ContrAgent, Comment, CommentType, id_User"},
     {Call, "CA_CommentAdd", "id_ContrAgent, Comment, CommentType, id_User"},
     {Call, "CA_CommentDel", "id_comment"}},
    {"dsCAContact",
     {Call, "CA_ContactEdit", "id_Contact, id_ContrAgent, FIO, Post, Phone, email"},
     {Call, "CA_ContactAdd", "id_ContrAgent, FIO, Post, Phone, email"},
     {Call, "CA_ContactDel", "id_Contact"}},
    // A representative's comment is edited by its own procedure: the
    // counterparty one takes the counterparty's id and comment table.
    {"dsReprComment",
     {Call, "CA_ReprCommentEdit", "id_comment, id_Repr, Comment, CommentType, id_User"},
     {Call, "CA_ReprCommentAdd", "id_Repr, Comment, CommentType, id_User"},
     {Call, "CA_ReprCommentDel", "id_comment"}},
    {"dsReprContact",
     {Call, "CA_ReprContactEdit", "id_Contact, id_Repr, FIO, Post, Phone, email"},
     {Call, "CA_ReprContactAdd", "id_Repr, FIO, Post, Phone, email"},
     {Call, "CA_ReprContactDel", "id_Contact"}},
    {"dsWMes",
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr},
     {None, nullptr, nullptr}},
    {"dsOPBuff",
     {None, nullptr, nullptr},
     {Call, "OP_BuffAddItem", "id_Buff, id_Oper"},
     {Call, "OP_BuffDelItem", "id_Buff, id_Oper"}},
    // A new buffer binds its own fields (the buffer has no operation field).
    {"dsBuffList",
     {None, nullptr, nullptr},
     {Call, "OP_BuffAdd", "id_User, Name"},
     {Call, "OP_BuffDel", "id_Buff"}},
    {"dsExtDataDict",
     {Call, "OP_OperExtDataEdit", "id_Oper_ExtDataNames, id_business, Type, NumPrm, ParName, Visible"},
     {Call, "OP_OperExtDataAdd", "id_business, Type, NumPrm, ParName, Visible"},
     {None, nullptr, nullptr}},
    {"dsExtData",
     {Call, "LC_OperExtDataEdit_v2", "id_LC_Oper, Type, NumPrm, DigVal, StrVal, DateVal"},
     {Call, "LC_OperExtDataEdit_v2", "id_LC_Oper, Type, NumPrm, DigVal, StrVal, DateVal"},
     {None, nullptr, nullptr}},
    {"dsExtData_v2",
     {Call, "OP_OperExtDataEdit_v2", "id_Oper, Type, NumPrm, DigVal, StrVal, DateVal"},
     {Call, "OP_OperExtDataEdit_v2", "id_Oper, Type, NumPrm, DigVal, StrVal, DateVal"},
     {None, nullptr, nullptr}},
    {"dsOperWare",
     {Call, "OP_OperWareEdit", "id_OperWare, id_Goods, id_Measure, AmountOper, PriceOper, SummSys, PriceInv"},
     {Call, "OP_OperWareAdd", "id_Oper, id_Goods, id_Measure, AmountOper, PriceOper, SummSys, PriceInv"},
     {Call, "OP_OperWareDel", "id_OperWare"}},
    {"dsOperWare201",
     {Call, "OP_OperWareEdit", "id_OperWare, id_Goods, id_Measure, AmountOper, PriceOper, SummSys, PriceInv"},
     {Call, "OP_OperWareAdd", "id_Oper, id_Goods, id_Measure, AmountOper, PriceOper, SummSys, PriceInv"},
     {Call, "OP_OperWareDel", "id_OperWare"}},
    {"dsLcWare",
     {Call, "LC_OP_OperWareEdit", "id_LC_OperWare, id_Goods, id_Measure, AmountOper, PriceOper, SummSys"},
     {Call, "LC_OP_OperWareAdd", "id_LC_Oper, id_Goods, id_Measure, AmountOper, PriceOper, SummSys"},
     {Call, "LC_OP_OperWareDel", "id_LC_OperWare"}},
    {"dsGroupRights",
     {None, nullptr, nullptr},
     {Call, "ADM_GroupFuncsAdd", "Id_Group, Id_Business, id_Func"},
     {Call, "ADM_GroupFuncsDel", "Id_Group, Id_Business, id_Func"}},
    {"dsRates2",
     {Blank, nullptr, nullptr},
     {Blank, nullptr, nullptr},
     {Blank, nullptr, nullptr}},
    {"dsDoc_PayIn",
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr},
     {None, nullptr, nullptr}},
    {"dsDoc_ActCL",
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr},
     {None, nullptr, nullptr}},
    {"dsDoc_DAccWare",
     {Call, "Doc_AccountWareEdit", "id_AccountWare, WareName, MesName, SummWare, Amount, id_Account"},
     {Call, "Doc_AccountWareAdd", "WareName, MesName, SummWare, Amount, id_Account"},
     {Call, "Doc_AccountWareDel", "id_AccountWare"}},
    {"dsDoc_FinalActWare",
     {Call, "Doc_FinalActWareEdit", "id_FinalActWare, WareName, MesName, SummWare, Amount, id_FinalAct"},
     {Call, "Doc_FinalActWareAdd", "WareName, MesName, SummWare, Amount, id_FinalAct"},
     {Call, "Doc_FinalActWareDel", "id_FinalActWare"}},
    {"dsDoc_WarrantWare",
     {Call, "Doc_WarrantWareEdit", "id_WarrantWare, WareName, MesName, SummWare, Amount, id_Warrant"},
     {Call, "Doc_WarrantWareAdd", "WareName, MesName, SummWare, Amount, id_Warrant"},
     {Call, "Doc_WarrantWareDel", "id_WarrantWare"}},
    {"dsDoc_InvWare",
     {Call, "Doc_InvoiceWareEdit", "id_InvoiceWare, Amount, AmountInPalace, Brutto, Code, id_Invoice, MesCode, MesName, PackType, PalaceCount, SummWare, WareName"},
     {Call, "Doc_InvoiceWareAdd", "Amount, AmountInPalace, Brutto, Code, id_Invoice, MesCode, MesName, PackType, PalaceCount, SummWare, WareName"},
     {Call, "Doc_InvoiceWareDel", "id_InvoiceWare"}},
    {"dsDoc_AFWare",
     {Call, "Doc_AFWareEdit", "id_AFWare, Country, GTD, Amount, id_AF, MesName, SummWare, WareName"},
     {Call, "Doc_AFWareAdd", "Country, GTD, Amount, id_AF, MesName, SummWare, WareName"},
     {Call, "Doc_AFWareDel", "id_AFWare"}},
    {"dsDoc_WBillWare",
     {Call, "Doc_WBillWareEdit", "id_WBillWare, id_WBill, Code, PRCNum, Articul, Amount, SummWare, WareName, MesName, PackType, PalaceCount, Brutto, CardNum"},
     {Call, "Doc_WBillWareAdd", "id_WBill, Code, PRCNum, Articul, Amount, SummWare, WareName, MesName, PackType, PalaceCount, Brutto, CardNum"},
     {Call, "Doc_WBillWareDel", "id_WBillWare"}},
    {"dsDoc_WHOrdWare",
     {Call, "Doc_WHOrdWareEdit", "id_WHOrdWare, WareName, MesName, Amount, id_WHOrd"},
     {Call, "Doc_WHOrdWareAdd", "WareName, MesName, Amount, id_WHOrd"},
     {Call, "Doc_WHOrdWareDel", "id_WHOrdWare"}},
    {"dsDocUPDWare",
     {Call, "Doc_UPDWareEdit", "id_UPDWare, id_UPD, WareName, MesName, Amount, Country, GTD, SummWare, WareCode"},
     {Call, "Doc_UPDWareAdd", "id_UPD, WareName, MesName, Amount, Country, GTD, SummWare, WareCode"},
     {Call, "Doc_UPDWareDel", "id_UPDWare"}},
    {"dsOrgBank",
     {Call, "Doc_OrgBankEdit", "id_Doc_OrgBank, Acc, Bank, BIK, CorAcc, id_Doc_Org, DefBank"},
     {Call, "Doc_OrgBankAdd", "Acc, Bank, BIK, CorAcc, id_Doc_Org, DefBank"},
     {Call, "Doc_OrgBankDel", "id_Doc_OrgBank"}},
    {"dsOrgDet",
     {Call, "Doc_OrgDetEdit", "id_OrgDet, VAL, id_Doc_Org, DT, DefDet"},
     {Call, "Doc_OrgDetAdd", "VAL, id_Doc_Org, DT, DefDet"},
     {Call, "Doc_OrgDetDel", "id_OrgDet"}},
    {"dsAPGoods",
     {Call, "AP_GoodsEdit", "id_AP_Goods, id_ObjItem, id_Goods, Amount_Koeff, Amount_Znak, Amount_B, Disabled, id_Measure, Summ_UseSys, Summ_Type, Summ_Koeff, Summ_B, Summ_Znak, id_Currency, Currency_Type"},
     {Call, "AP_GoodsAdd", "id_ObjItem, id_Goods, Amount_Koeff, Amount_Znak, Amount_B, Disabled, id_Measure, Summ_UseSys, Summ_Type, Summ_Koeff, Summ_B, Summ_Znak, id_Currency, Currency_Type"},
     {Call, "AP_GoodsDel", "id_AP_Goods"}},
    {"dsBJ_ByOper",
     {Call, "BJ_OperRelEDIT", "id_OperRel, id_BJ_Obj, NotUse, id_BJ_Item, id_Oper"},
     {Call, "BJ_OperRelEDIT", "id_OperRel, id_BJ_Obj, NotUse, id_BJ_Item, id_Oper"},
     {None, nullptr, nullptr}},
    // The delete names a field the project row lacks, so it always fails:
    // projects are deleted through their own member.
    {"dsPP",
     {Call, "Inv_ProjectEdit", "Comment, Klishe_Price2, Klishe_Amount2, id_Project, Name, id_User, PrjNum, PrjDate, id_Inv, Amount1, Amount2, Inv1, Inv2, Price, Klishe_Inv1, Klishe_Inv2, Klishe_Price, Klishe_Amount, Time_FormPrice, Time_Form1, Time_Form2, Time_Form_Time, Time_Form_Tuning, Time_FormDelta, Time_PrintPrice, Time_Print1, Time_Print2, Time_Print_Time, Time_Print_Tuning, Time_PrintDelta, Time_LamPrice, Time_Lam1, Time_Lam2, Time_Lam_Time, Time_Lam_Tuning, Time_LamDelta, Time_RezPrice, Time_Rez1, Time_Rez2, Time_Rez_Time, Time_Rez_Tuning, Time_RezDelta, Raw_FormAmount, Raw_Form1, Raw_Form2, Raw_FormPriceStat, Raw_FormDelta, Raw_PrintAmount, Raw_Print1, Raw_Print2, Raw_PrintPriceStat, Raw_PrintDelta, Raw_LamAmount, Raw_Lam1, Raw_Lam2, Raw_LamPriceStat, Raw_LamDelta, Raw_RezAmount, Raw_Rez1, Raw_Rez2, Raw_RezPriceStat, Raw_RezDelta, id_Goods, Inv_Prev, Inv_Real, Price_Real, KL_PRev, KL_Real, KL_Price, Komposit, OwnName, LineNum"},
     {Call, "Inv_ProjectAdd", "Comment, id_Bsn, Klishe_Price2, Klishe_Amount2, Name, id_User, PrjNum, PrjDate, id_Inv, Amount1, Amount2, Inv1, Inv2, Price, Klishe_Inv1, Klishe_Inv2, Klishe_Price, Klishe_Amount, Time_FormPrice, Time_Form1, Time_Form2, Time_Form_Time, Time_Form_Tuning, Time_FormDelta, Time_PrintPrice, Time_Print1, Time_Print2, Time_Print_Time, Time_Print_Tuning, Time_PrintDelta, Time_LamPrice, Time_Lam1, Time_Lam2, Time_Lam_Time, Time_Lam_Tuning, Time_LamDelta, Time_RezPrice, Time_Rez1, Time_Rez2, Time_Rez_Time, Time_Rez_Tuning, Time_RezDelta, Raw_FormAmount, Raw_Form1, Raw_Form2, Raw_FormPriceStat, Raw_FormDelta, Raw_PrintAmount, Raw_Print1, Raw_Print2, Raw_PrintPriceStat, Raw_PrintDelta, Raw_LamAmount, Raw_Lam1, Raw_Lam2, Raw_LamPriceStat, Raw_LamDelta, Raw_RezAmount, Raw_Rez1, Raw_Rez2, Raw_RezPriceStat, Raw_RezDelta, id_Goods, Inv_Prev, Inv_Real, Price_Real, KL_PRev, KL_Real, KL_Price, Komposit, OwnName, LineNum"},
     {Call, "OP_OperWareDel", "id_OperWare"}},
    {"dsTime",
     {Call, "INV_TimeItemEDIT", "id_TimeItem, Val, ValPlan, id_TimeDict, id_Project"},
     {Call, "INV_TimeItemAdd", "Val, ValPlan, id_TimeDict, id_Project"},
     {Call, "INV_TimeItemDel", "id_TimeItem"}},
    {"dsInvWare",
     {Call, "Inv_WareEdit", "id_Project, id_Inv_Ware, id_Goods, id_Measure, id_Manufact, AmountPlan, PricePlan, Amount, Summ"},
     {Call, "Inv_WareEdit", "id_Project, id_Inv_Ware, id_Goods, id_Measure, id_Manufact, AmountPlan, PricePlan, Amount, Summ"},
     {Call, "Inv_WareDel", "id_Inv_Ware"}},
    {"dsCCP",
     {Call, "CustRep_CatEdit", "id_Cat, id_Rep, Name, PID, F_OperVid, F_id_ContrAgent, OrdNum, GrpOper, ExtStr, id_FormalDistrib, id_FuncDistrib, id_Acc, isCat, APlan"},
     {Call, "CustRep_CatAdd", "id_Rep, Name, PID, F_OperVid, F_id_ContrAgent, OrdNum, GrpOper"},
     {Blank, nullptr, nullptr}},
    {"dsCCFlt",
     {Call, "CustRep_FLTEdit", "id_FLT, id_Cat, F_OperVid, F_id_ContrAgent, ExtStr"},
     {Call, "CustRep_FLTAdd", "id_Cat, F_OperVid, F_id_ContrAgent, ExtStr"},
     {Call, "CustRep_FLTDel", "id_FLT"}},
    {"dsPermitGetList",
     {Call, "RRR_PermitEdit", "id_Permit, id_business, id_Group, id_Acc, id_Acc_Group, id_ContrAgent, id_CAGroup"},
     {Call, "RRR_PermitAdd", "id_Group, id_business, id_Acc, id_Acc_Group, id_ContrAgent, id_CAGroup"},
     {Call, "RRR_PermitDel", "id_Permit"}},
    {"dsAPMItem",
     {None, nullptr, nullptr},
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr}},
    {"dsAPNItemProp",
     {None, nullptr, nullptr},
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr}},
    {"dsAPNGen",
     {None, nullptr, nullptr},
     {Blank, nullptr, nullptr},
     {None, nullptr, nullptr}},
};

// Data sets with a name of their own; the long time-outs bound the heaviest reads.
const DataSetRow kDataSets[] = {
    {"dsRepSvod",      "spRepSvod",      120},
    {"dsRPT_OLD_CA",   "spRPT_OLD_CA",   120},
    {"dsRPT_OLD_WARE", "spRPT_OLD_WARE", 120},
    {"dsArcWare",      "spArcWare",      120},
    {"dsRPT_RR",       "spRPT_RR",       120},
    {"dsCA_W",         "spCA_W",         120},
    {"dsPL_W",         "spPL_W",         120},
    {"dsWHAvg",        "spWHAvg",        120},
    {"dsRPT_VSP",      "spRPT_VSP",      123},
    {"dsCRep",         "spCRep",         180},
    {"dsCurProp",      "spCurProp",      300},
    {"dsBJTree",       "spBJTree",       300},
    {"dsBal_v2",       "spBal_v2",       300},
    {"dsMovGoods",     "spMovGoods",     300},
    {"dsAccSumm",      "spAccSumm",      kDefaultProviderTimeout},
    {"dsCASumm",       "spCASumm",       kDefaultProviderTimeout},
};

// Columns the client windows read from providers that declare no fields;
// journal-like rows share the layout of a provider that declares it.
const ReadFieldsRow kReadFields[] = {
    // Businesses, users, rights and administration.
    {"dsBsnByFunc",          "",          "id_business, Id_Currency, Name, ShortName, Num, Disabled, LastUpdated, ID_Main, CurrencyName"},
    {"dsNewObj",             "",          "ObjID, ObjName, ID, id_business, Name, ShortName, ExtInfo"},
    {"dsUsers",              "",          "id_User, FirstName, MiddleName, LastName, Login, Disabled, PspSeries, PspNumber, PspPlace, PspDate, PspAddr, AddrReal, Phones, Emails, OrgPost, LastUpdated, id_Main, isRelp, id_UADM, isPPP"},
    {"dsGroups",             "",          "id_Group, Name, Disabled, LastUpdated, id_Main, isAdmin"},
    {"dsGetReplicatorInfo",  "",          "Name, ShortName, Login, Password, DelPeriod, Disabled, Id_Business"},
    {"dsReplicators",        "",          "id_Replicator, Name, ShortName, Login, DelPeriod, Disabled"},
    {"dsGetUser",            "",          "LastName, FirstName, MiddleName, Login, Password, PspSeries, PspNumber, PspPlace, PspAddr, PspDate, AddrReal, Phones, Emails, OrgPost, Disabled, isRelp, isPPP, id_UADM, Id_Group, Name"},
    {"dsGetGroup",           "",          "Name, Disabled"},
    {"dsGetBusiness",        "",          "Name, ShortName, Num, id_Currency"},

    // Counterparties and representatives.
    {"dsReprGroup",          "",          "id_Group, Name, Cnt"},

    // Goods, categories and measures.
    {"dsUnGoods",            "",          "id_Ctg, ID, Name"},
    {"dsMovGoods",           "",          "id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, Name, MeasureName, Id_Currency, id_Measure, CurrencyName, TotalAmountOld, TotalSumOld, TotalAmountOut, TotalSumOut, TotalAmountIn, TotalSumIn, TotalAmount, TotalSum, AvgPrice, TotalAmountRez, TotalSumRez, AmountDelta"},
    {"dsWareState",          "",          "F, Id_Currency, ID_Measure, MesName, Total, AvgPrice, CrnName, WHName, ID_Warehouse"},
    {"dsWare_Mov",           "",          "id_Ctg, id_BaseCtg, id_Ware, Name, MeasureName, CurrencyName, Id_Currency, id_Measure, TotalAmountOld, TotalSumOld, TotalAmountOut, TotalSumOut, TotalAmountIn, TotalSumIn, TotalAmount, TotalSum, AvgPrice"},
    {"dsCAWare_Mov",         "",          "id_Ctg, id_BaseCtg, id_Ware, Name, MeasureName, CurrencyName, Id_Currency, id_Measure, TotalAmountOld, TotalSumOld, TotalAmountOut, TotalSumOut, TotalAmountIn, TotalSumIn, TotalAmount, TotalSum, AvgPrice"},
    {"dsMeasures",           "",          "id_Measure, id_business, Name, ShortName, id_BaseMeasure, Koef, Disabled, LastUpdated, ID_Main, OKEI"},
    {"dsGetMeasure",         "",          "Name, ShortName, BaseName, id_BaseMeasure, Koef, Disabled, OKEI, id_Business"},

    // Accounts, warehouses and production units.
    {"dsAccGroup",           "",          "id_Group, Name, Cnt, ShowInRoot, PID"},
    {"dsWHGroup",            "",          "id_Group, Name, Cnt, ShowInRoot"},
    {"dsMNGroup",            "",          "id_Group, Name, Cnt, ShowInRoot"},
    {"dsGetAccs",            "",          "id_Acc, id_business, Name, Bank, PrsnAccName, CorrAccName, INN, BIK, Disabled, LastUpdated, ID_Main, BusinessName, NeedSend, id_Acc_Group, GroupName, ShowInRoot"},
    {"dsManufacts",          "",          "id_Manufact, id_business, Name, Addr, Disabled, ID_Main, NeedSend, id_Manufact_Group, BusinessName, GroupName, LastUpdated, ShowInRoot"},
    {"dsGetWH",              "",          "id_Warehouse, id_business, Name, Addr, Disabled, ID_Main, NeedSend, id_Warehouse_Group, BusinessName, GroupName, LastUpdated, ShowInRoot"},
    {"dsGetManufact",        "",          "Name, BusinessName, Addr, Id_Business, Disabled, NeedSend, ShowInRoot, id_Manufact_Group"},
    {"dsGetWareHouse",       "",          "Name, Addr, BusinessName, id_Business, Disabled, NeedSend, ShowInRoot, id_Warehouse_Group"},
    {"dsGetAccInfo",         "",          "Name, Bank, PrsnAccName, CorrAccName, INN, BIK, BusinessName, id_Business, Disabled, NeedSend, ShowInRoot, id_Acc_Group"},

    // Operations, buffers and extra data.
    {"dsEOpArc",             "dsArcOld",  ""},
    {"dsExtData_v2",         "",          "id_Oper_ExtData, id_Oper, Type, NumPrm, ParName, Visible, DigVal, StrVal, DateVal"},
    {"dsBufImp",             "dsArcOld",  ""},

    // Operations journal and archive.
    {"dsMinus",              "dsArcOld",  "id_UserCreator, CreatorFIO"},
    {"dsFoget",              "dsArcOld",  "id_UserCreator, CreatorFIO"},
    {"dsSelf",               "dsArcOld",  "id_UserCreator, CreatorFIO"},
    {"dsArc_OPList",         "",          "id_Arc, DateCreateArc, id_User, id_business, ArcDate, FIO"},
    {"dsOldOperList",        "",          "id_OperParent, id_Arc, id_Oper, DateCreate, RealDataCreate, id_LC_Oper, OperVid, id_Replicator, id_UserCreator, id_business, DateLocal, Correct, OperTypeIn, Id_CurrencyOper, RateOper, Id_CurrencySys, RateSys, id_Acc, id_Warehouse, id_Manufact, id_Repr, id_ContrAgent_ex, id_Acc_Ext, id_Warehouse_Ext, id_Manufact_Ext, id_FormalDistrib, id_FuncDistrib, id_UserChecker, CheckDate, Koeff, Id_CurrencyInv, RateInv, OrdNum, RateMain, Dig1, Dig2, Dig3, Dig4, Dig5, Dig6, Dig7, Dig8, Dig9, Dig10, Dig11, Dig12, Dig13, Dig14, Dig15, VatIn, AutoGen, Str1, Str2, Str3, Str4, Str5, Str6, Str7, Str8, Str9, Str10, Str11, Str12, Str13, Str14, Str15, PriceOper, SummSys, id_Goods, Imp_PayBasic, AccInv_PayAssignment, Contract, OpComment, id_OperWare, id_Measure, AmountOper, PriceInv"},

    // Balances, cards and reports.
    {"dsBsnData",            "",          "Cnt, NAMEMain"},
    {"dsACard",              "",          "OperNum, isRes, Tmp, id_Oper, OperTypeIn, OperVid, DateCreate, OperSummABS_D, CurrencyOperShortName_D, SummSysCurABS_D, TotalRez, DayRez, OperSummABS_K, CurrencyOperShortName_K, CAName, NAMEMain, SummSysCurABS_K, ExtInfo, id_business, is_Mirr, NNN, id_CurrencyOper, Docz"},
    {"dsACard_Adv",          "",          "OperNum, isRes, Tmp, id_Oper, OperTypeIn, OperVid, DateCreate, OperSummABS_D, CurrencyOperShortName_D, SummSysCurABS_D, TotalRez, DayRez, OperSummABS_K, CurrencyOperShortName_K, CAName, NAMEMain, SummSysCurABS_K, ExtInfo, is_Mirr"},
    {"dsUnArcWare",          "dsArcWare", ""},
    {"dsRezGetList",         "",          "id_Rez, DateCreate, id_business, Name"},
    {"dsRPList",             "",          "id_Replicator, Name"},
    {"dsUnArcWare_CA",       "dsArcWare", ""},
    {"dsWareCASmp",          "dsArcWare", ""},
    {"dsBalanceBy",          "",          "isRes, ExtInfo, id_Oper, OperVid, is_Mirr, OperTypeIn, Id_CurrencyOper, Id_CurrencySys, OperNum, OperSummABS_D, CurrencyOperShortName_D, SummSysCurABS_D, CurrencyShortName_D, OperSummSysCurABS_D, OperSum_InvCur_D, DeltaInv_D, TotalRez, Docz, OperSummABS_K, CurrencyOperShortName_K, SummSysCurABS_K, CurrencyShortName_K, OperSummSysCurABS_K, CAName, NAMEMain, id_business, Tmp, id_Repr, DateCreate, OperSum_OfferABS_D, NAMEMain_D, DeptInv_D, OperSum_OfferABS_K, NAMEMain_K, ReprName, DayRez, isGrpOper, id_Goods, RateMain, RateOper, RateSys, NNN"},
    {"dsBlnDet2",            "dsBalDet",  ""},
    {"dsWPrft",              "",          "ID, id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, Name, WareProff, WareLoss, InvSumm, RealWareProff, Prj_Inv, Prj_WareProff, Rent, Prj_Rent, AmountOper2"},
    {"dsWHAvg",              "",          "id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, Name, TotalSumOld, Id_Currency, TotalAmountOld, id_Measure, MeasureName, CurrencyName"},
    {"dsCA_W",               "",          "ID, Name, id_ContrAgent, id_CAGroup, id_CAGroup2, DateFirstOper, AvgYear, AvgTotal, S_Total, S_ByPeriod, M1_CRN_OperSum, M1_InvSumm, M1_WareProff, M1_Amount, M1_Rent, M1_MSName, M1_MSCNT, M1_id_Measure, M2_CRN_OperSum, M2_InvSumm, M2_WareProff, M2_Amount, M2_Rent, M2_MSName, M2_MSCNT, M2_id_Measure, M3_CRN_OperSum, M3_InvSumm, M3_WareProff, M3_Amount, M3_Rent, M3_MSName, M3_MSCNT, M3_id_Measure, M4_CRN_OperSum, M4_InvSumm, M4_WareProff, M4_Amount, M4_Rent, M4_MSName, M4_MSCNT, M4_id_Measure, M5_CRN_OperSum, M5_InvSumm, M5_WareProff, M5_Amount, M5_Rent, M5_MSName, M5_MSCNT, M5_id_Measure, M6_CRN_OperSum, M6_InvSumm, M6_WareProff, M6_Amount, M6_Rent, M6_MSName, M6_MSCNT, M6_id_Measure, M7_CRN_OperSum, M7_InvSumm, M7_WareProff, M7_Amount, M7_Rent, M7_MSName, M7_MSCNT, M7_id_Measure, M8_CRN_OperSum, M8_InvSumm, M8_WareProff, M8_Amount, M8_Rent, M8_MSName, M8_MSCNT, M8_id_Measure, M9_CRN_OperSum, M9_InvSumm, M9_WareProff, M9_Amount, M9_Rent, M9_MSName, M9_MSCNT, M9_id_Measure, M10_CRN_OperSum, M10_InvSumm, M10_WareProff, M10_Amount, M10_Rent, M10_MSName, M10_MSCNT, M10_id_Measure, M11_CRN_OperSum, M11_InvSumm, M11_WareProff, M11_Amount, M11_Rent, M11_MSName, M11_MSCNT, M11_id_Measure, M12_CRN_OperSum, M12_InvSumm, M12_WareProff, M12_Amount, M12_Rent, M12_MSName, M12_MSCNT, M12_id_Measure, M13_CRN_OperSum, M13_InvSumm, M13_WareProff, M13_Amount, M13_Rent, M13_MSName, M13_MSCNT, M13_id_Measure, M14_CRN_OperSum, M14_InvSumm, M14_WareProff, M14_Amount, M14_Rent, M14_MSName, M14_MSCNT, M14_id_Measure, M15_CRN_OperSum, M15_InvSumm, M15_WareProff, M15_Amount, M15_Rent, M15_MSName, M15_MSCNT, M15_id_Measure, M16_CRN_OperSum, M16_InvSumm, M16_WareProff, M16_Amount, M16_Rent, M16_MSName, M16_MSCNT, M16_id_Measure, M17_CRN_OperSum, M17_InvSumm, M17_WareProff, M17_Amount, M17_Rent, M17_MSName, M17_MSCNT, M17_id_Measure, M18_CRN_OperSum, M18_InvSumm, M18_WareProff, M18_Amount, M18_Rent, M18_MSName, M18_MSCNT, M18_id_Measure"},
    {"dsPL_W",               "",          "ID, Name, ALEVEL, id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, DateFirstOper, AvgYear, AvgTotal, S_Total, S_ByPeriod, M1_CRN_OperSum, M1_InvSumm, M1_WareProff, M1_Amount, M1_Rent, M1_MSName, M1_MSCNT, M1_id_Measure, M2_CRN_OperSum, M2_InvSumm, M2_WareProff, M2_Amount, M2_Rent, M2_MSName, M2_MSCNT, M2_id_Measure, M3_CRN_OperSum, M3_InvSumm, M3_WareProff, M3_Amount, M3_Rent, M3_MSName, M3_MSCNT, M3_id_Measure, M4_CRN_OperSum, M4_InvSumm, M4_WareProff, M4_Amount, M4_Rent, M4_MSName, M4_MSCNT, M4_id_Measure, M5_CRN_OperSum, M5_InvSumm, M5_WareProff, M5_Amount, M5_Rent, M5_MSName, M5_MSCNT, M5_id_Measure, M6_CRN_OperSum, M6_InvSumm, M6_WareProff, M6_Amount, M6_Rent, M6_MSName, M6_MSCNT, M6_id_Measure, M7_CRN_OperSum, M7_InvSumm, M7_WareProff, M7_Amount, M7_Rent, M7_MSName, M7_MSCNT, M7_id_Measure, M8_CRN_OperSum, M8_InvSumm, M8_WareProff, M8_Amount, M8_Rent, M8_MSName, M8_MSCNT, M8_id_Measure, M9_CRN_OperSum, M9_InvSumm, M9_WareProff, M9_Amount, M9_Rent, M9_MSName, M9_MSCNT, M9_id_Measure, M10_CRN_OperSum, M10_InvSumm, M10_WareProff, M10_Amount, M10_Rent, M10_MSName, M10_MSCNT, M10_id_Measure, M11_CRN_OperSum, M11_InvSumm, M11_WareProff, M11_Amount, M11_Rent, M11_MSName, M11_MSCNT, M11_id_Measure, M12_CRN_OperSum, M12_InvSumm, M12_WareProff, M12_Amount, M12_Rent, M12_MSName, M12_MSCNT, M12_id_Measure, M13_CRN_OperSum, M13_InvSumm, M13_WareProff, M13_Amount, M13_Rent, M13_MSName, M13_MSCNT, M13_id_Measure, M14_CRN_OperSum, M14_InvSumm, M14_WareProff, M14_Amount, M14_Rent, M14_MSName, M14_MSCNT, M14_id_Measure, M15_CRN_OperSum, M15_InvSumm, M15_WareProff, M15_Amount, M15_Rent, M15_MSName, M15_MSCNT, M15_id_Measure, M16_CRN_OperSum, M16_InvSumm, M16_WareProff, M16_Amount, M16_Rent, M16_MSName, M16_MSCNT, M16_id_Measure, M17_CRN_OperSum, M17_InvSumm, M17_WareProff, M17_Amount, M17_Rent, M17_MSName, M17_MSCNT, M17_id_Measure, M18_CRN_OperSum, M18_InvSumm, M18_WareProff, M18_Amount, M18_Rent, M18_MSName, M18_MSCNT, M18_id_Measure"},
    {"dsRPT_RR",             "",          "ALEVEL, ID, id_Measure, MSCNT, Name, id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, DateFirstOper, AvgYear, AvgTotal, S_Total, S_ByPeriod, M1_Amount, M2_Amount, M3_Amount, M4_Amount, M5_Amount, M6_Amount, M7_Amount, M8_Amount, M9_Amount, M10_Amount, M11_Amount, M12_Amount, M13_Amount, M14_Amount, M15_Amount, M16_Amount, M17_Amount, M18_Amount, MSName, Avg_Amount, Avg_Price"},
    {"dsRPT_VSP",            "",          "ALEVEL, ID, id_Measure, MSCNT, Name, id_Ctg_Goods, id_BaseCtg_Goods, id_Goods, DateFirstOper, AvgYear, AvgTotal, S_Total, S_ByPeriod, M1_Amount, M2_Amount, M3_Amount, M4_Amount, M5_Amount, M6_Amount, M7_Amount, M8_Amount, M9_Amount, M10_Amount, M11_Amount, M12_Amount, M13_Amount, M14_Amount, M15_Amount, M16_Amount, M17_Amount, M18_Amount, MSName, Avg_Amount, Avg_Price"},
    {"dsCRep",               "dsArcOld",  "ID, PID, ALevel, XXX, id_Cat, OrdNum, GrpOper, Name, LS, F_OperVid, F_id_ContrAgent, id_Oper, DateCreate, SRub, RateCB, S_USD, S_IN, S_OUT, ExtStr, id_FormalDistrib, id_FuncDistrib, id_Acc, APlan"},
    {"dsAccAdv",             "dsA2",      ""},
    {"dsRPT_NewRepTree",     "dsBalDet",  "ID, PID, ForOrder, Name, ParentName, M1_C, M2_C, M3_C, M4_C, M5_C, M6_C, M7_C, M8_C, M9_C, M10_C, M11_C, M12_C, M1_NC, M2_NC, M3_NC, M4_NC, M5_NC, M6_NC, M7_NC, M8_NC, M9_NC, M10_NC, M11_NC, M12_NC, M1_TOTAL, M2_TOTAL, M3_TOTAL, M4_TOTAL, M5_TOTAL, M6_TOTAL, M7_TOTAL, M8_TOTAL, M9_TOTAL, M10_TOTAL, M11_TOTAL, M12_TOTAL, Y_C, Y_NC, Y_TOTAL, AVG_C, AVG_NC, AVG_TOTAL"},
    {"dsRepSvod",            "",          "ID, PID, ForOrder, Name, ParentName, M1_TOTAL, M2_TOTAL, M3_TOTAL, M4_TOTAL, M5_TOTAL, M6_TOTAL, M7_TOTAL, M8_TOTAL, M9_TOTAL, M10_TOTAL, M11_TOTAL, M12_TOTAL, Y_TOTAL, AVG_TOTAL"},
    {"dsRPT_OLD_CA",         "",          "ID, Name, OperSummSysCur, LastDate, CatName"},
    {"dsRPT_OLD_WARE",       "",          "ID, Name, OperSummSysCur, LastDate, CatName"},
    {"dsOrb",                "",          "OrdNum, MinDateCreate, AmountFact, SummProd, SummRaw, SummOther, id_Goods, CAName, ProdName, OtherName, Cnt, id_Oper, DateCreate, AmountOper, PriceOper, SummOper, TypeName, GoodsName, SrcName, ReprName, OType, id_Warehouse, id_Manufact, id_Warehouse_Ext, id_Manufact_Ext, OpComment"},

    // Printed documents.
    {"dsDoc_DAccWare",       "",          "id_AccountWare, id_Account, WareName, MesName, Amount, SummWare"},
    {"dsDoc_FinalActWare",   "",          "id_FinalActWare, id_FinalAct, WareName, MesName, Amount, SummWare"},
    {"dsDoc_WarrantWare",    "",          "id_WarrantWare, id_Warrant, WareName, MesName, Amount, SummWare"},
    {"dsDoc_InvWare",        "",          "id_InvoiceWare, id_Invoice, WareName, Code, MesName, MesCode, PackType, AmountInPalace, Amount, PalaceCount, Brutto, SummWare"},
    {"dsDoc_AFWare",         "",          "id_AFWare, id_AF, WareName, MesName, Amount, Country, GTD, SummWare"},
    {"dsDoc_WBillWare",      "",          "id_WBillWare, id_WBill, Amount, WareName, MesName, PackType, PalaceCount, Brutto, Code, PRCNum, CardNum, Articul, SummWare"},
    {"dsOrgBank",            "",          "id_Doc_OrgBank, id_Doc_Org, Bank, BIK, Acc, CorAcc, DefBank"},

    // Budgets.
    {"dsLstOrder",           "",          "id_BJ_Item, id_BJ_Tree, Name"},
    {"dsBJDet",              "dsBalDet",  "S_Pay, S_Off"},
    {"dsBJList2",            "dsBJList",  ""},
    {"dsBJTree2",            "",          "OrderNum, isDeb, Name, id_Acc, id_ContrAgent, id_BJ_Tree, PID, id_BJ_Item, ExtID, ALevel, isInState, BlackList, PlanIn, PlanDelta1, PlanCorrect1, PlanTotal1, S_Pay1, TRez1, PRC1, Delta1, PlanDelta2, PlanCorrect2, PlanTotal2, S_Pay2, TRez2, PRC2, Delta2, PlanDelta3, PlanCorrect3, PlanTotal3, S_Pay3, TRez3, PRC3, Delta3, PlanDeltaQ1, PlanCorrectQ1, PlanTotalQ1, S_PayQ1, TRezQ1, PRCQ1, DeltaQ1, PlanDelta4, PlanCorrect4, PlanTotal4, S_Pay4, TRez4, PRC4, Delta4, PlanDelta5, PlanCorrect5, PlanTotal5, S_Pay5, TRez5, PRC5, Delta5, PlanDelta6, PlanCorrect6, PlanTotal6, S_Pay6, TRez6, PRC6, Delta6, PlanDeltaQ2, PlanCorrectQ2, PlanTotalQ2, S_PayQ2, TRezQ2, PRCQ2, DeltaQ2, PlanDelta7, PlanCorrect7, PlanTotal7, S_Pay7, TRez7, PRC7, Delta7, PlanDelta8, PlanCorrect8, PlanTotal8, S_Pay8, TRez8, PRC8, Delta8, PlanDelta9, PlanCorrect9, PlanTotal9, S_Pay9, TRez9, PRC9, Delta9, PlanDeltaQ3, PlanCorrectQ3, PlanTotalQ3, S_PayQ3, TRezQ3, PRCQ3, DeltaQ3, PlanDelta10, PlanCorrect10, PlanTotal10, S_Pay10, TRez10, PRC10, Delta10, PlanDelta11, PlanCorrect11, PlanTotal11, S_Pay11, TRez11, PRC11, Delta11, PlanDelta12, PlanCorrect12, PlanTotal12, S_Pay12, TRez12, PRC12, Delta12, PlanDeltaQ4, PlanCorrectQ4, PlanTotalQ4, S_PayQ4, TRezQ4, PRCQ4, DeltaQ4, PlanDeltaYear, PlanCorrectYear, PlanTotalYear, S_PayYear, TRezYear, PRCYear, DeltaYear"},
    {"dsBJDet2",             "dsBalDet",  "S_Pay"},

    // Posting rules, templates and accruals.
    {"dsAP",                 "",          "id_AP_Oper, id_ObjItem, id_AP_Oper_Dic, ParamType, V_Str, V1, ExtID"},
    {"dsAPObj",              "",          "id_AP_Obj, id_business, OperVid, OperTypeIn, Correct, Name, id_User, DateCreateAP, Deleted, IndAuto, AutoGen, Id_CurrencyOper, Id_CurrencySys, id_Acc, id_Warehouse, id_Manufact, id_Acc_Ext, id_Warehouse_Ext, id_Manufact_Ext, id_Repr, id_ContrAgent, Koeff, id_FormalDistrib, id_FuncDistrib, OpComment, Imp_PayBasic, AccInv_PayAssignment, Contract, id_Goods"},
    {"dsAPCond",             "",          "id_AP_Cond, id_AP_Obj, id_AP_Oper_Dic, APCond, V_Str, ExtID, V_Str2"},
    {"dsAPList",             "",          "id_AP_Obj, id_business, OperVid, OperTypeIn, Correct, Name, id_User, DateCreateAP, Deleted, OperVidName, OperType, CorrectName, CreatorFIO"},
    {"dsAPOI",               "",          "id_ObjItem, id_AP_Obj, OperVid, OperTypeIn, Correct, OpName"},
    {"dsAPOIList",           "",          "id_ObjItem, id_AP_Obj, OperVid, OperTypeIn, Correct, OpName"},
    {"dsAPSumm",             "",          "id_ObjItemSumm, id_ObjItem, isSys, Summ_Type, Summ_FormType, Summ_Koeff, Summ_B, Summ_Znak, Summ_Koeff2, Summ_Znak2, Summ_Koeff3, Summ_Znak3, inPercent, id_Currency, Currency_Type, Summ_Formulas, Summ_UseSys, dd, ID_Main3, id_CnstItem, ZnakCnstItem, K_CnstItem"},

    // Production order costing.
    {"dsInvWare",            "dsArcOld",  "id_Inv_Ware, id_Project, id_Goods, id_Measure, id_Manufact, AmountPlan, PricePlan, Amount, Summ, GName, MSName, MNName, PLLid_Goods, AmountOper126, SummOper126"},
    {"dsInvCalc",            "dsBalDet",  ""},
    {"dsBuh",                "",          "id_Goods, Id_Ctg_Goods, id_Measure, Amount, Summ, DateCreate, GName, MSName, S_ord"},
    {"dsInvWare2",           "",          "id_Goods, id_Manufact_Ext, AmountOper, Name"},
    {"dsInvDict",            "",          "id_Inv_Dict, xType, Val, Deleted"},
    {"dsInvC",               "",          "ID, ID1, ID2, ID3"},
    {"dsPrevFact",           "",          "ID, id_Project, PrjNum, OwnName, Name, Komposit, Amount1, Amount2, Inv1, Inv2, InvDelta, Price, PriceDeltaPlan, PriceDeltaFact, InvPrev1, InvPrev2, InvPrevDelta, PlenkaNKlisheTotal, PlenkaNKlisheDelta, CalcDate, CheckDate, ID_Main, FIO, FIOFFF, Raw_Form2, Raw_Print2, XXX"},
};

// Parameter lists replacing the rows' where the client windows send their
// own list to a provider that declares none, or ids do not fit the declared type.
const ParamListRow kParamLists[] = {
    {"dsGetGroup",       "@Id I, @CallType I"},
    {"dsGetManufact",    "@Id I"},
    {"dsExtData_v2",     "@id_Oper I, @id_business I"},
    {"dsOperProp_v2",    "@id_Oper I, @is_Mirr B"},
    {"dsArc2",           "@id_business I, @HasViza B, @DateFrom DT, @DateTo DT, @id_ContrAgent I, @id_CAGroup I, @id_Repr I, @id_Warehouse I, @id_Acc I, @id_Manufact I, @id_user I, @Correct B, @Deleted B, @OperVid I, @Koeff I, @DoUP B, @DoDOWN B, @OperFin B, @OperWare B, @OperService B, @OperOffset B, @OperCrn B, @OperEmpty B, @Oper201 B, @is_Mirr B, @id_OperParent I, @CANone B"},
    {"dsArcOld",         "@id_business I, @HasViza B, @DateFrom DT, @DateTo DT, @id_ContrAgent I, @id_CAGroup I, @id_Repr I, @id_Warehouse I, @id_Acc I, @id_Manufact I, @id_User I, @Correct B, @Deleted B, @OperVid I, @Koeff I, @DoUP B, @DoDOWN B, @OperFin B, @OperWare B, @OperService B, @OperOffset B, @OperCrn B, @OperEmpty B, @is_Mirr B"},
    {"dsA4",             "@id_business I, @HasViza B, @DateFrom DT, @DateTo DT, @id_ContrAgent I, @id_CAGroup I, @id_Repr I, @id_Warehouse I, @id_Acc I, @id_Manufact I, @id_user I, @Correct B, @Deleted B, @OperVid I, @OperTypeIn B, @id_FormalDistrib I, @id_FuncDistrib I, @Koeff I, @OperFin B, @OperWare B, @OperService B, @OperOffset B, @OperCrn B, @OperEmpty B, @Oper201 B, @is_Mirr B, @id_OperParent I, @OpComm S255, @OrderNum I, @id_Acc_Group I, @id_Warehouse_Group I, @id_Manufact_Group I"},
    {"dsBsnData",        "@id_business I, @Date DT"},
    {"dsRPT_NewRepTree", "@Id_business I, @RepNum I, @Year I, @Str3 S255, @Str4 S255, @M I"},
    {"dsDoFilter",       "@id_Oper I"},
    {"dsPP",             "@id_Project I"},
    {"dsInvWare",        "@id_Project I, @PrjNum I, @id_Manufact I, @Mode I"},
};
// clang-format on

QStringList splitList(const char* text)
{
    // Splits a comma list of the tables into trimmed items: "id_Buff, id_Oper" gives "id_Buff" and
    // "id_Oper". A null pointer counts as empty text, so rows may leave a list out.
    const QString s = QString::fromUtf8(text ? text : "").trimmed();
    // Splitting an empty string would give a list of one empty item. Returning no items here
    // matters to providerFromRow, which takes a non-empty list as the sign that a provider
    // declares its fields.
    if (s.isEmpty())
        return {};
    // Empty parts are kept, so a doubled or trailing comma makes an empty item. In a parameter
    // list that item lacks its "@" and ends up among the errors instead of vanishing silently.
    QStringList items = s.split(QLatin1Char(','));
    for (QString& item : items)
        item = item.trimmed();
    return items;
}

// Turns one cell of the statement table into the form the catalog keeps.
ProviderStatement toStatement(const StatementRow& row)
{
    ProviderStatement s;
    s.kind = row.kind;
    // For None and Blank the procedure and the parameter list stay empty, and the null pointers in
    // their cells are not looked at. statementFieldGaps relies on this: it walks the parameters of
    // all three statements without asking for their kind, and finds nothing to check in these two.
    if (row.kind == StatementKind::Call) {
        s.procedure = QString::fromUtf8(row.procedure);
        s.params = splitList(row.params);
    }
    return s;
}

// Reads a list such as "@id_Oper I, @is_Mirr B" into parameters. Both providerFromRow and the
// replacement lists of the catalog go through here, so the same rules hold for either source. An
// item that breaks them is reported with the provider's name and left out, while the others are
// kept in their order; the result can therefore be shorter than the text.
QList<ProviderParam> parseProviderParams(const QString& provider, const char* text, QStringList& errors)
{
    QList<ProviderParam> params;
    for (const QString& item : splitList(text)) {
        // The "@" belongs to the parameter name and not to the field notation, so it is cut off
        // before parsing: "@id_Oper I" is parsed as "id_Oper I". An item without it becomes an
        // empty optional and takes the same error path as a notation that does not parse.
        auto type = item.startsWith(QLatin1Char('@')) ? FieldDef::fromNotation(QStringView(item).mid(1)) : std::nullopt;
        // The test for an empty optional has to stand first, since the two others look into it.
        // Calculated and fixed-char definitions are refused for parameters, although
        // providerFromRow accepts them for fields.
        if (!type || type->has(FieldCalculated) || type->has(FieldFixedChar))
            errors << provider + QStringLiteral(": parameter \"") + item + QLatin1Char('"');
        else
            params.append({QLatin1Char('@') + type->name, *type});
    }
    return params;
}

// The tables joined into one list, with two indexes over it. It is filled by its constructor and
// afterwards reached through catalog() as a const object, so readers need no lock. A new step that
// adds providers has to run before the steps that look them up.
struct Catalog {
    // Providers in load order; the indexes below hold positions in this list. Positions survive
    // the reallocation that append may cause, pointers would not.
    QList<ProviderDecl> providers;
    QHash<QString, qsizetype> byName;
    // The same positions under the case-folded name, for lookups that ignore letter case. Names
    // that differ in case alone share one key here, which is why addRows checks this index as well
    // as the exact one.
    QHash<QString, qsizetype> byFoldedName;
    // Collected and not thrown, so that one pass over the tables shows all the mistakes the checks
    // find.
    QStringList errors;

    // Finds a provider by its exact spelling, so the names in the overlay tables must match the
    // provider rows letter for letter; "dsgetgroup" does not find dsGetGroup. The pointer goes
    // into the list and holds until something is appended, which is why the constructor calls this
    // after the last addRows. Null means the name is unknown, and each caller turns that into an
    // error of its own.
    ProviderDecl* find(const char* name)
    {
        const auto it = byName.constFind(QString::fromUtf8(name));
        return it == byName.constEnd() ? nullptr : &providers[*it];
    }

    // Parses a block of rows and appends a provider for each of them, duplicates included.
    void addRows(std::span<const ProviderRow> rows)
    {
        for (const ProviderRow& row : rows) {
            ProviderDecl p = providerFromRow(row, errors);
            // A name met before, in any letter case, is reported but still loaded. The insertions
            // below then replace the earlier position: if the name stood at 3 and the list has 10
            // entries, lookups now lead to 10, while entry 3 stays in the list that allProviders
            // returns.
            if (byName.contains(p.name) || byFoldedName.contains(p.name.toCaseFolded()))
                errors << p.name + QStringLiteral(": listed twice");
            // The size before the append is the position the provider is about to get, so both
            // insertions must come before it. They also need p.name, which is gone once p has been
            // moved into the list.
            byName.insert(p.name, providers.size());
            byFoldedName.insert(p.name.toCaseFolded(), providers.size());
            providers.append(std::move(p));
        }
    }

    QList<ProviderParam> parseParams(const QString& provider, const char* text)
    {
        return parseProviderParams(provider, text, errors);
    }

    // Works out the column names of a provider that declares no fields: first those of the
    // provider named by sameAs, if there is one, then the row's own. For dsMinus these are the
    // field names of dsArcOld followed by id_UserCreator and CreatorFIO, each of the two only if
    // dsArcOld lacks it.
    void setReadFields(ProviderDecl& p, const ReadFieldsRow& row)
    {
        QStringList names;
        // A null or empty sameAs skips the borrowing, and the row's own list is all there is.
        if (row.sameAs && *row.sameAs) {
            const ProviderDecl* like = find(row.sameAs);
            // The source must declare its fields itself. A provider that got its names from this
            // table does not qualify, so borrowing does not chain and the order of the rows makes
            // no difference. After this error the row's own names are still taken.
            if (!like || !like->declaresFields)
                errors << p.name + QStringLiteral(": no declared layout in ") + QString::fromUtf8(row.sameAs);
            else
                for (const FieldDef& f : like->fields)
                    names << f.name;
        }
        // Names are compared without letter case and the first spelling wins. As the list grows
        // while it is searched, a name repeated within the row's own text is dropped too.
        for (const QString& name : splitList(row.fields))
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        // Replaces the whole list, so if a provider had two rows in the table, the later one would
        // stand alone.
        p.readFields = names;
    }

    // The order of the steps matters. All four blocks of providers come first, because the overlay
    // tables find their provider by name and setReadFields also looks up a second one. The check
    // at the end needs the statements in place. The order of the four calls is also the order of
    // allProviders().
    Catalog()
    {
        addRows(referenceProviderRows());
        addRows(operationProviderRows());
        addRows(reportProviderRows());
        addRows(documentProviderRows());
        // Gives the providers their three statements. A row whose provider does not exist is
        // reported and skipped, so a misspelt name costs that provider its statements; if it is
        // marked updatable, the last check then reports it a second time under its right name.
        for (const ProviderStatementsRow& row : providerStatementRows()) {
            ProviderDecl* p = find(row.provider);
            if (!p) {
                errors << QStringLiteral("statements of unknown provider ") + QString::fromUtf8(row.provider);
                continue;
            }
            // The row is applied even after this error, so a provider marked otherwise still
            // carries the statements it was given.
            if (p->updates != ProviderUpdates::Statements)
                errors << p->name + QStringLiteral(": statements on a read-only provider");
            // providerFromRow leaves these three alone, so this table is their one source in the
            // catalog.
            p->modify = toStatement(row.modify);
            p->insert = toStatement(row.insert);
            p->remove = toStatement(row.remove);
        }
        // Sets the data-set name and the time-out: dsCRep gets spCRep and 180 seconds, dsAccSumm
        // gets spAccSumm and kDefaultProviderTimeout. A provider without a row keeps the values a
        // new ProviderDecl starts with, since providerFromRow sets neither.
        for (const DataSetRow& row : providerDataSetRows()) {
            ProviderDecl* p = find(row.provider);
            if (!p) {
                errors << QStringLiteral("data set of unknown provider ") + QString::fromUtf8(row.provider);
                continue;
            }
            p->dataSet = QString::fromUtf8(row.dataSet);
            p->timeoutSeconds = row.timeoutSeconds;
        }
        // The list from this table takes the place of the one in the provider's row; the two are
        // not merged. dsGetGroup ends up with @Id and @CallType, whatever its row said. Errors
        // found while the row's own list was parsed stay recorded, though that list is no longer
        // in use.
        for (const ParamListRow& row : providerParamListRows()) {
            if (ProviderDecl* p = find(row.provider))
                p->params = parseParams(p->name, row.params);
            else
                errors << QStringLiteral("parameters of unknown provider ") + QString::fromUtf8(row.provider);
        }
        // Read fields are meant for providers whose row declares none. Where fields are declared,
        // the row here is reported and ignored, so a provider has its columns either in fields or
        // in readFields; statementFieldGaps picks between the two by the same flag.
        for (const ReadFieldsRow& row : providerReadFieldRows()) {
            ProviderDecl* p = find(row.provider);
            if (!p)
                errors << QStringLiteral("read fields of unknown provider ") + QString::fromUtf8(row.provider);
            else if (p->declaresFields)
                errors << p->name + QStringLiteral(": read fields on a provider that declares its fields");
            else
                setReadFields(*p, row);
        }
        // as_const keeps the loop from detaching the Qt list, which a range-for over a non-const
        // one may do.
        for (const ProviderDecl& p : std::as_const(providers)) {
            // One statement of any kind but None is enough: dsAPMItem, with a Blank insert and
            // nothing else, passes. The opposite mistake, statements on a provider that is not
            // updatable, was already caught while the statement table was applied.
            const bool hasStatements = p.modify.kind != StatementKind::None || p.insert.kind != StatementKind::None
                || p.remove.kind != StatementKind::None;
            if (p.updates == ProviderUpdates::Statements && !hasStatements)
                errors << p.name + QStringLiteral(": updatable without statements");
        }
    }
};

// Gives access to the one catalog of the process.
const Catalog& catalog()
{
    // Built on the first call; the language makes threads that arrive meanwhile wait until it is
    // finished. Code that runs inside the constructor must not come back here, as entering the
    // initialisation of a local static again is undefined behaviour. That holds for
    // providerFromRow and for the functions that supply the rows.
    static const Catalog c;
    return c;
}

} // namespace

// Parses one provider row without touching the catalog, which lets the constructor use it while
// the catalog is still being built. Items that do not parse are dropped and described in errors; a
// provider comes back in any case, so a caller that needs to know whether the row was good has to
// see if errors grew. Statements, data-set name, time-out and read fields are left for the overlay
// tables.
ProviderDecl providerFromRow(const ProviderRow& row, QStringList& errors)
{
    ProviderDecl p;
    p.name = QString::fromUtf8(row.name);
    p.procedure = QString::fromUtf8(row.procedure);
    p.updates = row.updates;
    // Needs p.name set already, as the name opens each message about a parameter.
    p.params = parseProviderParams(p.name, row.params, errors);
    const QStringList fields = splitList(row.fields);
    // Judged by the text and not by what parses: a row whose fields are all malformed still counts
    // as declaring fields. A read-field row for it is then refused, and the mistake is not papered
    // over by a second list.
    p.declaresFields = !fields.isEmpty();
    // Keeps the fields in the order of the text, which is the order fieldIndex counts in. A
    // dropped item moves the later ones up: if the second of three does not parse, the third gets
    // index 1.
    for (const QString& item : fields) {
        if (auto f = FieldDef::fromNotation(item))
            p.fields.append(*f);
        else
            errors << p.name + QStringLiteral(": field \"") + item + QLatin1Char('"');
    }
    return p;
}

// This and the next three functions show the raw tables as spans over static arrays: nothing is
// copied and the spans do not expire. The constructor reads the tables through them as well, so a
// caller sees the same rows the catalog was made from, but before any name was resolved or list
// parsed.
std::span<const ProviderStatementsRow> providerStatementRows()
{
    return kStatements;
}

std::span<const DataSetRow> providerDataSetRows()
{
    return kDataSets;
}

// sameAs is still a bare name in these rows. The finished list of columns, with the borrowed ones
// in front, is in ProviderDecl::readFields.
std::span<const ReadFieldsRow> providerReadFieldRows()
{
    return kReadFields;
}

// The lists are unparsed text here; the parameters in force for a provider are in
// ProviderDecl::params.
std::span<const ParamListRow> providerParamListRows()
{
    return kParamLists;
}

// Separates the "OLD_" prefix, in any letter case, from the field a statement parameter names:
// "OLD_id_Oper" gives "id_Oper" with the flag true, "id_Oper" gives itself with the flag false.
StatementParam splitStatementParam(QStringView name)
{
    // The size must be above four, so the bare text "OLD_" counts as an ordinary name and
    // stripping cannot leave an empty field. It also makes sure that left(4) has four characters
    // to compare.
    if (name.size() > 4 && name.left(4).compare(QLatin1String("OLD_"), Qt::CaseInsensitive) == 0)
        return {name.mid(4).toString(), true};
    return {name.toString(), false};
}

// Picks the statement for a kind of change. The result is a reference into this provider and lives
// as long as it does; for providers of the catalog that is the rest of the run. It may be a None
// or Blank statement, so the caller has to look at its kind before using the procedure name.
const ProviderStatement& ProviderDecl::statement(ChangeKind kind) const
{
    switch (kind) {
    case ChangeKind::Insert:
        return insert;
    case ChangeKind::Delete:
        return remove;
    // Modify leaves the switch for the return at the end, which also gives a value outside the
    // three enumerators a defined answer. With no default label, compilers can warn when a new
    // kind is added and not handled here.
    case ChangeKind::Modify:
        break;
    }
    return modify;
}

// Position of a declared field, letter case ignored, or -1; of two equal names the first is found.
// A provider that does not declare its fields has none in this list and gets -1 for any name, even
// one that stands in its readFields, so check declaresFields first.
int ProviderDecl::fieldIndex(QStringView fieldName) const
{
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (fieldName.compare(fields[i].name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// The providers in load order, built on the first call. A name that was listed twice appears twice
// here, whereas findProvider leads to the later entry.
const QList<ProviderDecl>& allProviders()
{
    return catalog().providers;
}

// Looks a provider up by exact name or, on request, without letter case; null when there is none.
// The pointer may be kept, since the catalog does not change once it is built.
const ProviderDecl* findProvider(QStringView name, Qt::CaseSensitivity cs)
{
    const Catalog& c = catalog();
    // Both branches are members of the same type, so the reference binds to the chosen index
    // itself and no hash is copied.
    const auto& index = cs == Qt::CaseSensitive ? c.byName : c.byFoldedName;
    // The key has to be folded in the same way as in addRows, or the lookup misses: "DSGETGROUP"
    // becomes "dsgetgroup", the key under which dsGetGroup was stored.
    const QString key = cs == Qt::CaseSensitive ? name.toString() : name.toString().toCaseFolded();
    const auto it = index.constFind(key);
    return it == index.constEnd() ? nullptr : &c.providers[*it];
}

// What went wrong while the tables were joined, in the order of the steps; empty when the
// constructor's checks found nothing. Whether the statements name existing fields is not among
// those checks: statementFieldGaps answers that for one provider at a time.
const QStringList& providerCatalogErrors()
{
    return catalog().errors;
}

// Lists the statement parameters for which the provider has no field. A delete that takes
// id_OperWare from a provider without such a field gives "delete: id_OperWare". An empty list
// means that each parameter has its field, or that the statements take no parameters.
QStringList statementFieldGaps(const ProviderDecl& provider)
{
    QStringList gaps;
    // Chooses the list that describes the provider's columns: the declared fields or the names
    // from the read-field table. Either way letter case is ignored, so a parameter id_user matches
    // a field id_User.
    const auto known = [&](const QString& field) {
        if (provider.declaresFields)
            return provider.fieldIndex(field) >= 0;
        return provider.readFields.contains(field, Qt::CaseInsensitive);
    };
    // Pairs each statement with the word used in the messages. The pairs hold pointers into the
    // provider passed in, so nothing is copied and they need not outlive this call. Their order is
    // the order of the result, and a field missing for two statements is listed once under each.
    const std::pair<const char*, const ProviderStatement*> kinds[]
        = {{"modify", &provider.modify}, {"insert", &provider.insert}, {"delete", &provider.remove}};
    // The comparison uses the name without its "OLD_" prefix, since the old value of a row comes
    // from the same field as the new one. The message keeps the parameter as the table spells it,
    // so that it can be searched for there.
    for (const auto& [kindName, statement] : kinds)
        for (const QString& param : statement->params)
            if (!known(splitStatementParam(param).field))
                gaps << QLatin1String(kindName) + QStringLiteral(": ") + param;
    return gaps;
}

} // namespace qrt::server
