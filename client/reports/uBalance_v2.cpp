#include "uBalance_v2.h"

#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qrt::client {

QVariant CounterpartyOfRepr(const QVariant& repr)
{
    if (isNullish(repr))
        return nullValue();
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsReprProp"));
    ds.setParamIfExists(u"@id_Repr", repr);
    ds.open();
    return ds.isEmpty() ? nullValue() : ds.value(u"id_ContrAgent");
}

bool ChooseCounterparty(QWidget* owner, TSelectedObj& sel)
{
    QVariant id = sel.ObjID;
    QString name;
    if (!Catalogue().pick(ObjKind::ContrAgent, owner, nullValue(), id, name))
        return false;
    const RpcCallResult r = CallServerFull(QStringLiteral("CA_CAGetProp"), {id, QVariant(), QVariant()});
    sel.ObjID = id;
    sel.ObjName = name;
    sel.ObjType = ObjContrAgent;
    sel.id_business = r.args.value(2);
    return true;
}

TBalance_v2::TBalance_v2()
    : TObjectCard(QStringLiteral("TBalance_v2"), QStringLiteral("Расчет с контрагентом"),
        QStringLiteral("qz26TBalance_v2"), QStringLiteral("Balance_v2"), QStringLiteral("Контрагент:"),
        QStringLiteral("Взаиморасчеты с контрагентом "), true)
{
    setObjectName(QStringLiteral("Balance_v2"));
    cdsCard.setProviderName(QStringLiteral("dsB2"));
}

void TBalance_v2::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    takeOnlyObject(f.id_ContrAgent, &TDM::GetUserSingleCA);
    if (isNullish(f.id_ContrAgent))
        f.id_ContrAgent = CounterpartyOfRepr(f.id_Repr);
    nameObject(f.id_ContrAgent, QStringLiteral("CA_CAGetProp"));
    readCard(f);
}

bool TBalance_v2::prepareCard(const TParamBlnc& f)
{
    cdsCard.setParamIfExists(u"@Det", CheckBox1->isChecked());
    return setCardParams(f, u"@id_ContrAgent", f.id_ContrAgent);
}

bool TBalance_v2::groupsByNumber() const
{
    return CheckBox1->isChecked();
}

void TBalance_v2::PickCounterparty()
{
    TSelectedObj sel;
    sel.ObjType = ObjContrAgent;
    sel.ObjID = m_filter.id_ContrAgent;
    if (!ChooseCounterparty(this, sel))
        return;
    edObjName->setText(sel.ObjName);
    TParamBlnc f;
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_ContrAgent = sel.ObjID;
    SetBusiness(sel.id_business);
    LoadData(f);
}

void ShowBalance_v2(const TParamBlnc& filter)
{
    TReportWindow::Open<TBalance_v2>(Right::SettlementCard, filter);
}

} // namespace qrt::client
