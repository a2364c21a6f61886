/*
 * Reads provider rows and calls members of the filter server over one connection, and builds
 * search tasks from the results. A new task is first filled with the model and then given the
 * extra-data names, which apply to properties the model has brought in. Model rows are kept per
 * model id for the life of this object, while the names are read again for each task.
 */
#include "FltServer.h"

#include "ActionGuard.h"
#include "RpcConnection.h"

namespace qrt::client {

using filter::TTaskMasterClass;

namespace {
const QString kModelError = QStringLiteral("Не могу получить список объектов  ");
}

FltServer::FltServer(RpcConnection& connection)
    : m_source(connection)
{
}

DataPacket FltServer::read(const QString& provider, const QVariantHash& params)
{
    ParamList list = m_source.getParams(provider);
    for (ProviderParam& p : list)
        if (p.direction != ParamDirection::ReturnValue)
            p.value = QVariant();
    for (auto it = params.begin(); it != params.end(); ++it) {
        const int i = paramIndex(list, it.key());
        // An unknown name is refused, so a misspelt parameter cannot pass unnoticed as Null.
        if (i < 0)
            throw UserError(QStringLiteral("Нет параметра %1 у %2").arg(it.key(), provider));
        list[i].value = it.value();
    }
    return m_source.getRecords(provider, list);
}

QVariant FltServer::call(const QString& member, QVariantList& args)
{
    RpcCallResult r = connection().call(member, args);
    // Copies back only as many values as both lists hold, so a shorter reply leaves the remaining
    // arguments as they were.
    for (int i = 0; i < args.size() && i < r.args.size(); ++i)
        args[i] = r.args[i];
    return r.result;
}

DataPacket FltServer::readModelPart(const QString& provider, const QVariantHash& params)
{
    try {
        return read(provider, params);
    } catch (const std::exception& e) {
        throw UserError(kModelError + ActionGuard::errorText(e));
    }
}

void FltServer::loadModel(int modelId, TTaskMasterClass& task)
{
    // The rows are stored only after both readings succeed, so a failure leaves no half-filled
    // entry and the next call tries again.
    if (!m_models.contains(modelId)) {
        const QVariantHash params{{QStringLiteral("@id_univ"), modelId}};
        ModelRows rows;
        rows.objs = readModelPart(QStringLiteral("dsGetObj"), params);
        rows.props = readModelPart(QStringLiteral("dsGetUnivPropList"), params);
        m_models.insert(modelId, std::move(rows));
    }
    const ModelRows& rows = m_models[modelId];
    filter::LoadFilterModel(task, rows.objs, rows.props);
}

void FltServer::loadExtNames(const QVariant& business, TTaskMasterClass& task)
{
    filter::LoadExtDataNames(
        task, readModelPart(QStringLiteral("dsOperExtDataNamez"), {{QStringLiteral("@id_business"), business}}));
}

std::unique_ptr<TTaskMasterClass> FltServer::newTask(int modelId, const QVariant& business)
{
    auto task = std::make_unique<TTaskMasterClass>(this);
    loadModel(modelId, *task);
    loadExtNames(business, *task);
    return task;
}

std::optional<QString> FltServer::ObjName(int idObj, int id)
{
    QVariantList args{idObj, id, QVariant()};
    // The third argument is the out value that call writes back. It counts as a name only when the
    // result is 1.
    if (call(QStringLiteral("FLT_ObjGetProp"), args).toInt() != 1)
        return std::nullopt;
    return args.value(2).toString();
}

QString FltServer::GetObjName(int idObj, int id)
{
    // Empty covers both an object not found and an empty name; ObjName tells them apart.
    return ObjName(idObj, id).value_or(QString());
}

} // namespace qrt::client
