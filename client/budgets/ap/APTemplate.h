#pragma once

// An operation template of a posting rule as its editor holds it: the
// header, the parameters by key with their modes, the operation sum and the
// offset sum with their formulas; how stored rows fill it, what a save
// writes, and the text form of a formula.

#include <QList>
#include <QString>
#include <QVariant>

namespace qrt::client {

// Parameter modes (ParamType).
enum APMode { ModeAsSource = 0, ModeFixed = 1, ModeEmpty = 2, ModeKept = 3, ModeOperCurrency = 4, ModeSysCurrency = 5 };

// The caption of a mode; none for 3.
QString APModeCaption(int mode);

// Parameter keys.
namespace APKey {
inline constexpr int OwnAcc = 1, OwnWarehouse = 2, Repr = 3, Koeff = 4, OperSum = 5, OwnManufact = 6, OtherAcc = 7,
                     OtherWarehouse = 8, OtherManufact = 9, SysSum = 11, Formal = 14, Func = 15, ContrAgent = 16,
                     PayBasic = 17, PayAssignment = 18, Contract = 19, Comment = 20, OwnGroup = 10000,
                     OtherGroup = 10001;
inline constexpr int kOwn[] = {OwnAcc, OwnWarehouse, OwnManufact};
inline constexpr int kOther[] = {OtherAcc, OtherWarehouse, OtherManufact, Repr};
} // namespace APKey

// A parameter: key, mode (Null: none) and value.
struct TVal_Oper {
    int extId = 0;
    QVariant mode;
    QVariant value;
};

// A formula as the sum dialog takes and gives it.
struct TSummData {
    int kind = 0;
    int business = -1;
    QVariant formulas;
    QVariant k;
    QVariant b;
    QVariant znak1;
    QVariant k2;
    QVariant znak2;
    QVariant k3;
    QVariant znak3;
    bool inPercent = false;
    bool useSys = false;
    QVariant idCnst;
    QVariant znakCnst;
    QVariant kCnst;
};

// One sum of a template: its mode, currency and formula.
struct TVal_Sum {
    QVariant mode; // Summ_Type
    QVariant currencyMode; // Currency_Type
    QVariant currency;
    QString currencyName;
    QVariant id; // id_ObjItemSumm
    TSummData formula;
    QString cnstName;

    // The formula as the template editor shows it.
    QString GetText() const;
};

class TParamAPTemplate {
public:
    TParamAPTemplate();

    QVariant kind;
    QVariant typeIn;
    QVariant correct;
    QVariant business;
    QString businessName;
    QString ownName;
    QString otherName;
    QString contrAgentName;
    QList<TVal_Oper> params;
    TVal_Sum sum;
    TVal_Sum sysSum;

    // The parameter of a key, made (no mode, no value) when missing.
    TVal_Oper& GetVal(int key);
    const TVal_Oper* find(int key) const;
    // The mode of a whole object group (that of its first member).
    QVariant groupMode(bool own) const;
    void setGroupMode(bool own, const QVariant& mode);
    // Empties the values of a group (and its name).
    void clearGroup(bool own);
};

// A stored parameter row put into the template: 10000 and 10001 give their
// mode and value to the whole group; others their mode, and V_Str as an
// integer when it is one, else as text, then V1 when given.
void LoadParamRow(TParamAPTemplate& t, int extId, const QVariant& paramType, const QVariant& vStr, const QVariant& v1);

// A parameter row a save writes: key, mode and V_Str.
struct TAPParamRow {
    int extId = 0;
    int mode = 0;
    QVariant vStr;
};
// In list order, leaving out keys 10000 and above, 5, 11, 12, 13 and
// parameters without a mode; V_Str only in mode "указать", a fraction with a
// point.
QList<TAPParamRow> ParamRowsToWrite(const TParamAPTemplate& t);
// Before a save of an offset template: nature fixed at 0, no own object, no
// offset sum.
void NormaliseOffsetTemplate(TParamAPTemplate& t);
// A sum before it is written: no currency unless fixed, no formula unless the
// sum is by formula, the constant's sign and addend together or not at all.
void PrepareSumForSave(TVal_Sum& s);
// The final rule of the sum dialog: an empty sign empties the addend, an
// empty or zero addend empties the sign.
void NormaliseConstantAddend(TSummData& d);

// The caption of a formula kind in the dialog.
QString FormulaKindCaption(int kind);

} // namespace qrt::client
