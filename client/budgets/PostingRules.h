#pragma once

// The posting rules' entry: registers in the window catalogue the rule list
// and the named constants of the main window's menu, the generation of
// proposed operations the editors and the journal call, and the named
// constants frame of the journal's "Параметры".

namespace qrt::client {

class WindowCatalogue;

void SetupPostingRules(WindowCatalogue& catalogue);

} // namespace qrt::client
