#include "DocRecords.h"

namespace qrt::client {

void InitIDPair(TDocParamz& p)
{
    p = TDocParamz{};
}

} // namespace qrt::client
