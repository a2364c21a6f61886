#pragma once

// Services of the document editors: the organisations' detail values in
// combo boxes and pick lists, the document's currency and the bookmarks of
// printed documents.

#include "DataPacket.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class QAbstractItemView;
class QComboBox;

namespace qrt::client {

class ClientDataSet;

class TDocServices : public QObject {
    Q_OBJECT
public:
    explicit TDocServices(QObject* dataModule);

    // Services of windows not yet in the client raise a clear error.
    void FillColumnPickList(QAbstractItemView* grid, int column, const QVariant& orgId, const QVariant& docId);
    // Fills the combo box with the values of a detail type; for a new document
    // (id -1) the default value, else the first when its field is empty, is
    // written into the field the combo box shows (BindComboField).
    void FillComboFromDList(const QVariant& docId, QComboBox* combo, int detailType, const QVariant& orgId);
    void LocateDocCur(ClientDataSet& docCur, QComboBox* combo, const QVariant& business, const QVariant& docId,
        const QVariant& currencyId);
    void SetWordBookmark(const QString& documentPath, const QString& bookmark, const QString& text);
    // A new document's header or lines: the provider's empty answer for the
    // key -1, read from the server once a session (its fields never change).
    const DataPacket& EmptyDocument(const QString& provider, const QString& keyParam);

    ClientDataSet* cdsDList = nullptr;

private:
    QHash<QString, DataPacket> m_emptyDocs;
};

// The document services of the process's data module.
TDocServices& DocServices();

// The record field a combo box of a document editor shows.
void BindComboField(QComboBox* combo, ClientDataSet* dataSet, const QString& field);

} // namespace qrt::client
