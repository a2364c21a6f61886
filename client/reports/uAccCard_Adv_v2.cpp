/*
 * Shows the movement of several accounts and groups on top of the currency card of the base class.
 * This class adds the business selector and the object list, and gives the base its parameters and
 * titles. TakeFilter binds the list to a business and fills it; LoadData passes the filter to
 * readCard, and prepareCard takes the accounts from the list. m_listBusiness holds the business
 * the list is bound to, so that a repeated choice changes nothing.
 */
#include "uAccCard_Adv_v2.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ObjListFace.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "uDM.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int adv2KMaxAccounts = 40;

} // namespace

TAccCard_adv_v2::TAccCard_adv_v2()
    : TCurrencyCard(QStringLiteral("TAccCard_adv_v2"), QStringLiteral("Расширенное движение по счетам"),
        QStringLiteral("TAccCard_adv_v2"), QStringLiteral("AccCard_adv_v2"), QStringLiteral("0"))
{
    setObjectName(QStringLiteral("AccCard_adv_v2"));
    cdsCard.setProviderName(QStringLiteral("dsAccAdv"));
    // The base creates these controls; they are hidden rather than removed, so base code can go on
    // using the pointers.
    CheckBox1->hide();
    btnDate->hide();
    aExportSmp->setVisible(false);
    BitBtn2->setObjectName(QStringLiteral("BitBtn3"));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    fBsnSelector1->SetUID(Right::AccountCard);
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(makePeriodRow(QStringLiteral("Дата с"), QStringLiteral(" по")));
    top->addWidget(makeCurrencyRow());
    top->addWidget(BitBtn2);
    top->addStretch();
    mainLayout()->addLayout(top);
    Splitter1 = new QSplitter(Qt::Vertical, this);
    fObjList1 = MakeObjList(Splitter1);
    Splitter1->addWidget(fObjList1->frame());
    Splitter1->addWidget(AdvStringGrid1);
    // No footer grid is passed here, and the splitter with list and grid takes the place of the
    // grid alone.
    finishLayout(nullptr, Splitter1);
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { BusinessChanged(id); }); });
    const QVariant height = LoadRegValue(regKey(), QStringLiteral("fObjList1Height"));
    if (!isNullish(height))
        Splitter1->setSizes({int(height.toLongLong()), 400});
}

TAccCard_adv_v2::~TAccCard_adv_v2()
{
    // Only the height is saved. The chosen accounts are not, so a new window starts with those its
    // filter names.
    SaveRegValue(qint64(fObjList1->frame()->height()), regKey(), QStringLiteral("fObjList1Height"));
}

void TAccCard_adv_v2::bindList(const QVariant& business)
{
    // The raw value is remembered for the comparison in BusinessChanged, while the list receives
    // -1 in place of null.
    m_listBusiness = business;
    fObjList1->InitObjList(ObjKinds{ObjKind::Account, ObjKind::AccountGroup},
        isNullish(business) ? QVariant(-1) : business, adv2KMaxAccounts, false);
    // Only a real business reaches the base: null, 0 and -1 leave its current business unchanged.
    if (!isNullish(business) && valueAsInteger(business) > 0)
        SetBusiness(business);
}

void TAccCard_adv_v2::TakeFilter(TParamBlnc& filter)
{
    TakePeriod(filter);
    // A filter without a business keeps the selector's own choice. The value is then read back
    // from the selector, and the list is bound to it before the filter's objects are added.
    if (!isNullish(filter.id_business))
        fBsnSelector1->SetBsnID(filter.id_business);
    bindList(fBsnSelector1->GetBsnID());
    fObjList1->AddObjsFromParamBlnc(filter);
}

void TAccCard_adv_v2::BusinessChanged(const QVariant& business)
{
    // Both nullness and number must match for the choice to count as unchanged; a list bound to no
    // business is thus told apart from one bound to business 0.
    if (isNullish(business) == isNullish(m_listBusiness) && valueAsInteger(business) == valueAsInteger(m_listBusiness))
        return;
    BuildGrid();
    bindList(business);
}

void TAccCard_adv_v2::LoadData(const TParamBlnc& filter)
{
    readCard(filter);
}

bool TAccCard_adv_v2::prepareCard(const TParamBlnc& f)
{
    // The ids are read from the list at each reading, so changes the user made since the window
    // opened are included. The filter gives only the dates.
    const QVariant accounts = fObjList1->GetObjIDList(int(ObjKind::Account));
    const QVariant groups = fObjList1->GetObjIDList(int(ObjKind::AccountGroup));
    const QVariant bsn = fBsnSelector1->GetBsnID();
    cdsCard.setParamIfExists(u"@DateFrom", f.DateFrom);
    cdsCard.setParamIfExists(u"@DateTo", f.DateTo);
    cdsCard.setParamIfExists(u"@id_AccList", accounts);
    cdsCard.setParamIfExists(u"@id_AccGroupList", groups);
    cdsCard.setParamIfExists(u"@id_business", isNullish(bsn) ? QVariant(-1) : bsn);
    cdsCard.setParamIfExists(u"@id_User", DM().userId());
    cdsCard.setParamIfExists(u"@id_Currency", currencyFilter());
    setCardOptionalParams();
    // Either accounts or groups will do; false means that neither is chosen and there is nothing
    // to read.
    return !isNullish(accounts) || !isNullish(groups);
}

void TAccCard_adv_v2::Refresh()
{
    // The check stands before the base refresh, so an empty list ends in a message and the figures
    // shown stay in place.
    if (fObjList1->GetObjCount() == 0) {
        fObjList1->focusList();
        DialogService::ask({QMessageBox::Question, QStringLiteral("Выберите счет"),
                               QStringLiteral("Не выбран ни один счет"), QMessageBox::Ok, QMessageBox::Ok},
            this);
        return;
    }
    TCurrencyCard::Refresh();
}

QString TAccCard_adv_v2::titleName() const
{
    return windowTitle() + QLatin1Char(' ') + fBsnSelector1->GetBsnName();
}

QString TAccCard_adv_v2::exportTitle() const
{
    // The days come from the date boxes, not from the last filter read, so the title follows a
    // changed period even before a refresh.
    return windowTitle() + QLatin1Char(' ') + dtFrom->date().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char('-')
        + dtTo->date().toString(QStringLiteral("dd.MM.yyyy"));
}

void ShowAccCard_Adv_v2(const TParamBlnc& filter)
{
    TReportWindow::Open<TAccCard_adv_v2>(Right::AccountCard, filter);
}

} // namespace qrt::client
