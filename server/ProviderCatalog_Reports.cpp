// Data providers of balances, cards and reports.

#include "ProviderCatalog.h"

namespace qrt::server {

namespace {

// Pairs each report or balance provider with the procedure that computes it and the parameters
// that procedure takes, and returns the table as one span. Many rows leave the field list as "",
// and for those the column names a client reads can be given through providerReadFieldRows(); the
// others declare their fields in packet order. dsBlnDetail and dsBalDet share one long list
// through kBalanceDetailRow, so an edit to that constant changes both providers at once. A row has
// no place for a time-out: a provider gets the default of 30 seconds unless providerDataSetRows()
// names another. The aliases and kRows have internal linkage, so other catalogue sources can reuse
// these names.
constexpr ProviderUpdates ReadOnly = ProviderUpdates::ReadOnly;
// Only dsCCP and dsCCFlt use this mode here; the other rows are results the client never writes
// back. The mode alone does not make a change possible: each kind of changed row needs its own
// statement of kind Call, and ProviderStatement::runs() is false for None and Blank, so such rows
// are refused. Statement parameters are tied to the fields declared below. The "OLD_" prefix is
// accepted in any letter case, so old_id_FLT on dsCCFlt would split into the field id_FLT with old
// set to true, and needs id_FLT to stay in that row's field list.
constexpr ProviderUpdates Statements = ProviderUpdates::Statements;

// The operation rows behind a balance figure: WorkSum, then the journal's row.
// Declared, so that a month of them streams as the database returns it.
constexpr const char* kBalanceDetailRow
    = "WorkSum F, id_Oper AI, id_OperParent I, id_old_Oper I, DateCreate DT, id_LC_Oper I, OperVid I, id_Replicator I, "
      "ReplicatorShortName S5, id_UserCreator I, id_business I, Id_CurrencyBsn I, BusinessName S50, BusinessNum S5, "
      "DateLocal DT, Correct B, OperTypeIn B, Id_CurrencyOper I, CurrencyOperName S30, CurrencyOperShortName S10, "
      "AmountOper F, AmountOper2 F, PriceOper F, RateOper F, id_Measure I, MeasureName S10, RealKoef F, "
      "AmountOperBaseMS F, Id_CurrencySys I, CurrencySysName S30, CurrencySysShortName S10, SummSys F, RateSys F, "
      "id_Acc I, id_Warehouse I, id_Manufact I, SrcName S50, SrcID_Main I, id_Repr I, id_Acc_Ext I, id_Warehouse_Ext "
      "I, id_Manufact_Ext I, ReprName S255, ReprID_Main I, Id_CurrencyInv I, PriceInv F, RateInv F, CurrencyInvName "
      "S30, CurrencyInvShortName S30, id_Goods I, WareName S255, WareID_Main I, Koeff I, KoeffName S50, CheckDate DT, "
      "id_UserChecker I, id_FormalDistrib I, FormalDistribName S50, id_FuncDistrib I, FuncDistribName S50, Deleted B, "
      "id_ContrAgent I, ContrAgentName S50, id_CAGroup I, SummOper F, TypeName S30, OperNum S255, OperDelta F, "
      "OperRateDelta F, OperTotalDelta F, DTDiff I, HasViza B, OperState I, HidedOper B, OperSummSys F, RateMain F, "
      "id_Repr_Ex I, id_DocType I, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OperDeltaCrn F, "
      "OperRateDeltaCrn F, OperTotalDeltaCrn F, OperCrnName S10, OperSum_Offer F, CRN_OLD_OperSum F, "
      "CRN_OLD_OperSum_Offer F, CRN_OperSum_Inv F, OperSumCalced F, OperSum_OfferCalced F, Blocked B, CurrencyBsnName "
      "S10, id_Ctg_Goods_2 I, OpComment S1000, RealDataCreate DT, OperTypeSIGN I, HasChild I, Dig1 F, Dig2 F, Dig3 F, "
      "Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F, Str1 "
      "S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 "
      "S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, id_OperWare AI, OperVidName S50, CRN_OperSumRez F, "
      "OnlyDate DT, is_Mirr B, id_Acc_Group I, id_Warehouse_Group I, id_Manufact_Group I, VatIn B, AutoGen B, "
      "CreatorFIO S152, CheckerFIO S152";

// clang-format off
const ProviderRow kRows[] = {
    // Balances, cards and reports.
    {"dsBsnData",         "UN_BalanceForm_BsnData_v2", ReadOnly,   "", ""},
    {"dsERWHState",       "RPT_PriceExtRawWHState",    ReadOnly,   "@id_business I", ""},
    {"dsACard",           "UN_AccCard",                ReadOnly,   "@DateFrom DT, @DateTo DT, @id_Acc I, @id_User I, @id_Currency I, @DOC I", ""},
    {"dsArcWare",         "UN_ArcWare",                ReadOnly,   "@ID_Warehouse I, @HasViza B, @DateFrom DT, @DateTo DT, @id_Goods I", "id_Oper I, id_OperParent I, id_old_Oper I, DateCreate DT, id_LC_Oper I, OperVid I, id_Replicator I, ReplicatorShortName S5, id_UserCreator I, id_business I, Id_CurrencyBsn I, BusinessName S50, BusinessNum S5, DateLocal DT, Correct B, OperTypeIn B, Id_CurrencyOper I, CurrencyOperName S30, CurrencyOperShortName S10, AmountOper F, AmountOper2 F, PriceOper F, RateOper F, id_Measure I, MeasureName S10, RealKoef F, AmountOperBaseMS F, Id_CurrencySys I, CurrencySysName S30, CurrencySysShortName S10, SummSys F, RateSys F, id_Acc I, id_Warehouse I, id_Manufact I, SrcName S50, SrcID_Main I, id_Repr I, id_Acc_Ext I, id_Warehouse_Ext I, id_Manufact_Ext I, ReprName S255, ReprID_Main I, Id_CurrencyInv I, PriceInv F, RateInv F, CurrencyInvName S30, CurrencyInvShortName S30, id_Goods I, WareName S255, WareID_Main I, Koeff I, KoeffName S50, CheckDate DT, id_UserChecker I, id_FormalDistrib I, FormalDistribName S50, id_FuncDistrib I, FuncDistribName S50, Deleted B, id_ContrAgent I, ContrAgentName S50, id_CAGroup I, SummOper F, TypeName S30, OperNum S255, OperDelta F, OperRateDelta F, OperTotalDelta F, DTDiff I, HasViza B, OperState I, HidedOper B, OperSummSys F, RateMain F, id_Repr_Ex I, id_DocType I, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OperDeltaCrn F, OperRateDeltaCrn F, OperTotalDeltaCrn F, OperCrnName S10, OperSum_Offer F, CRN_OLD_OperSum F, CRN_OLD_OperSum_Offer F, CRN_OperSum_Inv F, OperSumCalced F, OperSum_OfferCalced F, Blocked B, CurrencyBsnName S10, id_Ctg_Goods_2 I, OpComment S1000, RealDataCreate DT, OperTypeSIGN I, HasChild I, Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, id_OperWare AI, OperVidName S50, CRN_OperSumRez F, OnlyDate DT, is_Mirr B, id_Acc_Group I, id_Warehouse_Group I, id_Manufact_Group I, VatIn B, AutoGen B, CreatorFIO S152, CheckerFIO S152"},
    {"dsBlnDetail",       "UN_BalanceForm_Detail",     ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @isRawZ B, @isNotRawZ B, @isCRN B, @isUp B, @isDown B, @isInFromManuf B, @id_Manufact I", kBalanceDetailRow},
    {"dsACard_Adv",       "UN_AccCard_Adv",            ReadOnly,   "@DateFrom DT, @DateTo DT, @id_AccList S4000, @id_AccGroupList S4000, @id_business I", ""},
    {"dsUnArcWare",       "UN_ArcWare_Adv",            ReadOnly,   "@IDWHList S4000, @IDWHGroupList S4000, @HasViza B, @DateFrom DT, @DateTo DT, @id_Goods I, @id_Raw I, @id_ExtRaw I, @id_Service I", ""},
    {"dsRezGetList",      "BLN_RezGetList",            ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT", ""},
    {"dsBal_v2",          "UN_BalanceForm_v2",         ReadOnly,   "@id_business I, @Date DT, @isDeBug B, @ClosePeriod B, @CalcAll B, @Save B, @DateFrom DT, @MinCA F, @TechMode I, @Deltaz B, @CurRez B, @id_User I", "ID AI, id_Rr I, ID_Oper I, RowLevel I, RowName S255, IsDeb B, OrdNum I, isTotal B, OperSummSysCur F, id_Acc I, id_Acc_Group I, id_Manufact I, id_Manufact_Group I, id_Warehouse I, id_Warehouse_Group I, id_Goods I, id_CAGroup I, id_repr I, id_ContrAgent I, HasChld B, OnTop B, Delta F, OperSummSysCurOLD F, RowOrd I, Tek I, Val1 F, Delta1 F, Val2 F, Delta2 F, Val3 F, Delta3 F, Val4 F, Delta4 F, Val5 F, Delta5 F"},
    {"dsRPList",          "RP_GetList",                ReadOnly,   "@id_Business I", ""},
    {"dsUnArcWare_CA",    "UN_ArcWare_CA",             ReadOnly,   "@IDContrAgentList S4000, @IDContrAgentGroupList S4000, @HasViza B, @DateFrom DT, @DateTo DT, @id_Goods I", ""},
    {"dsWareCASmp",       "UN_ArcWare_CA_Smp",         ReadOnly,   "@ID_ContrAgent I, @HasViza B, @DateFrom DT, @DateTo DT, @id_Goods I", ""},
    {"dsBalanceBy",       "UN_BalanceBy",              ReadOnly,   "@DateFrom DT, @DateTo DT, @id_ContrAgent I, @Det B, @id_User I, @id_Currency I, @DOC I", ""},
    {"dsBlnDet2",         "UN_BalanceForm_Detail_V2",  ReadOnly,   "@id_business I, @Date DT, @isRawZ B, @isNotRawZ B, @isCRN B, @isUp B, @isDown B, @isInFromManuf B, @id_Manufact I", ""},
    {"dsBalDet",          "UN_BalanceForm_Detail_V3",  ReadOnly,   "@id_business I, @Date DT, @DateFrom DT, @OrdNum I, @id_Acc I, @id_Manufact I, @id_WareHouse I, @id_CA I", kBalanceDetailRow},
    {"dsAccSumm",         "UN_AccSumm",                ReadOnly,   "@id_Acc I, @Date DT, @Id_Currency I", "Id_CurrencyOper I, Summ F, CrnName S10"},
    {"dsCASumm",          "UN_CASumm",                 ReadOnly,   "@id_ContrAgent I, @Date DT, @Id_Currency I", "id_ContrAgent I, Id_CurrencyOper I, Summ F, OperSumm F, CrnName S10"},
    {"dsCAByDateLastBay", "UN_CAByDateLastBay",        ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_User I", "ID AI, id_ContrAgent I, id_CAGroup I, id_CAGroup2 I, Name S255, LastDate DT, HasCH I"},
    {"dsCAPrfLoss",       "UN_CAPrfLoss",              ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_Oper I, @OnlyNotZerro B, @id_User I", "ID AI, Name S255, id_ContrAgent I, id_CAGroup I, WareProff F, WareLoss F, FinProff F, FinLoss F, OffProff F, OffLoss F, CurProff F, CurLoss F, InvSumm F, RealWareProff F, id_CAGroup2 I, Rent F"},
    {"dsPrfLoss",         "__UN_PrfLoss",              ReadOnly,   "@id_business I, @DateFrom DT, @Date DT, @id_Oper I, @id_ContrAgent I, @id_Goods I, @NeedOperData B, @WareProff B, @WareLoss B, @FinProff B, @FinLoss B, @OffProff B, @OffLoss B, @CurProff B, @CurLoss B", "id_Oper2 I, id_OperWare2 I, WareProff F, WareLoss F, FinProff F, FinLoss F, OffProff F, OffLoss F, CurProff F, CurLoss F, InvSumm F, RealWareProff F, id_Oper AI, id_OperParent I, id_old_Oper I, DateCreate DT, id_LC_Oper I, OperVid I, id_Replicator I, ReplicatorShortName S5, id_UserCreator I, id_business I, Id_CurrencyBsn I, BusinessName S50, BusinessNum S5, DateLocal DT, Correct B, OperTypeIn B, Id_CurrencyOper I, CurrencyOperName S30, CurrencyOperShortName S10, AmountOper F, AmountOper2 F, PriceOper F, RateOper F, id_Measure I, MeasureName S10, RealKoef F, AmountOperBaseMS F, Id_CurrencySys I, CurrencySysName S30, CurrencySysShortName S10, SummSys F, RateSys F, id_Acc I, id_Warehouse I, id_Manufact I, SrcName S50, SrcID_Main I, id_Repr I, id_Acc_Ext I, id_Warehouse_Ext I, id_Manufact_Ext I, ReprName S255, ReprID_Main I, Id_CurrencyInv I, PriceInv F, RateInv F, CurrencyInvName S30, CurrencyInvShortName S30, id_Goods I, WareName S255, WareID_Main I, Koeff I, KoeffName S50, CheckDate DT, id_UserChecker I, id_FormalDistrib I, FormalDistribName S50, id_FuncDistrib I, FuncDistribName S50, Deleted B, id_ContrAgent I, ContrAgentName S50, id_CAGroup I, SummOper F, TypeName S30, OperNum S255, OperDelta F, OperRateDelta F, OperTotalDelta F, DTDiff I, HasViza B, OperState I, HidedOper B, OperSummSys F, RateMain F, id_Repr_Ex I, id_DocType I, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OperDeltaCrn F, OperRateDeltaCrn F, OperTotalDeltaCrn F, OperCrnName S10, OperSum_Offer F, CRN_OLD_OperSum F, CRN_OLD_OperSum_Offer F, CRN_OperSum_Inv F, OperSumCalced F, OperSum_OfferCalced F, Blocked B, CurrencyBsnName S10, id_Ctg_Goods_2 I, OpComment S1000, RealDataCreate DT, OperTypeSIGN I, HasChild I, Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, id_OperWare AI, OperVidName S50, CRN_OperSumRez F, OnlyDate DT, is_Mirr B, id_Acc_Group I, id_Warehouse_Group I, id_Manufact_Group I, VatIn B, AutoGen B, CreatorFIO S152, CheckerFIO S152"},
    {"dsWarePrfLoss",     "UN_WarePrfLoss",            ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_Oper I, @OnlyNotZerro B", "ID AI, id_Ctg_Goods I, id_BaseCtg_Goods I, id_Goods I, Name S255, WareProff F, WareLoss F, CurProff F, CurLoss F, InvSumm F, RealWareProff F, Rent F"},
    {"dsB2",              "UN_BalanceBy_t",            ReadOnly,   "@DateFrom DT, @DateTo DT, @id_ContrAgent I, @Det B, @id_User I, @id_Currency I, @Repr B, @Src B, @Imp_PayBasic B, @AccInv_PayAssignment B, @Contract B, @OpComment B, @CalcRez B", "TmpID AI, Tmp I, IsRes B, TotalRez F, id_Oper I, OperTypeIn B, OperVid I, id_Repr I, id_ContrAgent I, DateCreate DT, CurrencyShortName S255, OperSummSysCur F, OperSum_Offer F, Id_Currency_Offer I, OperNum S255, isGrpOper B, id_Goods I, is_Mirr B, Docz S1000, NNN I, id_Acc I, id_Warehouse I, id_Manufact I, id_Repr_Ex I, S1 BCD18.2, S2 BCD18.2, SumIN BCD18.2, SumOUT BCD18.2, ReprName S255, SrcName S255, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OpComment S1000, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, GrpOper I, OperSum_OfferABS F, Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F"},
    {"dsA2",              "UN_AccCard_t",              ReadOnly,   "@DateFrom DT, @DateTo DT, @id_Acc I, @id_User I, @id_Currency I, @Repr B, @Src B, @Imp_PayBasic B, @AccInv_PayAssignment B, @Contract B, @OpComment B, @CalcRez B", "TmpID AI, Tmp I, IsRes B, TotalRez F, id_Oper I, OperTypeIn B, OperVid I, id_Repr I, id_ContrAgent I, DateCreate DT, CurrencyShortName S255, OperSummSysCur F, OperSum_Offer F, Id_Currency_Offer I, OperNum S255, isGrpOper B, id_Goods I, is_Mirr B, Docz S1000, NNN I, id_Acc I, id_Warehouse I, id_Manufact I, id_Repr_Ex I, S1 BCD18.2, S2 BCD18.2, SumIN BCD18.2, SumOUT BCD18.2, ReprName S255, SrcName S255, Imp_PayBasic S1000, AccInv_PayAssignment S1000, Contract S1000, OpComment S1000, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, Str15 S100, GrpOper I, OperSum_OfferABS F, Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, Dig13 F, Dig14 F, Dig15 F"},
    {"dsWPrft",           "__RPT_WarePrft",            ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_Oper I, @OnlyNotZerro B, @IDGoodsList S4000, @IDGoodsGroupList S4000", ""},
    {"dsWHAvg",           "__RPT_Mov_CtgGoods",        ReadOnly,   "@id_business I, @ShowNull B, @DateFrom DT, @DateTo DT, @IDWHList S4000, @IDWHGroupList S4000, @IDGoodsList S4000, @IDGoodsGroupList S4000", ""},
    {"dsCA_W",            "__RPT_Ware_CA",             ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_Oper I, @OnlyNotZerro B, @IDGoodsList S4000, @IDGoodsGroupList S4000, @IDCAList S4000, @IDCAGroupList S4000, @id_User I", ""},
    {"dsWOP",             "__RPT_Ware_Oper",           ReadOnly,   "@id_business I, @DateFrom DT, @Date DT, @id_Oper I, @id_ContrAgent I, @id_WareHouse I, @id_Goods I, @NeedOperData B, @IDWHList S4000, @IDWHGroupList S4000, @IDGoodsList S4000, @IDGoodsGroupList S4000", ""},
    {"dsPL_W",            "__RPT_Ware_PL",             ReadOnly,   "@id_business I, @DateFrom DT, @DateTo DT, @id_Oper I, @OnlyNotZerro B, @IDGoodsList S4000, @IDGoodsGroupList S4000", ""},
    {"dsRPT_RR",          "__RPT_RR",                  ReadOnly,   "@DateFrom DT, @DateTo DT, @DateWH DT", ""},
    {"dsRPT_VSP",         "__RPT_VSP",                 ReadOnly,   "@DateFrom DT, @DateTo DT, @DateWH DT", ""},
    {"dsCRep",            "Cust_DoRep",                ReadOnly,   "@DateFrom DT, @DateTo DT, @id_Rep I, @V I, @id_X I", ""},
    {"dsCCP",             "CustRep_CatGetProp",        Statements, "@id_Cat I, @id_Rep I", "id_Cat AI, id_Rep I, Name S255, PID I, F_OperVid S255, F_id_ContrAgent S255, OrdNum I, GrpOper B, ExtStr S255, id_FormalDistrib I, id_FuncDistrib I, id_Acc I, isCat B, APlan F"},
    {"dsCCFlt",           "CustRep_FLTGetList",        Statements, "@id_Cat I", "id_FLT AI, id_Cat I, F_OperVid S255, F_id_ContrAgent S255, ExtStr S255"},
    {"dsCRepBsn",         "CustRep_BsnGet",            ReadOnly,   "", "id_business I, Name S50"},
    {"dsAccAdv",          "UN_AccCard_Adv_t",          ReadOnly,   "@DateFrom DT, @DateTo DT, @id_AccList S4000, @id_AccGroupList S4000, @id_business I, @id_User I, @id_Currency I, @Repr B, @Src B, @Imp_PayBasic B, @AccInv_PayAssignment B, @Contract B, @OpComment B, @CalcRez B", ""},
    {"dsRPT_NewRepTree",  "RPT_NewRepTree_v3",         ReadOnly,   "", ""},
    {"dsRepSvod",         "RPT_NewRepSVOD",            ReadOnly,   "@Id_business I, @Year I, @ID I", ""},
    {"dsRPT_OLD_CA",      "RPT_OLD_CA",                ReadOnly,   "@id_business I, @LastDate DT", ""},
    {"dsRPT_OLD_WARE",    "RPT_OLD_WARE",              ReadOnly,   "@id_business I, @LastDate DT", ""},
    {"dsOrb",             "Rep_2014_TestPrint",        ReadOnly,   "@M I, @Year I, @OrdNum S20", ""},
};
// clang-format on

} // namespace

std::span<const ProviderRow> reportProviderRows()
{
    // kBalanceDetailRow is itself a constant, so the rows that use it are fixed before any code
    // runs, like the rest of kRows, and the span never dangles. That constant is joined from
    // adjacent literals, and some breaks fall inside an item: "id_Warehouse_Ext " is followed by
    // "I, id_Manufact_Ext I". The space before the closing quote separates name from type; without
    // it the item would read id_Warehouse_ExtI and have no type. Parameter lists need the same
    // care, because similar reports differ: dsCAPrfLoss takes @DateFrom and @DateTo, while
    // dsPrfLoss takes @DateFrom and @Date, so a list copied between them would name the wrong
    // argument.
    return kRows;
}

} // namespace qrt::server
