#include "QrtVersion.h"

namespace qrt {

const char* projectVersion()
{
    return "0.1";
}

} // namespace qrt
