#pragma once

// The modal dialog "Выбор группы": the group tree of one kind (account,
// warehouse, production or representative groups) of a business, with its
// tool bar so a missing group can be made on the spot; and SelectObjGroup.

#include "PickerDialog.h"

#include <QVariant>

#include <functional>

namespace qrt::client {

class TGroupTreeFrame;

class TUnGroupSelect : public TPickerDialog {
    Q_OBJECT

public:
    enum Kind { AccountGroups = 10, WarehouseGroups = 11, ManufactGroups = 12, ReprGroups = 13 };
    // Makes the tree of a kind and loads it (tree, group, business, options, extra integer).
    using FrameFactory = std::function<TGroupTreeFrame*(QWidget* parent)>;
    using FrameLoader = std::function<void(TGroupTreeFrame* frame, const QVariant& group, const QVariant& business,
        bool readOnly, bool toolBarVisible, bool showFullList, bool showNoGroup, int extra)>;
    // Trees of kinds built in other folders register here.
    static void registerKind(int kind, FrameFactory make, FrameLoader load);

    explicit TUnGroupSelect(QWidget* owner = nullptr);

    // Creates and loads the tree of the kind; extra: the excluded group of
    // the account tree, ignored by the others.
    void InitGroupSelect(int kind, const QVariant& group, const QVariant& business, bool readOnly, bool toolBarVisible,
        bool showFullList, bool showNoGroup, int extra);
    // The chosen group: its id, -1 "Без группы", -2 otherwise; 0 for an unknown kind.
    int GetGroupID() const;
    QString GetGroupName() const;

    TGroupTreeFrame* frame() const { return m_frame; }

private:
    void updateOk();

    int m_kind = 0;
    TGroupTreeFrame* m_frame = nullptr;
};

// The picker for a kind, on the business, not read-only and with its tool
// bar; the integers: 1 shows "Полный список", 1 shows "Без группы", and the
// account tree's excluded group. True on OK with the group id and name.
bool SelectObjGroup(int kind, const QVariant& business, QVariant& groupId, QString& groupName, int showFullList,
    int showNoGroup, int extra);

} // namespace qrt::client
