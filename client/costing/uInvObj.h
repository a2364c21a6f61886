#pragma once

// The cost model of one production order: four chained production sites
// (plates, printing, lamination, cutting), each with its semi-finished input,
// raw materials, hours, rate and output, and the figures derived from them.
// A value is a number or empty: "num" counts empty as 0, the Var operators
// keep empty when an operand is empty. No database: the window fills the
// members and reads the derived values.

#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace qrt::client {

using Var = std::optional<double>;

// The number of a value: empty counts as 0.
double num(const Var& v);
Var varMul(const Var& a, const Var& b);
// Empty when an operand is empty or the divisor is 0.
Var varDiv(const Var& a, const Var& b);

class TInvObj;

// The production units of the four sites (settings InvMnForm, InvMnPrint,
// InvMnLam, InvMnCut).
struct InvUnits {
    int form = 41;
    int print = 37;
    int lam = 36;
    int cut = 39;
};

class TLineObj {
public:
    TLineObj(TInvObj* owner, QString name, TLineObj* prev);

    Var SemiAmount, SemiPrice, RawSumm, StatSumm, WorkTime, TuneTime, ClicheTime, HourPrice, OutAmount;
    int LineId = 0;
    TLineObj* Prev = nullptr;
    QString Name;
    std::array<int, 3> ManufactIds{0, 0, 0};

    Var SemiCost() const;
    Var MatTotal() const;
    Var RawTotal() const;
    Var TotalTime() const;
    Var WorkCost() const;
    Var TotalCost() const;
    Var UnitCost() const;
    bool IsIdle() const;
    bool isLast() const;

private:
    TInvObj* m_owner;
};

class TInvObj {
public:
    explicit TInvObj(const InvUnits& units = {});
    TInvObj(const TInvObj&) = delete;
    TInvObj& operator=(const TInvObj&) = delete;

    // The markup added per unit to the planned unit cost (dictionary code -13).
    long double FNR_Delta = 0.52L;

    static constexpr int Count = 4;
    TLineObj& LineAt(int index) { return *m_lines.at(index); }
    const TLineObj& LineAt(int index) const { return *m_lines.at(index); }
    TLineObj& first() { return *m_lines.front(); }
    const TLineObj& first() const { return *m_lines.front(); }

    // Hands each site's output on to the next; takeOver makes sites 3 and 4
    // take the previous output as their input first. Idle sites 2 and 3 are
    // bridged afterwards.
    void PassOn(bool takeOver);

    // 0 plus the number of the value over the four sites.
    double SumOverLines(Var (TLineObj::*value)() const) const;
    double SumOverLines(Var TLineObj::*member) const;

private:
    std::vector<std::unique_ptr<TLineObj>> m_lines;
};

// The site names as the tables show them.
extern const std::array<const char*, 4> kInvSiteNames;

} // namespace qrt::client
