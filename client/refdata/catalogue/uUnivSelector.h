#pragma once

// The universal object picker "Объекты системы": the catalogue limited to
// the kinds the caller allows, returning the chosen object.

#include "SysObjSelect.h"

#include "PickerDialog.h"

class QLabel;

namespace qrt::client {

class TfEForm;

// "Выберите " and the words of the allowed kinds ("счет, склад или товар").
QString SysObjPrompt(ObjKinds kinds);
// "Выбран счет" ... by the kind, a blank and the name; "Ничего не выбрано" without an object.
QString SysObjStatus(int kind, const QString& name);

class TUnivSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TUnivSelector(QWidget* owner = nullptr);
    ~TUnivSelector() override;

    TfEForm* frame() const { return m_frame; }
    // Rewrites the status line and enables OK by the frame's current object.
    void updateState();

    QLabel* lbStatus = nullptr;
    QLabel* lbPrompt = nullptr;

protected:
    bool acceptChoice() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watchPickGrids();

    TfEForm* m_frame = nullptr;
};

} // namespace qrt::client
