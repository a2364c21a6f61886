#pragma once

// The posting rule editor, the window "Условия": a modeless top-level window holding the
// rule's frame, "OK" and "Отмена"; it saves on a confirmed close, tells its
// owner the saved rule's id, and asks before closing without saving. One
// window per rule: opening a rule already open brings its window forward.

#include <QWidget>

#include <functional>

class QPushButton;

namespace qrt::client {

class TfAPCond;

class TAPCond : public QWidget {
    Q_OBJECT

public:
    TAPCond();
    ~TAPCond() override;

    TfAPCond* frame = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    // Told the rule's id after each successful save.
    std::function<void(int ruleId)> onSaved;
    // The key of the window among the open ones (the rule id; 0 for a new rule or a copy).
    int openKey = 0;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Result { None, Ok, Cancel };
    Result m_result = Result::None;
};

// Opens the editor of a rule (-1 a new rule of the business; copy: a new
// rule from it); returns at once. A load failure discards the window silently.
TAPCond* EditAPCond(std::function<void(int ruleId)> onSaved, int ruleId, int business, bool copy);

} // namespace qrt::client
