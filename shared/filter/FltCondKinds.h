#pragma once

// The search vocabulary: the condition kinds offered for each property kind,
// their captions and value labels, the one-line text of a condition, and the
// number and date formatting the texts and the display query share.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <utility>

namespace qrt::filter {

// Property kinds.
enum FieldKind : int {
    KindOther = 1,
    KindObject = 2,
    KindBit = 3,
    KindStr = 4,
    KindInt = 5,
    KindFloat = 6,
    KindDate = 7,
};

// Condition codes.
enum CondCodes : int {
    CondNone = 0,
    CondYes = 1,
    CondNo = 2,
    CondEqual = 3,
    CondNotEqual = 4,
    CondGreater = 5,
    CondGreaterEq = 6,
    CondLess = 7,
    CondLessEq = 8,
    CondBetween = 9,
    CondNotBetween = 10,
    CondEmpty = 11,
    CondNotEmpty = 12,
    CondContains = 13,
    CondNotContains = 14,
    CondBegins = 15,
    CondNotBegins = 16,
    CondEnds = 17,
    CondNotEnds = 18,
    CondInList = 19,
    CondNotInList = 20,
};
constexpr int kMaxCondCode = 20;

// The kinds offered for a property kind, in the order shown: caption and
// code. withoutLists: the member's relation is a detail relation;
// shortObjList: it is an external parameter.
QList<std::pair<QString, int>> CondKindNames(int propKind, bool withoutLists, bool shortObjList);
// Whether code is among CondKindNames of the same arguments.
bool CondKindOffered(int propKind, int code, bool withoutLists, bool shortObjList);

QString FirstValueLabel(int code);
QString SecondValueLabel(int code);
QString CondCaption(int propKind, int code);

// Whether a code needs Par1, and Par2.
bool CondNeedsPar1(int code);
bool CondNeedsPar2(int code);
// Codes 13 to 18: patterns over text.
bool CondIsPattern(int code);
// Codes 19 and 20: Par1 is a list separated by ";".
bool CondIsList(int code);

// A list value: trimmed, split at ";", a blank after a ";" dropped.
QStringList SplitListValue(const QString& par1);

// Days since 30 December 1899 (the fraction the time of day) and back.
QDateTime DaysToDateTime(double days);
double DateTimeToDays(const QDateTime& value);
// "dd.mm.yyyy" as the client shows dates, with " hh:nn:ss" when there is a time of day.
QString DateTimeText(double days);
// "," or "." as the separator; text after a ";" ignored; unreadable text 0.
double ParseNumberText(const QString& text);
// Strict reading of a number typed by the user: "," or "." as the separator,
// blanks around ignored; nullopt for anything else.
std::optional<double> ReadNumberStrict(const QString& text);
// Ascii digits with an optional sign and, withFraction, one ".".
bool IsPlainNumber(QStringView text, bool withFraction);
// A date as the display query writes it: "yyyy.mm.dd", with " hh:nn:ss"
// when it has a time of day; empty for 0.
QString FormatDays(double days, const QString& datePattern, const QString& timePattern);
// Whether a number of days carries a time of day.
bool HasTimeOfDay(double days);

} // namespace qrt::filter
