#pragma once

// The budget rows of an operation as the operation editors see them: the
// links the save routine applies inside its transaction, and the frame that
// shows them, made by the budgets subsystem through the window catalogue.

#include <QString>
#include <QWidget>

namespace qrt::client {

// The budget links of an operation as the save routine applies them.
class IOperBudgetLinks {
public:
    virtual ~IOperBudgetLinks() = default;
    // Writes the operation id into every link and applies them inside the
    // caller's transaction; false on a failure, which it does not raise.
    virtual bool ApplyBJByOper(int id_Oper) = 0;
    // Why the last apply failed; empty when it did not or nobody said.
    virtual QString LastApplyError() const { return {}; }
};

// The frame of the budget rows of an operation an editor embeds.
class TBudgetLinksFrame : public QWidget, public IOperBudgetLinks {
public:
    using QWidget::QWidget;

    // Reopens the rows of the operation (-1: a new one) in the business,
    // with the ties of the previous operation for a copy (-1: none).
    virtual void OpenBJByOper(int id_Oper, int id_business, int id_Oper_OLD) = 0;
    // Unsaved changes of the rows (0 when closed).
    virtual int GetBJChangeCount() = 0;
    // For an operation not yet saved: every row out of its budget.
    virtual void SetAllBJNotUse() = 0;
    // Turns every row into a new row, so a save ties the new operation.
    virtual void DuplicateRows() = 0;
    // A read-only frame offers no change.
    virtual void SetReadOnly(bool readOnly) = 0;
};

} // namespace qrt::client
