// The business balance on the real servers and the demo data: "Баланс" from
// the main window shows the rows the database gives for the business; a
// period closed there is listed by "Архив закрытия балансов", which opens the
// balance again one second before the closing; its details add up to the row.

#include "ClientServerTest.h"

#include "BlnDetailWindow.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "DataTree.h"
#include "Journal.h"
#include "JournalBalances.h"
#include "ListWindow.h"
#include "MomentPickers.h"
#include "RefData.h"
#include "Reports.h"
#include "frBalanceArc.h"
#include "uBalanceBsn.h"
#include "uBlnDetail_2.h"
#include "uDM.h"
#include "uMain.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

namespace qrt::client::test {
namespace {

template <class W> QList<W*> windowsOf()
{
    QList<W*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* x = qobject_cast<W*>(w))
            out << x;
    return out;
}

// The window of the class that was not open before.
template <class W> W* opened(const QList<W*>& before)
{
    for (W* w : windowsOf<W>())
        if (!before.contains(w))
            return w;
    return nullptr;
}

void closeAll()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TBalanceBsn*>(w) || qobject_cast<TBlnDetailWindow*>(w) || qobject_cast<TListWindow*>(w))
            windows << w;
    qDeleteAll(windows);
}

class BalanceEndToEnd : public ClientServerTest { };

TEST_F(BalanceEndToEnd, BalanceClosingAndTheArchive)
{
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupJournal(Catalogue());
    SetupJournalBalances(Catalogue());
    SetupReports(Catalogue());
    const std::string td = scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'");
    const std::string admin = scalar("SELECT id_user FROM users WHERE login = 'admin'");
    TDM dm;
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    if (HasFatalFailure())
        return;
    const auto windows = qScopeGuard([] { closeAll(); });
    TMainForm form(dm);
    form.show();

    // "Баланс" opens with no business, then reads the chosen one.
    QList<TBalanceBsn*> before = windowsOf<TBalanceBsn>();
    form.action(QStringLiteral("aShowBlnBsn"))->trigger();
    TBalanceBsn* w = opened(before);
    ASSERT_NE(w, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(w->windowTitle(), "Баланс");
    w->fBsnSelector1->SetBsnID(std::stoi(td));
    w->Button1Click();
    ASSERT_TRUE(w->dataSet()->isActive()) << boxes.join(" / ").toStdString();
    actAs(admin);
    // The same rows as the database gives the user for the business now.
    EXPECT_EQ(w->dataSet()->recordCount(),
        std::stoi(scalar(("SELECT count(*) FROM \"UN_BalanceForm_v2\"(" + td
            + ", NULL, false, false, false, false, date_trunc('day', localtimestamp), 0, 0, false, false, 1)")
                             .c_str())));
    EXPECT_TRUE(w->lbInfo->text().startsWith("Валюта: ")) << w->lbInfo->text().toStdString();
    const QModelIndex first = w->dxDBTreeList1->treeModel()->index(0, 0);
    EXPECT_EQ(w->cellText(first, 0), "Денежные средства");

    // The profit row's detail at the same moment adds up to the row.
    QModelIndex profit;
    for (const QModelIndex& n : TreeNodes(*w->dxDBTreeList1->treeModel()))
        if (w->dxDBTreeList1->value(n, QStringLiteral("OrdNum")).toInt() == 163)
            profit = n;
    ASSERT_TRUE(profit.isValid());
    w->ComboBox1->setCurrentIndex(0);
    w->dxDBTreeList1->setCurrent(profit);
    ASSERT_TRUE(w->aBlnDetail_2->isEnabled());
    const QList<TBlnDetailWindow*> details = windowsOf<TBlnDetailWindow>();
    w->aBlnDetail_2->trigger();
    auto* d = qobject_cast<TBlnDetail_2*>(opened(details));
    ASSERT_NE(d, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(d->windowTitle(), "Прибыль");
    EXPECT_NEAR(d->edSum->text().replace(u',', u'.').toDouble(),
        w->dxDBTreeList1->value(profit, QStringLiteral("OperSummSysCur")).toDouble(), 0.005)
        << d->edSum->text().toStdString();

    // Closing the period: asked first, then recorded by the server at its now.
    ASSERT_TRUE(w->aClosePeriod->isVisible());
    ASSERT_TRUE(w->aClosePeriod->isEnabled());
    boxes.clear();
    answer = QMessageBox::No;
    w->aClosePeriod->trigger();
    EXPECT_EQ(boxes, QStringList{"Закрыть период? | Закрыть период?"});
    EXPECT_EQ(scalar(("SELECT count(*) FROM bln_rez WHERE id_business = " + td).c_str()), "0");
    answer = QMessageBox::Yes;
    w->aClosePeriod->trigger();
    ASSERT_EQ(scalar(("SELECT count(*) FROM bln_rez WHERE id_business = " + td).c_str()), "1")
        << boxes.join(" / ").toStdString();
    const std::string closed = scalar(
        ("SELECT to_char(datecreate - interval '1 second', 'DD.MM.YYYY HH24:MI:SS') FROM bln_rez WHERE id_business = "
            + td)
            .c_str());

    // The archive lists it and opens the balance one second before it.
    form.action(QStringLiteral("aShowBalanceArc"))->trigger();
    TfBalanceArc* arc = nullptr;
    for (QWidget* x : QApplication::allWidgets())
        if (auto* f = qobject_cast<TfBalanceArc*>(x))
            arc = f;
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    arc->dtFrom->setDate(Clock::today().addDays(-1));
    arc->dtTo->setDate(Clock::today().addDays(1));
    arc->LoadList(std::stoi(td));
    ASSERT_EQ(arc->dataSet()->recordCount(), 1) << boxes.join(" / ").toStdString();
    ASSERT_TRUE(arc->aOpenBefore->isEnabled());
    before = windowsOf<TBalanceBsn>();
    arc->aOpenBefore->trigger();
    TBalanceBsn* again = opened(before);
    ASSERT_NE(again, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(again->fBsnSelector1->GetBsnID().toInt(), std::stoi(td));
    EXPECT_EQ(again->GetMomentTo().toDateTime().toString(u"dd.MM.yyyy hh:mm:ss"), QString::fromStdString(closed));
    EXPECT_TRUE(again->dataSet()->isActive());
    EXPECT_FALSE(again->aClosePeriod->isEnabled()) << "a balance of a past moment closes nothing";
}

} // namespace
} // namespace qrt::client::test
