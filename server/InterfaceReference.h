#pragma once

// A reference of the server's interface for client writers, generated from
// the server's own tables: every member (arguments, kinds, directions,
// result, the function behind it and its failure rule) and every provider
// (function, parameters, fields, change statements). docs/interface-reference.md
// holds it; a test keeps that file current.

#include <QString>

namespace qrt::server {

QString interfaceReferenceMarkdown();

} // namespace qrt::server
