// The posting rules' forms without a server: the text of each sum formula,
// the condition rows a rule writes, the parameter rows a template reads and
// writes back, the template's input checks and the amount of a goods line.

#include "APRule.h"
#include "APTemplate.h"
#include "frAPOper.h"

#include <gtest/gtest.h>

using namespace qrt::client;

namespace {

// One row of the formula table: `formula` and `cnstName` are the input, `text` the exact string
// expected back. `name` only labels a failed comparison.
struct TextCase {
    const char* name;
    TSummData formula;
    const char* cnstName;
    const char* text;
};

// Sets just these four fields and leaves the rest of TSummData at its defaults, so withConstant()
// and linear() can start from it and add their own parts. A null `k` or `b` stands for a value not
// entered.
TSummData formula(int kind, QVariant k = {}, QVariant b = {}, bool useSys = false)
{
    TSummData d;
    d.kind = kind;
    d.k = k;
    d.b = b;
    d.useSys = useSys;
    return d;
}

// `k` stays null because the constant takes the place of the typed coefficient. The id 7 does not
// show up in any expected text; the name in brackets comes from `cnstName`, which the test sets on
// TVal_Sum.
TSummData withConstant(int kind, const char* sign, QVariant addend)
{
    TSummData d = formula(kind);
    d.idCnst = 7;
    d.znakCnst = QString::fromLatin1(sign);
    d.kCnst = addend;
    return d;
}

// Fills the sign and coefficient slots in order, one pair per term. The two pointer arrays have
// three slots each and the loop does not check the length, so `terms` must hold at most three
// pairs.
TSummData linear(std::initializer_list<std::pair<const char*, double>> terms, QVariant b, bool inPercent)
{
    TSummData d = formula(4, {}, b);
    d.inPercent = inPercent;
    QVariant* ops[] = {&d.znak1, &d.znak2, &d.znak3};
    QVariant* ks[] = {&d.k, &d.k2, &d.k3};
    int i = 0;
    for (const auto& [op, k] : terms) {
        // An empty sign leaves the slot's sign unset while its coefficient is still stored. That
        // produces the half-filled terms which the text has to skip.
        if (*op)
            *ops[i] = QString::fromLatin1(op);
        *ks[i] = k;
        ++i;
    }
    return d;
}

TEST(PostingRuleForms, FormulaTexts)
{
    // Comparison is exact, including the space after "100-" and "100+". In a linear formula a
    // negative coefficient moves its minus in front of the term: {"*", -2} gives "-Сумм. опер.*2".
    // A term without a sign disappears with its coefficient, so {"", 2} with b = 100 leaves "100".
    // A zero b is dropped, and the percent mark goes on the coefficient but not on b, as in "Сумм.
    // опер.*50%-5".
    const QList<TextCase> cases{
        {"константа", formula(1, 5, 100.5), "", "100.5"},
        {"константа с параметром", withConstant(1, "+", 2), "НДС", ""},
        {"прямой", formula(2, 2.5), "", "Сумм. опер. * 2.5%"},
        {"прямой от зачета", formula(2, 18, {}, true), "", "Сумм. зач. * 18%"},
        {"прямой с параметром", withConstant(2, "+", 1.5), "НДС", "Сумм. опер. * ([НДС] + 1.5)%"},
        {"прямой с параметром без знака", withConstant(2, "", {}), "НДС", "Сумм. опер. * ([НДС])%"},
        {"обратный", formula(3, 18), "", "Сумм. опер./(100- 18%) - Сумм. опер."},
        {"обратный с параметром", withConstant(3, "-", 2), "НДС", "Сумм. опер./(100- ([НДС] - 2)%) - Сумм. опер."},
        {"обратный-2", formula(30, 18), "", "Сумм. опер. - Сумм. опер./(100+ 18%)"},
        {"обратный-2 с параметром", withConstant(30, "", {}), "НДС", "Сумм. опер./(100+ ([НДС])%) - Сумм. опер."},
        {"линейная", linear({{"*", -2}, {"/", 3}, {"*", -0.5}}, 10, false), "",
            "-Сумм. опер.*2+Сумм. опер./3-Сумм. опер.*0.5+10"},
        {"линейная в процентах", linear({{"*", 50}}, -5, true), "", "Сумм. опер.*50%-5"},
        {"линейная без знаков", linear({{"", 2}}, 100, false), "", "100"},
        {"линейная без B", linear({{"*", 1}, {"", 4}, {"/", 2}}, 0, false), "", "Сумм. опер.*1+Сумм. опер./2"},
        {"количество", formula(10, 1.25), "", "Кол-во*1.25"},
        {"по курсу", formula(20), "", "Зачесть по курсу"},
        {"нет вида", formula(0, 3), "", ""},
    };
    for (const TextCase& c : cases) {
        // A new object for each case, so neither a formula nor a constant name carries over from
        // the case before.
        TVal_Sum s;
        s.formula = c.formula;
        s.cnstName = QString::fromUtf8(c.cnstName);
        EXPECT_EQ(s.GetText(), QString::fromUtf8(c.text)) << c.name;
    }
}

// The constant's sign and addend go together: an empty sign empties the
// addend, an empty or zero addend empties the sign.
TEST(PostingRuleForms, ConstantAddendNeedsItsSign)
{
    // Input pair first, expected pair second. The results are not symmetrical: "+" with 0.0 loses
    // the sign but keeps the zero, while an addend of 2.0 without a sign becomes null.
    const struct {
        QVariant sign, addend, sign2, addend2;
    } cases[] = {
        {QStringLiteral("+"), 1.5, QStringLiteral("+"), 1.5},
        {QStringLiteral("+"), 0.0, QString(), 0.0},
        {QStringLiteral("-"), QVariant(), QString(), QVariant()},
        {QString(), 2.0, QString(), QVariant()},
    };
    for (const auto& c : cases) {
        TSummData d;
        d.znakCnst = c.sign;
        d.kCnst = c.addend;
        NormaliseConstantAddend(d);
        // Signs are compared as text, so a null variant and an empty string count as equal. The
        // addend below is compared as a variant, which keeps 0.0 distinct from null.
        EXPECT_EQ(d.znakCnst.toString(), c.sign2.toString()) << c.sign.toString().toStdString();
        EXPECT_EQ(d.kCnst, c.addend2) << c.sign.toString().toStdString();
    }
}

// What a rule loaded from its rows and then edited writes back: numbers as
// text with a point, the second value only for "между", empty conditions and
// keys without a place left out, an offset rule without its own place.
TEST(PostingRuleForms, ConditionRowsWrittenBack)
{
    TParamAPOper rule;
    // Each row is key, operator, first value, second value. Operator 6 is "между", as the caption
    // check below confirms, so key 5 may keep two values; key 11 with operator 4 loses its 9. Key
    // 30 has no place in the rule and does not come back.
    LoadConditionRow(rule, {5, 6, QStringLiteral("100"), QString()});
    LoadConditionRow(rule, {11, 4, QStringLiteral("7"), QStringLiteral("9")});
    LoadConditionRow(rule, {30, 0, QStringLiteral("x"), QVariant()});
    LoadConditionRow(rule, {22, 0, QStringLiteral("a"), QStringLiteral("b")});
    LoadConditionRow(rule, {-513, 0, QStringLiteral("Аренда"), QVariant()});
    EXPECT_EQ(rule.sum.opCaption, QStringLiteral("между"));
    rule.sum.second.value = 200.5; // typed "200,5"
    // Parameter keys run downwards from the array index: dig[2] is written as -259 and str[0] as
    // -513.
    rule.dig[2].value = 2.5; // number parameter 3
    rule.str[1].value = QVariant(); // text parameter 2 left empty

    // Joining all rows into one string checks their number and order along with their contents.
    // The number parameter -259 comes out ahead of the text parameter -513, although the latter
    // was loaded first. Key 22 returns its second value, "b", in first place.
    QStringList written;
    for (const TAPCondRow& r : ConditionRowsToWrite(rule))
        written
            << QStringLiteral("%1 %2 [%3] [%4]").arg(r.extId).arg(r.op).arg(r.first.toString(), r.second.toString());
    EXPECT_EQ(written.join(u'|'),
        QStringLiteral("5 6 [100] [200.5]|11 4 [7] []|22 0 [b] []|-259 0 [2.5] []|-513 0 [Аренда] []"));

    // A range with only its upper bound is not an empty condition: the row is still written, with
    // a null first value. The size check is an ASSERT because first() must not be called on an
    // empty list.
    TParamAPOper onlySecond;
    onlySecond.sum.op = 6;
    onlySecond.sum.second.value = 300.0;
    ASSERT_EQ(ConditionRowsToWrite(onlySecond).size(), 1);
    EXPECT_TRUE(ConditionRowsToWrite(onlySecond).first().first.isNull());
    EXPECT_EQ(ConditionRowsToWrite(onlySecond).first().second.toString(), QStringLiteral("300"));

    // Fields that an offset rule, kind 4, does not use are filled on purpose to show that they get
    // cleared. The comparison operator survives, so `op` stays 4 after its value is gone. The
    // toInt() check on `koeff` would accept null as well as 0.
    TParamAPOper offset;
    offset.kind = 4;
    offset.own.acc = 5;
    offset.koeff = 1;
    offset.goods = 9;
    offset.currencySys = 3;
    offset.sumSys.first.value = 10.0;
    offset.sumSys.op = 4;
    NormaliseRuleByKind(offset);
    EXPECT_TRUE(offset.own.acc.isNull());
    EXPECT_EQ(offset.koeff.toInt(), 0);
    EXPECT_TRUE(offset.goods.isNull());
    EXPECT_TRUE(offset.currencySys.isNull());
    EXPECT_TRUE(offset.sumSys.first.value.isNull());
    EXPECT_EQ(offset.sumSys.op, 4);
}

// Template parameters read from their rows and written back: the group rows
// give their mode and value to every member, keys 5, 11, 12, 13 and 10000 up
// are not written, a value goes only with "указать", a fraction with a point.
TEST(PostingRuleForms, TemplateParametersRoundTrip)
{
    TParamAPTemplate t;
    // Mode 0 is ModeAsSource and mode 1 ModeFixed, as the group checks below show. The rows for
    // keys 20 and -514 carry text under other modes, so they keep their mode on writing but lose
    // the text.
    const struct {
        int key;
        QVariant mode, vStr, v1;
    } stored[] = {
        {10000, 0, {}, {}},
        {10001, 1, QStringLiteral("17"), {}},
        {4, 1, QStringLiteral("-1"), {}},
        {12, 1, QStringLiteral("x"), {}},
        {5, 1, QStringLiteral("1"), {}},
        {20, 2, QStringLiteral("старый текст"), {}},
        {-257, 1, QStringLiteral("2.5"), 2.5},
        {-514, 3, QStringLiteral("как есть"), {}},
    };
    for (const auto& r : stored)
        LoadParamRow(t, r.key, r.mode, r.vStr, r.v1);
    // The argument picks the group: true reads the mode loaded from key 10000, false the one from
    // key 10001. Repr belongs to the second group and therefore has its 17 without a row of its
    // own.
    EXPECT_EQ(t.groupMode(true).toInt(), ModeAsSource);
    EXPECT_EQ(t.groupMode(false).toInt(), ModeFixed);
    EXPECT_EQ(t.GetVal(APKey::Repr).value.toInt(), 17);
    EXPECT_EQ(t.GetVal(APKey::Koeff).value.toInt(), -1);
    // GetVal() gives access to the stored parameter, so these assignments change the template
    // itself. No row was loaded for -258, which is why it is written last, after -514.
    t.GetVal(-258).mode = int(ModeFixed);
    t.GetVal(-258).value = 1234.75; // typed "1234,75"

    QStringList written;
    for (const TAPParamRow& r : ParamRowsToWrite(t))
        written << QStringLiteral("%1:%2:%3").arg(r.extId).arg(r.mode).arg(r.vStr.toString());
    // Row 10000 spreads into keys 1, 2 and 6 with mode 0, and row 10001 into 7, 8, 9 and 3 with
    // mode 1 and value 17. The order is part of the expectation.
    EXPECT_EQ(written.join(u' '),
        QStringLiteral("1:0: 2:0: 6:0: 7:1:17 8:1:17 9:1:17 3:1:17 4:1:-1 20:2: -257:1:2.5 -514:3: -258:1:1234.75"));

    // An offset template: nature fixed at 0, no own object, no offset sum.
    TParamAPTemplate offset;
    offset.kind = 4;
    // Starts as a fixed own account with a value. Normalising removes the value and the name but
    // leaves the mode at ModeFixed, unlike the offset sum, whose two modes both become ModeEmpty.
    offset.GetVal(APKey::OwnAcc) = {APKey::OwnAcc, int(ModeFixed), 5};
    offset.ownName = QStringLiteral("Касса");
    offset.sysSum.mode = int(ModeFixed);
    offset.sysSum.currencyMode = int(ModeFixed);
    NormaliseOffsetTemplate(offset);
    EXPECT_EQ(offset.GetVal(APKey::Koeff).mode.toInt(), ModeFixed);
    EXPECT_EQ(offset.GetVal(APKey::Koeff).value.toInt(), 0);
    EXPECT_TRUE(offset.GetVal(APKey::OwnAcc).value.isNull());
    EXPECT_EQ(offset.GetVal(APKey::OwnAcc).mode.toInt(), ModeFixed);
    EXPECT_TRUE(offset.ownName.isEmpty());
    EXPECT_EQ(offset.sysSum.mode.toInt(), ModeEmpty);
    EXPECT_EQ(offset.sysSum.currencyMode.toInt(), ModeEmpty);
}

// A money template complete but for one change per case: the first check
// that fails names what is missing.
TEST(PostingRuleForms, TemplateInputChecks)
{
    // Builds a new template on each call, so a case's change cannot leak into the next. A fixed
    // group needs a value, hence the representative 3; the own object is taken from the source and
    // needs none.
    const auto complete = [] {
        TParamAPTemplate t;
        t.kind = 2;
        t.typeIn = true;
        t.setGroupMode(true, int(ModeAsSource));
        t.setGroupMode(false, int(ModeFixed));
        t.GetVal(APKey::Repr).value = 3;
        t.GetVal(APKey::Koeff).mode = int(ModeAsSource);
        t.sum.mode = int(ModeFixed);
        t.sum.formula.kind = 2;
        t.sum.currencyMode = int(ModeOperCurrency);
        // The offset sum and its currency go together: both empty passes, while setting just one
        // of them brings the message about the other, as the last two cases show.
        t.sysSum.mode = int(ModeEmpty);
        t.sysSum.currencyMode = int(ModeEmpty);
        return t;
    };
    const struct {
        const char* change;
        // std::function lets lambdas of different types share one array.
        std::function<void(TParamAPTemplate&)> apply;
        const char* message;
    } cases[] = {
        {"нет", [](TParamAPTemplate&) {}, ""},
        {"вид", [](TParamAPTemplate& t) { t.kind = QVariant(); }, "Не выбран вид операции"},
        {"тип", [](TParamAPTemplate& t) { t.typeIn = QVariant(); }, "Не выбран тип операции"},
        {"свой объект пусто", [](TParamAPTemplate& t) { t.setGroupMode(true, int(ModeEmpty)); },
            "Не введен свой объект"},
        {"свой объект не указан", [](TParamAPTemplate& t) { t.setGroupMode(true, int(ModeFixed)); },
            "Не введен свой объект"},
        {"склад как в операции", [](TParamAPTemplate& t) { t.kind = 1; },
            "Для складских операций нужно указывать свой объект"},
        {"представитель",
            [](TParamAPTemplate& t) {
                // Two changes here: the kind becomes 4 and the representative loses its value
                // while its group stays fixed.
                t.kind = 4;
                t.GetVal(APKey::Repr).value = QVariant();
            },
            "Не введен представитель"},
        {"суть пусто", [](TParamAPTemplate& t) { t.GetVal(APKey::Koeff).mode = int(ModeEmpty); },
            "Не введена суть операции"},
        {"формальное", [](TParamAPTemplate& t) { t.GetVal(APKey::Formal).mode = int(ModeFixed); },
            "Не введено формальное распределение"},
        {"функциональное", [](TParamAPTemplate& t) { t.GetVal(APKey::Func).mode = int(ModeFixed); },
            "Не введено функциональное распределение"},
        {"сумма без формулы", [](TParamAPTemplate& t) { t.sum.formula.kind = 0; }, "Не введена сумма"},
        {"валюта", [](TParamAPTemplate& t) { t.sum.currencyMode = int(ModeFixed); }, "Не введена валюта"},
        {"сумма зачета пусто при валюте", [](TParamAPTemplate& t) { t.sysSum.currencyMode = int(ModeSysCurrency); },
            "Не введена сумма зачета"},
        {"валюта зачета", [](TParamAPTemplate& t) { t.sysSum.mode = int(ModeAsSource); }, "Не введена валюта зачета"},
    };
    for (const auto& c : cases) {
        TParamAPTemplate t = complete();
        c.apply(t);
        // An empty message means the input passed. These cases hand over no list of goods line
        // signs.
        EXPECT_EQ(CheckTemplateInput(t, nullptr).message, QString::fromUtf8(c.message)) << c.change;
    }
    // A warehouse template, kind 1, must name its own object, so the group is fixed and given
    // warehouse 4 to get past that check. The second goods line has no sign, and the result
    // reports a missing quantity with row -1, not that line's index.
    TParamAPTemplate ware = complete();
    ware.kind = 1;
    ware.setGroupMode(true, int(ModeFixed));
    ware.GetVal(APKey::OwnWarehouse).value = 4;
    const QList<QVariant> signs{QStringLiteral("*"), QVariant()};
    EXPECT_EQ(CheckTemplateInput(ware, &signs).message, QStringLiteral("Не введено количество товара"));
    EXPECT_EQ(CheckTemplateInput(ware, &signs).row, -1);
}

// The sign decides whether there is any text: without it the result is empty even with k and b
// set. A missing k leaves the sign standing alone before b, as in "Количество*+4". A zero b is
// omitted, a negative one brings its own minus, and 0.12345 is shown with four decimals as 0.1235.
TEST(PostingRuleForms, WareAmountTexts)
{
    const struct {
        QVariant sign, k, b;
        const char* text;
    } cases[] = {
        {QStringLiteral("*"), 2.0, -3.0, "Количество*2-3"},
        {QStringLiteral("*"), 1.5, 0.0, "Количество*1.5"},
        {QStringLiteral("*"), 0.12345, 2.5, "Количество*0.1235+2.5"},
        {QStringLiteral("*"), QVariant(), 4.0, "Количество*+4"},
        {QVariant(), 2.0, 1.0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WareAmountText(c.sign, c.k, c.b), QString::fromUtf8(c.text)) << c.text;
}

} // namespace
