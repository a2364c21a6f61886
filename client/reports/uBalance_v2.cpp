/*
 * Shows the settlement card of one counterparty and works out whose card it is. LoadData takes the
 * counterparty from the filter, then from the user's single one when ReadOneObj is on, then from
 * the representative, and hands the completed filter to readCard. prepareCard turns that filter
 * into the parameters of cdsCard and reports whether there is a counterparty at all.
 * PickCounterparty goes through the same LoadData after filling the name field, and that field
 * also feeds the window title and the export title.
 */
#include "uBalance_v2.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

QVariant CounterpartyOfRepr(const QVariant& repr)
{
    // A missing representative is answered without a server call.
    if (isNullish(repr))
        return nullValue();
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsReprProp"));
    ds.setParamIfExists(u"@id_Repr", repr);
    ds.open();
    // An empty result gives Null, so the caller needs one test for both "no representative" and
    // "no counterparty".
    return ds.isEmpty() ? nullValue() : ds.value(u"id_ContrAgent");
}

bool ChooseCounterparty(QWidget* owner, TSelectedObj& sel)
{
    // The pick works on local copies, so a cancelled dialog leaves sel exactly as the caller
    // passed it.
    QVariant id = sel.ObjID;
    QString name;
    if (!Catalogue().pick(ObjKind::ContrAgent, owner, nullValue(), id, name))
        return false;
    // The two empty arguments are places for the server's answers: index 1 comes back as the name
    // and index 2 as the business. The name is not needed here because the picker has already
    // given it.
    const RpcCallResult r = CallServerFull(QStringLiteral("CA_CAGetProp"), {id, QVariant(), QVariant()});
    sel.ObjID = id;
    sel.ObjName = name;
    sel.ObjType = ObjContrAgent;
    sel.id_business = r.args.value(2);
    return true;
}

TBalance_v2::TBalance_v2()
    : TCurrencyCard(QStringLiteral("TBalance_v2"), QStringLiteral("Расчет с контрагентом"),
        QStringLiteral("qz26TBalance_v2"), QStringLiteral("Balance_v2"))
{
    setObjectName(QStringLiteral("Balance_v2"));
    cdsCard.setProviderName(QStringLiteral("dsB2"));
    FooterGrid = new TReportGrid(this);
    FooterGrid->setObjectName(QStringLiteral("FooterGrid"));
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(aExpAll);
    PopupMenu1->addAction(aClpsAll);

    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("с"), QStringLiteral("по")));
    top->addWidget(BitBtn2);
    top->addWidget(btnDate);
    top->addWidget(CheckBox1);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Контрагент:"), this));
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
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { PickCounterparty(); }); });
}

// The steps run from the most specific source to the least, and each later one is tried only while
// the counterparty is still Null. The name and the business are put on the window before readCard
// runs.
void TBalance_v2::LoadData(const TParamBlnc& filter)
{
    Busy busy(this);
    // The caller's filter is const, so the counterparty found is written into a copy.
    TParamBlnc f = filter;
    if (Switches().ReadOneObj && isNullish(f.id_ContrAgent)) {
        QVariant name, id, bsnName, bsn;
        // When this returns false the filter stays without a counterparty and the representative
        // is tried next.
        if (DM().GetUserSingleCA(name, id, bsnName, bsn)) {
            f.id_ContrAgent = id;
            edObjName->setText(name.toString());
            SetBusiness(bsn);
        }
    }
    if (isNullish(f.id_ContrAgent))
        f.id_ContrAgent = CounterpartyOfRepr(f.id_Repr);
    // A name already in the field means an earlier step has set both name and business, as
    // PickCounterparty does, which saves this server call.
    if (edObjName->text().isEmpty() && !isNullish(f.id_ContrAgent)) {
        const RpcCallResult r
            = CallServerFull(QStringLiteral("CA_CAGetProp"), {f.id_ContrAgent, QVariant(), QVariant()});
        edObjName->setText(r.args.value(1).toString());
        SetBusiness(r.args.value(2));
    }
    readCard(f);
}

// The parameters are filled even without a counterparty; the false result is what tells the base
// class that there is none.
bool TBalance_v2::prepareCard(const TParamBlnc& f)
{
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(u"@id_ContrAgent", isNullish(f.id_ContrAgent) ? nullValue() : f.id_ContrAgent);
    cdsCard.setParamIfExists(u"@Det", CheckBox1->isChecked());
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    setCardOptionalParams();
    return !isNullish(f.id_ContrAgent);
}

bool TBalance_v2::groupsByNumber() const
{
    // The same check box goes to the server as @Det, so the two must keep the same meaning.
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
    // Starts from a fresh record, so no criterion of the previously read filter, such as its
    // representative, is carried over to the chosen counterparty.
    TParamBlnc f;
    InitParamBlnc(f);
    PeriodToFilter(f);
    f.id_ContrAgent = sel.ObjID;
    // Has to be done here: with the name field filled, LoadData no longer asks the server for the
    // business.
    SetBusiness(sel.id_business);
    LoadData(f);
}

QString TBalance_v2::titleName() const
{
    return edObjName->text();
}

QString TBalance_v2::exportTitle() const
{
    return QStringLiteral("Взаиморасчеты с контрагентом ") + edObjName->text() + QStringLiteral(" за период ")
        + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-')
        + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void ShowBalance_v2(const TParamBlnc& filter)
{
    TReportWindow::Open<TBalance_v2>(Right::SettlementCard, filter);
}

} // namespace qrt::client
