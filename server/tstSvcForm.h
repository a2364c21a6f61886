#pragma once

// The host window: owns the tray icon and its menu and shows the live data
// modules. Never shown at start; "&Свойства" opens it modally.

#include "uRDM.h"

#include <QDialog>

class QMenu;
class QAction;
class QSystemTrayIcon;
class QTreeWidget;
class QToolBar;
class QToolButton;
class QTimer;

namespace qrt::server {

class TSvcForm : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "ОЛЬМАРСК. Xylon Управленческий учет";

    explicit TSvcForm(LiveModules& modules = liveModules(), QWidget* parent = nullptr);
    ~TSvcForm() override;

    bool serviceMode() const { return m_serviceMode; }
    void SetServiceMode(bool service);
    // Adds the tray icon; false (and a log entry) when there is no tray.
    bool AddTrayIcon();
    void RefreshList();

    QMenu* PopupMenu = nullptr;
    QAction* miProperties = nullptr;
    QAction* N1 = nullptr;
    QAction* miClose = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QTimer* UpdateTimer = nullptr;
    QSystemTrayIcon* trayIcon() const { return m_tray; }

signals:
    void closeRequested();

public slots:
    void miPropertiesClick();
    void miCloseClick();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void trayActivated(int reason);

    LiveModules& m_modules;
    bool m_serviceMode = false;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace qrt::server
