// Posting rules through the data module as the client's windows call them:
// rules, conditions, templates and sums written by their members, the
// proposals read through "dsDoFilter" and compared with sums worked out
// here, refusals that write nothing, and a generation that runs once.

#include "MemberTestBase.h"
#include "PacketCodec.h"
#include "ProviderCatalog.h"
#include "QortAssembly.h"

#include <map>
#include <set>

using namespace qrt;
using namespace qrt::server;
using qrt::test::MemberTestBase;

namespace {

// Business 101 (roubles; dollars at 90) with two accounts, a warehouse, goods
// (6101 also sold in tens), counterparty Альфа, named constants НДС = 20 and
// Сто = 100. Source operations: 1001 incoming money on Касса from Альфа,
// 1234.56 with 1000.00 offset; 1002 a warehouse operation with 3 tens of
// 6101 and 2.5 of 6102 (32.5 in base units); 1003 money in dollars, 100.
// "user" holds right 2009 and the operation rights, "plain" only right 2.
const char* const kFixture = R"sql(
INSERT INTO currency (id_currency, id_bsn, name, shortname, base) VALUES (11, NULL, 'Рубль', 'руб', true);
INSERT INTO currency (id_currency, id_bsn, name, shortname, value, rate) VALUES (12, NULL, 'Доллар', '$', 1, 90);
INSERT INTO business (id_business, name, id_currency) VALUES (101, 'Бизнес 1', 11);
INSERT INTO users (id_user, login, password, lastname) VALUES
    (201, 'user', crypt('Пароль', gen_salt('bf')), 'Правилов'),
    (202, 'plain', crypt('Пароль', gen_salt('bf')), 'Простов');
INSERT INTO user_group (id_group, name) VALUES (301, 'g1'), (302, 'g2');
INSERT INTO user_group_member (id_group, id_user) VALUES (301, 201), (302, 202);
INSERT INTO group_right (id_group, id_business, id_func)
SELECT 301, 101, f FROM unnest(ARRAY[1, 2, 4, 16, 17, 18, 2009]) f;
INSERT INTO group_right (id_group, id_business, id_func) VALUES (302, 101, 2);
INSERT INTO acc (id_acc, id_business, name) VALUES (1101, 101, 'Касса'), (1102, 101, 'Банк');
INSERT INTO warehouse (id_warehouse, id_business, name) VALUES (2101, 101, 'Склад');
INSERT INTO contragent (id_contragent, id_business, name) VALUES (4101, 101, 'Альфа');
INSERT INTO repr (id_repr, id_contragent, id_business, name) VALUES (5101, 4101, 101, 'Альфа');
INSERT INTO measure (id_measure, name, shortname) VALUES (7001, 'Штука', 'шт'), (7002, 'Десяток', 'дес');
INSERT INTO ctg_goods (id_ctg_goods, id_business, name) VALUES (6001, 101, 'Товары');
INSERT INTO goods (id_goods, id_ctg_goods, name, id_measure) VALUES
    (6101, 6001, 'Гвозди', 7001), (6102, 6001, 'Шурупы', 7001), (6103, 6001, 'Болты', 7001);
INSERT INTO goods_measure (id_goods, id_measure, koef) VALUES (6101, 7002, 10);
INSERT INTO ap_cnstitem (id_cnstitem, id_business, name, val) VALUES (9001, 101, 'НДС', 20), (9002, 101, 'Сто', 100);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_acc, id_repr, id_currencyoper,
                  priceoper, id_currencysys, summsys, dig1, str1, opcomment, checkdate, id_userchecker)
VALUES (1001, '2026-03-01', 2, 101, true, 1101, 5101, 11, 1234.56, 11, 1000, 7.5, 'Аренда', 'коммент',
        '2026-03-01', 201);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_warehouse, id_repr, id_currencyoper)
VALUES (1002, '2026-03-01', 1, 101, true, 2101, 5101, 11);
INSERT INTO oper_ware (id_oper, id_goods, id_measure, amountoper, priceoper) VALUES
    (1002, 6101, 7002, 3, 10), (1002, 6102, NULL, 2.5, 4);
INSERT INTO oper (id_oper, datecreate, opervid, id_business, opertypein, id_acc, id_currencyoper, priceoper,
                  id_currencysys, summsys)
VALUES (1003, '2026-03-01', 2, 101, true, 1102, 12, 100, 12, 100);
SELECT set_config('qrt.id_user', '201', false);
)sql";

// The helpers build a posting rule from the top down: rule() saves the header, item() adds a
// template to it, summ() adds a sum to the template, and each returned id is the input of the
// next. proposals() then reads what the server would create for a source operation. Writing goes
// through the members and reading through a provider, so both ends of the client's path are
// covered.
class PostingRuleMembersTest : public MemberTestBase {
protected:
    PostingRuleMembersTest()
        : MemberTestBase(kFixture)
    {
    }

    void SetUp() override
    {
        MemberTestBase::SetUp();
        if (!ready())
            return;
        registerFamilies();
        // Logs in as the user who holds right 2009, which changing rules needs; the test of
        // refusals changes the login itself.
        login("user", "Пароль");
    }

    // The arguments of a member by name; the others Empty.
    static QVariantList arguments(const char* member, const QList<std::pair<std::string, QVariant>>& values)
    {
        // The name must be that of a declared member, as the pointer is used at once. Taking
        // positions from the declaration keeps the tests independent of the order of long argument
        // lists.
        const MemberDecl* d = findMember(std::string_view(member));
        QVariantList args(qsizetype(d->args.size()));
        for (const auto& [name, value] : values) {
            const int i = d->argIndex(name);
            EXPECT_GE(i, 0) << name;
            args[i] = value;
        }
        return args;
    }

    // A new rule of business 101 as the rule editor saves it.
    int rule(const QString& name, const QList<std::pair<std::string, QVariant>>& header = {})
    {
        // The id -1 asks for a new rule. The caller's fields come after the three basic ones, and
        // arguments() lets a later value replace an earlier one of the same name.
        QList<std::pair<std::string, QVariant>> v{{"id_AP_Obj", -1}, {"id_business", 101}, {"AName", name}};
        v.append(header);
        return callInt("AP_ObjEdit", arguments("AP_ObjEdit", v));
    }

    // A new template of a rule: kind, incoming, own object and other object as
    // in the source, nature as in the source.
    int item(int rule, const QString& name, int kind = 2)
    {
        const int id = callInt("AP_ObjItemEdit", {-1, rule, kind, true, false, name});
        // Each key writes one parameter row of the template and must answer 1. The expectation is
        // not fatal, so the id is returned even when one of them fails.
        for (int key : {1, 2, 6, 7, 8, 9, 3, 4})
            EXPECT_EQ(callInt("AP_OperAdd", {key, id, 0, QVariant(), QVariant()}), 1);
        return id;
    }

    // A sum row: the named formula arguments, currency as in the source.
    int summ(int item, bool sys, const QList<std::pair<std::string, QVariant>>& formula)
    {
        QList<std::pair<std::string, QVariant>> v{{"id_ObjItemSumm", -1}, {"id_ObjItem", item}, {"isSys", sys},
            {"Summ_Type", 1}, {"inPercent", false}, {"Currency_Type", 0}, {"Summ_UseSys", false}};
        // A value from the caller replaces the default of the same name instead of following it,
        // so each argument is present once in the list. This is how a case turns Summ_Type from 1
        // into 0 or switches to the offset sum.
        for (const auto& f : formula) {
            bool replaced = false;
            for (auto& e : v)
                if (e.first == f.first) {
                    e.second = f.second;
                    replaced = true;
                }
            if (!replaced)
                v.append(f);
        }
        // A saved row answers with a positive id. Callers assert that and print the log, where the
        // reason for a failure can be read.
        return call("AP_ObjItemSummAdd", arguments("AP_ObjItemSummAdd", v)).toInt();
    }

    DataPacket records(const char* provider, const QList<std::pair<const char*, QVariant>>& values)
    {
        ProviderRequest rq;
        rq.provider = QString::fromLatin1(provider);
        ParamList params;
        // The request carries the full list of declared parameters, in the provider's order and
        // with its types; those the caller does not name are sent as null. Names match without
        // letter case.
        for (const server::ProviderParam& p : findProvider(rq.provider)->params) {
            qrt::ProviderParam entry{p.name, nullValue(), p.type.notation()};
            for (const auto& [name, value] : values)
                if (p.name.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0)
                    entry.value = value;
            params << entry;
        }
        rq.params = params;
        // The answer is decoded from packet bytes as a client would do it, so the encoding of the
        // proposals is tested along with their content.
        return PacketCodec::decode(obj->provider(rq).packetBytes);
    }

    DataPacket proposals(int source) { return records("dsDoFilter", {{"@id_Oper", source}}); }

    static QVariant at(const DataPacket& p, int row, const char16_t* field) { return p.rows[row][p.fieldIndex(field)]; }

    // SQL cannot take a table name as a bound parameter, so it is joined into the text; callers
    // pass literals.
    std::string count(const char* table) { return scalar((std::string("SELECT count(*) FROM ") + table).c_str()); }
};

// One formula and its result as text with two decimals. An empty string means that the proposal
// must have no sum at all, which differs from 0.00.
struct FormulaCase {
    const char* name;
    QList<std::pair<std::string, QVariant>> formula;
    const char* sum; // worked out by hand: S = 1234.56, offset 1000.00
};

// Every kind of formula on operation 1001, one template each: the
// proposal's sum to the kopeck, halves rounded away from zero.
TEST_F(PostingRuleMembersTest, FormulasGiveTheirSumsToTheKopeck)
{
    // Direct: 2 % of 1234.56. Reverse: 1234.56 / 0.8 = 1543.20, less the base; its second form
    // divides by 1.2. Linear adds terms, as in 1234.56 * 2 + 10 = 2479.12, and a coefficient
    // without its sign is ignored. The half-kopeck cases use the offset: 0.0005 % of 1000 is
    // 0.005, which becomes 0.01, and 1000 * -0.000005 becomes -0.01. Summ_Type 0 copies the
    // operation's sum and 2 leaves it empty.
    const QList<FormulaCase> cases{
        {"константа", {{"Summ_FormType", 1}, {"Summ_B", 150.5}}, "150.50"},
        {"прямой", {{"Summ_FormType", 2}, {"Summ_Koeff", 2.0}}, "24.69"}, // 24.6912
        {"прямой, параметр + 1,5",
            {{"Summ_FormType", 2}, {"id_CnstItem", 9001}, {"ZnakCnstItem", "+"}, {"K_CnstItem", 1.5}},
            "265.43"}, // 21.5 % = 265.4304
        {"прямой, параметр - 0,5",
            {{"Summ_FormType", 2}, {"id_CnstItem", 9001}, {"ZnakCnstItem", "-"}, {"K_CnstItem", 0.5}},
            "240.74"}, // 19.5 % = 240.7392
        {"обратный", {{"Summ_FormType", 3}, {"Summ_Koeff", 20.0}}, "308.64"}, // 1543.20 - 1234.56
        {"обратный-2", {{"Summ_FormType", 30}, {"Summ_Koeff", 20.0}}, "205.76"}, // 1234.56 - 1028.80
        {"линейная + B", {{"Summ_FormType", 4}, {"Summ_Znak", "*"}, {"Summ_Koeff", 2.0}, {"Summ_B", 10.0}}, "2479.12"},
        {"линейная в процентах",
            {{"Summ_FormType", 4}, {"inPercent", true}, {"Summ_Znak", "*"}, {"Summ_Koeff", 50.0}, {"Summ_Znak2", "/"},
                {"Summ_Koeff2", -200.0}, {"Summ_Znak3", "*"}, {"Summ_Koeff3", 10.0}},
            "123.46"}, // 617.28 - 617.28 + 123.456
        {"линейная, деление", {{"Summ_FormType", 4}, {"Summ_Znak", "/"}, {"Summ_Koeff", 3.0}}, "411.52"},
        {"линейная без второго знака",
            {{"Summ_FormType", 4}, {"Summ_Znak", "*"}, {"Summ_Koeff", 1.0}, {"Summ_Koeff2", 5.0}}, "1234.56"},
        {"от суммы зачета", {{"Summ_FormType", 4}, {"Summ_UseSys", true}, {"Summ_Znak", "*"}, {"Summ_Koeff", 1.5}},
            "1500.00"},
        {"половина копейки вверх", {{"Summ_FormType", 2}, {"Summ_UseSys", true}, {"Summ_Koeff", 0.0005}}, "0.01"},
        {"половина копейки вниз",
            {{"Summ_FormType", 4}, {"Summ_UseSys", true}, {"Summ_Znak", "*"}, {"Summ_Koeff", -0.000005}}, "-0.01"},
        {"как в операции", {{"Summ_Type", 0}}, "1234.56"},
        {"пусто", {{"Summ_Type", 2}}, ""},
    };
    const int r = rule(QStringLiteral("Формулы"), {{"OperVid", 2}});
    // Proposals are matched to cases by template id, so the test does not depend on the order in
    // which the server lists them.
    std::map<int, const FormulaCase*> byItem;
    for (const FormulaCase& c : cases) {
        const int i = item(r, QString::fromUtf8(c.name));
        ASSERT_GT(summ(i, false, c.formula), 0) << c.name << " " << log().toStdString();
        byItem[i] = &c;
    }
    const DataPacket p = proposals(1001);
    // One proposal for each template: none may be dropped because its sum is empty, and none may
    // appear twice.
    ASSERT_EQ(p.rows.size(), cases.size());
    for (int row = 0; row < p.rows.size(); ++row) {
        const FormulaCase* c = byItem.at(at(p, row, u"id_ObjItem").toInt());
        const QVariant sum = at(p, row, u"SummOper_F");
        EXPECT_EQ(isNullish(sum) ? QString() : QString::number(sum.toDouble(), 'f', 2), QString::fromUtf8(c->sum))
            << c->name;
        EXPECT_EQ(at(p, row, u"APName").toString(), QStringLiteral("Формулы"));
        EXPECT_EQ(at(p, row, u"Id_CurrencyOper").toInt(), 11) << c->name;
    }
}

// Kind 20 converts the base at the rate of the source's day; kind 10 counts
// the source's goods in base units, and each goods line takes Q*K + B.
TEST_F(PostingRuleMembersTest, RateAndQuantityFormulasAndGoodsLines)
{
    // The account limits this rule to operation 1003, the one on 1102.
    const int money = rule(QStringLiteral("Валюта"), {{"id_Acc", 1102}});
    const int i = item(money, QStringLiteral("В рубли"));
    ASSERT_GT(summ(i, false, {{"Summ_Type", 0}}), 0);
    ASSERT_GT(summ(i, true, {{"Summ_FormType", 20}, {"Currency_Type", 1}, {"Id_Currency", 11}}), 0)
        << log().toStdString();
    DataPacket p = proposals(1003);
    ASSERT_EQ(p.rows.size(), 1);
    // 100 dollars at the rate of 90 give 9000 roubles. The offset sum is in currency 11 although
    // the source is in 12.
    EXPECT_DOUBLE_EQ(at(p, 0, u"SummSys_F").toDouble(), 9000.0);
    EXPECT_EQ(at(p, 0, u"Id_CurrencySys").toInt(), 11);
    EXPECT_EQ(at(p, 0, u"SrcName").toString(), QStringLiteral("Банк"));

    const int ware = rule(QStringLiteral("Склад"), {{"OperVid", 1}});
    const int w = item(ware, QStringLiteral("Списание"), 1);
    // The source has 3 tens and 2.5 pieces, 3 * 10 + 2.5 = 32.5 in base units, and the coefficient
    // 2 makes the sum 65.
    ASSERT_GT(summ(w, false, {{"Summ_FormType", 10}, {"Summ_Koeff", 2.0}}), 0);
    // The three lines are K and B for each of the goods. The numbers travel as text and are cast
    // to numeric in SQL, so 0.1 stays exact. Goods 6103 is not in the source operation and still
    // gets a line.
    for (const auto& [goods, k, b] : {std::tuple{6101, "2", "0"}, {6102, "0", "5"}, {6103, "0.1", "-1"}})
        ASSERT_EQ(scalar("SELECT \"AP_GoodsAdd\"(p_id_objitem => $1::int, p_id_goods => $2::int, "
                         "p_amount_koeff => $3::numeric, p_amount_znak => '*', p_amount_b => $4::numeric) > 0",
                      {std::to_string(w).c_str(), std::to_string(goods).c_str(), k, b}),
            "t");
    p = proposals(1002);
    ASSERT_EQ(p.rows.size(), 3);
    // From the 32.5 base units: 32.5 * 2 + 0 = 65.00, 32.5 * 0 + 5 = 5.00 and 32.5 * 0.1 - 1 =
    // 2.25.
    const std::map<int, QString> amounts{{6101, "65.00"}, {6102, "5.00"}, {6103, "2.25"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(at(p, row, u"id_ObjItem").toInt(), w);
        // The sum belongs to the whole proposed operation, so it is repeated on each goods line
        // and not divided among them; the price stays empty.
        EXPECT_DOUBLE_EQ(at(p, row, u"SummOper_F").toDouble(), 65.0);
        EXPECT_TRUE(isNullish(at(p, row, u"PriceOper_F")));
        const int goods = at(p, row, u"id_Goods").toInt();
        // Compared as decimal text, so the two places after the point are checked as well as the
        // amount.
        EXPECT_EQ(at(p, row, u"AmountOper").value<Decimal>().toString(), amounts.at(goods)) << goods;
    }
}

// Each rule carries one condition or header field; the proposals of
// operation 1001 (1234.56, offset 1000, Dig1 7.5, Str1 "Аренда", Касса,
// Альфа, comment "коммент") name exactly the rules that hold.
TEST_F(PostingRuleMembersTest, ConditionsAndHeaderFieldsSelectTheRules)
{
    struct Cond {
        const char* name;
        int extId;
        int op;
        QVariant v1, v2;
        bool holds;
    };
    // Numbers are compared by value and not as text: 1.23456e3 equals 1234.56, and +1000.0 is not
    // greater than 1000. A range includes its ends and may lack the lower one. Text ignores letter
    // case and outer spaces, so " аренда " fits "Аренда". A string that the operation does not
    // have cannot equal "x", and the hidden condition holds whatever its text.
    const QList<Cond> conds{
        {"= равно", 5, 0, "1234.56", {}, true},
        {"= не равно", 5, 0, "1234.5", {}, false},
        {"<> равно", 5, 1, "1234.56", {}, false},
        {"< больше", 5, 2, "1234.57", {}, true},
        {"< равно", 5, 2, "1234.56", {}, false},
        {"<= равно", 5, 3, "1234.56", {}, true},
        {"> равно", 5, 4, "1234.56", {}, false},
        {">= равно", 5, 5, "1.23456e3", {}, true},
        {"между с границей", 5, 6, "1000", "1234.56", true},
        {"между выше", 5, 6, "1234.57", "2000", false},
        {"между только верх", 5, 6, {}, "1300", true},
        {"код 7 как между", 5, 7, "100", "200", false},
        {"зачет >=", 11, 5, "1000", {}, true},
        {"зачет >", 11, 4, "+1000.0", {}, false},
        {"число 1", -257, 0, "7.50", {}, true},
        {"число 1 во втором", -257, 0, "7.5", "8", false},
        {"строка 1", -513, 0, " аренда ", {}, true},
        {"строка 1 другая", -513, 0, "Аренда2", {}, false},
        {"строка 2 пустая в операции", -514, 0, "x", {}, false},
        {"скрытое условие", 21, 0, "что угодно", {}, true},
    };
    std::set<QString> expected;
    for (const Cond& c : conds) {
        const QString name = QString::fromUtf8(c.name);
        const int r = rule(name);
        ASSERT_EQ(callInt("AP_CondAdd", {r, c.extId, c.op, c.v1, c.v2}), 1) << c.name << " " << log().toStdString();
        // The template needs no sum row here: it is enough for a rule that holds to appear among
        // the proposals.
        item(r, name);
        if (c.holds)
            expected.insert(name);
    }
    struct Header {
        const char* name;
        std::pair<std::string, QVariant> field;
        bool holds;
    };
    // Each header field narrows the rule like a condition. The comment fits in spite of its
    // capitals and spaces, while a contract that the operation lacks, the other direction and the
    // other operation kind exclude the rule.
    const QList<Header> headers{
        {"свой счет", {"id_Acc", 1101}, true},
        {"чужой счет", {"id_Acc", 1102}, false},
        {"контрагент", {"id_ContrAgent", 4101}, true},
        {"комментарий", {"OpComment", " КОММЕНТ "}, true},
        {"договор", {"Contract", "Д-1"}, false},
        {"расход", {"OperTypeIn", false}, false},
        {"складская", {"OperVid", 1}, false},
    };
    for (const Header& h : headers) {
        const QString name = QString::fromUtf8(h.name);
        item(rule(name, {h.field}), name);
        if (h.holds)
            expected.insert(name);
    }
    // One request judges all the rules together, so a condition that leaked from one rule to
    // another would change the result.
    const DataPacket p = proposals(1001);
    std::set<QString> got;
    for (int row = 0; row < p.rows.size(); ++row)
        got.insert(at(p, row, u"APName").toString());
    // Each rule has its own name, so comparing the two sets finds rules missing from the answer as
    // well as rules that should not be there.
    EXPECT_EQ(got, expected);
}

// Bad input is refused with its reason and writes nothing: a condition that
// is not a number, a fixed parameter that is not one, a divisor fixed at 0,
// goods twice or without an amount, a change without right 2009; a zero
// divisor met while proposing names the rule and the template.
TEST_F(PostingRuleMembersTest, BadInputIsRefusedAndWritesNothing)
{
    const int r = rule(QStringLiteral("Проверки"));
    const int i = item(r, QStringLiteral("Операция 1"));
    // Counted after the rule and its template are saved, so that a later difference can come only
    // from the calls that should be refused.
    const std::string conds = count("ap_cond"), params = count("ap_oper"), sums = count("ap_objitemsumm");
    // A space between the digits makes the text not a number, and in the next call so does a
    // decimal comma. The message quotes the text as typed and says which condition it belongs to.
    EXPECT_EQ(errorOf("AP_CondAdd", {r, 5, 4, "1 000", QVariant()}),
        QStringLiteral("Значение \"1 000\" (условие на сумму операции) не является числом"));
    EXPECT_EQ(errorOf("AP_CondAdd", {r, -258, 0, "2,5", QVariant()}),
        QStringLiteral("Значение \"2,5\" (условие на число 2) не является числом"));
    EXPECT_EQ(errorOf("AP_OperAdd", {-257, i, 1, "abc", QVariant()}),
        QStringLiteral("Значение \"abc\" (число 1) не является числом"));
    // A divisor typed in as 0 is already known when the sum is saved, so this formula is refused
    // there and not while proposing.
    EXPECT_EQ(errorOf("AP_ObjItemSummAdd",
                  arguments("AP_ObjItemSummAdd",
                      {{"id_ObjItemSumm", -1}, {"id_ObjItem", i}, {"isSys", false}, {"Summ_Type", 1},
                          {"Summ_FormType", 4}, {"Summ_Znak", "/"}, {"Summ_Koeff", 0.0}, {"inPercent", false},
                          {"Currency_Type", 0}, {"Summ_UseSys", false}})),
        QStringLiteral("Деление на ноль в формуле суммы (условие \"Проверки\")"));
    EXPECT_EQ(count("ap_cond"), conds);
    EXPECT_EQ(count("ap_oper"), params);
    EXPECT_EQ(count("ap_objitemsumm"), sums);

    const int w = item(rule(QStringLiteral("Склад"), {{"OperVid", 1}}), QStringLiteral("Товары"), 1);
    // Calls the function directly in SQL and returns the error text, which is empty on success.
    // The goods are fixed, so a second accepted call would repeat them.
    const auto goods = [&](const char* k, const char* b) {
        return failureOf("SELECT \"AP_GoodsAdd\"(p_id_objitem => $1::int, p_id_goods => 6101, "
                         "p_amount_koeff => $2::numeric, p_amount_znak => '*', p_amount_b => $3::numeric)",
            {std::to_string(w).c_str(), k, b});
    };
    // With K and B both zero the amount would be zero for every source, so the line is refused at
    // once.
    EXPECT_EQ(goods("0", "0"), "Не введено количество товара \"Гвозди\"");
    EXPECT_EQ(goods("1", "0"), "");
    EXPECT_EQ(goods("2", "0"), "Товар \"Гвозди\" уже есть в перечне товаров операции");
    // The one row is from the accepted call with K = 1; neither the empty amount nor the repeat
    // left anything.
    EXPECT_EQ(count("ap_goods"), "1");

    // A named constant of 100 % makes the reverse formula divide by zero.
    ASSERT_GT(summ(i, false, {{"Summ_FormType", 3}, {"id_CnstItem", 9002}}), 0);
    try {
        proposals(1001);
        ADD_FAILURE() << "no error";
    } catch (const RpcError& e) {
        EXPECT_TRUE(e.message().contains(
            QStringLiteral("Деление на ноль в формуле суммы: условие \"Проверки\", операция \"Операция 1\"")))
            << e.message().toStdString();
    }

    // Comes last, since the steps above need right 2009. The input is valid this time, so only the
    // missing right can cause the refusal.
    login("plain", "Пароль");
    EXPECT_TRUE(errorOf("AP_CondAdd", {r, 5, 4, "1", QVariant()}).startsWith(QStringLiteral("У вас нет прав")));
    EXPECT_EQ(count("ap_cond"), conds);
}

// "Создать" as the generation window runs it: every proposal created and
// recorded in one transaction; a second operation of the same template is
// refused and rolls everything back; after a complete run nothing is
// proposed again.
TEST_F(PostingRuleMembersTest, GenerationRunsOnceAndAllOrNothing)
{
    const int r = rule(QStringLiteral("Комиссия"), {{"id_Acc", 1101}});
    const int a = item(r, QStringLiteral("Комиссия банка"));
    ASSERT_GT(summ(a, false, {{"Summ_FormType", 2}, {"Summ_Koeff", 2.0}}), 0);
    const int b = item(r, QStringLiteral("Резерв"));
    ASSERT_GT(summ(b, false, {{"Summ_FormType", 1}, {"Summ_B", 10.0}}), 0);
    ASSERT_EQ(proposals(1001).rows.size(), 2);

    // Creates an operation as a child of source 1001, marked as generated. It does not yet count
    // as the result of a template; AP_GenRecord makes that link.
    const auto create = [&](double sum) {
        return call("OP_OperAdd_v2",
            arguments("OP_OperAdd_v2",
                {{"OperVid", 2}, {"id_business", 101}, {"Correct", false}, {"OperTypeIn", true},
                    {"Id_CurrencyOper", 11}, {"PriceFinOper", sum}, {"RateOper", 0}, {"id_Acc", 1101},
                    {"id_Repr", 5101}, {"id_OperParent", 1001}, {"OperState", 0}, {"Koeff", 0}, {"VatIn", false},
                    {"AutoGen", true}}))
            .toInt();
    };
    call("BeginTruns");
    const int first = create(24.69);
    ASSERT_GT(first, 0) << log().toStdString();
    EXPECT_EQ(callInt("AP_GenRecord", {1001, a, first}), 1);
    // The second operation itself is created without complaint; it is the record for the same
    // source and template that is refused.
    const int again = create(24.69);
    EXPECT_EQ(errorOf("AP_GenRecord", {1001, a, again}),
        QStringLiteral("Операция \"Комиссия банка\" по условию \"Комиссия\" для операции 1001 уже создана"));
    call("RollbackTrans");
    // The rollback removes both operations and the record of the first. Without it the source
    // would keep operations from a run that failed.
    EXPECT_EQ(scalar("SELECT count(*) FROM oper WHERE id_operparent = 1001"), "0");
    EXPECT_EQ(count("ap_gen"), "0");

    call("BeginTruns");
    // The same templates can be recorded now, which also shows that the rolled back record no
    // longer blocks them.
    for (const auto& [template_, sum] : {std::pair{a, 24.69}, {b, 10.0}}) {
        const int id = create(sum);
        ASSERT_GT(id, 0);
        EXPECT_EQ(callInt("AP_GenRecord", {1001, template_, id}), 1);
    }
    call("CommitTrans");
    // Sorted by price so that the text does not depend on the order of creation; both children
    // carry the sums sent and the mark of generated operations.
    EXPECT_EQ(scalar("SELECT string_agg(priceoper::text || ' ' || autogen, ', ' ORDER BY priceoper) FROM oper "
                     "WHERE id_operparent = 1001"),
        "10.00 true, 24.69 true");
    // Both templates now have a record for this source, so neither is offered again, although the
    // rule still fits the operation.
    EXPECT_EQ(proposals(1001).rows.size(), 0);
}

} // namespace
