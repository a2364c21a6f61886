#pragma once

namespace qrt::server {

// Name of the service unit the server installs.
inline constexpr const char* kServiceName = "Vexlor_Server";

} // namespace qrt::server
