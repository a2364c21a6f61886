/*
 * Fills the document editors' combo boxes with organisation details and hands out empty record
 * packets for new documents. BindComboField stores the data set and the field name as properties
 * of the combo box, and FillComboFromDList reads them back to write the chosen default into the
 * record, so the binding has to come first. EmptyDocument asks a provider once and keeps the
 * answer in the service object. The remaining services only raise a message.
 */
#include "DocServices.h"

#include "DataSetHelpers.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QComboBox>

namespace qrt::client {

TDocServices::TDocServices(QObject* dataModule)
    : QObject(dataModule)
{
    cdsDList = DM().newDataSet(this, "cdsDList", "dsOrgDet");
}

TDocServices& DocServices()
{
    return DataModuleChild<TDocServices>();
}

void TDocServices::FillColumnPickList(QAbstractItemView*, int, const QVariant&, const QVariant&)
{
    throw UserError(QStringLiteral("Реквизиты организаций документов пока недоступны"));
}

namespace {

const char* const kComboDataSet = "qrtDataSet";
const char* const kComboField = "qrtDataField";

ClientDataSet* ComboRecord(const QComboBox* combo)
{
    return qobject_cast<ClientDataSet*>(combo->property(kComboDataSet).value<QObject*>());
}

} // namespace

void BindComboField(QComboBox* combo, ClientDataSet* dataSet, const QString& field)
{
    combo->setProperty(kComboDataSet, QVariant::fromValue<QObject*>(dataSet));
    combo->setProperty(kComboField, field);
}

void TDocServices::FillComboFromDList(const QVariant& docId, QComboBox* combo, int detailType, const QVariant& orgId)
{
    // One data set serves every call, so it is closed before the new parameters are set.
    cdsDList->close();
    CloseAfter guard{cdsDList};
    cdsDList->setParam(u"@DT", detailType);
    cdsDList->setParam(u"@id_Doc_Org", orgId);
    cdsDList->open();
    combo->clear();
    int defaultRow = -1;
    for (cdsDList->first(); !cdsDList->eof(); cdsDList->next()) {
        combo->addItem(cdsDList->asString(u"Val"));
        // The first row marked DefDet wins; its item has just been added, so its index is count()
        // - 1.
        if (defaultRow < 0 && cdsDList->asBoolean(u"DefDet"))
            defaultRow = combo->count() - 1;
    }
    if (docId.toInt() != -1 || combo->count() == 0)
        return;
    // A new document: the default row, else the first one when its field is still empty.
    ClientDataSet* record = ComboRecord(combo);
    const QString field = combo->property(kComboField).toString();
    // Without an open bound record the choice is only shown in the combo box and nothing is
    // stored.
    if (!record || !record->isActive() || field.isEmpty()) {
        combo->setCurrentIndex(defaultRow >= 0 ? defaultRow : 0);
        return;
    }
    // A row marked as default replaces a value already in the field; the mere first row does not.
    if (defaultRow < 0 && !valueAsString(record->value(field)).trimmed().isEmpty())
        return;
    const int row = defaultRow >= 0 ? defaultRow : 0;
    // A record already being edited or inserted skips edit() and is posted together with its
    // pending values.
    if (record->state() == DataSetState::Browse)
        record->edit();
    record->setValue(field, combo->itemText(row));
    record->post();
    combo->setCurrentIndex(row);
}

const DataPacket& TDocServices::EmptyDocument(const QString& provider, const QString& keyParam)
{
    const auto kept = m_emptyDocs.constFind(provider);
    if (kept != m_emptyDocs.constEnd())
        return *kept;
    ProviderSource* source = ServerProviders();
    ParamList params = source->cachedParams(provider);
    const int key = paramIndex(params, keyParam);
    // The cached parameters may lack the key, in which case it is appended.
    if (key >= 0) {
        params[key].value = -1;
    } else {
        ProviderParam param;
        param.name = keyParam;
        param.value = -1;
        params.append(param);
    }
    DataPacket packet = source->getRecords(provider, params);
    // Only the field layout is wanted, so rows returned for the key -1 are dropped before the
    // packet is kept.
    packet.rows.clear();
    return *m_emptyDocs.insert(provider, std::move(packet));
}

void TDocServices::LocateDocCur(ClientDataSet&, QComboBox*, const QVariant&, const QVariant&, const QVariant&)
{
    throw UserError(QStringLiteral("Валюты документов пока недоступны"));
}

void TDocServices::SetWordBookmark(const QString&, const QString&, const QString&)
{
    throw UserError(QStringLiteral("Заполнение закладок документов пока недоступно"));
}

} // namespace qrt::client
