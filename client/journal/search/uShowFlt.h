#pragma once

// The condition window "Условия поиска" (TfShowFlt) around the condition
// frame, and EditConditions that edits a task's conditions in it.

#include "FilterValuePicker.h"

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace qrt::filter {
class TTaskMasterClass;
}

namespace qrt::client {

class FltServer;
class TUFFrame;

class TfShowFlt : public QDialog {
    Q_OBJECT
public:
    // requireCondition: OK is refused while the list is empty.
    TfShowFlt(bool requireCondition, QWidget* owner);
    ~TfShowFlt() override;

    TUFFrame* UFFrame1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void okClick();

    bool m_requireCondition;
};

// Edits the task's conditions in the window; on OK the task takes the edited
// conditions and the result is true, otherwise the task is untouched.
bool EditConditions(FltServer& server, int modelId, const QVariant& userId, const QVariant& business,
    const FilterValuePicker& picker, QWidget* owner, filter::TTaskMasterClass& task, bool requireCondition);

} // namespace qrt::client
