#include "uAccCard_v2.h"

#include "Rights.h"
#include "SysObjSelect.h"
#include "uDM.h"

#include <QLineEdit>

namespace qrt::client {

TAccCard_v2::TAccCard_v2()
    : TObjectCard(QStringLiteral("TAccCard_v2"), QStringLiteral("Карточка счета"), QStringLiteral("qz26TAccCard_v2"),
        QStringLiteral("AccCard_v2"), QStringLiteral("Счет:"), QStringLiteral("Движение по счету "), false)
{
    setObjectName(QStringLiteral("AccCard_v2"));
    cdsCard.setProviderName(QStringLiteral("dsA2"));
}

void TAccCard_v2::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    takeOnlyObject(f.id_Acc, &TDM::GetUserSingleAcc);
    nameObject(f.id_Acc, QStringLiteral("Get_AccInfos"));
    readCard(f);
}

bool TAccCard_v2::prepareCard(const TParamBlnc& f)
{
    return setCardParams(f, u"@id_Acc", f.id_Acc);
}

void TAccCard_v2::PickAccount()
{
    TSelectedObj sel;
    sel.ObjType = ObjAccount;
    sel.ObjID = m_filter.id_Acc;
    sel.id_business = business();
    if (!SelectSysObjByRight(this, Right::AccountCard, sel, QVariant(), ObjKinds{ObjKind::Account}, 0))
        return;
    edObjName->setText(sel.ObjName);
    TParamBlnc f;
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_Acc = sel.ObjID;
    m_filter = f;
    SetBusiness(sel.id_business);
}

void ShowAccCard_v2(const TParamBlnc& filter)
{
    TReportWindow::Open<TAccCard_v2>(Right::AccountCard, filter);
}

} // namespace qrt::client
