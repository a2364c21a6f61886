#pragma once

// The group pickers: "Выбор категории" over the counterparty group tree
// (SelectCAGroup) and "Выбор группы" over the group tree of an object kind
// (SelectObjGroup).

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace qrt::client {

class TGroupTreeFrame;
class TfCAGroupList;

// A dialog over a group tree: OK (enabled while the rule holds for the
// selection, a double click presses it) and "Отмена".
class TGroupPickDialog : public QDialog {
    Q_OBJECT

public:
    TGroupPickDialog(TGroupTreeFrame* tree, const QString& caption, QWidget* owner = nullptr);

    TGroupTreeFrame* tree() const { return m_tree; }
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // Only real groups and "Без группы" may be chosen.
    void setStorableOnly(bool on);

private:
    void selectionChanged();
    TGroupTreeFrame* m_tree;
    bool m_storableOnly = false;
};

class TCAGroupSelect : public TGroupPickDialog {
    Q_OBJECT

public:
    explicit TCAGroupSelect(QWidget* owner = nullptr);
    TfCAGroupList* fCAGroupList1 = nullptr;
};

// True on OK with the chosen group's id (a special node's own negative id, a
// business node -2) and name. storableOnly keeps OK off on nodes that are
// not a group and not "Без группы", for callers that store the choice.
bool SelectCAGroup(const QVariant& business, QVariant& groupId, QString& groupName, bool showFullList, bool showNoGroup,
    bool showNoCA, bool storableOnly = false);

// A group of representatives (kind 13); true on OK with its id and name.
bool SelectObjGroup(quint8 kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int accFrameFlag);

} // namespace qrt::client
