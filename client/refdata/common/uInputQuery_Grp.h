#pragma once

// The dialog that asks for a group's name and its first-level flag, and
// InputGroupName.

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TFrmuInputQuery_Grp : public QDialog {
    Q_OBJECT

public:
    explicit TFrmuInputQuery_Grp(QWidget* owner = nullptr);

    QLineEdit* edName = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void okClick();
};

// True on OK with the name and the flag; an empty name is refused with
// "Не введено название" and the dialog stays open.
bool InputGroupName(const QString& caption, QString& name, bool& showInRoot);

} // namespace qrt::client
