#pragma once

// The dialog that asks for an account group's name, parent group and
// first-level flag, and InputAccGroup.

#include <QDialog>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TAccGrp : public QDialog {
    Q_OBJECT

public:
    TAccGrp(int excludedGroup, int business, QWidget* owner = nullptr);

    // Shows the parent's name (read from the business's account groups).
    void setParentGroup(const QVariant& parent);
    QVariant parentGroup() const { return m_parent; }
    // "...": the parent from the group picker (the excluded group and its
    // subtree cannot be chosen).
    void pickParent();

    QLineEdit* edName = nullptr;
    QLineEdit* edParent = nullptr;
    QPushButton* btnParent = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void okClick();

    int m_excluded;
    int m_business;
    QVariant m_parent;
};

// True on OK with the name, the flag and the parent (its id when above 0, else -1).
bool InputAccGroup(
    int excludedGroup, const QString& caption, int business, QString& name, bool& showInRoot, QVariant& parent);

} // namespace qrt::client
