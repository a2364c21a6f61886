#pragma once

// The start-up splash window, which doubles as the About box.

#include <QDialog>

class QLabel;
class QTimer;
class QWidget;

namespace qrt::client {

class TSplashForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLifetimeMs = 10000;

    // aboutBox: the OK panel shows and no timer runs.
    explicit TSplashForm(QWidget* owner, bool aboutBox);
    ~TSplashForm() override;

    // The splash now shown, or nullptr.
    static TSplashForm* shown();

    QTimer* Timer1 = nullptr;
    QWidget* pnlOK = nullptr;
    QLabel* lblCaption = nullptr;
};

// Shows the splash unless one is shown.
void ShowSplashForm();
// Lets the splash close after the delay; 0 closes it at once.
void HideSplashForm(int delayMs);
// The About box, modal over the owner.
void ShowAboutBox(QWidget* owner);

} // namespace qrt::client
