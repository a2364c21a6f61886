/*
 * Wraps the exchange-rate difference frame in the shared editor window and narrows it to viewing
 * and closing: the visa and delete buttons are hidden, and the cancel button becomes a plain
 * close.
 */
#include "uOperCrnCh.h"

#include "frOperCrnCh.h"

#include <QPushButton>

namespace qrt::client {

namespace {

OperWindowTraits crnChTraits()
{
    OperWindowTraits t;
    t.className = QStringLiteral("TOperCrnCh");
    t.designCaption = QStringLiteral("Курсовая разница");
    t.newCaption = t.designCaption;
    t.existingCaption = t.designCaption;
    return t;
}

} // namespace

// The frame is created first because the base needs it twice and the member keeps the same
// pointer.
TOperCrnCh::TOperCrnCh()
    : TOperCrnCh(new TfOperCrnCh)
{
}

TOperCrnCh::TOperCrnCh(TfOperCrnCh* frame)
    : TOperEditorWindow(crnChTraits(), frame, frame)
    , fOperCrnCh1(frame)
{
    btnCancel->setText(QStringLiteral("Закрыть"));
    // Drops the button's inherited connections to this window; done after the connect below, it
    // would remove the new one too.
    disconnect(btnCancel, nullptr, this, nullptr);
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(OperResult::None); });
    resize(560, 520);
}

void TOperCrnCh::Initialize(OperOwner owner, const TOperParamz& params)
{
    TOperEditorWindow::Initialize(owner, params);
    // Runs after the base has set up the window, so this caption is the one that stays.
    setWindowTitle(traits().designCaption + (params.ReadOnly ? QStringLiteral(", только чтение") : QString()));
    btnVisa->hide();
    btnDel->hide();
}

} // namespace qrt::client
