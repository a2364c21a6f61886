// The operation form interface: the server action and the change message of
// each modal result, the openers' rights, the immediate approval, the
// revisions dialog and the data sheet.

#include "ClientConfig.h"
#include "ExecModal.h"
#include "OperTestSupport.h"
#include "frOperOldData.h"
#include "uChange.h"
#include "uFormApi_Oper.h"
#include "uOperEmpty.h"

#include <QApplication>
#include <QTableWidget>

namespace qrt::test {
namespace {

// Runs the operation form's functions against a scripted server and compares what they leave
// behind: the server calls as text, the message boxes, the errors and the messages posted to the
// owner window. Each test sets the server's answer or rights first, acts, then reads the records.
// take() hands over the calls or posts gathered since the last read, while boxes and errors are
// plain lists that a test clears itself when it needs a fresh start.
class OperFormApiTest : public OperWindowTest {
protected:
    // A money operation header, complete for a visa.
    void header(const QVariant& checkDate, int operState)
    {
        // Only the check date and the state vary between cases; the null representative, warehouse
        // and contractor do not keep the visa from being offered.
        makeRow(head,
            {{"OperVid I", 2}, {"id_business I", 1}, {"BusinessName S50", QStringLiteral("Главный")},
                {"OperTypeIn B", true}, {"id_Repr I", QVariant()}, {"id_Warehouse I", QVariant()},
                {"ContrAgentName S50", QVariant()}, {"ReprName S255", QVariant()}, {"CheckDate DT", checkDate},
                {"OperState I", operState}});
    }

    ClientDataSet head;
};

// Each case feeds one modal result to DoOperAction and checks four effects together: the call
// sent, the box shown, the message posted and the returned flag.
TEST_F(OperFormApiTest, EachModalResultCallsTheServerShowsItsRefusalAndTellsTheOwner)
{
    // A non-null check date makes the operation an approved one. The same Yes result then removes
    // the visa instead of setting it, and Ok no longer asks for one.
    const QVariant visa = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
    struct Case {
        const char* name;
        OperResult result;
        QVariant checkDate;
        // The No result toggles this value: 0 sends -1 to the server, and -1 sends 0.
        int operState;
        // When false, Ok tells the owner about the change without offering the visa, even though
        // the check date is null.
        bool visaAllowed;
        // The reply to every server call of the case. 1 is taken as success; -1 counts as a
        // refusal, and so does 0 when a visa is removed.
        QVariant answer;
        // A non-zero value makes the owner receive the negated id: with 3, operation 5 is posted
        // as -5.
        int markNo;
        // Sets both the global switch and the IsCopy parameter; with them on, the owner is sent
        // the source's id 9 instead of 5.
        bool stayOnCopy;
        // A null argument prints as nothing, so "(5,)" is the id 5 followed by a null.
        QStringList calls;
        QString box;
        // Message number and operation id: 1041 follows a deletion, 1037 the other changes. The
        // list is empty when the server refused.
        QStringList posted;
    };
    const QList<Case> cases = {
        {"delete", OperResult::Ignore, {}, 0, true, 1, 0, false, {"OP_OperDel(5)"}, {}, {"1041:5"}},
        {"delete refused", OperResult::Ignore, {}, 0, true, -1, 0, false, {"OP_OperDel(5)"},
            "Произошла ошибка при удалении операции|Ошибка при удалении", {}},
        {"visa set", OperResult::Yes, {}, 0, true, 1, 0, false, {"OP_OperSetCheckDate_v2(5,)"}, {}, {"1037:5"}},
        {"visa refused", OperResult::Yes, {}, 0, true, -1, 0, false, {"OP_OperSetCheckDate_v2(5,)"},
            "Произошла ошибка при визировании операции|Ошибка при визировании", {}},
        {"visa removed", OperResult::Yes, visa, 0, true, 1, 0, false, {"OP_OperDelCheckDate_v2(5)"}, {}, {"1037:5"}},
        {"visa removal refused", OperResult::Yes, visa, 0, true, 0, 0, false, {"OP_OperDelCheckDate_v2(5)"},
            "Произошла ошибка при снятии визы|Ошибка при снятии визы", {}},
        {"mark", OperResult::No, {}, 0, true, 1, 0, false, {"OP_OperSetOperState_v2(5,-1)"}, {}, {"1037:5"}},
        {"unmark", OperResult::No, {}, -1, true, 1, 0, false, {"OP_OperSetOperState_v2(5,0)"}, {}, {"1037:5"}},
        {"mark refused", OperResult::No, {}, 0, true, -1, 0, false, {"OP_OperSetOperState_v2(5,-1)"},
            "Произошла ошибка|Произошла ошибка", {}},
        {"ok asks the visa", OperResult::Ok, {}, 0, true, 1, 0, false, {"OP_OperSetCheckDate_v2(5,)"},
            "Завизировать операцию?|Данные по операции введены полностью.\r\nЗавизировать операцию?", {"1037:5"}},
        {"ok without the amount check", OperResult::Ok, {}, 0, false, 1, 0, false, {}, {}, {"1037:5"}},
        {"ok of an approved one", OperResult::Ok, visa, 0, true, 1, 0, false, {}, {}, {"1037:5"}},
        {"marked list gets the negated id", OperResult::No, {}, 0, true, 1, 3, false, {"OP_OperSetOperState_v2(5,-1)"},
            {}, {"1037:-5"}},
        {"a copy keeps the journal on its source", OperResult::Ok, {}, 0, false, 1, 0, true, {}, {}, {"1037:9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        header(c.checkDate, c.operState);
        // The lambda holds the case by reference, so it has to be replaced on each pass before the
        // action runs.
        server.answer = [&](const QString&, QVariantList&) { return c.answer; };
        Switches().FStayHere_Copy = c.stayOnCopy;
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = 5;
        p.MarkNo = c.markNo;
        p.IsCopy = c.stayOnCopy;
        // Filled in for every case, so the rows expecting 5 also show that the source id is
        // ignored unless the operation is a copy.
        p.id_OperSrc = 9;
        const bool done = DoOperAction(&owner, &head, p, c.result, c.visaAllowed);
        EXPECT_EQ(server.take(), c.calls);
        // Boxes are joined with '#', so a second, unexpected box would break the match, and an
        // empty string means that none was shown.
        EXPECT_EQ(boxes.join(u'#'), c.box);
        EXPECT_EQ(owner.take(), c.posted);
        // The result is true exactly when the owner was told: a refused deletion posts nothing and
        // returns false.
        EXPECT_EQ(done, !c.posted.isEmpty());
        boxes.clear();
    }
}

TEST_F(OperFormApiTest, ANewOrCopiedOperationNeedsTheKindsRightAnExistingOneOpensWithout)
{
    serveEmptyOperations(server, emptyOperation(12));
    server.rights = {{7, 0}}; // viewing only
    // Returns false when the opener is stopped by an error or refusal that ActionGuard catches,
    // and true when it runs to its end.
    const auto openWith = [&](int id, bool copy) {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = id;
        p.IsCopy = copy;
        return ActionGuard::run([&] { ShowOperEmpty(&owner, p); });
    };
    const auto editors = [] {
        int n = 0;
        // Hidden windows are left out, as an editor that was closed or never shown may still be
        // among the top-level widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            n += qobject_cast<TOperEmpty*>(w) && w->isVisible();
        return n;
    };
    // The id -1 asks for a new operation. The copy below names the existing operation 12 and is
    // refused all the same.
    EXPECT_FALSE(openWith(-1, false));
    EXPECT_FALSE(openWith(12, true));
    EXPECT_EQ(boxes,
        QStringList({"Нет прав!!!|У вас нет прав на эту операцию", "Нет прав!!!|У вас нет прав на эту операцию"}));
    EXPECT_EQ(editors(), 0);
    // Same id and same rights as the refused copy; only the copy flag differs.
    EXPECT_TRUE(openWith(12, false));
    EXPECT_EQ(editors(), 1);

    // A kind whose editor is not built says so.
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = 3;
    errors.clear();
    EXPECT_FALSE(ActionGuard::run([&] { ShowOperFin(&owner, p); }));
    EXPECT_EQ(errors, QStringList("Редактор операций этого вида недоступен"));
}

TEST_F(OperFormApiTest, ImmediateApprovalSavesAndApprovesUnseen)
{
    serveEmptyOperations(server, emptyOperation(12));
    server.answer = [](const QString&, QVariantList&) { return QVariant(1); };
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = 12;
    p.IsVisaNow = true;
    ShowOperEmpty(&owner, p);
    // Kept in a variable because two checks need the list and a second take() would come back
    // empty.
    const QStringList calls = server.take();
    EXPECT_TRUE(calls.contains("OP_EmptyEdit(12,1,,Д-1,Описание,1,,)")) << calls.join(u'\n').toStdString();
    // The approval has to be the last call, so that the visa lands on the data already saved.
    EXPECT_EQ(calls.last(), "OP_OperSetCheckDate_v2(12,)");
    EXPECT_EQ(owner.take(), QStringList("1037:12"));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<IOper*>(w) && w->isVisible());

    // Without the visa right the editor refuses at once and is freed.
    server.rights = {{1, 0}, {7, 0}};
    // The parameters still ask for immediate approval; only the rights have changed.
    ShowOperEmpty(&owner, p);
    // The exact match also proves that the successful approval before it showed no box.
    EXPECT_EQ(boxes, QStringList("!!!|Невозможно завизировать операцию"));
    EXPECT_TRUE(server.take().filter("OP_Oper").isEmpty());
}

TEST_F(OperFormApiTest, TheRevisionsDialogAcceptsRejectsOrDecidesNothing)
{
    server.tables.insert(QStringLiteral("dsOperProp"),
        {QStringLiteral("@id_Oper"),
            QStringLiteral("BusinessName S50;OperVid I;DateLocal DT;TypeName S30;Correct B;SrcName S50;SrcID_Main I;"
                           "ReprName S255;ReprID_Main I;ReprWHName S50;ReprWHID_Main I;WareName S255;WareID_Main I;"
                           "AmountOper F;MeasureName S10;PriceOper F;CurrencyOperShortName S10;PriceInv F;"
                           "CurrencyInvShortName S10;SummOper F;SummSys F;CurrencySysShortName S10;CreatorFIO S152;"
                           "Imp_PayBasic S1000;AccInv_PayAssignment S1000;Contract S1000"),
            {{QStringLiteral("Главный"), 0, QDateTime(QDate(2026, 3, 2), QTime(10, 0)), QStringLiteral("Приход"), false,
                {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("Иванов"), {}, {},
                {}}}});
    struct Case {
        int button;
        QVariant answer;
        QStringList calls;
        bool result;
    };
    const QList<Case> cases = {
        {1, 1, {"OP_OperGetEditID(12)", "OP_DoOk(77)"}, true},
        {2, 1, {"OP_OperGetEditID(12)", "OP_DoCancel(77)"}, true},
        {7, 1, {"OP_OperGetEditID(12)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The lookup turns operation 12 into revision 77, and the decision must carry 77, not 12.
        // The case's answer goes to the other calls.
        server.answer = [&](const QString& member, QVariantList&) {
            return member == "OP_OperGetEditID" ? QVariant(77) : c.answer;
        };
        // Stands in for the user: it inspects the filled dialog, then returns the modal result,
        // where 1 accepts, 2 rejects and 7 decides nothing.
        ExecHook<TChangeOper>::hook = [&](TChangeOper& d) {
            EXPECT_EQ(d.fDataNew->grid()->item(1, 1)->text(), "Главный");
            return c.button;
        };
        EXPECT_EQ(ShowChangeOper(12), c.result);
        EXPECT_EQ(server.take().filter("OP_"), c.calls);
    }
    // A refused decision says so; no revision is said too, and nothing is sent.
    server.answer = [](const QString& member, QVariantList&) {
        // The lookup still succeeds, so the refusal hits the decision itself.
        return member == "OP_OperGetEditID" ? QVariant(77) : QVariant(-1);
    };
    ExecHook<TChangeOper>::hook = [](TChangeOper&) { return 1; };
    EXPECT_FALSE(ActionGuard::run([] { ShowChangeOper(12); }));
    EXPECT_EQ(errors, QStringList("Не удалось принять изменения операции"));
    server.answer = [](const QString&, QVariantList&) { return QVariant(); };
    // Drops the calls of the refused decision, so that the last check sees only the new lookup.
    server.take();
    EXPECT_FALSE(ShowChangeOper(12));
    EXPECT_EQ(boxes.last(), "Редакции операций|У операции нет ожидающих редакций");
    EXPECT_EQ(server.take().filter("OP_"), QStringList("OP_OperGetEditID(12)"));
    // The hook is static and would otherwise stay in force for later tests.
    ExecHook<TChangeOper>::hook = nullptr;
}

TEST_F(OperFormApiTest, TheDataSheetNamesTheRowsOfEachKindAndMarksObjectsWithoutMainRecords)
{
    struct Case {
        int kind;
        // A null here means the representative has no main record, which marks its row on the
        // sheet.
        QVariant reprMain;
        QStringList rows;
        // Row numbers as in the grid, where the data starts at 1: in the financial case the
        // representative is the seventh row, hence 7.
        QList<int> marked;
    };
    // All kinds get nearly the same record, so the differences come from the kind. "Касса" is
    // labelled as an account, a warehouse or not at all, and the empty kind leaves out the sum.
    // Blank or null texts give no row, yet the warehouse kind shows a null unit cost as "не
    // задано".
    const QList<Case> cases = {
        {0, 4,
            {"Бизнес=Главный", "Вид=Пустая", "Дата создания=02.03.2026 10:00", "Тип=Приход", "=Касса",
                "Представитель=Петров", "Создал=Иванов", "Договор=Д-1"},
            {}},
        {2, QVariant(),
            {"Бизнес=Главный", "Вид=Финансовая", "Дата создания=02.03.2026 10:00", "Тип=Приход", "Коррекция=Нет",
                "Счет=Касса", "Представитель=Петров", "Сумма=12,5 руб", "Создал=Иванов", "Договор=Д-1"},
            {7}},
        {1, 4,
            {"Бизнес=Главный", "Вид=Складская", "Дата создания=02.03.2026 10:00", "Тип=Приход", "Коррекция=Нет",
                "Склад=Касса", "Представитель=Петров", "Кол-во=2,5 кг", "за единицу=5 руб",
                "Себестоимость единицы=\"не задано\" руб", "Сумма=12,5 руб", "Создал=Иванов", "Договор=Д-1"},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ClientDataSet data;
        makeRow(data,
            {{"BusinessName S50", "Главный"}, {"OperVid I", c.kind},
                {"DateLocal DT", QDateTime(QDate(2026, 3, 2), QTime(10, 0))}, {"TypeName S30", "Приход"},
                {"Correct B", false}, {"SrcName S50", "Касса"}, {"SrcID_Main I", 3}, {"ReprName S255", "Петров"},
                {"ReprID_Main I", c.reprMain}, {"ReprWHName S50", QVariant()}, {"ReprWHID_Main I", QVariant()},
                {"WareName S255", QVariant()}, {"WareID_Main I", QVariant()}, {"AmountOper F", 2.5},
                {"MeasureName S10", "кг"}, {"PriceOper F", 5.0}, {"CurrencyOperShortName S10", "руб"},
                {"PriceInv F", QVariant()}, {"CurrencyInvShortName S10", "руб"}, {"SummOper F", 12.5},
                {"SummSys F", QVariant()}, {"CurrencySysShortName S10", QVariant()}, {"CreatorFIO S152", "Иванов"},
                {"Imp_PayBasic S1000", "  "}, {"AccInv_PayAssignment S1000", QVariant()}, {"Contract S1000", "Д-1"}});
        TfOperOldData sheet;
        sheet.FillFromDataSet(data);
        QStringList rows;
        QList<int> marked;
        for (int r = 1; r < sheet.grid()->rowCount(); ++r) {
            rows << sheet.grid()->item(r, 0)->text() + u'=' + sheet.grid()->item(r, 1)->text();
            if (sheet.isMarked(r))
                marked << r;
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(marked, c.marked);
    }
}

} // namespace
} // namespace qrt::test
