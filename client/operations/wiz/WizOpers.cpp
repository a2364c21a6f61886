/*
 * Wraps the server calls that build an operation: create the header, add goods lines, approve,
 * then verify the result. Every step except the named CreateWizOper turns a bad answer into an
 * exception, so a sequence run inside RunWizTrans is rolled back as a whole. The named overload
 * returns the id unchecked and leaves that test to its caller.
 */
#include "WizOpers.h"

#include "QrtValue.h"
#include "RpcError.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "uDM.h"
#include "uUnivOper_v2.h"

namespace qrt::client {

namespace {

constexpr int kHeaderValues = 74; // before VatIn and AutoGen
constexpr int kExtraValues = 45; // Dig1-15, Str1-15, Date1-15

} // namespace

QVariant WizUserId()
{
    return TDM::instance() ? QVariant(DM().userId()) : QVariant();
}

// The server takes these values by position, so their order and the empty places between them must
// be kept. The stream below gives 29 values, the loop adds 45 to reach 74, and the two closing
// flags make 76.
QVariantList WizHeaderValues(const WizOperHeader& h)
{
    QVariantList v;
    v << h.operVid << h.business << h.correct << h.typeIn << h.currencyOper << h.priceFin << 0.0 << h.currencySys
      << QVariant() << QVariant() << h.repr << QVariant() << QVariant() << h.warehouse << h.warehouseExt << QVariant()
      << h.manufactExt << QVariant() << QVariant() << 0 << h.currencyInv << QVariant() << 0 << WizUserId() << QVariant()
      << QVariant() << QVariant() << QVariant() << h.comment;
    for (int i = 0; i < kExtraValues; ++i)
        v << QVariant();
    // Catches a value added or dropped above in debug builds; a release build does not check.
    Q_ASSERT(v.size() == kHeaderValues);
    v << true << false;
    return v;
}

int CreateWizOper(const WizOperHeader& h, const QString& failText)
{
    const int id = CallOperAdd(WizHeaderValues(h));
    if (id < 1)
        throw UserError(failText);
    return id;
}

// Works by name instead of position: OperAddValues puts the names into the server's order.
int CreateWizOper(const QVariantHash& named)
{
    QVariantHash v{{QStringLiteral("Correct"), false}, {QStringLiteral("RateOper"), 0.0}, {QStringLiteral("Koeff"), 0},
        {QStringLiteral("OperState"), 0}, {QStringLiteral("id_UserCreator"), WizUserId()},
        {QStringLiteral("VatIn"), true}, {QStringLiteral("AutoGen"), false}};
    // Inserted after the defaults, so a named value wins over the default of the same name.
    v.insert(named);
    return CallOperAdd(OperAddValues(v));
}

void AddWizLine(int oper, const QVariant& goods, const QVariant& measure, double amount, const QVariant& price,
    const QVariant& summSys, bool byStockCost, const QString& failText)
{
    QVariant r;
    try {
        r = CallServer(
            QStringLiteral("OP_OperWareAdd_BackToCA"), {oper, goods, measure, amount, price, summSys, byStockCost});
    } catch (const RpcError& e) {
        // Only a refusal by the server is reworded with the wizard's text; other RPC errors, such
        // as a lost connection, pass on unchanged.
        if (e.kind() != RpcError::Kind::Server)
            throw;
        throw UserError(failText + QStringLiteral("\r\n") + e.message());
    }
    // A call that succeeds can still refuse by answering Null or -1; there is no reason to append
    // then.
    if (isNullish(r) || r.toInt() == -1)
        throw UserError(failText);
}

void RunWizTrans(const std::function<void()>& fn)
{
    RunInServerTrans([](const QString& member) { CallServer(member, {}); }, fn);
}

void ApproveWizOper(int oper, const QString& failText)
{
    const QVariant r = CallServer(QStringLiteral("OP_OperSetCheckDate_v2"), {oper, WizUserId()});
    if (isNullish(r) || r.toInt() != 1)
        throw UserError(failText);
}

// A refusal arrives as an error from CallServer and passes through with the server's reason. The
// text here covers only an answer that confirms nothing: Null or anything but 1.
void RequireWrittenOff(int id)
{
    const QVariant answer = CallServer(QStringLiteral("WZ_RequireCleared"), {id});
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(QStringLiteral("Не удалось проверить остаток после списания"));
}

// Needs the return's goods lines to be in place already, since it compares the finished return
// with its source.
void RequireReturnWithin(int returnId, int sourceId)
{
    const QVariant answer = CallServer(QStringLiteral("WZ_RequireReturnWithin"), {returnId, sourceId});
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(QStringLiteral("Не удалось проверить количество возврата"));
}

} // namespace qrt::client
