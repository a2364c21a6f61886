// The money editors on the stand-in server: the conversion and debt
// arithmetic, what Initialize shows for each window class and opening, and
// the money editor's input checks.

#include "OperTestSupport.h"
#include "RegistrySettings.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "frCurSelector.h"
#include "frOperCrnCh.h"
#include "frOperFin.h"
#include "frOperFin_FFF.h"
#include "frOperOffset.h"
#include "uFormApi_Oper.h"
#include "uOperCrnCh.h"
#include "uOperFin.h"
#include "uOperFin_FFF.h"
#include "uOperOffset.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>

#include <memory>

namespace qrt::test {
namespace {

// Forward gives sum * r1 / r2 and backward sum * r2 / r1: 100 * 30 / 40 = 75, and 75 * 40 / 30 =
// 100 again. 0.125 and 0.375 are exact in binary, so they are true ties and go to the even
// hundredth, 0.12 and 0.38.
TEST(OffsetArithmetic, ConversionRoundsToHundredthsWithTiesToEven)
{
    struct Case {
        double sum, r1, r2;
        bool forward;
        double result;
    };
    const QList<Case> cases = {
        {100.00, 30, 40, true, 75.00},
        {75.00, 30, 40, false, 100.00},
        {0.125, 1, 1, true, 0.12},
        {0.375, 1, 1, true, 0.38},
        {10.00, 90, 0.6, true, 1500.00}, // 100 yen quoted at 60: 0.6 a yen
        {1000.00, 1, 3, false, 3000.00},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ConvertOffsetSum(c.sum, c.r1, c.r2, c.forward), c.result)
            << c.sum << " " << c.r1 << "/" << c.r2;
    // In both calls the zero rate is the multiplier, not the divisor, so plain arithmetic would
    // quietly give 0. The function has to reject a zero rate on either side itself.
    EXPECT_THROW(ConvertOffsetSum(100, 0, 40, true), std::exception);
    EXPECT_THROW(ConvertOffsetSum(100, 30, 0, false), std::exception);
}

// A positive balance can be offset by an expense and a negative one by an income, which takes its
// absolute value: -80 gives 80. The opposite direction gives no sum. Zero belongs to the income
// side.
TEST(OffsetArithmetic, SumFromTheCounterpartysDebt)
{
    struct Case {
        double balance;
        bool income;
        // An empty optional means the direction doesn't fit the debt, which differs from a fitting
        // debt of 0, as in the {0, true, 0} case.
        std::optional<double> sum;
    };
    const QList<Case> cases = {
        {250, false, 250},
        {250, true, std::nullopt},
        {-80, true, 80},
        {-80, false, std::nullopt},
        {0, true, 0},
        {0, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OffsetSumFromDebt(c.balance, c.income), c.sum) << c.balance << " " << c.income;
}

class OperFinTest : public OperWindowTest {
protected:
    void SetUp() override
    {
        OperWindowTest::SetUp();
        // The factories let calls such as ShowOperOffset create a window by its kind; tests that
        // build a window directly don't need them.
        RegisterOperEditor(OperEditorKind::Fin, [] { return new TOperFin; });
        RegisterOperEditor(OperEditorKind::Offset, [] { return new TOperOffset; });
        RegisterOperEditor(OperEditorKind::CrnCh, [] { return new TOperCrnCh; });
        RegisterOperEditor(OperEditorKind::Fin_FFF, [] { return new TOperFin_FFF; });
        serveHeader({});
        // The yen is quoted per 100 units at 60, that is 0.6 a unit, while the other two are
        // quoted per single unit. Ids 1, 2 and 3 are what the tests pass to SelectCur and
        // PayCurrency.
        server.tables.insert(QStringLiteral("dsCur2"),
            {QStringLiteral("@FastAccess;@AvForPay;@id_Bsn"),
                QStringLiteral("Id_Currency I;Name S30;ShortName S10;FastAccess B;Value I;Rate F;AvForPay B;Base B"),
                {{1, "Рубль", "руб", true, 1, 1.0, true, true}, {2, "Доллар", "USD", true, 1, 90.0, true, false},
                    {3, "Иена", "JPY", true, 100, 60.0, true, false}}});
        // Each entry is "table:id column". The two dictionaries differ in these names alone and
        // share a single row.
        for (const char* list : {"dsFormal:id_FormalDistrib", "dsFunc:id_FuncDistrib"}) {
            const QStringList parts = QString::fromLatin1(list).split(u':');
            server.tables.insert(
                parts[0], {QStringLiteral("@id_Bsn"), parts[1] + QStringLiteral(" I;Name S50"), {{1, "Основное"}}});
        }
        // The table exists but has no rows, so an operation opens without extra parameters.
        server.tables.insert(QStringLiteral("dsExtData_v2"),
            {QStringLiteral("@id_Oper;@id_business"),
                QStringLiteral("id_Oper_ExtData I;id_Oper I;Type I;NumPrm I;ParName S100;Visible B;DigVal F;"
                               "StrVal S100;DateVal DT"),
                {}});
    }

    // Replaces the one header row the server returns for an operation. Fields not named in values
    // come from headerRow, and a window already open keeps its old data until it reloads.
    void serveHeader(const QHash<QString, QVariant>& values)
    {
        server.tables.insert(QStringLiteral("dsOperProp_v2"),
            {QStringLiteral("@id_Oper;@is_Mirr"), QString::fromLatin1(kHeaderFields), {headerRow(values)}});
    }

    // The parameters are initialised first and the id set after, so the flags a test doesn't
    // mention keep their defaults. An id of -1 opens a new operation.
    static TOperParamz params(int id)
    {
        TOperParamz p;
        InitOperParamz(p);
        p.id_Oper = id;
        return p;
    }

    static QString buttons(const TOperEditorWindow& w) { return editorButtons(w); }
};

// An unapproved expense of 150 USD from an account to a representative with a counterparty. Tests
// copy it and override fields, so it must stay a plain valid payment; both objects carry their
// _Main ids, which keeps their labels unmarked.
const QHash<QString, QVariant> kPayment = {{"id_Oper", 5}, {"OperVid", 2}, {"id_business", 1},
    {"BusinessName", "Главный"}, {"id_Acc", 11}, {"SrcName", "Касса"}, {"SrcID_Main", 11}, {"id_Repr", 21},
    {"ReprName", "Петров"}, {"ReprID_Main", 21}, {"id_ContrAgent", 31}, {"ContrAgentName", "ООО Ромашка"},
    {"OperTypeIn", false}, {"Id_CurrencyOper", 2}, {"PriceOper", 150.0}, {"Koeff", 1}, {"Correct", false},
    {"OperNum", "Ф-5"}, {"CreatorFIO", "Сидоров"}, {"DateCreate", QDateTime(QDate(2026, 4, 3), QTime(10, 0))}};

TEST_F(OperFinTest, InitializeOfTheMoneyEditor)
{
    const QVariant visa = QDateTime(QDate(2026, 4, 4), QTime(9, 0));
    // In the buttons text, brackets mean a disabled button and a dash a hidden one: "(OK) -" is an
    // approved or read-only operation, whose OK is disabled and whose visa button is gone.
    struct Case {
        const char* name;
        int id;
        bool copy, correct, readOnlyRights;
        QVariant checkDate;
        QString caption, buttons, type, nature, correctText, comment;
    };
    // The expected type and nature follow from kPayment: OperTypeIn false shows as the expense and
    // Koeff 1 as the profit. The new operation leaves both unselected, so the user has to choose
    // the type.
    const QList<Case> cases = {
        {"new", -1, false, false, false, {}, "Создание финансовой операции", "OK Завизировать", "", "", "Нет", ""},
        {"existing", 5, false, false, false, {}, "Финансовая операция №5", "OK Завизировать", "Расходная операция",
            "Прибыль", "Нет", ""},
        {"approved", 5, false, false, false, visa, "Финансовая операция №5", "(OK) -", "Расходная операция", "Прибыль",
            "Нет", ""},
        {"without the editing right", 5, false, false, true, {}, "Финансовая операция №5, только чтение", "(OK) -",
            "Расходная операция", "Прибыль", "Нет", ""},
        {"copy", 5, true, false, false, visa, "Создание финансовой операции", "OK Завизировать", "Расходная операция",
            "Прибыль", "Нет", ""},
        {"correction", 5, false, true, false, {}, "Создание финансовой операции", "OK Завизировать",
            "Расходная операция", "Прибыль", "Да", "Коррекция операции №Ф-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case keeps one case's visa from leaking into the next.
        QHash<QString, QVariant> row = kPayment;
        row.insert("CheckDate", c.checkDate);
        row.insert("HasViza", !c.checkDate.isNull());
        serveHeader(row);
        // Rights 7 and 16 are granted in every case. Leaving out 2 is what makes the window
        // read-only and adds the suffix to its caption.
        server.rights = {{7, 0}, {16, 0}};
        if (!c.readOnlyRights)
            server.rights.insert({2, 0});
        TOperFin w;
        TOperParamz p = params(c.id);
        p.IsCopy = c.copy;
        p.IsCorrect = c.correct;
        w.Initialize(&owner, p);
        TfOperFin* f = w.fOperFin1;
        EXPECT_EQ(w.windowTitle(), c.caption);
        EXPECT_EQ(buttons(w), c.buttons);
        EXPECT_EQ(f->cbOperTypeIn->currentText(), c.type);
        EXPECT_EQ(f->cbKoef->currentText(), c.nature);
        EXPECT_EQ(f->edCorrect->text(), c.correctText);
        EXPECT_EQ(f->DBMemo1->toPlainText(), c.comment);
        // A copy or a correction is filled from operation 5 but must not keep its id, or saving
        // would change the source instead of adding an operation.
        EXPECT_EQ(w.GetID_Oper(), c.copy || c.correct ? -1 : c.id);
        // An approved operation is locked, but a copy of it is not, since the copy starts without
        // the visa.
        EXPECT_EQ(f->DBEdit2->isReadOnly(), c.readOnlyRights || (!c.checkDate.isNull() && !c.copy));
        if (c.id != -1) {
            EXPECT_EQ(f->DBEdit1->text(), "Касса");
            EXPECT_EQ(f->fCurSelector1->GetCurName().toString(), "USD");
            EXPECT_FALSE(f->CheckBox1->isChecked());
        }
        // The copy case is the telling one: its source row arrives with a visa, which Initialize
        // has to clear. The correction's source has none to begin with.
        if (c.copy || c.correct) {
            EXPECT_TRUE(f->header()->isNull(u"CheckDate"));
            EXPECT_FALSE(f->header()->asBoolean(u"HasViza"));
        }
    }
}

// "Счет" and "Чужой объект" turn bold and red only for an object of another
// database without a record here (an outside representative), never for a
// filled object of this one; the field column keeps its place either way.
TEST_F(OperFinTest, UnmatchedObjectLabels)
{
    server.rights = {{2, 0}, {7, 0}, {16, 0}};
    // Drops both _Main ids, so neither object has a matching record here, then lays the changes
    // over the row. What remains to decide the marking is whether an outside id is present.
    const auto open = [&](const QHash<QString, QVariant>& changes) {
        QHash<QString, QVariant> row = kPayment;
        row.remove("SrcID_Main");
        row.remove("ReprID_Main");
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            row.insert(it.key(), it.value());
        serveHeader(row);
        auto w = std::make_unique<TOperFin>();
        w->Initialize(&owner, params(5));
        return w;
    };
    const auto marked = [](const QLabel* l) { return l->font().bold() && l->styleSheet().contains("red"); };
    const auto local = open({});
    EXPECT_FALSE(marked(local->fOperFin1->lbAcc));
    EXPECT_FALSE(marked(local->fOperFin1->lbRepr));
    // The outside id 77 belongs to the representative, so its label is marked while the account's
    // stays plain.
    const auto outside = open({{"id_Repr_Ex", 77}});
    EXPECT_FALSE(marked(outside->fOperFin1->lbAcc));
    EXPECT_TRUE(marked(outside->fOperFin1->lbRepr));
    // Bold text is wider, so the label needs a reserved width equal in both states, or the fields
    // beside it would shift. The check above 0 proves that a width is really set.
    EXPECT_EQ(local->fOperFin1->lbRepr->minimumWidth(), outside->fOperFin1->lbRepr->minimumWidth());
    EXPECT_GT(local->fOperFin1->lbRepr->minimumWidth(), 0);
}

// The source is a kind 1 operation with a warehouse and no account. Opening it for payment turns
// it into a new kind 2 operation: the counterparty stays, the warehouse is dropped, and sum,
// currency and direction come from the parameters.
TEST_F(OperFinTest, ThePaymentRoadKeepsTheCounterpartyAndTakesTheSumOfTheSource)
{
    QHash<QString, QVariant> ware = kPayment;
    ware.insert("OperVid", 1);
    ware.insert("id_Acc", QVariant());
    ware.insert("SrcName", QVariant());
    ware.insert("id_Warehouse", 41);
    serveHeader(ware);
    TOperFin w;
    TOperParamz p = params(5);
    p.IsPay = true;
    p.IsCopy = true;
    // These three values differ from the source on purpose (150, USD, expense), so the checks can
    // tell the parameters from copied fields.
    p.PayCurrency = 1;
    p.PaySumm = 320.5;
    p.PayTypeIn = true;
    w.Initialize(&owner, p);
    const ClientDataSet& h = *w.fOperFin1->header();
    EXPECT_EQ(w.GetID_Oper(), -1);
    EXPECT_EQ(h.asInteger(u"OperVid"), 2);
    EXPECT_EQ(h.asString(u"ContrAgentName"), "ООО Ромашка");
    EXPECT_TRUE(h.isNull(u"id_Warehouse"));
    EXPECT_DOUBLE_EQ(h.asFloat(u"PriceOper"), 320.5);
    EXPECT_EQ(w.fOperFin1->cbOperTypeIn->currentText(), "Приходная операция");
    // The source has Koeff 1, which would show as the profit; a payment is reset to a settlement
    // with the counterparty.
    EXPECT_EQ(w.fOperFin1->cbKoef->currentText(), "Расчет с контрагентом");
    EXPECT_EQ(w.fOperFin1->fCurSelector1->GetCurName().toString(), "руб");
}

TEST_F(OperFinTest, InitializeOfTheOffsetOpeningBalanceAndRateDifferenceEditors)
{
    // An offset: a new one starts as an expense; "Зачесть сумму тем днем"
    // inverts the direction and keeps the source's day in its own parameters.
    {
        TOperOffset w;
        w.Initialize(&owner, params(-1));
        EXPECT_EQ(w.windowTitle(), "Создание взаимозачетной операции");
        EXPECT_EQ(w.fOperOffset1->cbOperTypeIn->currentText(), "Расходная операция");
        EXPECT_FALSE(w.fOperOffset1->sbForm->isEnabled());
    }
    QHash<QString, QVariant> income = kPayment;
    // The source is made an income so that the inverted direction can be seen: the new offset must
    // come out as an expense.
    income.insert("OperVid", 4);
    income.insert("OperTypeIn", true);
    serveHeader(income);
    {
        TOperOffset w;
        TOperParamz p = params(5);
        p.IsCopy = true;
        p.IsReDate = true;
        w.Initialize(&owner, p);
        const ClientDataSet& h = *w.fOperOffset1->header();
        EXPECT_EQ(w.fOperOffset1->cbOperTypeIn->currentText(), "Расходная операция");
        // The account and the nature aren't carried over: id_Acc is cleared and Koeff goes from 1
        // to 0. The counterparty is kept, as the last check of this block shows.
        EXPECT_TRUE(h.isNull(u"id_Acc"));
        EXPECT_EQ(h.asInteger(u"Koeff"), 0);
        EXPECT_EQ(w.GetID_Oper(), -1);
        // The day is held by the frame itself, apart from the header, and is used when the offset
        // is saved.
        EXPECT_EQ(w.fOperOffset1->reDateDay(), kPayment.value("DateCreate"));
        EXPECT_EQ(w.fOperOffset1->edContrAgent->text(), "ООО Ромашка");
    }
    // The opening balance: only kind 102, transient for the main window.
    QMainWindow main;
    // With a main window installed, this editor takes it as its parent instead of the owner passed
    // to Initialize, yet remains a separate window.
    WindowHost::install(&main, nullptr);
    {
        TOperFin_FFF w;
        // The server still returns the kind 4 header from the block above, and that is what
        // Initialize refuses.
        EXPECT_THROW(w.Initialize(&owner, params(5)), std::exception);
        EXPECT_EQ(w.parentWidget(), &main);
        EXPECT_TRUE(w.isWindow());
    }
    QHash<QString, QVariant> opening = kPayment;
    opening.insert("OperVid", 102);
    opening.insert("ReprName", QVariant());
    opening.insert("id_Repr", QVariant());
    serveHeader(opening);
    {
        TOperFin_FFF w;
        w.Initialize(&owner, params(5));
        EXPECT_EQ(w.windowTitle(), "Финансовая операция №5");
        EXPECT_EQ(w.fOperFin_FFF1->DBEdit1->text(), "Касса"); // SrcName while ReprName is empty
        EXPECT_EQ(buttons(w), "OK Завизировать");
        EXPECT_FALSE(w.btnMark->isHidden());
    }
    // The host must forget the main window before this local object is destroyed at the end of the
    // test.
    WindowHost::install(nullptr, nullptr);
    // The rate difference: amounts read-only, only the comment typed.
    QHash<QString, QVariant> difference = kPayment;
    difference.insert("OperVid", -1);
    serveHeader(difference);
    // The ReadOnly flag changes just one thing here, whether the comment can be typed. Sum,
    // direction and the hidden visa button are the same in both passes.
    for (const bool readOnly : {false, true}) {
        TOperCrnCh w;
        TOperParamz p = params(5);
        p.ReadOnly = readOnly;
        w.Initialize(&owner, p);
        TfOperCrnCh* f = w.fOperCrnCh1;
        EXPECT_EQ(w.windowTitle().startsWith("Курсовая разница"), true);
        EXPECT_EQ(w.btnCancel->text(), "Закрыть");
        EXPECT_TRUE(w.btnVisa->isHidden());
        EXPECT_TRUE(f->DBEdit2->isReadOnly());
        EXPECT_FALSE(f->cbOperTypeIn->isEnabled());
        EXPECT_EQ(f->DBMemo1->isReadOnly(), readOnly);
        // The header has a counterparty too, but this editor puts the account in that place, so
        // both the label and the text must change.
        EXPECT_EQ(f->lbContrAgent->text(), "Счет");
        EXPECT_EQ(f->edContrAgent->text(), "Касса");
    }
}

// Opens a saved income, makes the offset from its menu and saves it at once. The source's day must
// travel from the menu action through the new window to a server call made after the operation has
// received its id.
TEST_F(OperFinTest, AnOffsetOfTheSameSumOnTheSameDayKeepsItsDayUntilItsSave)
{
    QHash<QString, QVariant> income = kPayment;
    income.insert("OperVid", 4);
    income.insert("OperTypeIn", true);
    serveHeader(income);
    // The add call answers 77 as the new operation's id, and any other call answers 1. The 77 must
    // then reappear in the call that replaces the date.
    server.answer
        = [](const QString& member, QVariantList&) { return member == "OP_OperAdd_v2" ? QVariant(77) : QVariant(1); };
    // Returns a list because the source and its offset are open at the same time.
    const auto shown = [] {
        QList<TOperOffset*> list;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<TOperOffset*>(w); e && e->isVisible())
                list << e;
        return list;
    };
    ShowOperOffset(&owner, params(5));
    ASSERT_EQ(shown().size(), 1);
    TOperOffset* source = shown().first();
    auto* advOff = source->findChild<QAction*>("advOff");
    ASSERT_NE(advOff, nullptr);
    advOff->trigger();
    ASSERT_EQ(shown().size(), 2);
    // Qt promises no order for the top-level windows, so the offset is found as the one that isn't
    // the source.
    TOperOffset* offset = shown().last() == source ? shown().first() : shown().last();
    EXPECT_EQ(offset->windowTitle(), "Создание взаимозачетной операции");
    EXPECT_EQ(offset->fOperOffset1->cbOperTypeIn->currentText(), "Расходная операция");
    // Discards the calls recorded while the windows were opening, leaving those made by the save.
    server.take();
    offset->btnOk->click();
    const QStringList calls = server.take();
    EXPECT_TRUE(calls.contains("OP_ReplaceDate_CH(77," + kPayment.value("DateCreate").toString() + ")"))
        << calls.join(u'\n').toStdString();
    // The offset must pass the input checks with what was copied into it, without anything typed.
    EXPECT_TRUE(boxes.filter("Введены").isEmpty()) << boxes.join(u'\n').toStdString();
}

// The cases follow the order of the checks: each failing one supplies enough to get past the
// earlier checks and stops at the next. Moving a check in CheckInput therefore changes which
// message a case gets first.
TEST_F(OperFinTest, TheMoneyEditorsInputChecks)
{
    struct Case {
        const char* name;
        QHash<QString, QVariant> header;
        // The index goes straight into the combo box: 0 is an income, 1 an expense, and -1 clears
        // the choice.
        int type; // -1 none
        QString sum;
        int currency; // 0 none
        bool offset;
        QString offsetSum;
        int offsetCurrency;
        int nature;
        QString box; // "" passes
    };
    const QHash<QString, QVariant> acc = {{"id_Acc", 11}, {"SrcName", "Касса"}};
    QHash<QString, QVariant> repr = acc;
    repr.insert("id_Repr", 21);
    repr.insert("ReprName", "Петров");
    QHash<QString, QVariant> reprCA = repr;
    reprCA.insert("ContrAgentName", "ООО Ромашка");
    // With id_Acc_Ext the other side is another own account, so no counterparty is asked for. In
    // return, an offset in another currency and a profit or cost mark are forbidden.
    QHash<QString, QVariant> twoAcc = acc;
    twoAcc.insert("id_Acc_Ext", 12);
    twoAcc.insert("ReprName", "Банк");
    const QString notAll = "Введены не все данные|";
    // A sum of one space counts as not entered, while text gets its own message with the text
    // quoted. The passing cases use "1 234,50" and "1.11", so both decimal signs are accepted.
    const QList<Case> cases = {
        {"nothing", {}, -1, "", 0, false, "", 0, 0, notAll + "Не выбран тип операции"},
        {"no account", {}, 1, "", 0, false, "", 0, 0, notAll + "Не введен счет"},
        {"no other object", acc, 1, "", 0, false, "", 0, 0, notAll + "Не введен получатель"},
        {"representative without counterparty", repr, 1, "", 0, false, "", 0, 0,
            notAll + "Не определен контрагент у представителя"},
        {"no sum", reprCA, 1, " ", 0, false, "", 0, 0, notAll + "Не введена сумма"},
        {"text for a sum", reprCA, 1, "сто", 0, false, "", 0, 0, notAll + "Неверно введена сумма: сто"},
        {"no currency", reprCA, 1, "100", 0, false, "", 0, 0, notAll + "Не выбрана валюта расчета"},
        {"own accounts offset", twoAcc, 1, "100", 1, true, "", 0, 0,
            "Ошибка!!!|Нельзя зачитывать операцию в другой валюте при переводе денег между своими счетами!"},
        {"no offset sum", reprCA, 1, "100", 1, true, "", 0, 0, notAll + "Не введена сумма"},
        {"no offset currency", reprCA, 1, "100", 1, true, "1,5", 0, 0, notAll + "Не выбрана валюта расчета"},
        {"own accounts profit", twoAcc, 1, "100", 1, false, "", 0, 1,
            "Ошибка!!!|Нельзя помечать операцию как прибыль или затрату при переводе денег между своими счетами!"},
        {"own accounts settlement", twoAcc, 0, "1 234,50", 1, false, "", 0, 0, ""},
        {"offset in another currency", reprCA, 1, "100", 1, true, "1.11", 2, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOperFin w;
        w.Initialize(&owner, params(-1));
        TfOperFin* f = w.fOperFin1;
        ClientDataSet& h = *f->header();
        h.edit();
        // The case's fields are written over the header of a new operation; the visible edits are
        // then filled from the header so that both agree.
        for (auto it = c.header.begin(); it != c.header.end(); ++it)
            h.setValue(it.key(), it.value());
        h.post();
        f->DBEdit1->setText(h.asString(u"SrcName"));
        f->edReprName->setText(h.asString(u"ReprName"));
        f->cbOperTypeIn->setCurrentIndex(c.type);
        f->DBEdit2->setText(c.sum);
        // Zero leaves the selector as Initialize left it, which is how the missing currency cases
        // arise.
        if (c.currency)
            f->fCurSelector1->SelectCur(c.currency);
        f->CheckBox1->setChecked(c.offset);
        f->DBEdit4->setText(c.offsetSum);
        if (c.offsetCurrency)
            f->fCurSelector2->SelectCur(c.offsetCurrency);
        f->cbKoef->setCurrentIndex(c.nature);
        // Boxes raised during the setup must not be taken for the first message of CheckInput.
        boxes.clear();
        EXPECT_EQ(f->CheckInput(), c.box.isEmpty());
        EXPECT_EQ(boxes.value(0), c.box);
        // Holds for the accepted cases as well: once an input check has run, the required fields
        // are painted.
        EXPECT_TRUE(f->paintsRequired());
    }
}

// CheckInput does more than check: on success it writes the controls into the header, which is
// what the save then uses. The values below are read from the header without a save.
TEST_F(OperFinTest, TheStoredControlsOfAnAcceptedOperation)
{
    TOperFin w;
    w.Initialize(&owner, params(-1));
    TfOperFin* f = w.fOperFin1;
    ClientDataSet& h = *f->header();
    h.edit();
    h.setValue(u"id_Acc", 11);
    h.setValue(u"id_Acc_Ext", 12);
    h.post();
    f->DBEdit1->setText("Касса");
    f->edReprName->setText("Банк");
    f->cbOperTypeIn->setCurrentIndex(0);
    f->DBEdit2->setText("1 234,50");
    f->fCurSelector1->SelectCur(2);
    // Fatal on purpose, since after a refused check the header would not hold the values compared
    // below.
    ASSERT_TRUE(f->CheckInput());
    EXPECT_DOUBLE_EQ(h.asFloat(u"PriceOper"), 1234.5);
    EXPECT_EQ(h.asInteger(u"Id_CurrencyOper"), 2);
    EXPECT_EQ(h.asString(u"CurrencyOperShortName"), "USD");
    // Index 0 of the type box is stored as true, an income.
    EXPECT_TRUE(h.asBoolean(u"OperTypeIn"));
    EXPECT_EQ(h.asInteger(u"Koeff"), 0);
    // The offset box is left unticked, so no second currency or sum may be stored.
    EXPECT_TRUE(h.isNull(u"Id_CurrencySys"));
    EXPECT_TRUE(h.isNull(u"SummSys"));
    EXPECT_EQ(h.asInteger(u"OperVid"), 2);
}

// "Доп. функции": what each item allows for a marked, approved payment, the
// items of later subsystems waiting for their services, "Снять визу"
// reloading the window, and "Распечатать" waiting for the documents.
TEST_F(OperFinTest, TheExtraMenuAndThePrintButton)
{
    QHash<QString, QVariant> row = kPayment;
    row.insert("CheckDate", QDateTime(QDate(2026, 4, 4), QTime(9, 0)));
    row.insert("HasViza", true);
    // The -1 stands for a marked operation: the first item offers to remove the mark, and after
    // the reload with 0 it offers to set one.
    row.insert("OperState", -1);
    serveHeader(row);
    TOperFin w;
    w.Initialize(&owner, params(5));
    ASSERT_NE(w.btnAdvMenu, nullptr);
    auto* menu = w.btnAdvMenu->menu();
    // The items are enabled or disabled when the menu is about to show, so the signal is sent by
    // hand before the actions are read. A disabled item is put in brackets.
    const auto state = [&] {
        emit menu->aboutToShow();
        QStringList out;
        for (QAction* a : menu->actions())
            out << (a->isEnabled() ? a->text() : u'(' + a->text() + u')');
        return out.join(u", ");
    };
    // The last three items are disabled because no service is set. The first stays disabled even
    // after the services appear, so its state comes from the operation and not from them.
    EXPECT_EQ(state(),
        "(Снять метку), Снять визу, Копировать, Зачесть сумму тем днем, (Генерировать), "
        "(Взаиморасчеты с контрагентом), (Карточка счета)");
    EXPECT_FALSE(w.sbDocForm->isEnabled());

    QStringList opened;
    Catalogue().services.showReport = [&](const QString& report, const TParamBlnc&, int) { opened << report; };
    Catalogue().services.runOperGeneration = [&](QWidget*, int id) { opened << QStringLiteral("gen %1").arg(id); };
    // No reload is needed: the next showing of the menu finds the services and enables the items.
    EXPECT_EQ(state(),
        "(Снять метку), Снять визу, Копировать, Зачесть сумму тем днем, Генерировать, "
        "Взаиморасчеты с контрагентом, Карточка счета");
    for (const char* name : {"advAPGen", "advBalance", "advCard"})
        menu->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_EQ(opened, QStringList({"gen 5", "ShowBalance_v2", "ShowAccCard_v2"}));
    // The catalogue outlives this test, and the lambdas hold a reference to the local list, so
    // they must be removed before it goes.
    Catalogue().services.showReport = nullptr;
    Catalogue().services.runOperGeneration = nullptr;

    // The visa removed on the server: the window reloads an editable operation.
    row.insert("CheckDate", QVariant());
    row.insert("HasViza", false);
    row.insert("OperState", 0);
    // The new row has to be in place before the action is triggered, because the window reads it
    // again as soon as the visa is removed.
    serveHeader(row);
    // Only the call that removes the visa succeeds; others answer false.
    server.answer = [](const QString& member, QVariantList&) { return QVariant(member == "OP_OperDelCheckDate_v2"); };
    server.take();
    menu->findChild<QAction*>(QStringLiteral("advUnViza"))->trigger();
    EXPECT_TRUE(server.take().contains("OP_OperDelCheckDate_v2(5)"));
    EXPECT_EQ(boxes.last(), "Подтвердите снятие визирования|Снять визирование?");
    EXPECT_TRUE(w.btnOk->isEnabled());
    EXPECT_FALSE(w.fOperFin1->DBEdit2->isReadOnly());
    // "Пометить" has 8 letters, so this also proves the item is enabled: a disabled one would
    // begin with a bracket.
    EXPECT_EQ(state().left(8), "Пометить");
}

// The comment group's height is kept per frame and window class.
TEST_F(OperFinTest, TheCommentHeightComesBack)
{
    // The key joins the frame's and the window's class names, so the same frame in another window
    // class keeps a height of its own.
    const QString key = QString::fromLatin1(kRegRoot) + QStringLiteral("TfOperFinTOperFin");
    // Stored before the window is built, because the height is restored when the window opens.
    RegKey(key).setInteger(QStringLiteral("GroupBox4Height5"), 160);
    {
        TOperFin w;
        w.Initialize(&owner, params(-1));
        w.resize(640, 1400); // room for both panes beyond their least heights
        w.show();
        // Lets the show and layout events run, since the splitter has no real sizes until then.
        QCoreApplication::processEvents();
        // The memo sits in a group, and the group is a pane of the splitter, hence two steps up.
        auto* splitter = qobject_cast<QSplitter*>(w.fOperFin1->DBMemo1->parentWidget()->parentWidget());
        ASSERT_NE(splitter, nullptr);
        const QList<int> sizes = splitter->sizes();
        EXPECT_EQ(sizes.value(0), 160) << sizes.value(1);
        // The total is kept, because a splitter spreads any surplus or shortage over its panes and
        // the first would then not be exactly 170.
        splitter->setSizes({170, sizes.value(0) + sizes.value(1) - 170});
    }
    // Read after the inner block has destroyed the window, by which time the new height must have
    // been stored.
    EXPECT_EQ(LoadRegValue(key, QStringLiteral("GroupBox4Height5")).toInt(), 170);
}

} // namespace
} // namespace qrt::test
