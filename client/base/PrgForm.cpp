/*
 * Keeps a single progress window, held in g_instance and shared by all callers. ShowProgress
 * creates it on the first call and updates it on later ones; HideProgress or closing the window
 * destroys it, and the destructor undoes the shared state. ProgressScope pairs the two calls.
 */
#include "PrgForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {
TPrgForm* g_instance = nullptr;

// A negative maximum keeps the old one but still hides the bar. The position is capped because
// QProgressBar ignores a value above its maximum.
void applyBar(QProgressBar* bar, int position, int maximum)
{
    if (maximum >= 0)
        bar->setMaximum(maximum);
    bar->setVisible(maximum > 0);
    if (position >= 0)
        bar->setValue(std::min(position, bar->maximum()));
}
} // namespace

TPrgForm::TPrgForm(QWidget* ownerWindow)
    : QWidget(ownerWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , owner(ownerWindow)
{
    setObjectName(QStringLiteral("PrgForm"));
    setWindowTitle(QStringLiteral("Выполнение..."));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    ProgressBar2 = new QProgressBar(this);
    PBGlobal = new QProgressBar(this);
    // Until a call gives a maximum, a step counts as indefinite.
    ProgressBar2->setRange(0, 0);
    PBGlobal->setRange(0, 0);
    ProgressBar2->setTextVisible(false);
    PBGlobal->setTextVisible(false);
    PBGlobal->setVisible(false);
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
             static_cast<QWidget*>(ProgressBar2), static_cast<QWidget*>(PBGlobal)})
        layout->addWidget(w);
    setMinimumWidth(360);
    g_instance = this;
}

TPrgForm::~TPrgForm()
{
    // The window deletes itself on close, so the pointer must be cleared here too; the next
    // ShowProgress then opens a new one.
    if (g_instance == this)
        g_instance = nullptr;
    // Override cursors form a stack: restore once, and only if ShowProgress set one for this
    // window.
    if (m_cursorSet)
        QApplication::restoreOverrideCursor();
}

TPrgForm* TPrgForm::instance()
{
    return g_instance;
}

void TPrgForm::showState(int position, int maximum, const QString& text, int overallPosition, int overallMaximum)
{
    Label1->setText(text);
    applyBar(ProgressBar2, position, maximum);
    if (ProgressBar2->maximum() <= 0) {
        Label2->setText(QStringLiteral("Идет выполнение..."));
    } else {
        // The product is taken in 64 bits, since a large position times 100 overflows int. 30 of
        // 120 gives 25%. A bar without a value yet can report less than 0, hence the max.
        const int percent = int(qint64(std::max(0, ProgressBar2->value())) * 100 / ProgressBar2->maximum());
        Label2->setText(QStringLiteral("Выполнено %1%").arg(percent));
    }
    Label2->setVisible(ProgressBar2->isVisibleTo(this));
    applyBar(PBGlobal, overallPosition, overallMaximum);
}

void ShowProgress(
    QWidget* owner, int position, int maximum, const QString& text, int overallPosition, int overallMaximum)
{
    bool appeared = false;
    if (!g_instance) {
        QWidget* parent = owner ? owner : QApplication::activeWindow();
        auto* form = new TPrgForm(parent);
        form->Label1->setText(text);
        QApplication::setOverrideCursor(Qt::BusyCursor);
        form->m_cursorSet = true;
        form->show();
        appeared = true;
    }
    TPrgForm* form = g_instance;
    // A window that has just appeared skips this branch and is drawn at once.
    if (!appeared && form->m_painted.isValid() && form->m_painted.elapsed() < kProgressPaintMs) {
        // A bar draws itself at once on a new value: not until the next drawn step.
        form->setUpdatesEnabled(false);
        form->showState(position, maximum, text, overallPosition, overallMaximum);
        form->setUpdatesEnabled(true);
        return;
    }
    form->showState(position, maximum, text, overallPosition, overallMaximum);
    // Drawn steps end by restarting the timer after the painting, so the time spent painting
    // doesn't count towards the pause.
    form->raise();
    form->Label1->repaint();
    // Lets the window paint without letting the user act in the middle of a job.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    form->m_painted.start();
}

void HideProgress()
{
    if (g_instance) {
        TPrgForm* form = g_instance;
        // owner is a QPointer, so it is null if that window was destroyed during the job.
        if (form->owner) {
            form->owner->raise();
            form->owner->activateWindow();
        }
        g_instance = nullptr;
        delete form;
    }
}

ProgressScope::ProgressScope(QWidget* owner, const QString& text)
{
    // With no maximum given, the window shows the text alone; a later ShowProgress can bring in
    // the bars.
    ShowProgress(owner, -1, -1, text);
}

ProgressScope::~ProgressScope()
{
    HideProgress();
}

} // namespace qrt::client
