#include "OperDataSets.h"

#include "QrtValue.h"
#include "uDM.h"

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

    // Accrual rows: a fixed sum in its currency, or a percentage of APPP in the second currency.
    const auto percent = [](const RecordRef& r) { return !isNullish(r.value(u"APrc")); };
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"AR F"), [percent](const RecordRef& r) -> QVariant {
        if (!percent(r))
            return r.value(u"ASumm");
        return r.asFloat(u"APrc") * r.asFloat(u"APPP") / 100.0;
    });
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"id_Cur I"),
        [percent](const RecordRef& r) { return percent(r) ? r.value(u"Id_Currency2") : r.value(u"Id_Currency"); });
    ClientDataSet* cur = dm.cdsCur;
    cdsAPNGen->addCalculatedField(*FieldDef::fromNotation(u"ARC S10"), [percent, cur](const RecordRef& r) -> QVariant {
        if (!percent(r))
            return r.value(u"CRNName");
        if (!cur->isActive())
            return nullValue();
        return cur->lookup(QStringLiteral("Id_Currency"), {r.value(u"Id_Currency2")}, QStringLiteral("ShortName"));
    });
}

TOperDataSets& OperDataSets()
{
    return DataModuleChild<TOperDataSets>();
}

} // namespace qrt::client
