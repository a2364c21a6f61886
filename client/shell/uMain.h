#pragma once

// The client's main window: MDI area, actions and menus by rights, simple
// mode, the accrual timer, status texts from other windows and the close
// question.

#include "Rights.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;

namespace qrt::client {

class TDM;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kAccrualIntervalMs = 1200000; // 20 minutes
    static constexpr int kStatusPanels = 4;

    explicit TMainForm(TDM& dm, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The main window of the process, nullptr when none.
    static TMainForm* instance();

    // An action or menu entry by its name ("aNewWH", "miInv").
    QAction* action(const QString& name) const;
    // Wires an action to the window that a subsystem opens; the action is
    // enabled from then on and its handler runs inside the action guard.
    void setOpener(const QString& actionName, std::function<void()> opener);

    QMdiArea* mdiArea() const { return m_mdi; }
    QMenu* reportsMenu() const { return miRep; }
    QMenu* createMenu() const { return m_createDrop; }
    QToolButton* reportsButton() const { return m_reportsButton; }
    QTimer* accrualTimer() const { return RxTimerEvent1; }
    QString statusText(int panel) const;

    // One tick of the accrual timer.
    void RxTimerEvent1Timer();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    QAction* addAction(QMenu* menu, const QString& name, const QString& caption, int right = Right::None);
    QMenu* addSubMenu(QMenu* parent, const QString& name, const QString& caption);
    void buildMenus();
    void buildToolBar();
    void applyRights();
    void applySimpleMode();
    void FormShow();
    bool right(int id);
    void hideByRight(const QString& name, int rightId);
    void fillWindowMenu();

    TDM& m_dm;
    QMdiArea* m_mdi = nullptr;
    QMenu* miRep = nullptr;
    QMenu* miWindows = nullptr;
    QMenu* m_createDrop = nullptr;
    QMenu* m_reportsDrop = nullptr;
    QToolButton* m_reportsButton = nullptr;
    QTimer* RxTimerEvent1 = nullptr;
    QList<QLabel*> m_panels;
    QHash<QString, QAction*> m_actions;
    QHash<int, bool> m_rights;
    int m_fixedWindowItems = 0;
    bool m_shown = false;
};

} // namespace qrt::client
