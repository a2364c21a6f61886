#pragma once

// The section dialog of both budget trees: hosts the section frame, saves it
// with BJ_TreeEdit and gives back the section's id.

#include <QDialog>
#include <QVariant>

namespace qrt::client {

class TfBJTreeProp;

class TBJTreeProp1 : public QDialog {
    Q_OBJECT
public:
    explicit TBJTreeProp1(QWidget* owner);
    TfBJTreeProp* frame = nullptr;
};

// Demands right 102 in the business and shows the dialog: a new section (id
// -1) of the budget under the parent (Null: a base section) on the side, or
// the section id. True when saved; id is then the section's.
bool EditBJTree(int& id, int budget, const QVariant& parentId, bool side, int business);

} // namespace qrt::client
