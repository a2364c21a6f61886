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

// The header call, then the lines and the budget links; throws on a refusal.
void writeOperation(
    int& id, const ClientDataSet& header, ClientDataSet* lines, TfExtDataVal* extData, IOperBudgetLinks* budgetLinks)
{
    TExtValues extra;
    if (extData)
        extData->GetValues(extra);
    QVariantList values = OperHeaderValues(header, extra);
    const bool vatIn = !header.hasField(u"VatIn") || header.asBoolean(u"VatIn");
    if (id == -1) {
        values << vatIn << false;
        const int newId = CallOperAdd(values);
        if (newId == -1)
            throw UserError(kSaveFailed);
        id = newId;
    } else {
        values[22] = values[22].toInt(); // OperState travels as a variant holding the integer
        values.prepend(id);
        values << header.value(u"CheckDate") << QVariant(vatIn) << QVariant(false);
        const QVariant answer = CallServer(QStringLiteral("OP_OperEdit_v2"), values);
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
}

} // namespace

QVariantList OperHeaderValues(const ClientDataSet& h, const TExtValues& extra)
{
    // The mirror half is sent from the stored side: direction inverted, own
    // and other objects exchanged.
    const bool mirror = h.hasField(u"is_Mirr") && h.asBoolean(u"is_Mirr")
        && (pairComplete(h, u"id_Warehouse", u"id_Warehouse_Ext") || pairComplete(h, u"id_Acc", u"id_Acc_Ext")
            || pairComplete(h, u"id_Manufact", u"id_Manufact_Ext"));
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
    const QVariant id = CallServer(QStringLiteral("OP_OperAdd_v2"), values);
    return isNullish(id) ? -1 : id.toInt();
}

QVariantList OperAddValues(const QVariantHash& named)
{
    const MemberDecl* add = findMember(std::string_view("OP_OperAdd_v2"));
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

bool SaveOperation(int& id_Oper, const ClientDataSet& header, ClientDataSet* lines, TfExtDataVal* extData,
    IOperBudgetLinks* budgetLinks, bool inTransaction)
{
    WaitCursor wait;
    const int incoming = id_Oper;
    try {
        if (inTransaction)
            RunInServerTrans(callTrans, [&] { writeOperation(id_Oper, header, lines, extData, budgetLinks); });
        else
            writeOperation(id_Oper, header, lines, extData, budgetLinks);
    } catch (const std::exception& e) {
        id_Oper = incoming;
        throw UserError(ErrorDisplayText(e));
    }
    return true;
}

} // namespace qrt::client
