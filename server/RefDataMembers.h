#pragma once

// Members of the reference-data families that follow a course of their own:
// the kind switch of CtgByID and WareAdd (kind 0 only), and the group family
// whose functions are chosen by the group kind (ObjID 0..3).

namespace qrt::server {

// Registers the handlers with the dispatcher; call once before serving.
void registerRefDataMembers();

} // namespace qrt::server
