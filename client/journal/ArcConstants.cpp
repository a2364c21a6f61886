/*
 * Keeps the one registered maker in a function-local static, empty until set; the getter's
 * reference sees each later replacement.
 */
#include "ArcConstants.h"

#include <utility>

namespace qrt::client {

namespace {

NamedConstantsMaker& namedConstantsMaker()
{
    static NamedConstantsMaker make;
    return make;
}

} // namespace

void SetNamedConstantsMaker(NamedConstantsMaker make)
{
    namedConstantsMaker() = std::move(make);
}

const NamedConstantsMaker& GetNamedConstantsMaker()
{
    return namedConstantsMaker();
}

} // namespace qrt::client
