#pragma once

// The representatives of a counterparty (or of a business, or those
// without a counterparty): create, edit, delete, export and a name filter.
// Representatives without a main id are bold.

#include "ListFrame.h"

namespace qrt::client {

class DataGrid;

class TfReprList : public TListFrame {
    Q_OBJECT

public:
    explicit TfReprList(QWidget* parent = nullptr);

    void LoadReprList(const QVariant& positionId, const QVariant& contrAgent, const QVariant& disabled,
        const QVariant& business, bool readOnly, bool showToolbar);
    QVariant GetReprID() const;
    QString GetReprName() const;
    // The current representative's counterparty (Null and empty for a
    // representative of a business alone).
    QVariant GetCAID() const;
    QString GetCAName() const;
    // Stands on the representative; false when the list is closed or lacks it.
    bool LocateRepr(const QVariant& id);

    ClientDataSet* cdsPepr() { return dataSet(); }
    DataGrid* RxDBGrid1() const { return grid(); }

    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aExcelExp = nullptr;

private:
    void newRepr();
    void editRepr();
    void deleteRepr();
    void rowChanged();

    QVariant m_contrAgent;
    QVariant m_disabled;
    bool m_readOnly = false;
};

} // namespace qrt::client
