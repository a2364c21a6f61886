#pragma once

// "Дополнительный параметр": the name and the two switches of one additional
// operation parameter, and EditExtDataName.

#include "ExecModal.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TExtDataEditor : public QDialog {
    Q_OBJECT

public:
    explicit TExtDataEditor(QWidget* owner = nullptr);

    QLineEdit* edName = nullptr;
    QCheckBox* cbVisible = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QPushButton* btnOk = nullptr;

    int run() { return ExecModal(*this); }

private:
    void tryAccept();
};

// True on OK with the new values; false on cancel, the values unchanged.
bool EditExtDataName(QString& name, bool& visible, bool& needSend);

} // namespace qrt::client
