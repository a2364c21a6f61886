/*
 * Keeps the picker in a function-local static; setting replaces it whole, and references already
 * handed out see it.
 */
#include "FilterValuePicker.h"

namespace qrt::client {

namespace {
FilterValuePicker& mainPicker()
{
    static FilterValuePicker picker;
    return picker;
}
} // namespace

void SetMainFilterValuePicker(FilterValuePicker picker)
{
    mainPicker() = std::move(picker);
}

const FilterValuePicker& MainFilterValuePicker()
{
    return mainPicker();
}

} // namespace qrt::client
