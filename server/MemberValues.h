#pragma once

// The server's conversions of values in the value convention (QrtValue): the
// integer and double forms the members read, the integer a parameter takes
// without loss, and the values the member table's rules stand for.

#include "QortInterface.h"
#include "QortMembers.h"

#include <QVariant>

#include <optional>

namespace qrt::server {

// The integer form of a value: booleans 1/0, numbers rounded, text holding an
// integer; fallback for Empty, Null, Missing and anything else.
qint32 toInt32(const QVariant& v, qint32 fallback = -1);
// The integer a value stands for without loss: integers, booleans (1/0),
// integral doubles and decimals, and text holding an integer.
std::optional<qint64> exactInteger(const QVariant& v);
// The double form of a value; 0 for Empty, Null and Missing.
double toDouble(const QVariant& v);

// The failure value of a binding; Empty for None and AsSet.
QVariant failValue(FailValue f);
// What a by-reference argument holds before the call.
QVariant resetValue(Reset r, const QVariant& kept);
// A field read into a result or an argument as the rule says.
QVariant readAs(const QVariant& v, As as);
// A result value in the member's declared result type.
QVariant asResult(const MemberDecl& decl, const QVariant& v);

} // namespace qrt::server
