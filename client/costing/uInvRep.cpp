/*
 * Reads the comparison rows of a period, adds up the film and cliché differences that count as
 * losses, and shows the two sums and their total. The constructor adds the calculated differences
 * to the data set; RunReport then fetches the rows, hands them to SumInvLosses and closes the set
 * again, so just the three texts outlive a run. The difference formulas and the loss test are
 * those of the comparison table, so a change there changes these sums too.
 */
#include "uInvRep.h"

#include "ActionGuard.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uInvRepList.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

// The two fields are tested separately, so a row can add to both sums, to one or to neither. Film
// differences of -10, 4 and -0.001 give -10: a gain does not offset a loss, and -0.001 does not
// reach the limit.
InvLossTotals SumInvLosses(const ClientDataSet& rows)
{
    InvLossTotals t;
    rows.forEachRow([&t](const RecordRef& r) {
        if (const QVariant v = r.value(u"INV_DeltaVal"); IsInvLoss(v))
            t.film += valueAsFloat(v);
        if (const QVariant v = r.value(u"KL_Delta"); IsInvLoss(v))
            t.klishe += valueAsFloat(v);
    });
    return t;
}

TInvRep::TInvRep()
    : TReportWindow(QStringLiteral("TInvRep"), QStringLiteral("Отчет по убыточным заказам"))
{
    setObjectName(QStringLiteral("InvRep"));
    resize(460, 220);
    cdsRep.setSource(ServerProviders());
    cdsRep.setProviderName(QStringLiteral("dsInv_Rep"));
    AddInvRepFields(cdsRep);
    dtFrom->setDate(dtTo->date().addDays(-30));
    btRun = new QPushButton(QStringLiteral("Показать"), this);
    btRun->setObjectName(QStringLiteral("btRun"));
    auto* top = new QHBoxLayout;
    top->addWidget(makePeriodRow(QStringLiteral("Дата с"), QStringLiteral("по")));
    top->addWidget(btRun);
    top->addStretch();
    mainLayout()->addLayout(top);
    const auto sum = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    edFilm = sum("edFilm");
    edKlishe = sum("edKlishe");
    edTotal = sum("edTotal");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Сумма убыточных по пленке"), edFilm);
    form->addRow(QStringLiteral("Сумма убыточных по клише"), edKlishe);
    form->addRow(QStringLiteral("Сумма убытков"), edTotal);
    mainLayout()->addLayout(form);
    mainLayout()->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    connect(btRun, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { RunReport(); }); });
}

void TInvRep::RunReport()
{
    WaitCursor wait;
    cdsRep.close();
    cdsRep.setParam(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
    cdsRep.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
    cdsRep.setParam(u"@id_Project", QVariant());
    cdsRep.open();
    const InvLossTotals t = SumInvLosses(cdsRep);
    cdsRep.close();
    const auto money = [](double v) { return QString::number(v, 'f', 2); };
    // Reached after a successful read only; when open throws, the fields keep the sums of the run
    // before.
    edFilm->setText(money(t.film));
    edKlishe->setText(money(t.klishe));
    edTotal->setText(money(t.total()));
}

void ShowInvRep()
{
    TParamBlnc p;
    InitParamBlnc(p);
    TReportWindow::Open<TInvRep>(Right::OrderCosting, p);
}

} // namespace qrt::client
