#pragma once

// The one progress window of long jobs.

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace qrt::client {

class TPrgForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrgForm(QWidget* owner);
    ~TPrgForm() override;

    // The window while a job runs, else nullptr.
    static TPrgForm* instance();

    void showState(int position, int maximum, const QString& text, int overallPosition, int overallMaximum);

    QLabel* Label1 = nullptr; // the step's text
    QLabel* Label2 = nullptr; // "Выполнено N%"
    QProgressBar* ProgressBar2 = nullptr;
    QProgressBar* PBGlobal = nullptr;
    QPointer<QWidget> owner;

private:
    friend void ShowProgress(QWidget*, int, int, const QString&, int, int);
    bool m_cursorSet = false;
    QElapsedTimer m_painted; // since the window was last drawn
};

// Shows the state of a job; negative values leave that value unchanged and a
// maximum of 0 or less hides its bar. The window is drawn at once when it
// appears, then at most every kProgressPaintMs: a faster step only changes
// its texts and bars, drawn with a later step.
inline constexpr int kProgressPaintMs = 40;
void ShowProgress(
    QWidget* owner, int position, int maximum, const QString& text, int overallPosition = -1, int overallMaximum = -1);
void HideProgress();

// Shows the progress window for a scope and hides it whatever happens.
class ProgressScope {
public:
    explicit ProgressScope(QWidget* owner = nullptr, const QString& text = QString());
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
};

} // namespace qrt::client
