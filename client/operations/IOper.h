#pragma once

// The contract every operation editor window implements, so any window can
// open, query and approve an operation without knowing its kind.

#include "OperRecords.h"

#include <QPointer>
#include <QWidget>

namespace qrt::client {

class ClientDataSet;

// What closing an editor asks the form interface to do.
enum class OperResult : int {
    None = 0, // the close box: as Cancel
    Ok = 1, // save, then offer the visa
    Cancel = 2,
    Retry = 4, // save and ship a reservation
    Ignore = 5, // delete
    Yes = 6, // save, then set or remove the visa
    No = 7, // save, then set or remove the mark
};

// The window told about the editor's changes (a journal, the main window);
// it may be gone by the time the editor closes.
using OperOwner = QPointer<QObject>;

class IOper : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // True when the operation can be approved now; otherwise the text and
    // caption of the message to show (an empty text: a check showed its own).
    virtual bool PrevViza(QString& message, QString& caption) = 0;
    // True when the operation was saved; a refused save throws.
    virtual bool SaveProp() = 0;
    virtual int GetID_Oper() = 0;
    // Keeps the receiver of the change messages and a copy of the record,
    // and loads the operation.
    virtual void Initialize(OperOwner owner, const TOperParamz& params) = 0;
    virtual bool GetbtnVisaEnabled() = 0;
    virtual QWidget* GetSelf() { return this; }
    virtual ClientDataSet* GetOperCDS() = 0;
    virtual bool CheckAmount(double& amount) = 0;

    OperResult modalResult() const { return m_result; }
    void setModalResult(OperResult result) { m_result = result; }
    // Off while an immediate approval runs unseen: closing then hands
    // nothing to the form interface.
    void setCloseHandling(bool on) { m_closeHandling = on; }
    bool closeHandling() const { return m_closeHandling; }

private:
    OperResult m_result = OperResult::None;
    bool m_closeHandling = true;
};

} // namespace qrt::client
