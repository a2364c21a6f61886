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
    bool ReDate = false;
    bool IsPayment = false;
    bool NotViza = false;
    bool IsReserve = false;
    bool DoViza = false;
    int NegIDMsg = 0;
    bool ToStock = false;
    bool Spare3 = false;
    QVariant PayCurrency;
    QVariant PayDirection;
    QVariant PaySum;
};

void InitOperParamz(TOperParamz& p);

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
