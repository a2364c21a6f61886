#pragma once

// The counterparties of one business (optionally of one group): create,
// edit, delete, move into a group, mutual settlements, export, a name
// filter and, with the option ShowComm, the comments of the current
// counterparty below the list. Rows dragged onto a counterparty group tree
// move there.

#include "ListFrame.h"

class QSplitter;

namespace qrt::client {

class DataGrid;

class TfCntrAgentList : public TListFrame {
    Q_OBJECT

public:
    explicit TfCntrAgentList(QWidget* parent = nullptr);
    ~TfCntrAgentList() override;

    void LoadContrAgents(const QVariant& positionId, const QVariant& business, const QVariant& disabled,
        const QVariant& isOwn, const QVariant& group, bool readOnly, bool showToolbar);

    ClientDataSet* cdsCAgent() { return dataSet(); }
    ClientDataSet* cdsCAComment() { return &m_comments; }
    DataGrid* RxDBGrid1() const { return grid(); }
    DataGrid* dbgComment() const { return m_commentGrid; }
    // The current counterparty's id (Null for an empty list) and name.
    QVariant currentId() const;
    QString currentName() const;
    bool readOnly() const { return m_readOnly; }

    QAction* aNew = nullptr;
    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aRefreshe = nullptr;
    QAction* aB2 = nullptr;
    QAction* aSetGrp = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aExcelExp = nullptr;

    // The row change: actions, the status text and the comments; then rowChanged.
    void dsCAgentDataChange();

signals:
    void rowChanged();
    // A card, a delete or a move changed which counterparties a group holds.
    void membersChanged();

private:
    void newCA();
    void editCA();
    void deleteCA();
    void setGroup();
    void showSettlements();
    void loadComments();

    QVariant m_business = -1;
    QVariant m_disabled;
    QVariant m_isOwn;
    QVariant m_group;
    bool m_readOnly = false;
    bool m_loaded = false;
    ClientDataSet m_comments;
    DataGrid* m_commentGrid = nullptr;
    QSplitter* m_splitter = nullptr;
    QVariant m_lastRowId;
    bool m_reloaded = false;
};

} // namespace qrt::client
