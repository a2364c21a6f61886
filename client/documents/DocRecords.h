#pragma once

// The record that opens a document editor. Copied by value.

namespace qrt::client {

struct TDocParamz {
    int id_Doc = -1;
    int id_Oper = -1;
    bool is_Mirr = false;
    bool ReadOnly = false;
    bool NoDefOrg = false;
    bool Spare5 = false;
    bool Spare6 = false;
};

void InitIDPair(TDocParamz& p);

} // namespace qrt::client
