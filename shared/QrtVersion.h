#pragma once

namespace qrt {

// Version of the wire protocol and of the data-packet file format.
inline constexpr int kProtocolVersion = 1;
const char* projectVersion();

} // namespace qrt
