#pragma once

// The contract every operation editor window implements, so any window can
// open, query and approve an operation without knowing its kind.

#include "OperRecords.h"

#include <QPointer>
#include <QWidget>

namespace qrt::client {

class ClientDataSet;

class IOper : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // True when the operation can be approved at once; otherwise the text and
    // caption of the message to show.
    virtual bool PrevViza(QString& message, QString& caption) = 0;
    virtual bool SaveProp() = 0;
    virtual int GetID_Oper() = 0;
    // Keeps the receiver of the change messages and a copy of the record.
    virtual void Initialize(QPointer<QObject> owner, const TOperParamz& params) = 0;
    virtual bool GetbtnVisaEnabled() = 0;
    virtual QWidget* GetSelf() { return this; }
    virtual ClientDataSet* GetOperCDS() = 0;
    virtual bool CheckAmount(double& amount) = 0;
};

} // namespace qrt::client
