#pragma once

// The input checks of a warehouse operation in their fixed order: what the
// editor shows and what fails first, with its text, caption and the control
// that takes the focus.

#include <QList>
#include <QString>

#include <functional>

namespace qrt::client {

enum class WareCheck {
    None,
    Type,
    Own,
    Other,
    ContrAgent,
    Goods,
    Currency,
    TransferNature,
    Formal,
    Func,
    Price,
    Measure,
    OffsetSum,
    OffsetCurrency
};

// What a goods line shows to the checks.
struct WareLineInput {
    bool hasPrice = true;
    bool hasMeasure = true;
    bool hasOffsetSum = true;
};

// What the editor shows to the checks.
struct WareInput {
    QString typeText;
    QString ownText;
    QString otherText;
    bool hasRepr = false; // id_Repr or id_Repr_Ex
    bool contrAgentEmpty = false;
    QList<WareLineInput> lines;
    double linesSum = 0;
    bool hasCurrency = false;
    int koeff = 0; // 0 "Расчет с контрагентом", 1 "Прибыль", -1 "Затрата"
    bool ownWarehouse = false; // id_Warehouse
    bool otherWarehouse = false; // id_Warehouse_Ext
    bool formalListEmpty = true;
    bool formalBlank = true;
    bool funcListEmpty = true;
    bool funcBlank = true;
    bool offsetInForce = false;
    bool hasOffsetCurrency = false;
};

struct WareCheckFailure {
    WareCheck check = WareCheck::None;
    int line = -1; // the failing line of Price, Measure and OffsetSum
};

// The first failing check. The distribution questions (Formal, Func) go to
// ask: true (Yes, "choose it") fails the check there, false goes on.
WareCheckFailure FirstWareFailure(const WareInput& input, const std::function<bool(WareCheck)>& ask);

// The first failing check of a warehouse opening balance: the type, the
// warehouse (shown as the other object), the lines and the currency.
WareCheck FirstWareOpeningFailure(const WareInput& input);

// The text of a check, its caption ("Введены не все данные" unless the check
// has its own) and, for the questions, whether it is asked.
QString WareCheckText(WareCheck check);
QString WareCheckCaption(WareCheck check);
bool IsWareQuestion(WareCheck check);

} // namespace qrt::client
