/*
 * Opens rule editor windows and keeps a register of them by rule id. EditAPCond creates a window,
 * loads its rule, registers it and shows it. Both buttons only record a result and close the
 * window, so that the question and the save sit in closeEvent. The destructor stores the position
 * and takes the window out of the register.
 */
#include "uAPCond.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "frAPCond.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kCondFormKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\2TAPCond");

// The register holds only ids above 0. QPointer turns null when its window is destroyed, so a
// lookup gives null both for an id never entered and for a window already gone.
QHash<int, QPointer<TAPCond>>& openRules()
{
    static QHash<int, QPointer<TAPCond>> windows;
    return windows;
}

} // namespace

TAPCond::TAPCond()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("TAPCond"));
    setWindowTitle(QStringLiteral("Условия"));
    // An accepted close deletes the window, so the pointer returned by EditAPCond must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 560);
    frame = new TfAPCond(this);
    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        m_result = Result::Ok;
        close();
    });
    // Leads to the same question as closing by the title bar, since closeEvent skips it for Ok
    // alone.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        m_result = Result::Cancel;
        close();
    });
    LoadFormPos(this, kCondFormKey);
}

TAPCond::~TAPCond()
{
    SaveFormPos(this, kCondFormKey);
    // openKey is still 0 when loading failed, so such a window removes nothing from the register.
    if (openKey > 0)
        openRules().remove(openKey);
}

void TAPCond::closeEvent(QCloseEvent* event)
{
    if (m_result != Result::Ok) {
        DialogRequest ask;
        ask.icon = QMessageBox::Question;
        ask.caption = QStringLiteral("Данные не были сохранены");
        ask.text = QStringLiteral("Сохранить данные?");
        ask.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        ask.defaultButton = QMessageBox::Cancel;
        const auto answer = DialogService::ask(ask, this);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::No) {
            event->accept();
            return;
        }
        m_result = Result::Ok;
    }
    // A failed save keeps the window and the user's input; its result stays OK.
    if (!ActionGuard::run([this] { frame->SaveRule(); })) {
        event->ignore();
        return;
    }
    // Runs before the close is accepted, while the frame that supplies the id still exists.
    if (onSaved)
        onSaved(frame->ruleId());
    event->accept();
}

TAPCond* EditAPCond(std::function<void(int ruleId)> onSaved, int ruleId, int business, bool copy)
{
    // Rule 12 opened for editing gets key 12 and at most one window. A copy of rule 12 gets 0 and
    // a new rule -1; both fail the test for key > 0, so several of them can be open side by side.
    const int key = copy ? 0 : ruleId;
    if (key > 0) {
        if (TAPCond* open = openRules().value(key)) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* w = new TAPCond;
    try {
        // Loaded before the window is registered or shown, so a failure can delete it with no
        // trace in the register; the caller then gets null.
        w->frame->LoadRule(ruleId, business, copy);
    } catch (const std::exception&) {
        delete w;
        return nullptr;
    }
    w->onSaved = std::move(onSaved);
    w->openKey = key;
    if (key > 0)
        openRules().insert(key, w);
    w->show();
    return w;
}

} // namespace qrt::client
