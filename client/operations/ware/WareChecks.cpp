/*
 * Decides from a plain snapshot of the editor's input which check fails first, and gives that
 * check its text and caption. The result is one failure, not a list, so the order of the tests is
 * the order in which the user meets the messages. The two distribution checks are questions: the
 * caller's ask callback answers them while the checks run, and a No lets the rest go on.
 */
#include "WareChecks.h"

namespace qrt::client {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

WareCheckFailure lineFailure(const WareInput& in)
{
    for (int i = 0; i < in.lines.size(); ++i) {
        const WareLineInput& line = in.lines.at(i);
        if (!line.hasPrice)
            return {WareCheck::Price, i};
        if (!line.hasMeasure)
            return {WareCheck::Measure, i};
        if (in.offsetInForce && !line.hasOffsetSum)
            return {WareCheck::OffsetSum, i};
    }
    return {};
}

} // namespace

WareCheckFailure FirstWareFailure(const WareInput& in, const std::function<bool(WareCheck)>& ask)
{
    if (blank(in.typeText))
        return {WareCheck::Type};
    if (blank(in.ownText))
        return {WareCheck::Own};
    if (blank(in.otherText))
        return {WareCheck::Other};
    if (in.contrAgentEmpty && in.hasRepr)
        return {WareCheck::ContrAgent};
    if (in.lines.isEmpty())
        return {WareCheck::Goods};
    // A zero sum needs no currency here, while the opening check demands one whatever the sum.
    if (in.linesSum != 0 && !in.hasCurrency)
        return {WareCheck::Currency};
    if (in.koeff != 0 && in.ownWarehouse && in.otherWarehouse)
        return {WareCheck::TransferNature};
    // Asked only for a profit or a cost, when the list offers something and nothing is chosen; ask
    // must be callable then.
    if (in.koeff != 0 && !in.formalListEmpty && in.formalBlank && ask(WareCheck::Formal))
        return {WareCheck::Formal};
    if (in.koeff != 0 && !in.funcListEmpty && in.funcBlank && ask(WareCheck::Func))
        return {WareCheck::Func};
    if (const WareCheckFailure f = lineFailure(in); f.check != WareCheck::None)
        return f;
    if (in.offsetInForce && !in.hasOffsetCurrency)
        return {WareCheck::OffsetCurrency};
    return {};
}

// The own object and the prices and measures of the lines are not looked at here.
WareCheck FirstWareOpeningFailure(const WareInput& in)
{
    if (blank(in.typeText))
        return WareCheck::Type;
    if (blank(in.otherText))
        return WareCheck::Other;
    if (in.lines.isEmpty())
        return WareCheck::Goods;
    if (!in.hasCurrency)
        return WareCheck::Currency;
    return WareCheck::None;
}

QString WareCheckText(WareCheck check)
{
    // Without a default a compiler can warn when a new check has no text; the return after the
    // switch covers values outside the enum.
    switch (check) {
    case WareCheck::None:
        return {};
    case WareCheck::Type:
        return QStringLiteral("Не выбран тип операции");
    case WareCheck::Own:
        return QStringLiteral("Не введен склад");
    case WareCheck::Other:
        return QStringLiteral("Не введен чужой объект");
    case WareCheck::ContrAgent:
        return QStringLiteral("Не определен контрагент у представителя");
    case WareCheck::Goods:
        return QStringLiteral("Не выбраны товары");
    case WareCheck::Currency:
        return QStringLiteral("Не выбрана валюта расчета");
    case WareCheck::TransferNature:
        return QStringLiteral(
            "Нельзя помечать операцию как прибыль или затрату при переводе товаров со склада на склад!");
    case WareCheck::Formal:
        return QStringLiteral("Не выбрано формальное распределение. Хотите его выбрать?");
    case WareCheck::Func:
        return QStringLiteral("Не выбрано функциональное распределение. Хотите его выбрать?");
    case WareCheck::Price:
        return QStringLiteral("Не введена цена");
    case WareCheck::Measure:
        return QStringLiteral("Не введена единица измерения");
    case WareCheck::OffsetSum:
        return QStringLiteral("Не введена сумма зачета");
    case WareCheck::OffsetCurrency:
        return QStringLiteral("Не выбрана зачетная валюта");
    }
    return {};
}

QString WareCheckCaption(WareCheck check)
{
    return check == WareCheck::TransferNature ? QStringLiteral("Ошибка!!!") : QStringLiteral("Введены не все данные");
}

// Must name the same checks that FirstWareFailure hands to ask.
bool IsWareQuestion(WareCheck check)
{
    return check == WareCheck::Formal || check == WareCheck::Func;
}

} // namespace qrt::client
