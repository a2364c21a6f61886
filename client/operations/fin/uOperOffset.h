#pragma once

// The window "Взаимозачет" of an offset operation: the offset frame inside
// the shared editor window.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperOffset;

class TOperOffset : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperOffset();

    bool PrevViza(QString& message, QString& caption) override;

    TfOperOffset* fOperOffset1;

    QPushButton* sbDocForm = nullptr; // "Распечатать"
    QPushButton* btnAdvMenu = nullptr; // "Доп. функции", with the menu right

protected:
    void initializeMore() override;
    void visaClicked() override;

private:
    explicit TOperOffset(TfOperOffset* frame);
};

} // namespace qrt::client
