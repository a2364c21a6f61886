#include "OperDataSets.h"

#include "QrtValue.h"
#include "uDM.h"

#include <cmath>

namespace qrt::client {

namespace {

// SummOper2: the amount times the price, or the price when the amount is 0.
QVariant summOper2(const RecordRef& r)
{
    const double amount = r.asFloat(u"AmountOper");
    const double price = r.asFloat(u"PriceOper");
    return amount != 0 ? amount * price : price;
}

} // namespace

QVariant AccrualPercentSum(const QVariant& percent, const QVariant& amount)
{
    if (isNullish(percent) || isNullish(amount))
        return nullValue();
    return std::round(valueAsFloat(percent) * valueAsFloat(amount)) / 100.0;
}

TOperDataSets::TOperDataSets(QObject* dataModule)
    : QObject(dataModule)
{
    TDM& dm = DM();
    cdsOperFin = dm.newDataSet(this, "cdsOperFin", "dsOperProp_v2");
    cdsOperWare = dm.newDataSet(this, "cdsOperWare", "dsOperWare");
    cdsOperWare201 = dm.newDataSet(this, "cdsOperWare201", "dsOperWare201");
    cdsAPNGen = dm.newDataSet(this, "cdsAPNGen", "dsAPNGen");

    // Goods lines: the line sum, the row number and (reservations) the
    // difference the editors fill, and the total SS of the line sums.
    const auto summDef = *FieldDef::fromNotation(u"SummOper2 F");
    for (ClientDataSet* lines : {cdsOperWare, cdsOperWare201}) {
        lines->addInternalCalcField(summDef, summOper2);
        lines->addInternalCalcField(*FieldDef::fromNotation(u"Numb I"), nullptr);
        lines->setFieldReadOnly(QStringLiteral("Numb"), false);
        lines->addAggregate(QStringLiteral("SS"), QStringLiteral("SummOper2"), AggregateKind::Sum);
    }
    cdsOperWare201->addInternalCalcField(*FieldDef::fromNotation(u"delta F"), nullptr);
    cdsOperWare201->setFieldReadOnly(QStringLiteral("delta"), false);

    // Accrual rows: a fixed sum in its currency, or a percentage of APPP in
    // the second currency (Id_Currency2 with its short name CName2). APPP,
    // Id_Currency2 and CName2 are the client's own, filled by the user.
    for (const char16_t* def : {u"APPP F", u"Id_Currency2 I", u"CName2 S10"}) {
        const auto field = *FieldDef::fromNotation(def);
        cdsAPNGen->addInternalCalcField(field, nullptr);
        cdsAPNGen->setFieldReadOnly(field.name, false);
    }
    const auto percent = [](const RecordRef& r) { return !isNullish(r.value(u"APrc")); };
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"AR F"), [percent](const RecordRef& r) -> QVariant {
        if (!percent(r))
            return r.value(u"ASumm");
        return AccrualPercentSum(r.value(u"APrc"), r.value(u"APPP"));
    });
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"id_Cur I"),
        [percent](const RecordRef& r) { return percent(r) ? r.value(u"Id_Currency2") : r.value(u"Id_Currency"); });
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"ARC S10"),
        [percent](const RecordRef& r) { return percent(r) ? r.value(u"CName2") : r.value(u"CRNName"); });
}

TOperDataSets& OperDataSets()
{
    return DataModuleChild<TOperDataSets>();
}

} // namespace qrt::client
