/*
 * Asks which of the eight result kinds a detail read should include. AskPrfLossKinds runs the
 * dialog and lets apply write the ticks into the record only after acceptance, and okClick accepts
 * only with at least one tick. Captions, object names, boxes and record switches are tied together
 * by index alone, so a change of order in one list must be made in all four.
 */
#include "uCAPrfLoss_Det_Prop.h"

#include "DialogService.h"
#include "ExecModal.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Captions by switch: profits in the first column, costs in the second.
const char* const kKindCaptions[8] = {"Складские, прибыль", "Складские, затраты", "Финансовые, прибыль",
    "Финансовые, затраты", "Зачеты, прибыль", "Зачеты, затраты", "Курсовые, прибыль", "Курсовые, затраты"};
const char* const kKindNames[8]
    = {"cbWareProff", "cbWareLoss", "cbFinProff", "cbFinLoss", "cbOffProff", "cbOffLoss", "cbCurProff", "cbCurLoss"};

} // namespace

TCAPrfLoss_Det_Prop::TCAPrfLoss_Det_Prop(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CAPrfLoss_Det_Prop"));
    setWindowTitle(QStringLiteral("Выбор типов операций"));
    auto* grid = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QString::fromUtf8(kKindCaptions[i]), this);
        box->setObjectName(QString::fromLatin1(kKindNames[i]));
        box->setChecked(true);
        // Two boxes to a row: index 5, the costs of offsets, lands in row 2, column 1, beside its
        // profit at index 4.
        grid->addWidget(box, i / 2, i % 2);
        m_boxes << box;
    }
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The button leads to okClick and not straight to accept, so that an empty choice can be
    // turned down.
    connect(btnOk, &QPushButton::clicked, this, [this] { okClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TCAPrfLoss_Det_Prop::okClick()
{
    for (const QCheckBox* box : m_boxes)
        if (box->isChecked()) {
            accept();
            return;
        }
    DialogService::error(QString(), QStringLiteral("Не выбран ни один тип операций"), this);
    // The dialog stays open after the message, with the focus on the first box ready for a tick.
    m_boxes.first()->setFocus();
}

void TCAPrfLoss_Det_Prop::apply(TPL_DetailData& data) const
{
    bool* const switches[8] = {&data.WareProff, &data.WareLoss, &data.FinProff, &data.FinLoss, &data.OffProff,
        &data.OffLoss, &data.CurProff, &data.CurLoss};
    for (int i = 0; i < 8; ++i)
        *switches[i] = m_boxes[i]->isChecked();
}

bool AskPrfLossKinds(TPL_DetailData& data)
{
    // The dialog lives on the stack, so its boxes must be read by apply before this function
    // returns.
    TCAPrfLoss_Det_Prop dialog(QApplication::activeWindow());
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    dialog.apply(data);
    return true;
}

} // namespace qrt::client
