#pragma once

// "Выбор типов операций": the kinds of result a result detail reads, eight
// tick boxes (profit and costs of goods, money, offsets and rate
// differences), all ticked at first; "OK" with none ticked is refused.

#include "ReportRecords.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace qrt::client {

class TCAPrfLoss_Det_Prop : public QDialog {
    Q_OBJECT

public:
    explicit TCAPrfLoss_Det_Prop(QWidget* owner = nullptr);

    // The boxes in the order of the record's switches: WareProff, WareLoss,
    // FinProff, FinLoss, OffProff, OffLoss, CurProff, CurLoss.
    QList<QCheckBox*> boxes() const { return m_boxes; }
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // Takes the ticks into the record's switches.
    void apply(TPL_DetailData& data) const;

private:
    void okClick();

    QList<QCheckBox*> m_boxes;
};

// The modal dialog over the active window; true on "OK" with the record's
// eight switches set from it, false on "Отмена" with nothing changed.
bool AskPrfLossKinds(TPL_DetailData& data);

} // namespace qrt::client
