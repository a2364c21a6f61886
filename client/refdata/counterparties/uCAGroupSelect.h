#pragma once

// The counterparty group picker "Выбор категории" (SelectCAGroup).

#include "PickerDialog.h"

#include <QVariant>

namespace qrt::client {

class TfCAGroupList;

// The counterparty group tree with OK (enabled while a node is selected, or
// with storable-only a group or "Без группы"; a double click presses it) and "Отмена".
class TCAGroupSelect : public TPickerDialog {
    Q_OBJECT

public:
    explicit TCAGroupSelect(QWidget* owner = nullptr);

    TfCAGroupList* fCAGroupList1 = nullptr;
    void setStorableOnly(bool on);

private:
    void selectionChanged();
    bool m_storableOnly = false;
};

// True on OK with the chosen group's id (a special node's own negative id, a
// business node -2) and name. storableOnly keeps OK off on nodes that are
// not a group and not "Без группы", for callers that store the choice.
bool SelectCAGroup(const QVariant& business, QVariant& groupId, QString& groupName, bool showFullList, bool showNoGroup,
    bool showNoCA, bool storableOnly = false);

} // namespace qrt::client
