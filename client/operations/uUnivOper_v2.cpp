/*
 * Turns a header row into the positional arguments of the server's add and change calls and runs
 * the whole save. SaveOperation wraps writeOperation, which sends the header first, because the
 * lines and budget links need the id that a new operation gets only from that call. A refused step
 * throws, which ends the sequence and lets the transaction undo the earlier writes. The header
 * data set is changed only after success, when keepVersion stores the new row version.
 */
#include "uUnivOper_v2.h"

#include "ActionGuard.h"
#include "AppErrorLog.h"
#include "ClientDataSet.h"
#include "DataSetHelpers.h"
#include "QortInterface.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "frExtDataVal.h"

#include <utility>

namespace qrt::client {

namespace {

const QString kSaveFailed = QStringLiteral("Ошибка при сохранении свойств");

QVariant blankAsNull(const QVariant& v)
{
    if (!isNullish(v) && v.toString().trimmed().isEmpty())
        return QVariant();
    return v;
}

bool pairComplete(const ClientDataSet& h, QStringView own, QStringView other)
{
    return !h.isNull(own) && !h.isNull(other);
}

void callTrans(const QString& member)
{
    CallServer(member, {});
}

// The row version the header was read at; Null for a header without one
// (the server then saves without comparing).
QVariant readVersion(const ClientDataSet& header)
{
    return header.hasField(u"RowVersion") ? header.value(u"RowVersion") : QVariant();
}

// The header call, then the lines and the budget links; throws on a refusal.
// The change call carries the row version the header was read at, so a save
// over another user's change is refused with nothing written. Answers the
// operation's row version after the writes (Null when the header keeps none).
QVariant writeOperation(
    int& id, const ClientDataSet& header, ClientDataSet* lines, TfExtDataVal* extData, IOperBudgetLinks* budgetLinks)
{
    TExtValues extra;
    if (extData)
        extData->GetValues(extra);
    QVariantList values = OperHeaderValues(header, extra);
    // A header without VatIn counts as true; one that has the field sends its own value.
    const bool vatIn = !header.hasField(u"VatIn") || header.asBoolean(u"VatIn");
    if (id == -1) {
        values << vatIn << false;
        const int newId = CallOperAdd(values);
        if (newId == -1)
            throw UserError(kSaveFailed);
        // Set before the lines are applied, since they are stored under it; SaveOperation puts -1
        // back if a later step throws.
        id = newId;
    } else {
        // Must come before the prepend: OperState is the 23rd value, so it sits at index 22 here
        // and at 23 once the id is in front.
        values[22] = values[22].toInt(); // OperState travels as a variant holding the integer
        values.prepend(id);
        values << header.value(u"CheckDate") << QVariant(vatIn) << QVariant(false) << readVersion(header);
        const QVariant answer = CallServer(QStringLiteral("OP_OperEdit_v2"), values);
        // Only the answer 1 counts as saved; Null or another number is a refusal.
        if (isNullish(answer) || answer.toInt() != 1)
            throw UserError(kSaveFailed);
    }
    if (lines) {
        QString reason;
        if (!ApplyDetailCDS(*lines, QStringLiteral("id_Oper"), id, true, &reason))
            throw UserError(QStringLiteral("Ошибка при сохранении перечня товаров")
                + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    }
    if (budgetLinks && !budgetLinks->ApplyBJByOper(id)) {
        const QString reason = budgetLinks->LastApplyError();
        throw UserError(QStringLiteral("Ошибка при сохранении привязки к бюджету")
            + (reason.isEmpty() ? QString() : QStringLiteral("\r\n") + reason));
    }
    if (!header.hasField(u"RowVersion"))
        return QVariant();
    // Asked last, so the version reflects whatever the line and budget writes did to it.
    return CallServer(QStringLiteral("OP_OperRowVersion"), {id});
}

// The header takes the version its own save left, so the window saves again from it.
void keepVersion(ClientDataSet& header, const QVariant& version)
{
    if (!header.hasField(u"RowVersion") || isNullish(version))
        return;
    // An edit already open stays open with the version in it; a browsing header is opened and
    // posted just for this value.
    const bool wasEditing = header.state() != DataSetState::Browse;
    if (!wasEditing)
        header.edit();
    header.setValue(u"RowVersion", version);
    if (!wasEditing)
        header.post();
}

} // namespace

// The order here is the argument order of the server calls: 29 header values, then the Dig, Str
// and Date lists. A value moved or inserted shifts the ones after it, including the OperState that
// writeOperation finds by index.
QVariantList OperHeaderValues(const ClientDataSet& h, const TExtValues& extra)
{
    // The mirror half is sent from the stored side: direction inverted, own
    // and other objects exchanged.
    const bool mirror = h.hasField(u"is_Mirr") && h.asBoolean(u"is_Mirr")
        && (pairComplete(h, u"id_Warehouse", u"id_Warehouse_Ext") || pairComplete(h, u"id_Acc", u"id_Acc_Ext")
            || pairComplete(h, u"id_Manufact", u"id_Manufact_Ext"));
    // A mirror row with OperTypeIn true, warehouse 5 and outside warehouse 9 is sent as false, 9,
    // 5. One complete pair is enough to exchange all three, so a half-filled pair is exchanged
    // too.
    const auto pair = [&](QStringView own, QStringView other) {
        return mirror ? std::pair(h.value(other), h.value(own)) : std::pair(h.value(own), h.value(other));
    };
    const auto [acc, accExt] = pair(u"id_Acc", u"id_Acc_Ext");
    const auto [wh, whExt] = pair(u"id_Warehouse", u"id_Warehouse_Ext");
    const auto [mn, mnExt] = pair(u"id_Manufact", u"id_Manufact_Ext");
    QVariantList v;
    v << int(h.asInteger(u"OperVid")) << h.value(u"id_business") << h.asBoolean(u"Correct")
      << (h.asBoolean(u"OperTypeIn") != mirror) << h.value(u"Id_CurrencyOper") << QVariant(h.asFloat(u"PriceOper"))
      << h.asFloat(u"RateOper") << h.value(u"Id_CurrencySys") << h.value(u"SummSys") << h.value(u"RateSys")
      << h.value(u"id_Repr") << acc << accExt << wh << whExt << mn << mnExt << h.value(u"id_FormalDistrib")
      << h.value(u"id_FuncDistrib") << QVariant(int(h.asInteger(u"Koeff"))) << h.value(u"Id_CurrencyInv")
      << h.value(u"id_OperParent") << int(h.asInteger(u"OperState")) << h.value(u"id_UserCreator")
      << h.value(u"id_DocType") << blankAsNull(h.value(u"Imp_PayBasic"))
      << blankAsNull(h.value(u"AccInv_PayAssignment")) << blankAsNull(h.value(u"Contract")) << h.value(u"OpComment");
    for (const auto* list : {&extra.Dig, &extra.Str, &extra.Date})
        for (const QVariant& value : *list)
            v << value;
    return v;
}

int CallOperAdd(const QVariantList& values)
{
    if (values.size() != 76)
        throw UserError(QStringLiteral("Неверное число значений операции: %1").arg(values.size()));
    // A Null answer becomes -1, which writeOperation turns into an exception.
    const QVariant id = CallServer(QStringLiteral("OP_OperAdd_v2"), values);
    return isNullish(id) ? -1 : id.toInt();
}

QVariantList OperAddValues(const QVariantHash& named)
{
    const MemberDecl* add = findMember(std::string_view("OP_OperAdd_v2"));
    // One slot per declared argument, each starting as an invalid variant; the declaration gives
    // the positions, so a caller need not know the order.
    QVariantList values(add->args.size());
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        const QByteArray name = it.key().toLatin1();
        const int i = add->argIndex(std::string_view(name.constData(), size_t(name.size())));
        if (i < 0)
            throw UserError(QStringLiteral("Неизвестное значение операции: %1").arg(it.key()));
        values[i] = it.value();
    }
    return values;
}

bool SaveOperation(int& id_Oper, ClientDataSet& header, ClientDataSet* lines, TfExtDataVal* extData,
    IOperBudgetLinks* budgetLinks, bool inTransaction)
{
    WaitCursor wait;
    // writeOperation changes id_Oper as soon as the header is created, so the catch needs the
    // value from before.
    const int incoming = id_Oper;
    QVariant version;
    try {
        // With inTransaction false nothing is rolled back here; undoing a partial save is up to
        // the transaction of the caller.
        if (inTransaction)
            RunInServerTrans(
                callTrans, [&] { version = writeOperation(id_Oper, header, lines, extData, budgetLinks); });
        else
            version = writeOperation(id_Oper, header, lines, extData, budgetLinks);
    } catch (const std::exception& e) {
        id_Oper = incoming;
        throw UserError(ErrorDisplayText(e));
    }
    // Reached only when the writes went through, so a failed save leaves the header with the
    // version it was read at.
    keepVersion(header, version);
    return true;
}

} // namespace qrt::client
