#pragma once

// Records that windows hand to the operation editors: the editor's
// parameters and lists of operation ids. Copied by value.

#include <QList>
#include <QVariant>

namespace qrt::client {

// Opens an operation editor.
struct TOperParamz {
    int id_Oper = -1;
    int id_OperSrc = -1;
    bool is_Mirr = false;
    bool ReadOnly = false;
    QVariant id_OperParent;
    bool IsCorrect = false;
    bool IsCopy = false;
    // After the save the new operation moves to ReDateDay, the day its editor
    // noted from the source operation.
    bool IsReDate = false;
    bool IsPay = false;
    // Opened to delete: only "Удалить" is offered.
    bool IsDelete = false;
    bool IsRez = false;
    // Approve at once without showing the editor when its checks pass.
    bool IsVisaNow = false;
    // Above 0: the change message carries the negated id.
    int MarkNo = 0;
    bool IsReprice = false;
    bool IsReceive = false;
    QVariant PayCurrency;
    QVariant PayTypeIn;
    QVariant PaySumm;
    // The day of IsReDate, kept by the editor that asked for it.
    QVariant ReDateDay;
};

void InitOperParamz(TOperParamz& p);

// The filter of the reservation list: business, first and last day,
// counterparty, goods, representative, warehouse, production unit and debt
// state (true: something still to ship, false: fully shipped, Null: all).
struct TParamz201 {
    QVariant id_business;
    QVariant DateFrom;
    QVariant DateTo;
    QVariant id_ContrAgent;
    QVariant id_Goods;
    QVariant id_Repr;
    QVariant id_Warehouse;
    QVariant id_Manufact;
    QVariant HasDept;
};

// Every member Null.
void InitParamz201(TParamz201& p);

// What an editor opener does with a copy request: the source is the given
// operation and the copy is never read-only.
void ApplyCopyRequest(TOperParamz& p);

// A list of operation ids.
class TIDList {
public:
    int Add(int id);
    int Get(int index) const { return m_ids.at(index); }
    int IndexOf(int id) const { return int(m_ids.indexOf(id)); }
    int Count() const { return int(m_ids.size()); }
    void Clear() { m_ids.clear(); }
    void Delete(int index) { m_ids.removeAt(index); }

private:
    QList<int> m_ids;
};

} // namespace qrt::client
