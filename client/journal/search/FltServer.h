#pragma once

// The filter server as the search windows reach it: its providers, the
// search model read into a task, the extra-data names of a business and the
// names of chosen objects.

#include "RpcProviderSource.h"
#include "UnivFilter.h"

#include <QHash>
#include <QVariant>

namespace qrt {
class RpcConnection;
}

namespace qrt::client {

class FltServer : public filter::IFltObjNames {
public:
    explicit FltServer(RpcConnection& connection);

    RpcConnection& connection() const { return m_source.connection(); }
    ProviderSource* source() { return &m_source; }

    // The provider's rows with the parameters set by name (the rest Null).
    DataPacket read(const QString& provider, const QVariantHash& params);
    // A member of the filter server; the out arguments come back in args.
    QVariant call(const QString& member, QVariantList& args);

    // Fills the task with the model ("dsGetObj", "dsGetUnivPropList"); read
    // once per model. "Не могу получить список объектов  " and the server's
    // message when it cannot be read.
    void loadModel(int modelId, filter::TTaskMasterClass& task);
    // Names or hides the task's extra-data properties for the business.
    void loadExtNames(const QVariant& business, filter::TTaskMasterClass& task);
    // A new task on the model with the business's extra-data names.
    std::unique_ptr<filter::TTaskMasterClass> newTask(int modelId, const QVariant& business);

    // FLT_ObjGetProp: the object's name when the server finds it.
    std::optional<QString> ObjName(int idObj, int id) override;
    // The name, or empty.
    QString GetObjName(int idObj, int id);

private:
    DataPacket readModelPart(const QString& provider, const QVariantHash& params);

    RpcProviderSource m_source;
    struct ModelRows {
        DataPacket objs;
        DataPacket props;
    };
    QHash<int, ModelRows> m_models;
};

} // namespace qrt::client
