/*
 * Builds the host's dialog in code and connects it with the tray icon and the list of live
 * modules. SetServiceMode() hides or shows the exit entry and adds the icon; clicks on the icon
 * lead to trayActivated(), which opens the dialog or the menu. The rows are a copy taken when the
 * window is shown or refreshed and are dropped when it closes. The form does not end the program
 * itself: its exit entry emits closeRequested() for the owner to act on.
 */
#include "tstSvcForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::server {

// The widgets, menu and actions have the form as their direct or indirect parent and are deleted
// with it. modules is kept by reference and must outlive the form.
TSvcForm::TSvcForm(LiveModules& modules, QWidget* parent)
    : QDialog(parent)
    , m_modules(modules)
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(448, 512);

    PopupMenu = new QMenu(this);
    miProperties = PopupMenu->addAction(QStringLiteral("&Свойства"), this, &TSvcForm::miPropertiesClick);
    QFont bold = miProperties->font();
    bold.setBold(true);
    miProperties->setFont(bold);
    PopupMenu->setDefaultAction(miProperties);
    // Kept as a member so that it can be hidden together with the exit entry; otherwise a
    // separator would be left with nothing to separate.
    N1 = PopupMenu->addSeparator();
    miClose = PopupMenu->addAction(QStringLiteral("&Выход"), this, &TSvcForm::miCloseClick);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolButton1 = new QToolButton(ToolBar1);
    ToolBar1->addWidget(ToolButton1);
    ToolBar1->setVisible(false);
    connect(ToolButton1, &QToolButton::clicked, this, &TSvcForm::RefreshList);
    layout->addWidget(ToolBar1);

    ListView1 = new QTreeWidget(this);
    ListView1->setColumnCount(3);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setColumnWidth(0, 15);
    ListView1->setColumnWidth(1, 200);
    ListView1->setColumnWidth(2, 200);
    layout->addWidget(ListView1);

    UpdateTimer = new QTimer(this);
    UpdateTimer->setInterval(2000);
}

TSvcForm::~TSvcForm()
{
    // Null when no tray was available at any call of AddTrayIcon().
    if (m_tray)
        m_tray->hide();
}

void TSvcForm::SetServiceMode(bool service)
{
    // Remembered besides hiding the entry, because miCloseClick() checks it again: the slot is
    // public and can be called without the menu.
    m_serviceMode = service;
    miClose->setVisible(!service);
    N1->setVisible(!service);
    AddTrayIcon();
}

bool TSvcForm::AddTrayIcon()
{
    // Asked at every call, so a later call can still add the icon once a tray has appeared.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        eventLogger().LogMessage(
            QStringLiteral("Область уведомлений недоступна, значок не показан"), EventType::Information, 0, 0);
        return false;
    }
    // Created and connected only once; repeated mode changes just show the same icon again.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = style()->standardIcon(QStyle::SP_ComputerIcon);
        m_tray->setIcon(icon);
        m_tray->setToolTip(windowTitle().left(63));
        connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) { trayActivated(int(r)); });
    }
    m_tray->show();
    return true;
}

// Takes an int because the header only declares QSystemTrayIcon forward and cannot name its nested
// enum.
void TSvcForm::trayActivated(int reason)
{
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::DoubleClick:
        // exec() must not be entered again while the dialog is open, so an open window is only
        // brought to the front.
        if (!isVisible())
            miPropertiesClick();
        else
            activateWindow();
        break;
    case QSystemTrayIcon::Context:
        // While the window is open the menu stays away; the window comes to the front.
        if (!isVisible())
            PopupMenu->popup(QCursor::pos());
        else
            activateWindow();
        break;
    default:
        break;
    }
}

void TSvcForm::RefreshList()
{
    ListView1->clear();
    int n = 0;
    // snapshot() copies the entries under the server lock, so the rows are built after the lock is
    // released. The first column is only a position: when a module leaves, the later ones move up
    // at the next refresh.
    for (const RdmInfo& m : m_modules.snapshot()) {
        auto* item = new QTreeWidgetItem(ListView1);
        item->setText(0, QString::number(++n));
        item->setText(1, m.created.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        // A module without a logged-in user shows its thread alone.
        item->setText(2,
            m.user.isEmpty() ? QStringLiteral("поток %1").arg(m.threadId)
                             : QStringLiteral("поток %1, %2").arg(m.threadId).arg(m.user));
    }
}

void TSvcForm::miPropertiesClick()
{
    // Modal: a nested event loop runs here until the dialog is closed.
    exec();
}

void TSvcForm::miCloseClick()
{
    if (m_serviceMode)
        return;
    if (m_tray)
        m_tray->hide();
    emit closeRequested();
}

void TSvcForm::showEvent(QShowEvent* e)
{
    RefreshList();
    QDialog::showEvent(e);
}

void TSvcForm::closeEvent(QCloseEvent* e)
{
    // Stale rows are not kept while the window is closed; showEvent() reads the modules anew.
    ListView1->clear();
    QDialog::closeEvent(e);
}

} // namespace qrt::server
