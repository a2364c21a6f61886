#pragma once

// Declarations of the IQort members: name, dispatch id, arguments in their
// declared order with kind and mode, and result kind. Client and server both
// bind by name through this one table.

#include <QString>
#include <QStringView>
#include <QVariant>

#include <span>
#include <string_view>

namespace qrt {

// Argument kinds. Bool is the automation boolean (true travels as -1 where
// the wire needs an integer); Date is a date-time.
enum class ArgType : quint8 { Variant, Int32, Bool, Double, Date };

// In: by value. RefIn: by reference, declared "in" but written back by the
// member. Out: by reference, the caller's value is not read. InOut: by
// reference, read and written. Every by-reference argument comes back in
// the answer.
enum class ArgMode : quint8 { In, RefIn, Out, InOut };

enum class ResultType : quint8 { Integer, Variant, Boolean, None };

struct ArgDecl {
    std::string_view name;
    ArgType type = ArgType::Variant;
    ArgMode mode = ArgMode::In;
    bool optional = false;

    constexpr bool byReference() const { return mode != ArgMode::In; }
    // What a left-out optional argument arrives as: -1 for integers,
    // qrt::missingValue() for variants; Empty for a required argument.
    QVariant defaultValue() const;
};

enum class MemberKind : quint8 { Method, Property };

struct MemberDecl {
    std::string_view name;
    int dispatchId = 0;
    MemberKind kind = MemberKind::Method;
    std::span<const ArgDecl> args;
    ResultType result = ResultType::None;

    constexpr bool isProperty() const { return kind == MemberKind::Property; }
    QString qName() const { return QString::fromLatin1(name.data(), qsizetype(name.size())); }
    // Position of the argument with that name (letter case ignored), or -1.
    int argIndex(std::string_view argName) const;
    // Arguments a caller must send: those before the first optional one.
    int requiredArgCount() const;
};

// All members in their order of declaration.
std::span<const MemberDecl> allMembers();

// The member of that name, letter case ignored; nullptr when unknown.
const MemberDecl* findMember(QStringView name);
const MemberDecl* findMember(std::string_view name);

// Case-insensitive comparison of two ASCII identifiers.
bool sameIdentifier(std::string_view a, std::string_view b);

} // namespace qrt
