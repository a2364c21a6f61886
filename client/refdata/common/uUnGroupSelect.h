#pragma once

// The modal dialog "Выбор группы": the group tree of one kind (account,
// warehouse, production or representative groups) of a business, with its
// tool bar so a missing group can be made on the spot; and SelectObjGroup.

#include "ObjKind.h"
#include "PickerDialog.h"

#include <QVariant>

namespace qrt::client {

class TGroupTreeFrame;

class TUnGroupSelect : public TPickerDialog {
    Q_OBJECT

public:
    explicit TUnGroupSelect(QWidget* owner = nullptr);

    // Creates and loads the tree the catalogue holds for the group kind; extra: the excluded group of
    // the account tree, ignored by the others.
    void InitGroupSelect(ObjKind kind, const QVariant& group, const QVariant& business, bool readOnly,
        bool toolBarVisible, bool showFullList, bool showNoGroup, int extra);
    // The chosen group: its id, -1 "Без группы", -2 otherwise; 0 for an unknown kind.
    int GetGroupID() const;
    QString GetGroupName() const;

    TGroupTreeFrame* frame() const { return m_frame; }

private:
    void updateOk();

    TGroupTreeFrame* m_frame = nullptr;
};

// The picker for a kind, on the business, not read-only and with its tool
// bar; the integers: 1 shows "Полный список", 1 shows "Без группы", and the
// account tree's excluded group. True on OK with the group id and name.
bool SelectObjGroup(ObjKind kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int extra);

} // namespace qrt::client
