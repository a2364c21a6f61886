// The budget rows of an operation and the section and item selector against
// a stand-in server: choosing and detaching items, the stamp of the
// operation id on apply, a refused apply, rows out of every budget for a new
// operation, the copy's new rows, and the selector's answers.

#include "DialogService.h"
#include "ExecModal.h"
#include "RefServerFake.h"
#include "frBJByOper.h"
#include "frBJTree.h"
#include "uBJTreeSel.h"

#include <QTreeWidget>

namespace qrt::test {
namespace {

class BudgetServer : public FakeServer {
public:
    BudgetServer()
    {
        tables.insert(QStringLiteral("dsBJ_ByOper"),
            {QStringLiteral("@id_Oper;@id_business;@id_Oper_OLD"),
                QStringLiteral("id_OperRel AI;id_BJ_Obj AI;NotUse B;id_BJ_Item I;Name S255;BJ_Name S255;id_Oper I"),
                {{5, 501, false, 701, "Продажи", "Год", 57}, {6, 502, true, QVariant(), QVariant(), "Старый", 57}}});
        // Sections 11 > 12 with item 57 "Аренда", account item 58 under 11.
        tables.insert(QStringLiteral("dsBJTree"),
            {QStringLiteral("@id_BJ_Obj;@isDeb;@Mode;@id_Oper;@DateRep"),
                QStringLiteral("OrderNum I;isDeb B;Name S255;id_Acc I;id_ContrAgent I;id_BJ_Tree I;PID I;id_BJ_Item I;"
                               "ExtID I;PlanIn F;PlanDelta F;PlanCorrect F;APlan F;ALevel I;S_Pay F;S_Off F;Trez F;"
                               "isInState B"),
                {{0, true, "Доходы", {}, {}, 11, {}, {}, {}, {}, {}, {}, 10.0, 0, {}, {}, 10.0, {}},
                    {0, true, "Основные", {}, {}, 12, 11, {}, {}, {}, {}, {}, {}, 1, {}, {}, {}, {}},
                    {0, true, "Аренда", {}, {}, {}, 12, 57, {}, {}, {}, {}, {}, 2, {}, {}, {}, {}},
                    {0, true, "Касса", 1101, {}, {}, 11, 58, {}, {}, {}, {}, {}, 1, {}, {}, {}, {}}}});
    }
    DataPacket getRecords(const QString& provider, const ParamList& params) override
    {
        DataPacket p = FakeServer::getRecords(provider, params);
        for (const ProviderParam& param : params)
            if (param.name == u"@id_business" && param.value.toInt() == -1 && provider == u"dsBJ_ByOper")
                p.rows.clear();
        return p;
    }
    ApplyResult applyUpdates(const QString& provider, const ChangePacket& delta, int, const ParamList&) override
    {
        calls << QStringLiteral("apply ") + provider;
        applied = delta;
        ApplyResult r;
        if (!refuse.isEmpty()) {
            r.errorCount = 1;
            r.errors.append({0, refuse});
        }
        return r;
    }
    ChangePacket applied;
    QString refuse;
};

class BudgetFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetServerAccess(&server);
        DialogService::setHandler([this](const DialogRequest& r) {
            boxes << r.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        DialogService::setHandler(nullptr);
        ExecHook<TBJTreeSel>::hook = nullptr;
        SetServerAccess(nullptr);
    }

    // The field of every row, joined by commas (Null as "-").
    static QString column(ClientDataSet& ds, const char* field)
    {
        QStringList out;
        ds.forEachRow([&](const RecordRef& r) {
            const QVariant v = r.value(QString::fromLatin1(field));
            out << (isNullish(v) ? QStringLiteral("-") : v.toString());
        });
        return out.join(u',');
    }

    BudgetServer server;
    QStringList boxes;
};

// "Статья" takes the chosen item and clears NotUse, "Отцепить" clears both,
// a cancel leaves the row; the apply stamps the remembered id into every row,
// calls nothing without a change, and a refusal answers false with the
// server's reason and keeps the changes for a later try.
TEST_F(BudgetFrameTest, ItemChoiceAndApply)
{
    TfBJByOper frame;
    frame.OpenBJByOper(57, 3, -1);
    EXPECT_EQ(server.take(), QStringList("dsBJ_ByOper(@id_Oper=57,@id_business=3,@id_Oper_OLD=-1)"));
    EXPECT_TRUE(frame.ApplyBJByOper(-1));
    EXPECT_TRUE(server.take().isEmpty()) << "nothing changed, nothing sent";

    struct Answer {
        bool ok;
        QVariant position;
        QString name;
    };
    QList<Answer> answers{{true, 703, QStringLiteral("Прочее")}, {false, 9, QStringLiteral("x")}, {true, {}, {}}};
    QStringList asked;
    frame.setItemChooser([&](QVariant& position, QString& name, int budget, int business) {
        asked << QStringLiteral("%1:%2:%3").arg(position.toString()).arg(budget).arg(business);
        const Answer a = answers.takeFirst();
        if (a.ok) {
            position = a.position;
            name = a.name;
        }
        return a.ok;
    });
    frame.cdsBJ.last();
    frame.ChooseItem(); // the second row (no item): "Прочее"
    EXPECT_EQ(column(frame.cdsBJ, "id_BJ_Item"), "701,703");
    EXPECT_EQ(column(frame.cdsBJ, "Name"), "Продажи,Прочее");
    EXPECT_EQ(column(frame.cdsBJ, "NotUse"), "false,false");
    frame.cdsBJ.first();
    frame.ChooseItem(); // cancelled
    frame.ChooseItem(); // "Отцепить"
    EXPECT_EQ(asked, QStringList({"-1:502:3", "-701:501:3", "-701:501:3"}));
    EXPECT_EQ(column(frame.cdsBJ, "id_BJ_Item"), "-,703");
    EXPECT_EQ(column(frame.cdsBJ, "Name"), "-,Прочее");
    EXPECT_EQ(frame.GetBJChangeCount(), 2);

    server.refuse = QStringLiteral("Бюджет \"Чужой\" относится к другому бизнесу");
    EXPECT_FALSE(frame.ApplyBJByOper(-1));
    EXPECT_EQ(frame.LastApplyError(), server.refuse);
    EXPECT_EQ(frame.GetBJChangeCount(), 2);
    server.refuse.clear();
    EXPECT_TRUE(frame.ApplyBJByOper(-1));
    EXPECT_EQ(server.take(), QStringList({"apply dsBJ_ByOper", "apply dsBJ_ByOper"}));
    EXPECT_EQ(column(frame.cdsBJ, "id_Oper"), "57,57");
    EXPECT_EQ(frame.GetBJChangeCount(), 0);
}

// A saved operation keeps its rows; a new one has every row out of its
// budget; a copy turns the source's rows into new rows that keep their
// budget and receive the new operation's id.
TEST_F(BudgetFrameTest, NewOperationsAndCopies)
{
    TfBJByOper frame;
    frame.OpenBJByOper(57, 3, -1);
    frame.SetAllBJNotUse();
    EXPECT_EQ(frame.GetBJChangeCount(), 0);
    frame.OpenBJByOper(-1, 3, -1);
    frame.SetAllBJNotUse();
    EXPECT_EQ(column(frame.cdsBJ, "NotUse"), "true,true");

    frame.OpenBJByOper(-1, 3, 57);
    frame.DuplicateRows();
    server.take();
    EXPECT_TRUE(frame.ApplyBJByOper(88));
    ASSERT_EQ(server.applied.rows.size(), 2);
    for (const auto& row : server.applied.rows)
        EXPECT_EQ(row.kind, ChangeKind::Insert);
    const int obj = frame.cdsBJ.fieldIndex(u"id_BJ_Obj");
    const int oper = frame.cdsBJ.fieldIndex(u"id_Oper");
    EXPECT_EQ(server.applied.rows[0].current[obj]->toInt(), 501);
    EXPECT_EQ(server.applied.rows[1].current[obj]->toInt(), 502);
    EXPECT_EQ(server.applied.rows[1].current[oper]->toInt(), 88);
}

// The selector: item mode takes only a plain item ("Не выбрана статья"
// otherwise, the window stays), section mode with no row answers -2,
// "Отцепить" answers Null; the position on opening selects its row.
TEST_F(BudgetFrameTest, SelectorAnswers)
{
    struct Case {
        const char* name;
        int mode;
        QVariant position; // on opening
        std::function<void(TBJTreeSel&)> act;
        bool result;
        QVariant out;
        QString outName;
        QStringList boxes;
    };
    const auto pressOk = [](TBJTreeSel& d) {
        d.OkClick();
        return d.result();
    };
    int okResult = 0;
    const QList<Case> cases{
        {"item", kBJChooseItem, -57, [&](TBJTreeSel& d) { okResult = pressOk(d); }, true, 57, "Аренда", {}},
        {"section in item mode", kBJChooseItem, 12, [&](TBJTreeSel& d) { okResult = pressOk(d); }, false, 12, {},
            {"Не выбрана статья"}},
        {"account item in item mode", kBJChooseItem, -58, [&](TBJTreeSel& d) { okResult = pressOk(d); }, false, -58, {},
            {"Не выбрана статья"}},
        {"section", kBJChooseSection, 12, [&](TBJTreeSel& d) { okResult = pressOk(d); }, true, 12, "Основные", {}},
        {"no row", kBJChooseSection, -1, [&](TBJTreeSel& d) { okResult = pressOk(d); }, true, -2, "", {}},
        {"detach", kBJChooseItem, -57,
            [&](TBJTreeSel& d) {
                d.DetachClick();
                okResult = QDialog::Rejected;
            },
            true, QVariant(), "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ExecHook<TBJTreeSel>::hook = [&](TBJTreeSel& d) {
            c.act(d);
            return okResult;
        };
        QVariant position = c.position;
        QString name = QStringLiteral("unchanged");
        const bool result = SelectBJTreeItem(position, name, 501, QVariant(), 3, true, c.mode);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(boxes, c.boxes);
        if (result) {
            EXPECT_EQ(position, c.out);
            EXPECT_EQ(name, c.outName);
        } else {
            EXPECT_EQ(position, c.out) << "a cancel leaves the position";
            EXPECT_EQ(name, "unchanged");
        }
    }
}

// Execution total and percentage of a row.
TEST(BudgetTreeFigures, TotalsAndPercent)
{
    EXPECT_EQ(BJExecutionTotal(10.0, QVariant()).toDouble(), 10.0);
    EXPECT_TRUE(isNullish(BJExecutionTotal(QVariant(), QVariant())));
    EXPECT_TRUE(isNullish(BJPercent(0.004, 0.0, 0)));
    EXPECT_DOUBLE_EQ(BJPercent(-0.005, 0.0, 0).toDouble(), 100.0);
    EXPECT_TRUE(isNullish(BJPercent(100.0, 50.0, 4000)));
    EXPECT_DOUBLE_EQ(BJPercent(200.0, 50.0, 0).toDouble(), 75.0);
}

} // namespace
} // namespace qrt::test
