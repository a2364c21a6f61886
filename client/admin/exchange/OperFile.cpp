/*
 * Defines the columns of operation files and of their answer files. One text list describes the
 * full set of operation fields and is parsed once into field definitions, while a shorter list
 * names the columns a reader insists on, in the form LoadExchangeFile takes. The two lists are
 * kept separately and must agree in names and types. The remaining functions name the fields that
 * carry configurable titles and build those titles.
 */
#include "OperFile.h"

namespace qrt::client {

namespace {

const char* const kFields
    = ""
      "id_Oper I, id_OperParent I, id_old_Oper I, DateCreate DT, id_LC_Oper I, OperVid I, id_Replicator I, "
      "ReplicatorShortName S5, id_UserCreator I, CreatorFIO S152, id_business I, Id_CurrencyBsn I, "
      "BusinessName S50, BusinessNum S5, DateLocal DT, Correct B, OperTypeIn B, Id_CurrencyOper I, "
      "CurrencyOperName S30, CurrencyOperShortName S10, AmountOper F, AmountOper2 F, PriceOper F, "
      "RateOper F, id_Measure I, MeasureName S10, RealKoef F, AmountOperBaseMS F, Id_CurrencySys I, "
      "CurrencySysName S30, CurrencySysShortName S10, SummSys F, RateSys F, id_Acc I, id_Warehouse I, "
      "id_Manufact I, SrcName S50, SrcID_Main I, id_Repr I, id_CAWhouse I, id_Acc_Ext I, id_Warehouse_Ext I, "
      "id_Manufact_Ext I, id_Equipment I, ReprName S255, ReprID_Main I, ReprWHName S50, ReprWHID_Main I, "
      "Id_CurrencyInv I, PriceInv F, RateInv F, CurrencyInvName S30, CurrencyInvShortName S10, id_Goods I, "
      "id_Raw I, id_ExtRaw I, id_Service I, CtgName S4000, WareName S255, WareID_Main I, Koeff I, "
      "KoeffName S50, CheckDate DT, id_UserChecker I, CheckerFIO S152, id_FormalDistrib I, "
      "FormalDistribName S50, id_FuncDistrib I, FuncDistribName S50, Deleted B, id_ContrAgent I, "
      "ContrAgentName S50, id_CAGroup I, SummOper F, TypeName S30, OperNum S255, OperDelta F, "
      "OperRateDelta F, OperTotalDelta F, DTDiff I, HasViza B, OperState I, HidedOper B, OperSummSys F, "
      "RateMain F, id_Repr_Ex I, id_DocType I, Imp_PayBasic S1000, AccInv_PayAssignment S1000, "
      "Contract S1000, OperDeltaCrn F, OperRateDeltaCrn F, OperTotalDeltaCrn F, OperCrnName S10, "
      "OperSum_Offer F, OperSum_Inv F, CRN_OLD_OperSum F, CRN_OLD_OperSum_Offer F, CRN_OperSum_Inv F, "
      "OperSumCalced F, OperSum_OfferCalced F, Blocked B, CurrencyBsnName S30, OperTypeSIGN I, HasChild I, "
      "Dig1 F, Dig2 F, Dig3 F, Dig4 F, Dig5 F, Dig6 F, Dig7 F, Dig8 F, Dig9 F, Dig10 F, Dig11 F, Dig12 F, "
      "Dig13 F, Dig14 F, Dig15 F, Str1 S100, Str2 S100, Str3 S100, Str4 S100, Str5 S100, Str6 S100, "
      "Str7 S100, Str8 S100, Str9 S100, Str10 S100, Str11 S100, Str12 S100, Str13 S100, Str14 S100, "
      "Str15 S100, Date1 DT, Date2 DT, Date3 DT, Date4 DT, Date5 DT, Date6 DT, Date7 DT, Date8 DT, Date9 DT, "
      "Date10 DT, Date11 DT, Date12 DT, Date13 DT, Date14 DT, Date15 DT, OpComment S1000, is_Mirr B, ";

QList<FieldDef> parseFields()
{
    QList<FieldDef> out;
    // The list ends in a comma and a space, which leaves a last piece of one blank. SkipEmptyParts
    // keeps that piece, so it is trimmed and tested again.
    for (const QString& item : QString::fromLatin1(kFields).split(u',', Qt::SkipEmptyParts))
        if (const QString notation = item.trimmed(); !notation.isEmpty())
            out << *FieldDef::fromNotation(notation);
    return out;
}

ExchangeColumn column(const char* name, std::initializer_list<FieldType> types)
{
    return {QString::fromLatin1(name), QList<FieldType>(types)};
}

} // namespace

const QList<FieldDef>& OperFileFields()
{
    // Parsed on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<FieldDef> fields = parseFields();
    return fields;
}

QStringList OperFileTitleFields()
{
    // Gives 32 names in a fixed order: Dig1 to Dig15, Str1 to Str15, then the two distribution
    // names. Except for those two, they are not among the required columns.
    QStringList out;
    for (int i = 1; i <= 15; ++i)
        out << QStringLiteral("Dig%1").arg(i);
    for (int i = 1; i <= 15; ++i)
        out << QStringLiteral("Str%1").arg(i);
    out << QStringLiteral("FormalDistribName") << QStringLiteral("FuncDistribName");
    return out;
}

QString OperFileTitle(const QString& field, const QMap<QString, QString>& titles)
{
    // The map must be keyed by lower-case names: "Dig3" is looked up as "dig3". A missing and an
    // empty title both lead to the defaults below.
    QString title = titles.value(field.toLower());
    if (title.isEmpty()) {
        if (field == QLatin1String("FormalDistribName"))
            title = QStringLiteral("Распределение|Формальное");
        else if (field == QLatin1String("FuncDistribName"))
            title = QStringLiteral("Распределение|Функциональное");
        else if (field.startsWith(QLatin1String("Dig")))
            title = QStringLiteral("Бюджет|Число ") + field.mid(3);
        else
            title = QStringLiteral("Бюджет|Строка ") + field.mid(3);
    }
    // The ending is added to given and default titles alike. Without an entry in the map, "Dig3"
    // gives "Бюджет|Число 3@1" and "Str7" gives "Бюджет|Строка 7@2"; the distribution names also
    // end in "@2".
    return title + (field.toUpper().contains(QLatin1String("DIG")) ? QStringLiteral("@1") : QStringLiteral("@2"));
}

const QList<ExchangeColumn>& OperFileRequired()
{
    static const QList<ExchangeColumn> columns = [] {
        const auto I = FieldType::Integer;
        const auto S = FieldType::String;
        const auto F = FieldType::Float;
        const auto B = FieldType::Boolean;
        const auto DT = FieldType::DateTime;
        // Each column accepts exactly one type, the same as in kFields. Changing a type there
        // without changing it here would make files written with the new fields fail to load.
        QList<ExchangeColumn> c{column("id_Oper", {I}), column("id_LC_Oper", {I}), column("id_business", {I}),
            column("OperVid", {I}), column("DateCreate", {DT}), column("Correct", {B}), column("OperTypeIn", {B}),
            column("CurrencyOperName", {S}), column("CurrencyOperShortName", {S}), column("PriceOper", {F}),
            column("CurrencySysName", {S}), column("CurrencySysShortName", {S}), column("SummSys", {F}),
            column("id_Acc", {I}), column("id_Acc_Ext", {I}), column("id_Warehouse", {I}),
            column("id_Warehouse_Ext", {I}), column("id_Manufact", {I}), column("id_Manufact_Ext", {I}),
            column("id_Repr", {I}), column("id_Repr_Ex", {I}), column("SrcName", {S}), column("ReprName", {S}),
            column("Koeff", {I}), column("FormalDistribName", {S}), column("FuncDistribName", {S}),
            column("Imp_PayBasic", {S}), column("AccInv_PayAssignment", {S}), column("OpComment", {S}),
            column("Contract", {S}), column("id_Goods", {I}), column("CtgName", {S}), column("WareName", {S}),
            column("MeasureName", {S}), column("AmountOper", {F}), column("OperNum", {S}), column("is_Mirr", {B})};
        return c;
    }();
    return columns;
}

QList<FieldDef> AnswerFileFields()
{
    // An answer row is just a pair of integer ids, named and typed as in the operation file.
    return {FieldDef{QStringLiteral("id_Oper"), FieldType::Integer},
        FieldDef{QStringLiteral("id_LC_Oper"), FieldType::Integer}};
}

} // namespace qrt::client
