/*
 * Lists the closings of one business over a period and turns the chosen row into a request for a
 * balance report. The button hands the selector's business to LoadList, which keeps it in
 * FBusiness and reads the rows. openBalance later combines that member with the current row's
 * DateCreate, so the report matches the list on screen even after the selector has moved to
 * another business.
 */
#include "frBalanceArc.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "Rights.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qrt::client {

namespace {

QDateEdit* dateEdit(QWidget* parent, const QDate& date)
{
    auto* edit = new QDateEdit(date, parent);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

} // namespace

TfBalanceArc::TfBalanceArc(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsRezGetList"), QStringLiteral("id_Rez"));
    setColumns({ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Дата закрытия"), 160)});
    grid()->setMultiSelect(false);
    addBusinessSelector(Right::BalanceReports);

    auto* pnDate = new QWidget(this);
    pnDate->setObjectName(QStringLiteral("pnDate"));
    auto* row = new QHBoxLayout(pnDate);
    row->setContentsMargins(0, 0, 0, 0);
    const QDate today = QDate::currentDate();
    dtFrom = dateEdit(pnDate, today.addDays(-30));
    dtTo = dateEdit(pnDate, today);
    BitBtn2 = new QPushButton(QStringLiteral("Показать"), pnDate);
    row->addWidget(new QLabel(QStringLiteral("Дата с"), pnDate));
    row->addWidget(dtFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), pnDate));
    row->addWidget(dtTo);
    row->addWidget(BitBtn2);
    addTopWidget(pnDate);
    connect(
        BitBtn2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { LoadList(selectedBusiness()); }); });

    // Both actions share this condition because openBalance reads the current row and calls
    // showReport without checking either of them itself.
    const auto canOpen
        = [this] { return dataSet()->isActive() && !dataSet()->isEmpty() && bool(Catalogue().services.showReport); };
    aOpenBefore = addListAction(
        QStringLiteral("aOpenBefore"), QStringLiteral("Открыть баланс до закрытия"), [this] { openBalance(-1); },
        canOpen);
    aOpenBefore->setIconText(QStringLiteral("До закрытия"));
    aOpenAfter = addListAction(
        QStringLiteral("aOpenAfter"), QStringLiteral("Открыть баланс после закрытия"), [this] { openBalance(1); },
        canOpen);
    aOpenAfter->setIconText(QStringLiteral("После закрытия"));
    updateActions();
}

void TfBalanceArc::businessChosen(const QVariant&) { }

void TfBalanceArc::LoadList(int business)
{
    FBusiness = business;
    ClientDataSet* ds = dataSet();
    ds->close();
    ds->setParamIfExists(u"@id_business", business);
    ds->setParamIfExists(u"@DateFrom", QDateTime(dtFrom->date(), QTime(0, 0)));
    // The upper bound is the last millisecond of the day, so a period with the same day in both
    // fields still spans that whole day, from 00:00:00.000 to 23:59:59.999.
    ds->setParamIfExists(u"@DateTo", QDateTime(dtTo->date(), QTime(23, 59, 59, 999)));
    ds->open();
    // Has to follow open(), because canOpen looks at whether the data set is active and has rows.
    updateActions();
}

QDateTime TfBalanceArc::balanceMoment(int seconds) const
{
    // A closing stamped 18:00:00 gives 17:59:59 for -1 and 18:00:01 for 1. One stamped at midnight
    // gives 23:59:59 of the day before for -1.
    return currentValue(u"DateCreate").toDateTime().addSecs(seconds);
}

void TfBalanceArc::openBalance(int seconds)
{
    TParamBlnc filter;
    InitParamBlnc(filter);
    // The business and the moment are assigned after InitParamBlnc, so its initial values cannot
    // replace them.
    filter.id_business = FBusiness;
    filter.DateTo = balanceMoment(seconds);
    Catalogue().services.showReport(QStringLiteral("ShowBalanceBsn"), filter, 0);
}

void ShowBalanceArc()
{
    ShowListWindow<TfBalanceArc>(QStringLiteral("TBalanceArc"), QStringLiteral("Архив закрытия балансов"), 0,
        [](TfBalanceArc* f) { f->loadState(QStringLiteral("TBalanceArc")); });
}

} // namespace qrt::client
