#pragma once

// The control lists' window base (TRptForm): a top-level window of its own
// with the control-list frame and "Закрыть", keeping its business between
// sessions; each list reloads through RefreshData.

#include <QString>
#include <QWidget>

class QPushButton;

namespace qrt::client {

class TfRptFrame;

class TRptForm : public QWidget {
    Q_OBJECT

public:
    // componentName: the key of the kept business; className: the key of the
    // frame's layout.
    TRptForm(const QString& componentName, const QString& className);
    ~TRptForm() override;

    // Reloads the list for the frame's business and period.
    virtual void RefreshData() = 0;

    // RefreshData with the wait cursor and "Перечитать" disabled; both come
    // back whatever happens.
    void reload();
    // "Перечитать": the business check, then reload; errors go to the
    // application's handler.
    void fRptFrame1SpeedButton1Click();

    TfRptFrame* fRptFrame1 = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString businessKey() const;
};

} // namespace qrt::client
