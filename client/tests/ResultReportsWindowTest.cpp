// The result windows over the stand-in server: what they send for a
// business, a typed operation and a detail; the turnover column; the kinds
// dialog; the detail's period surviving a re-read.

#include "RefServerFake.h"

#include "DataGrid.h"
#include "DataTree.h"
#include "ExecModal.h"
#include "uCAPrfLoss.h"
#include "uCAPrfLoss_Det.h"
#include "uCAPrfLoss_Det_Prop.h"
#include "uWarePrfLoss.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace qrt;
using namespace qrt::client;
using qrt::test::RefWindowTest;

namespace {

// The goods detail test compares a whole dsPrfLoss call whose arguments stand in this same order,
// so a parameter added, renamed or moved here has to be matched in that expected text.
const QString kDetailParams
    = QStringLiteral("@id_business;@DateFrom;@Date;@id_Oper;@id_ContrAgent;@id_Goods;@NeedOperData;"
                     "@WareProff;@WareLoss;@FinProff;@FinLoss;@OffProff;@OffLoss;@CurProff;@CurLoss");
// The eight kinds from WareProff to CurLoss are columns here under the names of their flags in
// kDetailParams; the goods detail test looks up two of them in the grid.
const QString kDetailFields
    = QStringLiteral("id_Oper I;id_OperWare I;OperVid I;is_Mirr B;CheckDate DT;HasViza B;OperState I;"
                     "WareProff F;WareLoss F;FinProff F;FinLoss F;OffProff F;OffLoss F;CurProff F;"
                     "CurLoss F;WareName S255");

// Takes the first node whose displayed text equals the name; an unknown name gives an invalid
// index.
QModelIndex nodeNamed(const TDataTree& tree, const QString& name)
{
    for (const QModelIndex& n : TreeNodes(*tree.treeModel()))
        if (n.data().toString() == name)
            return n;
    return {};
}

// The calls of one provider.
QStringList callsOf(const QStringList& calls, const QString& provider)
{
    QStringList out;
    // The opening bracket belongs to the prefix, so a provider whose name merely begins with the
    // asked one is left out.
    for (const QString& c : calls)
        if (c.startsWith(provider + u'('))
            out << c;
    return out;
}

// The detail windows open at the moment.
QList<TCAPrfLoss_Det*> detailWindows()
{
    // The tests reach a detail through the application's top-level widgets. Visibility is not
    // checked, so hidden details are returned too.
    QList<TCAPrfLoss_Det*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<TCAPrfLoss_Det*>(w))
            out << d;
    return out;
}

class ResultReportsWindowTest : public RefWindowTest {
protected:
    void SetUp() override
    {
        RefWindowTest::SetUp();
        // An entry holds the parameters, the columns and the rows. The third row is the one with
        // an id_ContrAgent, 40, and the tests pick it by name; its InvSumm of 100 and WareProff of
        // 25 stand behind the expected turnover of 125.
        server.tables[QStringLiteral("dsCAPrfLoss")] = {
            QStringLiteral("@id_business;@DateFrom;@DateTo;@id_Oper;@OnlyNotZerro;@id_User"),
            QStringLiteral("ID I;Name S255;id_ContrAgent I;id_CAGroup I;WareProff F;WareLoss F;FinProff F;FinLoss F;"
                           "OffProff F;OffLoss F;CurProff F;CurLoss F;InvSumm F;RealWareProff F;id_CAGroup2 I;Rent F"),
            {{1, QStringLiteral("Итого"), QVariant(), QVariant(), 25.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 25.0,
                 QVariant(), 25.0},
                {2, QStringLiteral("Покупатели"), QVariant(), 1, 25.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 25.0,
                    7, 25.0},
                {3, QStringLiteral("Альфа"), 40, 2, 25.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 25.0, 7, 25.0}}};
        // The second row names category 10, the first row's, as its id_BaseCtg_Goods. Its id_Goods
        // of 101 is what the goods detail has to send as @id_Goods.
        server.tables[QStringLiteral("dsWarePrfLoss")]
            = {QStringLiteral("@id_business;@DateFrom;@DateTo;@id_Oper;@OnlyNotZerro"),
                QStringLiteral("ID I;id_Ctg_Goods I;id_BaseCtg_Goods I;id_Goods I;Name S255;WareProff F;WareLoss F;"
                               "CurProff F;CurLoss F;InvSumm F;RealWareProff F;Rent F"),
                {{1, 10, QVariant(), QVariant(), QStringLiteral("Товары"), 5.0, 0.0, 0.0, 0.0, 20.0, 5.0, 25.0},
                    {2, -1, 10, 101, QStringLiteral("Клей"), 5.0, 0.0, 0.0, 0.0, 20.0, 5.0, 25.0}}};
        // The detail has columns but no rows: the tests look at the calls sent and the columns
        // shown, not at figures.
        server.tables[QStringLiteral("dsPrfLoss")] = {kDetailParams, kDetailFields, {}};
        server.tables[QStringLiteral("dsExtDataDict")]
            = {QStringLiteral("@id_business"), QStringLiteral("Type I;NumPrm I;ParName S50;Visible B"), {}};
    }
    void TearDown() override
    {
        // The hook belongs to the type, not to a dialog, so it outlasts the test that set it. Some
        // hooks capture locals of their test by reference and must not be left behind.
        ExecHook<TCAPrfLoss_Det_Prop>::hook = nullptr;
        // Details opened by an action or by ShowCAPrfLoss_Det are still there at this point; one
        // declared inside a test body has already been destroyed with it.
        qDeleteAll(detailWindows());
        RefWindowTest::TearDown();
    }
};

// Opened empty nothing is read, nor by "Перечитать" without a business; a
// typed operation is read with the selector cleared and its business
// empty; the turnover is cost plus profit.
TEST_F(ResultReportsWindowTest, CounterpartyWindowReadsABusinessOrATypedOperation)
{
    TCAPrfLoss w;
    w.LoadPrfLoss(QVariant());
    w.Button1->click();
    // One take covers both steps above: neither the load with a null business nor the click may
    // have asked for rows.
    EXPECT_TRUE(callsOf(server.take(), QStringLiteral("dsCAPrfLoss")).isEmpty());

    w.LoadPrfLoss(1);
    QStringList calls = callsOf(server.take(), QStringLiteral("dsCAPrfLoss"));
    ASSERT_EQ(calls.size(), 1);
    // The comma right after "@DateFrom=" shows that the start of the period goes out empty here.
    EXPECT_TRUE(calls[0].startsWith(QStringLiteral("dsCAPrfLoss(@id_business=1,@DateFrom=,")))
        << calls[0].toStdString();
    const QModelIndex alpha = nodeNamed(*w.dxDBTreeList1, QStringLiteral("Альфа"));
    ASSERT_TRUE(alpha.isValid());
    EXPECT_EQ(w.dxDBTreeList1->value(alpha, QStringLiteral("TotalS")).toDouble(), 125.0);

    // The typed text and the id to be sent: "12-345" gives the part after the dash, "77" goes as
    // it is, and "abc", which holds no number, gives -1.
    const std::pair<const char*, const char*> typed[] = {{"12-345", "345"}, {"abc", "-1"}, {"77", "77"}};
    for (const auto& [text, id] : typed) {
        w.ceOper->setText(QString::fromUtf8(text));
        w.Button1->click();
        calls = callsOf(server.take(), QStringLiteral("dsCAPrfLoss"));
        ASSERT_EQ(calls.size(), 1) << text;
        EXPECT_TRUE(calls[0].startsWith(QStringLiteral("dsCAPrfLoss(@id_business=-1,"))) << calls[0].toStdString();
        // The closing comma makes the match exact: without it 77 would also accept 770.
        EXPECT_TRUE(calls[0].contains(QStringLiteral("@id_Oper=") + QString::fromLatin1(id) + u','))
            << calls[0].toStdString();
    }
}

// "Перечитать" stands on the same counterparty again.
TEST_F(ResultReportsWindowTest, RereadFindsTheCounterpartyAgain)
{
    TCAPrfLoss w;
    w.LoadPrfLoss(1);
    w.dxDBTreeList1->setCurrent(nodeNamed(*w.dxDBTreeList1, QStringLiteral("Альфа")));
    w.Button1->click();
    EXPECT_EQ(w.dxDBTreeList1->current().data().toString(), QStringLiteral("Альфа"));
    EXPECT_TRUE(w.aDetail->isEnabled());
}

// The goods detail asks no kinds: it reads the window's period and the four
// kinds of the goods tree, without the money and offset columns, and its
// tool bar hides "Анализ" and "Настройка".
TEST_F(ResultReportsWindowTest, GoodsDetailReadsTheWindowsPeriodAndFourKinds)
{
    int asked = 0;
    // Were the dialog run, the hook would accept it and let the detail open, so the count is what
    // tells that it was asked.
    ExecHook<TCAPrfLoss_Det_Prop>::hook = [&asked](TCAPrfLoss_Det_Prop&) {
        ++asked;
        return int(QDialog::Accepted);
    };
    TWarePrfLoss w;
    w.cbFrom->setChecked(true);
    w.dtFrom->setDate(QDate(2026, 1, 1));
    w.dtTo->setDate(QDate(2026, 1, 31));
    w.LoadPrfLoss(1);
    w.dxDBTreeList1->setCurrent(nodeNamed(*w.dxDBTreeList1, QStringLiteral("Клей")));
    ASSERT_TRUE(w.aDetail->isEnabled());
    // Drops the calls made while the window was loading, leaving those of the detail action to be
    // counted.
    server.take();
    w.aDetail->trigger();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    const QStringList calls = callsOf(server.take(), QStringLiteral("dsPrfLoss"));
    ASSERT_EQ(calls.size(), 1);
    // The period covers whole days: 1 January from its first moment, 31 January up to its last
    // millisecond. The Ware and Cur flags are true, the Fin and Off ones false.
    EXPECT_EQ(calls[0].toStdString(),
        "dsPrfLoss(@id_business=1,@DateFrom=2026-01-01T00:00:00.000,@Date=2026-01-31T23:59:59.999,@id_Oper=,"
        "@id_ContrAgent=,@id_Goods=101,@NeedOperData=true,@WareProff=true,@WareLoss=true,@FinProff=false,"
        "@FinLoss=false,@OffProff=false,@OffLoss=false,@CurProff=true,@CurLoss=true)");
    ASSERT_EQ(detailWindows().size(), 1);
    TCAPrfLoss_Det* d = detailWindows().first();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Результат по товарам и группам - Клей"));
    EXPECT_FALSE(d->aAnaliz->isVisible());
    EXPECT_FALSE(d->aSetting->isVisible());
    // The grid has to follow the flags sent: FinProff went as false and has no column, CurLoss
    // went as true and has one.
    QStringList fields;
    for (const GridColumn& c : d->DBGridEh1->model()->columns())
        fields << c.field;
    EXPECT_FALSE(fields.contains(QStringLiteral("FinProff")));
    EXPECT_TRUE(fields.contains(QStringLiteral("CurLoss")));
}

// The kinds dialog refuses an empty choice and stays open; Cancel opens no detail.
TEST_F(ResultReportsWindowTest, KindsDialogRefusesAnEmptyChoiceAndCancelOpensNothing)
{
    bool stayedOpen = false;
    ExecHook<TCAPrfLoss_Det_Prop>::hook = [&](TCAPrfLoss_Det_Prop& dialog) {
        for (QCheckBox* box : dialog.boxes())
            box->setChecked(false);
        dialog.btnOk->click();
        // Read straight after the click: an accepted dialog would already have its result set. The
        // hook then returns Rejected, so the same run also covers Cancel.
        stayedOpen = dialog.result() != QDialog::Accepted;
        return int(QDialog::Rejected);
    };
    TPL_DetailData data;
    InitPLDetailData(data);
    data.id_business = 1;
    data.id_ContrAgent = 40;
    server.take();
    ShowCAPrfLoss_Det(QStringLiteral("Результат"), data, false);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("|Не выбран ни один тип операций")});
    EXPECT_TRUE(detailWindows().isEmpty());
    // The whole call list is checked, not just dsPrfLoss, so a cancelled dialog may have asked the
    // server for nothing at all.
    EXPECT_TRUE(server.take().isEmpty());

    ExecHook<TCAPrfLoss_Det_Prop>::hook = [](TCAPrfLoss_Det_Prop& dialog) {
        // The boxes stand in the order of the flags, WareProff 0, WareLoss 1, FinProff 2. The
        // others stay as the dialog opens them, which is why FinLoss is expected to be true.
        dialog.boxes()[2]->setChecked(false); // "Финансовые, прибыль"
        dialog.btnOk->click();
        return dialog.result();
    };
    ShowCAPrfLoss_Det(QStringLiteral("Результат"), data, false);
    const QStringList calls = callsOf(server.take(), QStringLiteral("dsPrfLoss"));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].contains(QStringLiteral("@id_ContrAgent=40,")));
    EXPECT_TRUE(calls[0].contains(QStringLiteral("@WareLoss=true,@FinProff=false,@FinLoss=true,")))
        << calls[0].toStdString();
}

// A period read again by "Перечитать" keeps its bounds to the millisecond.
TEST_F(ResultReportsWindowTest, DetailRereadKeepsItsPeriod)
{
    // Whole days, bounds inside a day and an open period. The second pair would lose 08:30 and
    // 17:15:05 if the second read kept just the dates.
    const QVariant periods[][2] = {
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 31), QTime(23, 59, 59, 999))},
        {QDateTime(QDate(2026, 1, 1), QTime(8, 30)), QDateTime(QDate(2026, 1, 31), QTime(17, 15, 5))},
        {QVariant(), QVariant()},
    };
    for (const auto& period : periods) {
        TCAPrfLoss_Det d;
        TPL_DetailData data;
        InitPLDetailData(data);
        data.id_business = 1;
        data.DateFrom = period[0];
        data.Date = period[1];
        server.take();
        d.LoadDetail(data);
        d.Button1->click();
        const QStringList calls = callsOf(server.take(), QStringLiteral("dsPrfLoss"));
        // One call comes from LoadDetail and one from the button; comparing their full texts
        // covers the bounds along with the other parameters.
        ASSERT_EQ(calls.size(), 2);
        EXPECT_EQ(calls[1], calls[0]);
    }
}

} // namespace
