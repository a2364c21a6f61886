/*
 * Puts the review list into a modal window whose menu and save button trigger the frame's own
 * actions. ShowNewObj builds the window, loads the list and only then runs it; the window is
 * destroyed when run returns.
 */
#include "uNewObj.h"

#include "frNewObj.h"

#include "WindowHost.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TNewObj::TNewObj(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TNewObj"));
    setWindowTitle(QStringLiteral("Визирование объектов"));
    m_frame = new TfNewObj(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* menu = menuBar->addMenu(QStringLiteral("Действия"));
    const std::pair<QAction*, const char*> items[] = {{m_frame->aEdit, "Редактировать"}, {m_frame->aDel, "Удалить"},
        {m_frame->aReLink, "Переназначить"}, {m_frame->aSelOne, "Выбрать"}, {m_frame->aUnSelOne, "Снять выбор"},
        {m_frame->aSelAll, "Выбрать все"}, {m_frame->aUnSelAll, "Снять выбор со всех"}};
    for (const auto& entry : items) {
        QAction* const action = entry.first;
        QAction* item = menu->addAction(QString::fromUtf8(entry.second), action, &QAction::trigger);
        // The changed signal reports only later changes, so the present state is copied once
        // first.
        item->setEnabled(action->isEnabled());
        connect(action, &QAction::changed, item, [item, action] { item->setEnabled(action->isEnabled()); });
    }
    btnSave = new QPushButton(m_frame->aSave->text(), this);
    connect(btnSave, &QPushButton::clicked, m_frame->aSave, &QAction::trigger);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnSave);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(m_frame, 1);
    layout->addLayout(bottom);
    resize(900, 560);
    // The window's object name serves as the owner name for the remembered grid layout and
    // business, so it must be set before this call.
    m_frame->restoreState(objectName());
}

void TNewObj::RefreshNewObj()
{
    m_frame->aRefresh->trigger();
}

void ShowNewObj()
{
    TNewObj window(WindowHost::mainWindow());
    window.RefreshNewObj();
    window.run();
}

} // namespace qrt::client
