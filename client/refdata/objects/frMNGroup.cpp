/*
 * Sets up the shared object-group tree for production units, with no actions added.
 */
#include "frMNGroup.h"

namespace qrt::client {

TfMNGroup::TfMNGroup(QWidget* parent)
    : TfObjGroup(GroupObj::Manufact, QStringLiteral("dsMNGroup"), QStringLiteral("id_Manufact"), parent)
{
    placeActions({});
}

} // namespace qrt::client
