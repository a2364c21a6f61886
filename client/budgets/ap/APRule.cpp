/*
 * Moves condition values between stored rows and the fixed slots of a rule, and trims a rule to
 * its kind before it is saved. Loading and saving both look keys up through ConditionSlot, so a
 * key without a slot is dropped on load and produces no row on save. NormaliseRuleByKind has to
 * run before ConditionRowsToWrite, which writes whatever the slots still hold.
 */
#include "APRule.h"

#include "QrtValue.h"

namespace qrt::client {

void TPlaceACS::Clear()
{
    acc = QVariant();
    warehouse = QVariant();
    manufact = QVariant();
    name.clear();
}

void TPlaceACSDest::Clear()
{
    TPlaceACS::Clear();
    repr = QVariant();
}

TVal_obj* TParamAPOper::ConditionSlot(int extId, int index)
{
    if (extId == 5)
        return index == 0 ? &sum.first : &sum.second;
    if (extId == 11)
        return index == 0 ? &sumSys.first : &sumSys.second;
    if (extId >= 21 && extId <= 24)
        return &hidden[extId - 21];
    // The key is -(256 + n) with n from 1 to 15, so -257 is dig[0] and -271 is dig[14]; the text
    // parameters below do the same from -(512 + n).
    if (extId <= -257 && extId >= -271)
        return &dig[-extId - 257];
    if (extId <= -513 && extId >= -527)
        return &str[-extId - 513];
    return nullptr;
}

QString CondOperatorCaption(int op)
{
    switch (op) {
    case 0:
        return QStringLiteral("=");
    case 1:
        return QStringLiteral("<>");
    case 2:
        return QStringLiteral("<");
    case 3:
        return QStringLiteral("<=");
    case 4:
        return QStringLiteral(">");
    case 5:
        return QStringLiteral(">=");
    case 6:
        return QStringLiteral("между");
    default:
        return {};
    }
}

QList<int> CondOperatorsOffered()
{
    return {0, 4, 2, 5, 3, 1, 6};
}

namespace {

bool emptyValue(const QVariant& v)
{
    return isNullish(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

} // namespace

void LoadConditionRow(TParamAPOper& rule, const TAPCondRow& row)
{
    TVal_obj* first = rule.ConditionSlot(row.extId, 0);
    if (!first)
        return;
    if (!emptyValue(row.first))
        first->value = row.first;
    // The lookup cannot fail here: whether a key has a slot does not depend on the index. For keys
    // with a single holder a non-empty second value replaces the first.
    if (!emptyValue(row.second))
        rule.ConditionSlot(row.extId, 1)->value = row.second;
    if (row.extId == 5 || row.extId == 11) {
        TSumCond& c = row.extId == 5 ? rule.sum : rule.sumSys;
        c.op = quint8(row.op);
        c.opCaption = CondOperatorCaption(row.op);
    }
}

QVariant ConditionText(const QVariant& value)
{
    if (isNullish(value))
        return value;
    const int type = value.typeId();
    if (type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int || type == QMetaType::LongLong)
        return QString::number(value.toDouble(), 'g', 15);
    return value;
}

QList<TAPCondRow> ConditionRowsToWrite(TParamAPOper& rule)
{
    QList<int> keys;
    // The range is wider than the slots; of these keys just 5, 11 and 21 to 24 pass the null check
    // below.
    for (int k = 1; k <= 120; ++k)
        keys << k;
    for (int n = 1; n <= 15; ++n)
        keys << -(256 + n);
    for (int n = 1; n <= 15; ++n)
        keys << -(512 + n);
    QList<TAPCondRow> out;
    for (int key : keys) {
        TVal_obj* slot = rule.ConditionSlot(key, 0);
        if (!slot)
            continue;
        TAPCondRow row;
        row.extId = key;
        row.first = ConditionText(slot->value);
        if (key == 5 || key == 11) {
            const TSumCond& c = key == 5 ? rule.sum : rule.sumSys;
            row.op = c.op;
            // A second value left over from an earlier operator stays in the rule but is not sent.
            if (c.op == 6 || c.op == 7)
                row.second = ConditionText(c.second.value);
        }
        if (emptyValue(row.first) && emptyValue(row.second))
            continue;
        out << row;
    }
    return out;
}

void NormaliseRuleByKind(TParamAPOper& rule)
{
    const int kind = isNullish(rule.kind) ? 0 : rule.kind.toInt();
    // The offset operator stays in sumSys, but with both values null ConditionRowsToWrite skips
    // the row.
    if (kind == 4) {
        rule.own.Clear();
        rule.koeff = 0;
        rule.currencySys = QVariant();
        rule.currencySysName.clear();
        rule.sumSys.first.value = QVariant();
        rule.sumSys.second.value = QVariant();
    }
    if (kind != 1) {
        rule.goods = QVariant();
        rule.goodsName.clear();
    }
}

} // namespace qrt::client
