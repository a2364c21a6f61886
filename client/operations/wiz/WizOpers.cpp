#include "WizOpers.h"

#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uDM.h"
#include "uUnivOper_v2.h"

namespace qrt::client {

QVariant WizUserId()
{
    return TDM::instance() ? QVariant(DM().userId()) : QVariant();
}

int CreateWizOper(const QVariantHash& named)
{
    QVariantHash v{{QStringLiteral("Correct"), false}, {QStringLiteral("RateOper"), 0.0}, {QStringLiteral("Koeff"), 0},
        {QStringLiteral("OperState"), 0}, {QStringLiteral("id_UserCreator"), WizUserId()},
        {QStringLiteral("VatIn"), true}, {QStringLiteral("AutoGen"), false}};
    v.insert(named);
    return CallOperAdd(OperAddValues(v));
}

void ApproveWizOper(int id, const QString& failText)
{
    const QVariant answer = CallServer(QStringLiteral("OP_OperSetCheckDate_v2"), {id, WizUserId()});
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(failText);
}

void RequireWrittenOff(int id)
{
    const QVariant answer = CallServer(QStringLiteral("WZ_RequireCleared"), {id});
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(QStringLiteral("Не удалось проверить остаток после списания"));
}

} // namespace qrt::client
