/*
 * Holds an operation template in memory: stored parameter rows are loaded into a list keyed by
 * extId, edited there, and turned back into rows for a save. The two sums live outside that list,
 * each with its own mode, currency and formula, and have their own clean-up before writing. The
 * normalising functions change the template in place, so they must run before the rows and sums
 * are read for the save. A null mode means that a parameter is not set, and such an entry yields
 * no row.
 */
#include "APTemplate.h"

#include "QrtValue.h"

#include <cmath>

namespace qrt::client {

namespace {

bool blank(const QVariant& v)
{
    return isNullish(v) || v.toString().trimmed().isEmpty();
}

// Text that is not a number is returned as it stands, while a numeric one is reformatted: "2.50"
// becomes "2.5".
QString numberText(const QVariant& v)
{
    if (isNullish(v))
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

double number(const QVariant& v)
{
    return isNullish(v) ? 0.0 : v.toDouble();
}

} // namespace

QString APModeCaption(int mode)
{
    switch (mode) {
    case ModeAsSource:
        return QStringLiteral("как в операции");
    case ModeFixed:
        return QStringLiteral("указать");
    case ModeEmpty:
        return QStringLiteral("пусто");
    case ModeOperCurrency:
        return QStringLiteral("валюта операции");
    case ModeSysCurrency:
        return QStringLiteral("валюта зачета");
    default:
        return {};
    }
}

QString FormulaKindCaption(int kind)
{
    switch (kind) {
    case 1:
        return QStringLiteral("Константа");
    case 2:
        return QStringLiteral("Прямые проценты");
    case 3:
        return QStringLiteral("Обратные проценты");
    case 30:
        return QStringLiteral("Обратный расчет-2");
    case 4:
        return QStringLiteral("Линейная формула");
    case 10:
        return QStringLiteral("Зависимость от количества");
    case 20:
        return QStringLiteral("Зачесть по курсу");
    default:
        return {};
    }
}

// Builds the text from the formula's own fields by kind, without evaluating anything. A percentage
// comes either from the named constant, with its optional sign and addend, or from k; kind 0 and
// unknown kinds give an empty text.
QString TVal_Sum::GetText() const
{
    const TSummData& f = formula;
    const QString w = f.useSys ? QStringLiteral("Сумм. зач.") : QStringLiteral("Сумм. опер.");
    // An id of zero or below counts as no constant, and the plain coefficient is shown instead.
    const bool byCnst = !isNullish(f.idCnst) && f.idCnst.toInt() > 0;
    const QString sign = isNullish(f.znakCnst) ? QString() : f.znakCnst.toString();
    const QString cnst = QStringLiteral("([") + cnstName + QStringLiteral("]")
        + (sign.isEmpty() ? QString() : QStringLiteral(" ") + sign + QStringLiteral(" ") + numberText(f.kCnst))
        + QStringLiteral(")%");
    switch (f.kind) {
    case 1:
        return numberText(f.b);
    case 2:
        return byCnst ? w + QStringLiteral(" * ") + cnst : w + QStringLiteral(" * ") + numberText(f.k) + u'%';
    // With k = 20 and useSys off this gives "Сумм. опер./(100- 20%) - Сумм. опер.".
    case 3:
        return byCnst ? w + QStringLiteral("/(100- ") + cnst + QStringLiteral(") - ") + w
                      : w + QStringLiteral("/(100- ") + numberText(f.k) + QStringLiteral("%) - ") + w;
    case 30:
        return byCnst
            ? w + QStringLiteral("/(100+ ") + cnst + QStringLiteral(") - ") + w
            : w + QStringLiteral(" - ") + w + QStringLiteral("/(100+ ") + numberText(f.k) + QStringLiteral("%)");
    // Up to three terms plus a free addend. With znak1 "*", k 2.5, the other signs blank, b -3 and
    // inPercent set, the result is "Сумм. опер.*2.5%-3".
    case 4: {
        QString text;
        const QVariant ops[] = {f.znak1, f.znak2, f.znak3};
        const QVariant ks[] = {f.k, f.k2, f.k3};
        for (int i = 0; i < 3; ++i) {
            if (blank(ops[i]))
                continue;
            const double k = number(ks[i]);
            // The sign of the coefficient goes in front of the whole term, which is why its
            // absolute value is printed after the operator.
            if (k < 0)
                text += u'-';
            else if (i > 0)
                text += u'+';
            text += w + ops[i].toString().trimmed() + QString::number(std::fabs(k), 'g', 15);
            if (f.inPercent)
                text += u'%';
        }
        if (!isNullish(f.b) && number(f.b) != 0) {
            // A negative b brings its own minus from numberText, so just a positive one needs a
            // joining plus.
            if (number(f.b) > 0 && !text.isEmpty())
                text += u'+';
            text += numberText(f.b);
        }
        return text;
    }
    case 10:
        return QStringLiteral("Кол-во*") + numberText(f.k);
    case 20:
        return QStringLiteral("Зачесть по курсу");
    default:
        return {};
    }
}

TParamAPTemplate::TParamAPTemplate()
{
    // A bare TSummData starts with inPercent false; a template's sums start in percent and with
    // both modes empty.
    for (TVal_Sum* s : {&sum, &sysSum}) {
        s->mode = ModeEmpty;
        s->currencyMode = ModeEmpty;
        s->formula.useSys = false;
        s->formula.inPercent = true;
    }
}

// The reference points into params. A later call that appends a missing key can move the list's
// storage, so finish with one reference before asking for another key.
TVal_Oper& TParamAPTemplate::GetVal(int key)
{
    for (TVal_Oper& p : params)
        if (p.extId == key)
            return p;
    params.append(TVal_Oper{key, QVariant(), QVariant()});
    return params.last();
}

const TVal_Oper* TParamAPTemplate::find(int key) const
{
    for (const TVal_Oper& p : params)
        if (p.extId == key)
            return &p;
    return nullptr;
}

QVariant TParamAPTemplate::groupMode(bool own) const
{
    // Reading one member is enough as long as the modes are changed through setGroupMode, which
    // gives all members the same one.
    const TVal_Oper* p = find(own ? APKey::OwnAcc : APKey::OtherAcc);
    return p ? p->mode : QVariant();
}

void TParamAPTemplate::setGroupMode(bool own, const QVariant& mode)
{
    if (own)
        for (int k : APKey::kOwn)
            GetVal(k).mode = mode;
    else
        for (int k : APKey::kOther)
            GetVal(k).mode = mode;
}

// The modes stay as they are, so a cleared parameter that has a mode still yields a row on save,
// with a null V_Str.
void TParamAPTemplate::clearGroup(bool own)
{
    if (own) {
        for (int k : APKey::kOwn)
            GetVal(k).value = QVariant();
        ownName.clear();
    } else {
        for (int k : APKey::kOther)
            GetVal(k).value = QVariant();
        otherName.clear();
        contrAgentName.clear();
    }
}

void LoadParamRow(TParamAPTemplate& t, int extId, const QVariant& paramType, const QVariant& vStr, const QVariant& v1)
{
    // A group row is spread over its members, three own keys or four of the other party. Its value
    // is stored as given, without the integer conversion used below, and v1 is not used.
    if (extId == APKey::OwnGroup || extId == APKey::OtherGroup) {
        const bool own = extId == APKey::OwnGroup;
        t.setGroupMode(own, paramType);
        if (own)
            for (int k : APKey::kOwn)
                t.GetVal(k).value = vStr;
        else
            for (int k : APKey::kOther)
                t.GetVal(k).value = vStr;
        return;
    }
    TVal_Oper& p = t.GetVal(extId);
    p.mode = paramType;
    // "15" is stored as the integer 15, while "15.5" stays text. A null vStr leaves the value
    // already held.
    if (!isNullish(vStr)) {
        bool isInt = false;
        const int i = vStr.toString().toInt(&isInt);
        p.value = isInt ? QVariant(i) : QVariant(vStr.toString());
    }
    // Comes last so that V1 wins when both values are given.
    if (!isNullish(v1))
        p.value = v1;
}

QList<TAPParamRow> ParamRowsToWrite(const TParamAPTemplate& t)
{
    QList<TAPParamRow> out;
    for (const TVal_Oper& p : t.params) {
        // Entries that GetVal made on demand have a null mode and are dropped here, so merely
        // asking for a key does not add a row.
        if (p.extId >= 10000 || p.extId == 5 || p.extId == 11 || p.extId == 12 || p.extId == 13 || isNullish(p.mode))
            continue;
        TAPParamRow row{p.extId, p.mode.toInt(), QVariant()};
        if (row.mode == ModeFixed && !isNullish(p.value)) {
            const int type = p.value.typeId();
            if (type == QMetaType::Double || type == QMetaType::Float)
                row.vStr = QString::number(p.value.toDouble(), 'g', 15).replace(u',', u'.');
            else
                row.vStr = p.value;
        }
        out << row;
    }
    return out;
}

void NormaliseOffsetTemplate(TParamAPTemplate& t)
{
    // This reference must not be used after the loop below, where GetVal may append to the list.
    TVal_Oper& nature = t.GetVal(APKey::Koeff);
    nature.mode = ModeFixed;
    nature.value = 0;
    for (int k : APKey::kOwn)
        t.GetVal(k).value = QVariant();
    t.ownName.clear();
    t.sysSum.mode = ModeEmpty;
    t.sysSum.currencyMode = ModeEmpty;
}

void NormaliseConstantAddend(TSummData& d)
{
    // The order matters: a blank sign first empties the addend, and the next test then sees the
    // empty addend. With sign "+" and addend "0" the sign is emptied and the "0" stays.
    if (blank(d.znakCnst))
        d.kCnst = QVariant();
    if (blank(d.kCnst) || d.kCnst.toString().trimmed() == QLatin1String("0"))
        d.znakCnst = QString();
}

void PrepareSumForSave(TVal_Sum& s)
{
    if (isNullish(s.currencyMode) || s.currencyMode.toInt() != ModeFixed)
        s.currency = QVariant();
    // Mode 1 is the one that carries a formula; in the others its kind, coefficients and signs are
    // reset so that no stale numbers are written.
    if (isNullish(s.mode) || s.mode.toInt() != ModeFixed) {
        TSummData& f = s.formula;
        f.kind = 0;
        f.formulas = QVariant();
        f.k = f.k2 = f.k3 = f.b = QVariant();
        f.znak1 = f.znak2 = f.znak3 = QVariant();
    }
    NormaliseConstantAddend(s.formula);
}

} // namespace qrt::client
