/*
 * Keeps at most one start-up splash alive through a global guarded pointer, and builds the same
 * dialog on the stack as a modal About box. ShowSplashForm creates the splash and starts its
 * one-shot timer, which later destroys the form. HideSplashForm cuts that time short by restarting
 * the timer with a new delay or deleting the form at once. The About box has the OK button instead
 * of a timer and leaves the global pointer alone.
 */
#include "uSplash.h"

#include "ExecModal.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Becomes null by itself when the form is destroyed, whether by the timer, by a close or by
// delete, so testing it is enough to know that the splash still lives.
QPointer<TSplashForm> g_splash;

const char* const kProductName = "Xylon Управленческий учет";

} // namespace

TSplashForm::TSplashForm(QWidget* owner, bool aboutBox)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | (aboutBox ? Qt::WindowFlags() : Qt::FramelessWindowHint))
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QString::fromUtf8(kProductName));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setMinimumSize(400, 220);
    picture->setAlignment(Qt::AlignCenter);
    picture->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #1d4e89, "
                                          "stop:1 #5fa8d3); color: white; font-size: 28px; font-weight: bold;"));
    picture->setText(QStringLiteral("Xylon"));
    layout->addWidget(picture, 1);
    lblCaption = new QLabel(QString::fromUtf8(kProductName), this);
    lblCaption->setAlignment(Qt::AlignCenter);
    layout->addWidget(lblCaption);
    pnlOK = new QWidget(this);
    auto* okLayout = new QHBoxLayout(pnlOK);
    okLayout->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), pnlOK);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    okLayout->addWidget(ok);
    layout->addWidget(pnlOK);
    pnlOK->setVisible(aboutBox);
    if (!aboutBox) {
        Timer1 = new QTimer(this);
        Timer1->setSingleShot(true);
        Timer1->setInterval(kLifetimeMs);
        // deleteLater waits for the event loop, so the form and its child timer are not destroyed
        // while the timeout signal is still being delivered.
        connect(Timer1, &QTimer::timeout, this, &QObject::deleteLater);
    }
    // The size must be final before centring, because rect() is used below. With 1920x1040
    // available at the origin and a 424x300 form, the top left corner is (959-211, 519-149) =
    // (748, 370).
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TSplashForm::~TSplashForm() = default;

TSplashForm* TSplashForm::shown()
{
    return g_splash.data();
}

void ShowSplashForm()
{
    if (g_splash)
        return;
    g_splash = new TSplashForm(nullptr, false);
    g_splash->setAttribute(Qt::WA_DeleteOnClose);
    g_splash->Timer1->start();
    g_splash->show();
    // Paints at once instead of waiting for the event loop, which start-up work may keep from
    // running.
    g_splash->repaint();
}

void HideSplashForm(int delayMs)
{
    if (!g_splash)
        return;
    g_splash->Timer1->stop();
    if (delayMs <= 0) {
        delete g_splash.data();
        return;
    }
    // Counts afresh from now: called with 500 three seconds after the start, it ends the splash at
    // 3.5 s instead of 10 s.
    g_splash->Timer1->start(delayMs);
}

void ShowAboutBox(QWidget* owner)
{
    TSplashForm about(owner, true);
    ExecModal(about);
}

} // namespace qrt::client
