// Data providers of the reference data: businesses and administration, counterparties, goods, accounts, currencies.

#include "ProviderCatalog.h"

namespace qrt::server {

namespace {

// Maps each reference-data provider to the procedure it runs, its update mode, and its parameter
// and field lists, then hands the whole table out as one span. Nothing is parsed here: the lists
// stay text until providerFromRow() turns a row into a ProviderDecl and adds what does not parse
// to its errors. Statements, time-outs, replacement parameter lists and read columns live in side
// tables that refer to a row by provider name, so renaming a provider means changing those rows
// too. The ReadOnly alias keeps the update column short, because the enum is scoped and would
// otherwise need its full name in every row.
constexpr ProviderUpdates ReadOnly = ProviderUpdates::ReadOnly;
// Marks a row whose changes are written back; the statements themselves stand in
// providerStatementRows(), matched by provider name. The two tables must agree, because a
// statement on a read-only provider is reported by providerCatalogErrors(). Field names in such a
// row belong to the write path as well, since a statement parameter names both the procedure's
// argument and the field it binds. For dsCAContact, parameters written id_Contact and
// OLD_id_Contact would both read the field id_Contact, the second with its value before the
// change. Renaming that field would leave both without a source, which statementFieldGaps() lists.
constexpr ProviderUpdates Statements = ProviderUpdates::Statements;

// clang-format off
const ProviderRow kRows[] = {
    // Businesses, users, rights and administration.
    {"dsBuis",              "Dic_businessGetList",       ReadOnly,   "@Disabled B", "id_business AI, Id_Currency I, Name S50, ShortName S5, Num S5, Disabled B, LastUpdated BY8"},
    {"dsUserGetBsn",        "USR_UserGetBsn",            ReadOnly,   "@id_User I", "id_business I, Name S50"},
    {"dsBsnByFunc",         "USR_UserGetBsnByFunc",      ReadOnly,   "@id_User I, @UID I", ""},
    {"dsNewObj",            "CH_NewObj",                 ReadOnly,   "@id_business I", ""},
    {"dsBsn",               "ADM_GetBusinesses",         ReadOnly,   "", "id_business AI, Id_Currency I, Name S50, ShortName S5, Num S5, Disabled B, LastUpdated BY8, ID_Main I, CurrencyName S30"},
    {"dsRelink",            "View_Relink",               ReadOnly,   "", ""},
    {"dsClsdDayList",       "DD_ClosedDayGetList",       ReadOnly,   "@id_User I", "Name S50"},
    {"dsUsers",             "ADM_GetUsers",              ReadOnly,   "@CallType I, @Id_Group I", ""},
    {"dsGroups",            "ADM_GetGroups",             ReadOnly,   "", ""},
    {"dsGetReplicatorInfo", "ADM_GetReplicatorInfo",     ReadOnly,   "@Id I, @CallType I", ""},
    {"dsGroupRights",       "Rights_GetGroupRights",     Statements, "@id_Group I, @id_Business I, @Has B", "id_Func AI, FuncName S50, Has I, id_Business I, id_Group I"},
    {"dsReplicators",       "ADM_GetReplicators",        ReadOnly,   "@Id_Business I", ""},
    {"dsGetUser",           "ADM_GetUserInfo",           ReadOnly,   "@Id I, @CallType I", ""},
    {"dsGetGroup",          "ADM_GetGroupInfo",          ReadOnly,   "@Id I", ""},
    {"dsMSG",               "MSG_GetList",               ReadOnly,   "@WasRead B, @Closed B, @id_User I, @DateFrom DT, @DateTo DT", "id_Msg AI, Body S8000, DateCreate DT, id_User I, FIO S152, WasRead B, RepBody S8000, id_State I, StateName S50, DateClose DT"},
    {"dsMSGPr",             "MSG_GetProp",               ReadOnly,   "@id_Msg I", "id_Msg AI, Body S8000, DateCreate DT, id_User I, FIO S152, WasRead B, RepBody S8000, id_State I, StateName S50, DateClose DT"},
    {"dsMSGState",          "MSG_GetStates",             ReadOnly,   "", "id_State AI, StateName S50, OrdNum I"},
    {"dsGetBusiness",       "ADM_GetBusinessesInfo",     ReadOnly,   "@Id I", ""},
    {"dsPermitGetList",     "RRR_PermitGetList",         Statements, "@id_Group I, @id_business I, @CA B, @ACC B", "id_Permit AI, id_Group I, id_Acc I, id_Acc_Group I, id_ContrAgent I, id_CAGroup I, Name S255, id_business I"},

    // Counterparties and representatives.
    {"dsCAgent",            "CA_ContrAgentGetList",      ReadOnly,   "@id_business I, @Disabled B, @isOwn B, @id_CAGroup I, @id_User I", "id_ContrAgent AI, id_business I, id_CAGroup I, isOwn B, Disabled B, BusinessName S50, CAGroupName S50, Id_Currency I, CurrencyName S30, Addr S2000, Descr S2000, ShowInRoot B, Name S255"},
    {"dsCAGroup",           "CA_CAGroupGetList",         ReadOnly,   "@id_business I, @isOwn B, @id_User I", "id_CAGroup AI, Name S50, Cnt I, ShowInRoot B"},
    {"dsCAProp",            "CA_ContrAgentGetProp",      ReadOnly,   "@id_ContrAgent I", "id_ContrAgent AI, Name S255, id_business I, id_CAGroup I, isOwn B, Disabled B, Addr S2000, Descr S2000, BusinessName S50, CAGroupName S50, Id_Currency I, CurrencyName S30, ShowInRoot B"},
    {"dsCAComment",         "CA_CommentGetList",         Statements, "@id_ContrAgent I", "id_comment AI, id_ContrAgent I, Comment S255, CommentType I, DateCreate DT, id_User I"},
    {"dsCAContact",         "CA_ContactGetList",         Statements, "@id_ContrAgent I", "id_Contact AI, id_ContrAgent I, FIO S255, Post S50, Phone S50, email S50"},
    {"dsPepr",              "CA_ReprGetList",            ReadOnly,   "@id_ContrAgent I, @Disabled B, @id_Bsn I, @id_Group I, @id_User I", "id_Repr AI, id_ContrAgent I, isJur B, Disabled B, Name S255, Id_Currency I, CurrencyName S30, id_business I, ID_Main I, NeedSend B, BusinessName S50, GroupName S255, id_Repr_Group I, BIK S255, Bank S255, AccName S255, CorAccNAme S255, OKPO S50, INN S50, KPP S50, FirstName S30, MiddleName S30, LastName S30, Addr S2000, Descr S2000, CAName S255"},
    {"dsReprProp",          "CA_ReprGetProp",            ReadOnly,   "@id_Repr I", "id_Repr AI, id_ContrAgent I, isJur B, Disabled B, Name S255, FirstName S30, MiddleName S30, LastName S30, Addr S2000, Descr S2000, CAName S255, Id_Currency I, CurrencyName S30, NeedSend B, GroupName S255, id_Repr_Group I, id_Bsn I, BIK S255, Bank S255, AccName S255, CorAccNAme S255, OKPO S50, INN S50, KPP S50"},
    {"dsReprComment",       "CA_ReprCommentGetList",     Statements, "@id_Repr I", "id_comment AI, id_Repr I, Comment S255, CommentType I, DateCreate DT, id_User I"},
    {"dsReprContact",       "CA_ReprContactGetList",     Statements, "@id_Repr I", "id_Contact AI, id_Repr I, FIO S255, Post S50, Phone S50, email S50"},
    {"dsReprSelector",      "CA_ReprSelector",           ReadOnly,   "@id_Repr I", "id_Repr AI, id_ContrAgent I, isJur B, Disabled B, Name S255, CAName S255, id_Bsn I, BsnName S255"},
    {"dsReprGroup",         "CA_Repr_Group_GetList_v2",  ReadOnly,   "@id_business I", ""},
    {"dsReprLC",            "CA_ReprGetList_v2",         ReadOnly,   "@id_ContrAgent I, @Disabled B, @id_Bsn I, @id_Group I", ""},

    // Goods, categories and measures.
    {"dsCtg_Goods",         "PL_Ctg_GoodsGetList",       ReadOnly,   "@id_business I, @id_P I, @Disabled B", "id_Ctg_Goods I, id_BaseCtg_Goods I, id_business I, Name S255, ShortName S100, Disabled B, Id_Currency I, DefPrice F, Cnt I, CldCnt I"},
    {"dsGoods",             "PL_GoodsGetList",           ReadOnly,   "@id_Ctg_Goods I, @Disabled B, @id_business I", "id_Goods AI, id_Ctg_Goods I, Name S255, ShortName S100, BarCode S20, Price F, Disabled B, LastUpdated BY8, ID_Main I, id_Measure I, MeasureName S50, GTD S50, Country S255, DocNomCode S50, DocPriceCode S50, DocArt S50, DocNumber S50, id_Currency I*"},
    {"dsCtgGoodsProp",      "PL_Ctg_GoodsGetProp",       ReadOnly,   "@id_Ctg_Goods I", "id_Ctg_Goods AI, id_business I, id_BaseCtg_Goods I, Name S255, ShortName S100, DefPrice F, Id_Currency I, Disabled B, ID_Main I, LastUpdated BY8, BusinessName S50, CurrencyName S30, ParentName S255"},
    {"dsMeasureGetList",    "Dic_MeasureGetListBase",    ReadOnly,   "@id_Business I", "id_Measure AI, Name S50, ShortName S10"},
    {"dsWMes",              "PL_WareMeasureGetList",     Statements, "@id_Goods I, @id_Raw I, @id_ExtRaw I", "id_Measure I, Name S50, ShortName S10, id_BaseMeasure I, Koef F, Disabled B"},
    {"dsUnGoods",           "UN_Sel_PL_Ctg_GoodsBsn",    ReadOnly,   "@ID I", ""},
    {"dsGoodsProp",         "PL_GoodsGetProp",           ReadOnly,   "@id_Goods I", "id_Goods AI, id_Ctg_Goods I, Name S255, ShortName S100, BarCode S20, Price F, Disabled B, LastUpdated BY8, id_Measure I, MeasureName S50, GTD S50, Country S255, DocNomCode S50, DocPriceCode S50, DocArt S50, DocNumber S50"},
    {"dsCalcGDet",          "PL_Calc_CtgGoodsSumDetail", ReadOnly,   "@id_Ctg I, @ShowNull B, @id_Business I", ""},
    {"dsMovGoods",          "PL_Mov_CtgGoods",           ReadOnly,   "@ID_Warehouse I, @ShowNull B, @DateFrom DT, @DateTo DT", ""},
    {"dsFindGoods",         "UN_Find_PL_Goods",          ReadOnly,   "@id_business I, @id_Ctg I, @Name S255", "ID AI, Name S255, ShortName S100, BarCode S20, CatName S255"},
    {"dsFind_Ctg_Ware",     "UN_Find_Ctg_Ware",          ReadOnly,   "@id_business I, @isGoods B, @Name S255", "ID I, Name S255, ShortName S100"},
    {"dsPriceList_G",       "PL_PriceList_Goods",        ReadOnly,   "@id_Goods I", "ID_Warehouse I, MeasureName S50, WarehouseName S50, Price F, Id_Currency I, TotalAmount BCD19.4, TotalSum BCD19.4, TotalAmountRez BCD19.4, TotalAmountSend BCD19.4, TotalSumRez BCD19.4"},
    {"dsWareState",         "PL_RPT_WareState",          ReadOnly,   "@ID I, @IDWHList S4000, @IDWHGroupList S4000, @IDGoodsList S4000, @IDGoodsGroupList S4000, @DateTo DT, @ShowByWH B", ""},
    {"dsWare_Mov",          "PL_RPT_Ware_Mov",           ReadOnly,   "@id I, @id_business I, @IDWHList S4000, @IDWHGroupList S4000, @IDGoodsList S4000, @IDGoodsGroupList S4000, @ShowNull B, @DateFrom DT, @DateTo DT", ""},
    {"dsCAWare_Mov",        "PL_CA_Ware_Mov",            ReadOnly,   "@id I, @id_business I, @IDContrAgentList S4000, @IDContrAgentGroupList S4000, @IDGoodsList S4000, @IDGoodsGroupList S4000, @ShowNull B, @DateFrom DT, @DateTo DT", ""},
    {"dsMeasures",          "ADM_GetMeasures",           ReadOnly,   "@Id_Business I, @ID_Base I", ""},
    {"dsGetMeasure",        "ADM_GetMeasureInfo",        ReadOnly,   "@Id I, @CallType I", ""},
    {"dsCtg_GetGoods",      "PL_Ctg_GetGoods",           ReadOnly,   "@ID I", "Id AI, Name S255"},

    // Accounts, warehouses and production units.
    {"dsAccGroup",          "acc_Group_GetList_v2",      ReadOnly,   "@id_business I, @id_User I", ""},
    {"dsWHGroup",           "WH_Group_GetList_v2",       ReadOnly,   "@id_business I", ""},
    {"dsMNGroup",           "MN_Group_GetList_v2",       ReadOnly,   "@id_business I", ""},
    {"dsGetAccs",           "Acc_GetList",               ReadOnly,   "@ID_Business I, @id_Group I, @id_User I", ""},
    {"dsManufacts",         "MN_GetList",                ReadOnly,   "@ID_Business I, @id_Group I", ""},
    {"dsGetWH",             "WH_GetList",                ReadOnly,   "@ID_Business I, @id_Group I", ""},
    {"dsGetManufact",       "ADM_GetManufactInfo",       ReadOnly,   "", ""},
    {"dsGetWareHouse",      "ADM_GetWhouseInfo",         ReadOnly,   "@Id I", ""},
    {"dsGetAccInfo",        "ADM_GetAccInfo",            ReadOnly,   "@CallType I, @Id I", ""},

    // Currencies and rates.
    {"dsCur2",              "Crn_2_CurrencyGetList",     ReadOnly,   "@FastAccess B, @AvForPay B, @id_Bsn I", "Id_Currency AI, Name S30, ShortName S10, ISOCode S3!, NumberCode S3!, FastAccess B, Value I, Rate F, AvForPay B, Base B, LastUpdated BY8, Id_URL I"},
    {"dsCrnNames",          "Crn_RatesHistoryCrnNames",  ReadOnly,   "@FastAccess B, @AvForPay B", "Name S30, id_Currency I"},
    {"dsRateHist",          "Crn_RatesHistory",          ReadOnly,   "@Id_Currency I, @Id_business I, @DateFrom DT, @DateTo DT", "Id_business I, BsnName S255, Id_Currency I, CrnName S255, DateAssign DT, RealRate F"},
    {"dsCurProp",           "Crn_CurrencyByID",          ReadOnly,   "@Id_Currency I", "Id_Currency AI, Name S30, ShortName S10, ISOCode S3!, NumberCode S3!, FastAccess B, Value I, Rate F, AvForPay B, Id_URL I, Base B, LastUpdated BY8, URLName S20, URL S255, ID_Main I, id_Bsn I, DocCurPartName S50, Id_CurrencyUnData I"},
    {"dsURLList",           "Crn_CurrencyGetUrls",       ReadOnly,   "", "Id_URL AI, UseTable SI, Name S20, URL S255"},
    {"dsURLProp",           "Crn_URLGetProp",            ReadOnly,   "@id_Url I", "Id_URL AI, Name S20, URL S255, UseTable SI, ColName I, ColISO I, ColCode I, ColRate I, ColPieces I"},
    {"dsCur",               "Crn_2_CurrencyGetList",     ReadOnly,   "@FastAccess B, @AvForPay B, @id_Bsn I", "Id_Currency AI, Name S30, ShortName S10, ISOCode S3!, NumberCode S3!, FastAccess B, Value I, Rate F, AvForPay B, Base B, LastUpdated BY8, Id_URL I, ID_Main I, id_Bsn I"},
    {"dsRates2",            "Crn_2_CurrencyGetRates",    Statements, "@id_Bsn I", "Id_Currency I, Name S30, ISOCode S3!, NumberCode S3!, Value I, Rate F, id_URL I, NewRate F, ShortName S10, AvForPay B, FastAccess B"},
    {"dsUrl2",              "Crn_2_CurrencyGetURLList",  ReadOnly,   "@id_Bsn I", "Id_URL AI, Name S20, URL S255, ColName SI, ColISO SI, ColCode SI, ColRate SI, ColPieces SI, UseTable SI"},
};
// clang-format on

} // namespace

// Rows come out in the order written, which is the catalogue order, so moving a row moves its
// provider in allProviders(). The provider name is the key, not the procedure: dsCur2 and dsCur
// both run Crn_2_CurrencyGetList with the same parameters, but dsCur2 declares 12 fields and dsCur
// the same 12 followed by ID_Main and id_Bsn, 14 in all. A change to that procedure's result
// therefore concerns both rows. findProvider() respects letter case unless told otherwise, so a
// provider's spelling matters, whereas fieldIndex() ignores case and finds Id_Currency and
// id_Currency alike.
std::span<const ProviderRow> referenceProviderRows()
{
    // The span takes its address and length from the array, so a new row needs no count or end
    // marker. kRows has static storage and constant initialisers, so the span stays valid for the
    // whole run and can be read even while other static objects are being built. A row without
    // parameters or fields must say "": leaving out the last item would still compile but give a
    // null pointer, which is not the notation for none declared. Items are separated by a comma
    // and a space, so "Id AI, Name S255" in dsCtg_GetGoods means two fields, Id at index 0 and
    // Name at index 1.
    return kRows;
}

} // namespace qrt::server
