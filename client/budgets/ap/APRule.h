#pragma once

// A posting rule as its editor holds it: the header fields with the texts
// shown for them, the own and the other party's place, and the condition
// values; how the stored condition rows fill it and which rows a save writes.

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::client {

// One value of a drop-down item or of a condition.
struct TVal_obj {
    QVariant value;
};

// The own place: an account, a warehouse or a production unit (one of them).
class TPlaceACS {
public:
    virtual ~TPlaceACS() = default;
    virtual void Clear();

    QVariant acc;
    QVariant warehouse;
    QVariant manufact;
    QString name;
};

// The other party's place: one of the own place's kinds or a representative.
class TPlaceACSDest : public TPlaceACS {
public:
    void Clear() override;

    QVariant repr;
};

// A condition on a sum: operator code and caption, first and second value.
struct TSumCond {
    TVal_obj first;
    TVal_obj second;
    quint8 op = 0;
    QString opCaption;
};

class TParamAPOper {
public:
    QVariant goods;
    QString goodsName;
    QVariant kind; // OperVid: 1, 2, 4
    QString kindCaption;
    QVariant typeIn;
    QString typeInCaption;
    QVariant userId;
    QVariant business;
    QString businessName;
    TPlaceACS own;
    TPlaceACSDest other;
    QVariant contrAgent;
    QString contrAgentName;
    QVariant koeff;
    QString koeffCaption;
    QVariant autoGen;
    QString autoGenCaption;
    QVariant formal;
    QString formalName;
    QVariant func;
    QString funcName;
    QVariant payBasic;
    QVariant payAssignment;
    QVariant contract;
    QVariant comment;
    TVal_obj hidden[4]; // conditions 21 to 24
    QVariant correct;
    QString correctCaption;
    QVariant currencyOper;
    QString currencyOperName;
    TSumCond sum;
    QVariant currencySys;
    QString currencySysName;
    TSumCond sumSys;
    TVal_obj dig[15];
    TVal_obj str[15];

    // The holder of a condition's value (index 0 first, 1 second); nullptr
    // when the key has no place in a rule. 21-24 and the parameters have one
    // holder for both indexes.
    TVal_obj* ConditionSlot(int extId, int index);
};

// A condition row as "dsAPCond" gives it and AP_CondAdd takes it.
struct TAPCondRow {
    int extId = 0;
    int op = 0;
    QVariant first;
    QVariant second;
};

// Operator captions by code; 7 has none.
QString CondOperatorCaption(int op);
// The operators the editor offers, in its order: "=", ">", "<", ">=", "<=", "<>", "между".
QList<int> CondOperatorsOffered();

// A stored row put into the rule: a non-empty first value to the first
// slot, a non-empty second one to the second; 5 and 11 take the operator.
void LoadConditionRow(TParamAPOper& rule, const TAPCondRow& row);
// What a save writes, in order: 1 to 120, the number parameters, the text
// parameters; numbers as text with a point and 15 significant digits; a
// condition whose values are both empty is left out.
QList<TAPCondRow> ConditionRowsToWrite(TParamAPOper& rule);
// Before a save: an offset rule keeps no own place, nature 0, no offset
// currency nor offset values; only a warehouse rule keeps goods.
void NormaliseRuleByKind(TParamAPOper& rule);
// A number typed or stored as the text a save sends: "2.5", "1000", "1e+20".
QVariant ConditionText(const QVariant& value);

} // namespace qrt::client
