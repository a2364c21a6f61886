// The goods movement of a warehouse on the real servers and the demo data:
// opened from the warehouse list, read for a period, a goods item focused,
// its operations listed below the tree and one of them opened read-only.

#include "ClientServerTest.h"

#include "DataTree.h"
#include "Journal.h"
#include "OperWindowLookup.h"
#include "RefData.h"
#include "Reports.h"
#include "frMov_Goods.h"
#include "frWHGroup.h"
#include "uMovWH.h"
#include "uOperWare.h"
#include "uOperWare_FFF.h"
#include "uWareHouseFrame.h"

#include "Operations.h"

#include <QAction>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QThread>
#include <QTreeView>
#include <QTreeWidget>

using namespace qrt;
using namespace qrt::client;
using namespace qrt::client::test;

namespace {

// Runs the event loop until the condition holds, at most ten seconds.
void pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

using GoodsMovementEndToEnd = ClientServerTest;

TEST_F(GoodsMovementEndToEnd, WarehouseListOpensTheMovementAndAnItemsOperations)
{
    TDM dm;
    // The windows go before the data module they read through.
    const auto closeWindows = qScopeGuard([] {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TMovWH*>(w) || qobject_cast<TOperWare*>(w))
                windows << w;
        qDeleteAll(windows);
    });
    if (!startClient())
        return;
    SetupRefData(Catalogue());
    SetupOperations(Catalogue());
    SetupJournal(Catalogue());
    SetupReports(Catalogue());
    login(dm, "admin", QString::fromUtf8(kAdminPassword));
    ASSERT_FALSE(HasFatalFailure());
    const int td = std::stoi(scalar("SELECT id_business FROM business WHERE name = 'Торговый дом'"));

    TWareHouseFrame list;
    list.InitWareHouses(QVariant(), td, false, true);
    const auto all
        = list.fWHGroup->tree()->findItems(QStringLiteral("Полный список"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(all.isEmpty());
    list.fWHGroup->tree()->setCurrentItem(all.first());
    ASSERT_TRUE(list.dataSet()->locate(QStringLiteral("Name"), QStringLiteral("Центральный склад")));
    const int wh = int(list.dataSet()->asInteger(u"id_Warehouse"));
    list.aWHMow->trigger();
    TMovWH* w = shownWindow<TMovWH>();
    ASSERT_NE(w, nullptr) << boxes.join(u'\n').toStdString();
    EXPECT_EQ(w->edWH->text(), QStringLiteral("Торговый дом/Центральный склад"));

    // The demo history: the last four months.
    TfMov_Goods* frame = w->fMov_Goods1;
    frame->dtFrom->setDate(QDate::currentDate().addDays(-150));
    frame->BitBtn2Click();
    ASSERT_GT(frame->dxDBTreeList1->topLevelCount(), 0);

    // The goods item with the most lines in: its row's in and out.
    const std::string goods = scalar("SELECT l.id_goods FROM oper_ware l JOIN oper o ON o.id_oper = l.id_oper "
                                     "WHERE o.id_warehouse = $1::int AND o.checkdate IS NOT NULL AND NOT o.deleted "
                                     "GROUP BY l.id_goods ORDER BY count(*) DESC, l.id_goods LIMIT 1",
        {std::to_string(wh).c_str()});
    ASSERT_FALSE(goods.empty());
    frame->LocateNode(std::stoll(goods), -13);
    const QModelIndex node = frame->dxDBTreeList1->current();
    ASSERT_TRUE(node.isValid());
    EXPECT_EQ(frame->dxDBTreeList1->value(node, QStringLiteral("id_Goods")).toLongLong(), std::stoll(goods));
    EXPECT_GT(frame->dxDBTreeList1->value(node, QStringLiteral("TotalAmountIn")).toDouble()
            + frame->dxDBTreeList1->value(node, QStringLiteral("TotalAmountOut")).toDouble(),
        0);

    if (scalar("SELECT to_regproc('\"UN_ArcWare\"') IS NOT NULL") != "t")
        GTEST_SKIP() << "the operations of a goods node need UN_ArcWare in the database";
    pumpUntil([frame] { return frame->cdsArcWare.isActive(); });
    ASSERT_TRUE(frame->cdsArcWare.isActive()) << boxes.join(u'\n').toStdString();
    ASSERT_GT(frame->cdsArcWare.recordCount(), 0);
    EXPECT_TRUE(frame->aExportOps->isEnabled());
    frame->cdsArcWare.forEachRow([&](const RecordRef& r) { EXPECT_EQ(r.asInteger(u"id_Goods"), std::stoll(goods)); });

    // The first operation opened read-only in the warehouse editor.
    frame->cdsArcWare.first();
    auto* journal = frame->fArc1;
    QAction* open = nullptr;
    for (QAction* a : journal->findChildren<QAction*>())
        if (a->objectName() == QStringLiteral("aProperty"))
            open = a;
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(open->isEnabled());
    open->trigger();
    // A goods line's operation opens in its kind's warehouse editor (an opening balance in its own).
    const qint64 kind = frame->cdsArcWare.value(u"OperVid").toLongLong();
    QWidget* editor = kind == 101 ? static_cast<QWidget*>(qrt::test::shownEditorOf<TOperWare_FFF>())
                                  : static_cast<QWidget*>(qrt::test::shownEditorOf<TOperWare>());
    ASSERT_NE(editor, nullptr) << "kind " << kind << ": " << boxes.join(u'\n').toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'\n').toStdString();
}

} // namespace
