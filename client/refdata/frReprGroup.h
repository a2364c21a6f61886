#pragma once

// The tree of representative groups of one business or of every business of
// the user, with "Без группы" first and "Полный список" last; the group
// family of the server (object kind 1) stores them.

#include "GroupTreeFrame.h"

namespace qrt::client {

class DataGrid;

class TfReprGroup : public TGroupTreeFrame {
    Q_OBJECT

public:
    explicit TfReprGroup(QWidget* parent = nullptr);

    // Rebuilds the tree only when the business differs from the last load;
    // the position is applied in every case.
    void LoadGroups(DataGrid* linkedGrid, const QVariant& positionId, const QVariant& business, bool keep,
        bool showToolbar, bool showFullList, bool showNoGroup, int rightId);

protected:
    void readGroups(const QVariant& business, QList<TNodeObj>& groups) override;
    void refresh() override;
    bool askGroupName(QString& name, bool& showInRoot) override;
    bool acceptsDrop(const RowDrag& drag, const TNodeObj& node) const override;
    void dropRow(const RowDrag& drag, const TNodeObj& node) override;

private:
    DataGrid* m_grid = nullptr;
    bool m_keep = false;
    bool m_loaded = false;
};

} // namespace qrt::client
