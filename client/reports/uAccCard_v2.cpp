/*
 * Shows one account's operations by currency, with a footer grid and an account picker added to
 * the currency card of the base. LoadData completes a copy of the filter with the account, its
 * name and its business, then calls readCard; prepareCard passes the result to the provider.
 * PickAccount prepares m_filter and the business but reads nothing. The name box is shared state:
 * LoadData checks it, and both titles are built from it.
 */
#include "uAccCard_v2.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "uDM.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

TAccCard_v2::TAccCard_v2()
    : TCurrencyCard(QStringLiteral("TAccCard_v2"), QStringLiteral("Карточка счета"), QStringLiteral("qz26TAccCard_v2"),
        QStringLiteral("AccCard_v2"))
{
    setObjectName(QStringLiteral("AccCard_v2"));
    cdsCard.setProviderName(QStringLiteral("dsA2"));
    FooterGrid = new TReportGrid(this);
    FooterGrid->setObjectName(QStringLiteral("FooterGrid"));
    CheckBox1->hide();

    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("с"), QStringLiteral("по")));
    top->addWidget(BitBtn2);
    top->addWidget(btnDate);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Счет:"), this));
    edObjName = new QLineEdit(this);
    edObjName->setObjectName(QStringLiteral("edObjName"));
    edObjName->setReadOnly(true);
    edObjName->setMinimumWidth(220);
    top->addWidget(edObjName);
    BitBtn1 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    top->addWidget(BitBtn1);
    top->addWidget(makeCurrencyRow());
    top->addStretch();
    mainLayout()->addLayout(top);
    finishLayout(FooterGrid);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { PickAccount(); }); });
}

void TAccCard_v2::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    TParamBlnc f = filter;
    // Used only if the switch is on and the filter names no account. It fills the name box as
    // well, so the server call below is skipped unless the name found is empty.
    if (Switches().ReadOneObj && isNullish(f.id_Acc)) {
        QVariant name, id, bsnName, bsn;
        if (DM().GetUserSingleAcc(name, id, bsnName, bsn)) {
            f.id_Acc = id;
            edObjName->setText(name.toString());
            SetBusiness(bsn);
        }
    }
    // A caller may pass just an id. The name and business are then fetched from the server, which
    // returns them in the second and third arguments; a box already filled, for instance by
    // PickAccount, saves the call.
    if (edObjName->text().isEmpty() && !isNullish(f.id_Acc)) {
        const RpcCallResult r = CallServerFull(QStringLiteral("Get_AccInfos"), {f.id_Acc, QVariant(), QVariant()});
        edObjName->setText(r.args.value(1).toString());
        SetBusiness(r.args.value(2));
    }
    readCard(f);
}

bool TAccCard_v2::prepareCard(const TParamBlnc& f)
{
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    // The parameter is set even without an account, as an explicit null, so an id from an earlier
    // reading cannot remain in it. The false returned below then reports that there is nothing to
    // read.
    cdsCard.setParamIfExists(u"@id_Acc", isNullish(f.id_Acc) ? nullValue() : f.id_Acc);
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    setCardOptionalParams();
    return !isNullish(f.id_Acc);
}

void TAccCard_v2::PickAccount()
{
    TSelectedObj sel;
    sel.ObjType = ObjAccount;
    // The picker starts from the current account and business. On cancel the function returns
    // before the name, the filter or the business is touched.
    sel.ObjID = m_filter.id_Acc;
    sel.id_business = business();
    if (!SelectSysObjByRight(this, Right::AccountCard, sel, QVariant(), ObjKinds{ObjKind::Account}, 0))
        return;
    edObjName->setText(sel.ObjName);
    TParamBlnc f;
    // A fresh record takes only the form's period and the new account, so other conditions of the
    // old filter do not linger.
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_Acc = sel.ObjID;
    m_filter = f;
    SetBusiness(sel.id_business);
}

QString TAccCard_v2::titleName() const
{
    return edObjName->text();
}

QString TAccCard_v2::exportTitle() const
{
    // Account name and days are taken from the form as it stands now, not from the data last read.
    return QStringLiteral("Движение по счету ") + edObjName->text() + QStringLiteral(" за период ")
        + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-')
        + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void ShowAccCard_v2(const TParamBlnc& filter)
{
    TReportWindow::Open<TAccCard_v2>(Right::AccountCard, filter);
}

} // namespace qrt::client
