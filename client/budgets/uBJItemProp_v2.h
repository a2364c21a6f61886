#pragma once

// The item dialog of the yearly budget: hosts the yearly item frame and saves
// it with BJ_ItemEdit_v2.

#include <QDialog>

namespace qrt::client {

class TfBJItemProp_v2;

class TBJItemProp_v2 : public QDialog {
    Q_OBJECT
public:
    explicit TBJItemProp_v2(QWidget* owner);
    TfBJItemProp_v2* frame = nullptr;
};

// A new item (id -1) of the kind (2 plain, 3 account, 4 counterparty) in the
// section on the side, or the item id; a new item needs right 102, an
// existing one 103 when the user holds it, else 102. True when saved; id is
// then the item's.
bool EditBJItem_v2(int& id, int business, int kind, int section, bool side);

} // namespace qrt::client
