#pragma once

// The search model as a tree (TUFTree): relations under their parent
// relations, and under each relation its properties in their groups. Each
// tree holds its own task with its own copy of the model.

#include "UnivFilter.h"

#include <QVariant>
#include <QWidget>

#include <memory>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace qrt::client {

class FltServer;

class TUFTree : public QWidget {
    Q_OBJECT
public:
    explicit TUFTree(QWidget* parent = nullptr);
    ~TUFTree() override;

    // Reads the model (modelId) and the business's extra-data names and builds the tree.
    void Init(FltServer& server, int modelId, const QVariant& business, const QVariant& userId);
    // Reloads the extra-data names and rebuilds when the business changed (or when forced).
    void SetBusiness(const QVariant& business, bool force);
    void Rebuild();

    filter::TTaskMasterClass* task() const { return m_task.get(); }
    // The member of the selected node; nullptr for a group node or none.
    filter::TUFDBObj* selectedMember() const;
    // Selects the node of the member (tests and callers that preset a choice).
    bool selectMember(const filter::TUFDBObj* member);
    // The node of the member, nullptr when it has none.
    QTreeWidgetItem* itemOf(const filter::TUFDBObj* member) const;

    QTreeWidget* ObjView = nullptr;
    QToolButton* addButton = nullptr;

signals:
    void memberChanged();
    // A double click on a node.
    void memberActivated();

private:
    void buildNodes(QTreeWidgetItem* parent, const QVariant& relId);
    void addProps(QTreeWidgetItem* relNode, const filter::TObjData* obj);
    QTreeWidgetItem* newNode(QTreeWidgetItem* parent, const QString& text, int kind, const void* data);
    void updateIcon(QTreeWidgetItem* item);

    FltServer* m_server = nullptr;
    std::unique_ptr<filter::TTaskMasterClass> m_task;
    QVariant m_business;
    QVariant m_userId;
    int m_modelId = 0;
};

} // namespace qrt::client
