// The account and settlement cards on the real servers and the demo data:
// the demo's dollar account opened from the accounts frame (balances, the
// workbook, an operation opened read-only) and a counterparty's settlement
// card from the counterparty list.

#include "ClientServerTest.h"

#include "Operations.h"
#include "RefData.h"
#include "ReportGrid.h"
#include "Reports.h"
#include "SharedHelpers.h"
#include "SheetReadBack.h"
#include "UserError.h"
#include "XlsxDesktop.h"
#include "frCntrAgentList.h"
#include "frOperFin.h"
#include "uAccCard_v2.h"
#include "uAccsFrame.h"
#include "uBalance_v2.h"
#include "uOperFin.h"

#include <QAction>
#include <QDateEdit>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace qrt;
using namespace qrt::client;

namespace {

using namespace qrt::client::test;

class Cards : public ClientServerTest {
protected:
    // The report and editor windows go before the data module they read through.
    static void closeWindows()
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TReportWindow*>(w) || qobject_cast<TOperFin*>(w))
                windows << w;
        qDeleteAll(windows);
    }

    void TearDown() override
    {
        SetWorkbookOpener(nullptr);
        SetSpreadsheetProbe(nullptr);
        ClientServerTest::TearDown();
    }

    bool start(TDM& dm)
    {
        if (!startClient())
            return false;
        SetupRefData(Catalogue());
        SetupOperations(Catalogue());
        SetupReports(Catalogue());
        SetSpreadsheetProbe([] { return true; });
        SetWorkbookOpener([this](const QString& p) {
            workbook = p;
            return true;
        });
        login(dm, QStringLiteral("admin"), QString::fromUtf8(kAdminPassword));
        return !HasFatalFailure();
    }

    // The demo's dollar account, its business and what a money operation on it needs.
    struct DollarAccount {
        std::string acc, business, dollar, repr;
    };
    DollarAccount dollarAccount()
    {
        DollarAccount a;
        a.acc = scalar("SELECT id_acc::text FROM acc WHERE name = 'Валютный счет USD'");
        a.business = scalar("SELECT id_business::text FROM acc WHERE id_acc = $1::int", {a.acc.c_str()});
        a.dollar = scalar("SELECT id_currency::text FROM currency WHERE isocode = 'USD'");
        a.repr = scalar(
            "SELECT min(id_repr)::text FROM repr WHERE id_business = $1::int AND NOT disabled", {a.business.c_str()});
        PQclear(
            exec("SELECT set_config('qrt.id_user', (SELECT id_user::text FROM users WHERE login = 'admin'), false)"));
        return a;
    }

    // A money operation on the account today at 00:01 in the currency, approved or not; its id.
    std::string addOper(const DollarAccount& a, bool in, const std::string& currency, const char* sum, bool approve)
    {
        const std::string id = scalar(
            "SELECT \"OP_OperAdd_v2\"(p_opervid => 2, p_id_business => $1::int, p_opertypein => $2::boolean, "
            "p_id_currencyoper => $3::int, p_pricefinoper => $4::float8, p_id_acc => $5::int, p_id_repr => $6::int, "
            "p_opcomment => 'карточка')::text",
            {a.business.c_str(), in ? "true" : "false", currency.c_str(), sum, a.acc.c_str(), a.repr.c_str()});
        PQclear(exec(("UPDATE oper SET datecreate = date_trunc('day', localtimestamp) + interval '1 minute' "
                      "WHERE id_oper = "
            + id)
                         .c_str()));
        if (approve)
            scalar("SELECT \"OP_OperSetCheckDate_v2\"($1::int)::text", {id.c_str()});
        return id;
    }

    QString workbook;
};

TEST_F(Cards, DollarAccountFromTheAccountsFrame)
{
    TDM dm;
    const auto closer = qScopeGuard([] { closeWindows(); });
    if (!start(dm))
        return;
    const DollarAccount usd = dollarAccount();
    // 250 dollars in today, approved; an unapproved 40 out that the card leaves out.
    const std::string oper = addOper(usd, true, usd.dollar, "250", true);
    addOper(usd, false, usd.dollar, "40", false);

    TAccsFrame list;
    list.InitAccs(std::stoi(usd.acc), QVariant(), false, true);
    ASSERT_EQ(list.dataSet()->asString(u"Name"), "Валютный счет USD");
    ASSERT_TRUE(list.aA2->isEnabled());
    boxes.clear();
    list.aA2->trigger();
    auto* card = shownWindow<TAccCard_v2>();
    ASSERT_NE(card, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(card->edObjName->text(), "Валютный счет USD");
    EXPECT_EQ(card->windowTitle(), "Карточка счета");

    // One currency pair, the operation's row, the balances above and below.
    const TReportGrid& g = *card->AdvStringGrid1;
    ASSERT_EQ(card->ColModel.CurrencyCount(), 1);
    EXPECT_EQ(g.cellText(1, 4), card->ColModel.GetCurrency(0)->Name);
    EXPECT_EQ(g.cellText(2, 4), "Приход");
    EXPECT_TRUE(g.cellText(3, 1).startsWith("Входящий остаток на ")) << g.cellText(3, 1).toStdString();
    ASSERT_EQ(g.rowCount(), 5 + 1 + 3);
    EXPECT_EQ(card->rowOper(5)->id_Oper, std::stoi(oper));
    EXPECT_EQ(g.cellText(5, 4), "250,00");
    EXPECT_EQ(g.cellText(5, 5), "");
    EXPECT_EQ(g.gridRowHeight(6), 0) << "the totals in the grid are hidden";
    ASSERT_NE(card->FooterGrid, nullptr);
    EXPECT_EQ(card->FooterGrid->cellText(0, 4), "250,00") << "turnover in";
    EXPECT_EQ(card->FooterGrid->cellText(0, 5), "") << "no turnover out";
    // The demo moves no dollars on the account: the approved 250 is all it holds.
    EXPECT_EQ(card->FooterGrid->cellText(1, 4), "250,00") << "closing balance of the account";
    EXPECT_TRUE(card->FooterGrid->cellText(2, 1).startsWith("Исходящий остаток на "));

    // The workbook: title, the header from row 3, the operation's 250 in its column.
    card->aExport->trigger();
    ASSERT_FALSE(workbook.isEmpty()) << boxes.join(" / ").toStdString();
    const QJsonObject sheet = SheetReadBack(workbook, false);
    EXPECT_TRUE(sheet["2,1"].toString().startsWith("Движение по счету Валютный счет USD за период "));
    EXPECT_EQ(sheet["3,2"].toString(), "Тип");
    EXPECT_EQ(sheet["8,5"].toString(), "250");

    // The client's workbook: income 250 with its currency.
    workbook.clear();
    card->aExportSmp->trigger();
    ASSERT_FALSE(workbook.isEmpty()) << boxes.join(" / ").toStdString();
    const QJsonObject client = SheetReadBack(workbook, false);
    EXPECT_EQ(client["1,1"].toString(), "Валютный счет USD (валюта все)");
    bool found = false;
    for (auto it = client.begin(); it != client.end(); ++it)
        if (it.key().endsWith(",4") && it.value().toString() == "250")
            found = true;
    EXPECT_TRUE(found) << QJsonDocument(client).toJson().toStdString();

    // The operation opens read-only in the money editor.
    card->AdvStringGrid1->setCurrentRow(5);
    card->AdvStringGrid1->clicked(card->AdvStringGrid1->currentIndex());
    ASSERT_TRUE(card->aProp->isEnabled());
    card->aProp->trigger();
    auto* editor = shownWindow<TOperFin>();
    ASSERT_NE(editor, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_FALSE(editor->btnOk->isEnabled());
    EXPECT_TRUE(editor->fOperFin1->DBEdit2->isReadOnly());
    editor->close();
}

TEST_F(Cards, SettlementCardFromTheCounterpartyList)
{
    TDM dm;
    const auto closer = qScopeGuard([] { closeWindows(); });
    if (!start(dm))
        return;
    const std::string ca = scalar("SELECT c.id_contragent::text FROM contragent c JOIN oper o ON o.id_repr IN "
                                  "(SELECT id_repr FROM repr WHERE id_contragent = c.id_contragent) "
                                  "WHERE NOT c.isown GROUP BY c.id_contragent ORDER BY count(*) DESC LIMIT 1");
    const std::string name = scalar("SELECT name FROM contragent WHERE id_contragent = $1::int", {ca.c_str()});
    const std::string bsn
        = scalar("SELECT id_business::text FROM contragent WHERE id_contragent = $1::int", {ca.c_str()});
    TfCntrAgentList list;
    list.LoadContrAgents(std::stoi(ca), std::stoi(bsn), QVariant(), QVariant(), QVariant(), false, true);
    ASSERT_EQ(list.currentId().toInt(), std::stoi(ca));
    boxes.clear();
    list.aB2->trigger();
    auto* card = shownWindow<TBalance_v2>();
    ASSERT_NE(card, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_EQ(card->edObjName->text().toStdString(), name);
    EXPECT_TRUE(card->cdsCard.isActive()) << "the counterparty's card is read";
    EXPECT_EQ(card->AdvStringGrid1->cellText(0, 1), "Тип");

    // All of its history: the operation rows add up to the turnover of each currency.
    card->dtFrom->setDate(QDate(2000, 1, 1));
    card->BitBtn2->click();
    ASSERT_GT(card->ColModel.CurrencyCount(), 0);
    const TReportGrid& g = *card->AdvStringGrid1;
    for (int j = 0; j < card->ColModel.CurrencyCount(); ++j) {
        double in = 0;
        for (int r = 5; r < g.rowCount(); ++r)
            if (card->rowOper(r))
                in += TextToFloatAny(g.cellText(r, 4 + 2 * j));
        EXPECT_NEAR(in, card->ColModel.GetCurrency(j)->SummIn.toDouble(), 0.005) << j;
    }
}

// Without a counterparty the window shows its header and reads nothing.
TEST_F(Cards, NoCounterpartyReadsNothing)
{
    TDM dm;
    const auto closer = qScopeGuard([] { closeWindows(); });
    if (!start(dm))
        return;
    boxes.clear();
    Catalogue().services.showReport(
        QStringLiteral("ShowBalance_v2"),
        [] {
            TParamBlnc p;
            InitParamBlnc(p);
            return p;
        }(),
        0);
    auto* card = shownWindow<TBalance_v2>();
    ASSERT_NE(card, nullptr) << boxes.join(" / ").toStdString();
    EXPECT_FALSE(card->cdsCard.isActive());
    EXPECT_EQ(card->AdvStringGrid1->rowCount(), 3);
    EXPECT_EQ(card->AdvStringGrid1->cellText(0, 2), "Дата");
    try {
        ShowReportByName(QStringLiteral("ShowNoSuchReport"), {}, 0);
        FAIL() << "no message";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Неизвестный отчет: ShowNoSuchReport");
    }
}

// An account moving two currencies: a pair of columns ("Приход", "Расход")
// per currency in the order of their names, each amount in its currency's
// side; then the optional columns the user keeps, in his order, and a hidden
// one neither shown nor read.
TEST_F(Cards, ColumnsPerCurrencyAndOptionalColumns)
{
    TDM dm;
    const auto closer = qScopeGuard([] { closeWindows(); });
    if (!start(dm))
        return;
    const DollarAccount usd = dollarAccount();
    const std::string& dollar = usd.dollar;
    const std::string rouble
        = scalar("SELECT id_currency::text FROM business WHERE id_business = $1::int", {usd.business.c_str()});
    const int dollarsIn = std::stoi(addOper(usd, true, dollar, "250", true));
    const int roublesOut = std::stoi(addOper(usd, false, rouble, "100", true));
    // The currencies' short names in the order of their names.
    const std::string order = scalar("SELECT string_agg(coalesce(shortname, name), '|' ORDER BY name) FROM currency "
                                     "WHERE id_currency IN ($1::int, $2::int)",
        {dollar.c_str(), rouble.c_str()});
    const QStringList names = QString::fromStdString(order).split(u'|');

    TParamBlnc p;
    InitParamBlnc(p);
    p.id_Acc = std::stoi(usd.acc);
    ShowReportByName(QStringLiteral("ShowAccCard_v2"), p, 0);
    auto* card = shownWindow<TAccCard_v2>();
    ASSERT_NE(card, nullptr) << boxes.join(" / ").toStdString();
    // The user hides the comment and puts the balance first.
    TGridDate& model = card->ColModel;
    for (TColObj* c : model.columns()) {
        if (c->Name == "OpComment")
            c->Visible = false;
        if (c->Name == "TotalRez")
            c->ColNum = 0;
    }
    model.RebuildVisible();
    model.SaveToRegistry(card->modelKey());
    card->BitBtn2->click();

    const TReportGrid& g = *card->AdvStringGrid1;
    ASSERT_EQ(model.CurrencyCount(), 2);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(g.cellText(1, 4 + 2 * j), names[j]) << j;
        EXPECT_EQ(g.cellText(2, 4 + 2 * j), "Приход") << j;
        EXPECT_EQ(g.cellText(2, 5 + 2 * j), "Расход") << j;
    }
    const int dollarCol = model.GetCurrency(0)->Key == std::stoi(dollar) ? 4 : 6;
    const int roubleCol = 10 - dollarCol;
    const int dollarRow = card->findOperRow(dollarsIn);
    const int roubleRow = card->findOperRow(roublesOut);
    ASSERT_GE(dollarRow, 5);
    ASSERT_GE(roubleRow, 5);
    EXPECT_EQ(g.cellText(dollarRow, dollarCol), "250,00");
    EXPECT_EQ(g.cellText(dollarRow, dollarCol + 1), "");
    EXPECT_EQ(g.cellText(dollarRow, roubleCol), "");
    EXPECT_EQ(g.cellText(roubleRow, roubleCol), "");
    EXPECT_EQ(g.cellText(roubleRow, roubleCol + 1), "100,00");

    // The optional columns follow the pairs as the model keeps them.
    QStringList shown;
    for (int c = 8; c < g.columnCount(); ++c)
        shown << g.cellText(0, c);
    QStringList kept;
    for (int k = 0; k < model.VisibleCount(); ++k)
        kept << model.GetVisibleColumn(k)->Caption;
    EXPECT_EQ(shown, kept);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "Баланс");
    EXPECT_FALSE(shown.contains("Комментарий"));
    EXPECT_TRUE(shown.contains("Представитель"));
    EXPECT_FALSE(card->cdsCard.paramValue(u"@OpComment").toBool());
    EXPECT_TRUE(isNullish(card->cdsCard.recordAt(card->cdsCard.recordCount() - 1).value(u"OpComment")))
        << "a hidden text is not read";
}

// A user without the card's right gets no window, only the message that
// names the right.
TEST_F(Cards, NoRightNoWindow)
{
    TDM dm;
    const auto closer = qScopeGuard([] { closeWindows(); });
    if (!startClient())
        return;
    SetupReports(Catalogue());
    PQclear(exec("DELETE FROM group_right WHERE id_func IN (2001, 2002) AND id_group = "
                 "(SELECT id_group FROM user_group WHERE name = 'Менеджеры')"));
    loginAsManager(dm);
    if (HasFatalFailure())
        return;
    struct Case {
        const char* report;
        const char* right;
    };
    const Case cases[] = {{"ShowAccCard_v2", "Карточка счета"}, {"ShowAccCard", "Карточка счета"},
        {"ShowAccCard_Adv", "Карточка счета"}, {"ShowAccCard_Adv_v2", "Карточка счета"},
        {"ShowBalance_v2", "Расчет с контрагентом"}, {"ShowBalance", "Расчет с контрагентом"}};
    for (const Case& c : cases) {
        boxes.clear();
        TParamBlnc p;
        InitParamBlnc(p);
        EXPECT_THROW(ShowReportByName(QString::fromLatin1(c.report), p, 0), SilentAbort) << c.report;
        EXPECT_EQ(shownWindow<TReportWindow>(), nullptr) << c.report;
        EXPECT_EQ(boxes,
            QStringList{
                QStringLiteral("Нет прав!!! | У вас нет прав на операцию \"%1\"").arg(QString::fromUtf8(c.right))})
            << c.report;
    }
}

} // namespace
