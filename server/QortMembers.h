#pragma once

// The server's binding of every IQort member: which function(s) it runs,
// how arguments become parameters, how the answer is formed and what a
// failure does. Data only; the dispatcher interprets it.
//
// Parameter names are written as the members know them, with "@"; they are
// matched without letter case against the function's signature.
// A by-value argument that no parameter rule names goes to "@" + its name,
// except "AName", which always goes to "@Name"; a by-reference argument is
// only read back (OutputRule) unless a rule names it.
// Every call runs with its own time-out (timeoutSeconds); nothing carries
// over to the next call.

#include "QortInterface.h"

#include <QVariant>

#include <span>
#include <string_view>

namespace qrt::server {

// How the member reaches the database.
enum class Call : quint8 {
    None, // no database call: properties, settings, transactions, no-ops
    Exec, // execute the function
    Open, // open the function's result set and read its first row
    ByPosition, // execute with the id(s) in the first parameter(s), whatever their names
    Query, // a statement of the server's own (table maintenance)
};

// What the member answers after a run without error.
enum class Result : quint8 {
    None, // nothing
    ReturnValue, // the function's return value
    One, // 1
    NewIdOrOne, // key argument -1: the add function's return value; otherwise 1
    NewIdOrConstant, // key argument -1: the add function's return value; otherwise resultValue
    OneIfRow, // 1 when a row came (outputs filled from it), -1 when none
    OneIfNoRow, // 1 when no row came (the name is free), -1 when one did
    OneOnceOpened, // 1 once the result set is open, row or not
    Field, // a field of the first row; the failure value when there is none
           // (and, read as Int, when the field is Null)
    ActNewIdOrConstant, // argument Act 0: the new id (out parameter "@New_Id", for
                        // SetUserDetail_2 the return value); otherwise resultValue
    True, // the automation boolean true
    Own, // formed by the member's own code
};

// What a failure of the database call does.
enum class Failure : quint8 {
    LogReturn, // log "<function> <message>", answer the failure value
    LogRaise, // log, then an error reply: prefix + message
    RaiseNoLog, // an error reply without a log entry
    LogNothing, // log, answer nothing
};

// The failure value, also the result before the call and for "no row".
enum class FailValue : quint8 { None, MinusOne, Zero, Null, EmptyText, False, AsSet };

// Transforms of one parameter (combinable).
enum ParamFlag : quint16 {
    PNone = 0,
    MinusOneToNull = 1u << 0, // -1 is sent as Null
    NonPositiveToNull = 1u << 1, // 0 or less is sent as Null
    IfExists = 1u << 2, // set only when the function declares the parameter
    MissingToNull = 1u << 3, // a left-out optional argument is sent as Null
    MissingToFalse = 1u << 4, // a left-out optional argument is sent as false
    AddOnly = 1u << 5, // only when the add function of a pair runs
    ChangeOnly = 1u << 6, // only when the change function of a pair runs
    KeyNonNegative = 1u << 7, // only when the key argument is 0 or more
    KeyNegative = 1u << 8, // only when the key argument is below 0
    NullUnlessOthersNull = 1u << 9, // Null when any argument of `others` is not Null
    UnlessNull = 1u << 10, // with Source::LoginUser: a Null argument stays Null
};

// Where a parameter's value comes from.
enum class Source : quint8 {
    Arg, // the argument named in the rule
    LoginUser, // the session's logged-in user, whatever the client sent
    Null, // a database null
    True,
    False,
    Int, // ParamRule::value
    Skip, // the argument is not passed to any parameter
};

// One deviation from the default map, or a value the server fills itself.
struct ParamRule {
    std::string_view member;
    std::string_view param; // "@Name"; empty for Source::Skip
    std::string_view arg; // the argument, or empty for a value of the server's own
    Source source = Source::Arg;
    quint16 flags = PNone;
    int value = 0;
    std::string_view others = {}; // comma-separated argument names for NullUnlessOthersNull
};

// How a field is read into a result or a by-reference argument.
enum class As : quint8 { Variant, Text, Int, Double, Bool, Date };

// What a by-reference argument holds before the call, whatever the caller sent.
enum class Reset : quint8 { Keep, Null, Empty, EmptyText, Zero, MinusOne, False };

// A by-reference argument filled from a field of the first row.
struct OutputRule {
    std::string_view member;
    std::string_view arg;
    std::string_view field;
    As as = As::Variant;
    Reset reset = Reset::Keep;
};

// The choice of function by a kind argument. An unknown kind runs nothing:
// GroupKind answers -1 for the name check and an error for the others,
// DocumentKind answers -1, KindZeroOnly logs kWrongKindText and answers -1.
enum class KindSwitch : quint8 { None, GroupKind, DocumentKind, KindZeroOnly };

inline constexpr std::string_view kWrongKindText = "Неверный параметр функции.";

// The key that chooses the add or the change function of a pair, and the
// argument of the "-1 means new" results, is always the first argument.
struct MemberBinding {
    std::string_view member;
    std::string_view procedure; // the add function where the key chooses a pair
    std::string_view changeProcedure; // the change function of a pair, else empty
    Call call = Call::Exec;
    Result result = Result::One;
    Failure failure = Failure::LogReturn;
    FailValue failValue = FailValue::MinusOne;
    std::string_view prefix = {}; // put before the database message when raising
    std::string_view field = {}; // result field for Result::Field
    As fieldAs = As::Variant;
    int resultValue = 0; // for NewIdOrConstant and ActNewIdOrConstant
    int timeoutSeconds = 0; // 0: the default
    bool ownCode = false; // the member follows a course of its own in code
    KindSwitch kindSwitch = KindSwitch::None;
};

// Stand-ins for the parameters that depend on the group kind (GroupKind).
inline constexpr std::string_view kGroupIdParam = "@<group id>";
inline constexpr std::string_view kMoveObjectParam = "@<object id>";
inline constexpr std::string_view kMoveGroupParam = "@<group of object>";

constexpr int kDefaultTimeoutSeconds = 30;

// The function(s) of one group kind (argument ObjID 0..3).
struct GroupKind {
    int objId;
    std::string_view check;
    std::string_view add;
    std::string_view edit;
    std::string_view del;
    std::string_view idParam; // id parameter of edit and delete
    std::string_view move;
    std::string_view moveObjectParam;
    std::string_view moveGroupParam;
};

// The functions of one document kind (DocDel's AType, the save members).
struct DocumentKind {
    int kind;
    std::string_view saveMember;
    std::string_view add;
    std::string_view change;
    std::string_view del;
    std::string_view idParam;
};

std::span<const MemberBinding> allBindings();
std::span<const ParamRule> allParamRules();
std::span<const OutputRule> allOutputRules();
std::span<const GroupKind> groupKinds();
std::span<const DocumentKind> documentKinds();

// The binding of a member (letter case ignored); nullptr when none.
const MemberBinding* findBinding(std::string_view member);
// The parameter rules and output rules of one member.
std::span<const ParamRule> paramRules(std::string_view member);
std::span<const OutputRule> outputRules(std::string_view member);

const GroupKind* groupKind(int objId);
const DocumentKind* documentKind(int kind);

// The command time-out of the member's call.
int timeoutSeconds(const MemberBinding& b);

// The parameter an argument goes to when no rule names it.
QString defaultParamName(std::string_view arg);

// One resolved parameter of a member's call, in argument order followed by
// the server's own values.
struct ResolvedParam {
    QString param; // with "@"
    int argIndex = -1; // -1: a value of the server's own
    Source source = Source::Arg;
    quint16 flags = PNone;
    int value = 0;
    std::string_view others = {};
};

// The full argument -> parameter map of a member: every argument that is
// passed, by its rule or by the default, then the server's own values.
QList<ResolvedParam> resolveParams(const MemberDecl& decl);

// A name or text of the table as a QString.
QString toQString(std::string_view s);

// The failure text sent to the client: the prefix, then the message.
QString failureText(const MemberBinding& b, const QString& message);

} // namespace qrt::server
