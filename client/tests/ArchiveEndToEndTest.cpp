// The operations archive on the real servers over the demo data: opened for
// a business, new operations appear one by one without a full re-read, three
// selected rows are approved in one action, a deleted row takes its sum out
// of the footer.

#include "ClientServerTest.h"

#include "ArcBulk.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "DataGrid.h"
#include "GridFrozenColumns.h"
#include "Journal.h"
#include "ListWindow.h"
#include "RefData.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "WindowMessages.h"
#include "frArc.h"
#include "uArc.h"
#include "uDM.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class Archive : public ClientServerTest {
protected:
    void TearDown() override
    {
        Switches().FArcOptim = false;
        ClientServerTest::TearDown();
    }

    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupRefData(WindowCatalogue::instance());
        SetupJournal(WindowCatalogue::instance());
        login(dm, "admin", QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }

    static int rowOf(ClientDataSet* ds, int id) { return ds->findRow({QStringLiteral("id_Oper")}, {id}); }
};

TEST_F(Archive, NewRowsAppearAloneBulkVisaAndDeleteChangeTheSums)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!start(dm))
        return;
    const int td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    Switches().FArcOptim = true;

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = td;
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(Catalogue().archiveBusiness(), td);
    TfArc* journal = arc->fArc1;
    EXPECT_EQ(Catalogue().archiveWindow(), journal);
    journal->dtFrom->setDate(Clock::today().addDays(-150));
    journal->ApplyOperFilter(-1);
    ClientDataSet* ds = journal->dataSet();
    const int before = ds->recordCount();
    ASSERT_GT(before, 0) << boxes.join(" / ").toStdString();
    int fullReads = 0;
    QObject::connect(journal, &TfArc::rowsRead, [&] { ++fullReads; });

    // Three new operations, each announced as its editor announces it.
    QList<int> created;
    for (int i = 0; i < 3; ++i) {
        const int id = CallServer(QStringLiteral("OP_EmptyAdd"),
            {dm.userId(), false, QVariant(), QVariant(), QStringLiteral("Из архива %1").arg(i), td, QVariant(),
                QVariant()})
                           .toInt();
        ASSERT_GT(id, 0);
        created << id;
        WindowMessageEvent changed(WM_OPERCHANGED, id);
        QCoreApplication::sendEvent(journal, &changed);
        ASSERT_EQ(ds->recordCount(), before + i + 1) << boxes.join(" / ").toStdString();
        EXPECT_EQ(ds->asInteger(u"id_Oper"), id);
    }
    EXPECT_EQ(fullReads, 0);

    // Approve the three selected rows in one action.
    DataGrid* grid = journal->grid();
    for (int id : created)
        grid->model()->setMarked(rowOf(ds, id), true);
    EXPECT_TRUE(journal->runBulk(ArcBulkAction::Visa).isEmpty()) << boxes.join(" / ").toStdString();
    for (int id : created) {
        const int row = rowOf(ds, id);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ds->recordAt(row).asBoolean(u"HasViza")) << id;
    }

    // Delete an unapproved operation with a sum: its rows go, the footer sum drops by its sum.
    const int sumColumn = grid->model()->columnOfField(QStringLiteral("SummOper"));
    // The footer's sum in one currency: the number alone, or its part of
    // "1 500,00 руб.; 20,00 долл." when the rows mix currencies.
    const auto footerIn = [&](const QString& currency) {
        const QVariant v = grid->model()->footerValue(sumColumn, 0);
        if (v.typeId() != QMetaType::QString)
            return v.toDouble();
        for (QString part : v.toString().split(QStringLiteral("; ")))
            if (part.endsWith(u' ' + currency))
                return part.chopped(currency.size() + 1).remove(u' ').remove(u'\u00a0').replace(u',', u'.').toDouble();
        return 0.0;
    };
    int victim = -1;
    QString victimCurrency;
    double victimSum = 0;
    int victimRows = 0;
    for (int r = 0; r < ds->recordCount(); ++r) {
        const RecordRef rec = ds->recordAt(r);
        if (victim < 0 && rec.asBoolean(u"HasViza") == false && rec.asFloat(u"SummOper") != 0
            && !rec.asBoolean(u"Blocked") && rec.asInteger(u"OperVid") == 2) {
            victim = int(rec.asInteger(u"id_Oper"));
            victimCurrency = rec.asString(u"CurrencyOperShortName").trimmed();
        }
        if (rec.asInteger(u"id_Oper") == victim) {
            victimSum += rec.asFloat(u"SummOper");
            ++victimRows;
        }
    }
    ASSERT_GT(victim, 0) << "no unapproved money operation in the demo period";
    const double total = footerIn(victimCurrency);
    grid->clearMarks();
    ASSERT_TRUE(ds->locate(QStringLiteral("id_Oper"), victim));
    const int rowsBefore = ds->recordCount();
    EXPECT_TRUE(journal->runBulk(ArcBulkAction::Delete).isEmpty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(rowOf(ds, victim), -1);
    EXPECT_EQ(ds->recordCount(), rowsBefore - victimRows);
    EXPECT_NEAR(footerIn(victimCurrency), total - victimSum, 0.005);
    EXPECT_EQ(scalar(("SELECT deleted FROM oper WHERE id_oper = " + std::to_string(victim)).c_str()), "t");

    // A full re-read finds the same rows: nothing was left behind on the client.
    const int shown = ds->recordCount();
    journal->ApplyOperFilter(-1);
    EXPECT_EQ(ds->recordCount(), shown);
}

} // namespace

// Every change of the period ("Дата → Все время", typed dates), of the kinds
// shown and of the business reads the journal at once; the business chosen
// is the one the archive opens with next time.
TEST_F(Archive, EveryChangeOfPeriodKindOrBusinessReads)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!start(dm))
        return;
    const int td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    const int other = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Производство'"));
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = td;
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    TfArc* journal = arc->fArc1;
    ClientDataSet* ds = journal->dataSet();
    int reads = 0;
    QObject::connect(journal, &TfArc::rowsRead, [&] { ++reads; });
    const auto kinds = [&] {
        QSet<int> seen;
        for (int r = 0; r < ds->recordCount(); ++r)
            seen << int(ds->recordAt(r).asInteger(u"OperVid"));
        return seen;
    };

    QAction* allTime = nullptr;
    for (QAction* a : journal->pmSetDate->actions())
        if (a->text() == "Все время")
            allTime = a;
    ASSERT_NE(allTime, nullptr);
    allTime->trigger();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(journal->dtFrom->date(), QDate(2000, 1, 1));
    const int all = ds->recordCount();
    ASSERT_TRUE(kinds().contains(2));

    journal->menuItem(QStringLiteral("miFin"))->trigger();
    EXPECT_EQ(reads, 2);
    EXPECT_FALSE(kinds().contains(2));
    journal->menuItem(QStringLiteral("miFin"))->trigger();
    EXPECT_EQ(reads, 3);

    // A typed date reads once the typing stops.
    journal->dtFrom->setDate(Clock::today());
    EXPECT_EQ(reads, 3);
    QElapsedTimer waited;
    waited.start();
    while (reads < 4 && waited.elapsed() < 3000) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_EQ(reads, 4);
    EXPECT_LT(ds->recordCount(), all);

    // Another business: its rows at once, and kept for the next session.
    arc->fBsnSelector1->SetBsnID(other);
    emit arc->fBsnSelector1->businessChosen(other);
    EXPECT_EQ(reads, 5);
    EXPECT_TRUE(ds->isActive());
    for (int r = 0; r < ds->recordCount(); ++r)
        EXPECT_EQ(ds->recordAt(r).asInteger(u"id_business"), other);
    closeListWindows();
    TParamBlnc none;
    InitParamBlnc(none);
    arc = ShowArc(none);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->fBsnSelector1->GetBsnID().toInt(), other);
    EXPECT_EQ(arc->fArc1->FBusiness.toInt(), other);
    EXPECT_TRUE(arc->fArc1->dataSet()->isActive());
}

// "Параметры" shows the named-constants frame a later subsystem registers,
// pointed at the archive's business; the frozen columns come back from the
// archive's own layout memory.
TEST_F(Archive, ParametersPanelAndFrozenColumnsFromTheLayoutMemory)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!start(dm))
        return;
    const int td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    QList<int> shownBusinesses;
    const auto forget = qScopeGuard([] { SetNamedConstantsMaker({}); });
    SetNamedConstantsMaker([&](QWidget* parent) {
        auto* frame = new QLabel(parent);
        frame->setObjectName(QStringLiteral("constants"));
        return NamedConstantsFrame{frame, [&](int business) { shownBusinesses << business; }};
    });
    RegKey(QStringLiteral("TArc\\pmOperFilter")).setInteger(QStringLiteral("FrozenColCnt"), 3);

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = td;
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    TfArc* journal = arc->fArc1;
    EXPECT_EQ(journal->frozenColumns()->count(), 3);
    ASSERT_FALSE(shownBusinesses.isEmpty());
    EXPECT_EQ(shownBusinesses.last(), td);
    QAction* params = journal->action(QStringLiteral("BitBtn2"));
    ASSERT_NE(params, nullptr);
    EXPECT_TRUE(params->isEnabled());
    ASSERT_NE(journal->pnParam->findChild<QLabel*>(QStringLiteral("constants")), nullptr);
    EXPECT_FALSE(journal->pnParam->isVisibleTo(journal));
    params->trigger();
    EXPECT_TRUE(journal->pnParam->isVisibleTo(journal));
    journal->pnParam->findChild<QPushButton*>(QStringLiteral("Button2"))->click();
    EXPECT_FALSE(journal->pnParam->isVisibleTo(journal));

    // Without a registered frame the button waits, disabled.
    SetNamedConstantsMaker({});
    TfArc bare;
    EXPECT_FALSE(bare.action(QStringLiteral("BitBtn2"))->isEnabled());
}

// The journal's row cap (a setting): a period with more rows than the cap is
// refused with the server's text in the user's box, the journal stays usable,
// and the same period reads again once it fits.
TEST_F(Archive, RowCapRefusalReachesTheUserAndThePeriodReadsOnceItFits)
{
    TDM dm;
    const auto windows = qScopeGuard([] { closeListWindows(); });
    if (!start(dm))
        return;
    const auto setCap = [this](int rows) {
        PQclear(exec(
            ("UPDATE qrt_setting SET value = '" + std::to_string(rows) + "' WHERE name = 'journal_row_cap'").c_str()));
    };
    TParamBlnc p;
    InitParamBlnc(p);
    p.id_business = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));
    TArc* arc = ShowArc(p);
    ASSERT_NE(arc, nullptr) << boxes.join(" / ").toStdString();
    TfArc* journal = arc->fArc1;
    journal->dtFrom->setDate(Clock::today().addDays(-150));
    QAction* refresh = journal->action(QStringLiteral("aRefreshe"));
    refresh->trigger();
    const int rows = journal->dataSet()->recordCount();
    ASSERT_GT(rows, 1) << boxes.join(" / ").toStdString();

    setCap(rows - 1);
    boxes.clear();
    refresh->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().endsWith(
        QStringLiteral(" | Слишком много операций за период: больше %1 строк. Сузьте период или условия отбора.")
            .arg(rows - 1)))
        << boxes.first().toStdString();
    EXPECT_TRUE(journal->isEnabled());

    setCap(rows);
    boxes.clear();
    refresh->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(" / ").toStdString();
    EXPECT_EQ(journal->dataSet()->recordCount(), rows);
}
