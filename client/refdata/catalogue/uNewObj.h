#pragma once

// "Визирование объектов": the modal window over the list of objects not yet
// reviewed, and its opener.

#include "ExecModal.h"

#include <QDialog>

#include <functional>

class QPushButton;

namespace qrt::client {

class TfNewObj;

class TNewObj : public QDialog {
    Q_OBJECT

public:
    explicit TNewObj(QWidget* owner = nullptr);

    // Loads the list of the chosen business.
    void RefreshNewObj();

    TfNewObj* frame() const { return m_frame; }
    QPushButton* btnSave = nullptr;

    int run() { return ExecModal(*this); }

private:
    TfNewObj* m_frame = nullptr;
};

void ShowNewObj();

} // namespace qrt::client
