/*
 * Supplies the fixed title that message boxes use as fallback caption.
 */
#include "ClientInfo.h"

namespace qrt::client {

QString applicationTitle()
{
    return QStringLiteral("Ольмарск. Xylon Управленческий учет");
}

} // namespace qrt::client
