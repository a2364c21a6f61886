#pragma once

// The template editor, the window "Создаваемая операция": a modeless top-level window
// holding the template's frame, "OK" and "Отмена"; OK checks the input and
// saves, the owner is told the saved template's id; closing otherwise asks.
// One window per template.

#include <QWidget>

#include <functional>

class QPushButton;

namespace qrt::client {

class TfAPOper;

class TAPOper : public QWidget {
    Q_OBJECT

public:
    TAPOper();
    ~TAPOper() override;

    TfAPOper* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    std::function<void(int templateId)> onSaved;
    int openKey = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_confirmed = false;
};

// Opens the editor of a template (-1 a new one of the rule; copy: a new one
// from it); returns at once. A load failure discards the window silently.
TAPOper* OpenAPOper(std::function<void(int templateId)> onSaved, int templateId, int ruleId, bool copy, int business);

} // namespace qrt::client
