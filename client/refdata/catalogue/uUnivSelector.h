#pragma once

// The universal object picker "Объекты системы": the catalogue limited to
// the kinds the caller allows, returning the chosen object.

#include "SelectedObj.h"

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

// True when the user confirmed an object; the record is then filled, else left as it was.
bool SelectSysObj(QWidget* owner, const QVariant& business, const QVariant& right, TSelectedObj& sel,
    const QVariant& extra, ObjKinds kinds, int flag, const QVariant& goodsPreset);
bool SelectSysObjInBsn(
    QWidget* owner, int business, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag, int positionId);
bool SelectSysObjByRight(
    QWidget* owner, const QVariant& right, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag);

} // namespace qrt::client
