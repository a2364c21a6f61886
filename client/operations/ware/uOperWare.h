#pragma once

// The window "Складская операция": the warehouse operation frame inside the
// shared editor window, with the visa checks of a goods operation.

#include "OperEditorWindow.h"

namespace qrt::client {

class TfOperWare;

class TOperWare : public TOperEditorWindow {
    Q_OBJECT

public:
    TOperWare();

    bool PrevViza(QString& message, QString& caption) override;
    bool CheckAmount(double& amount) override;

    TfOperWare* fOperWare1;
    QPushButton* sbDocForm = nullptr; // "Распечатать" with the documents' menu
    QPushButton* btnAdvMenu = nullptr; // "Доп. функции", with the menu right

protected:
    // "Завизировать" runs the checks of PrevViza; "Отгрузить" of a
    // reservation closes with Retry, which opens its shipment.
    void visaClicked() override;
    void applyVisaState(bool hasVisa) override;
    void initializeMore() override;

private:
    explicit TOperWare(TfOperWare* frame);
};

} // namespace qrt::client
