/*
 * Runs the template editor as a free-standing window. OpenAPOper() finds or builds it, loads the
 * frame and shows it; from then on the work happens in closeEvent(), which both buttons reach
 * through close(). m_confirmed tells them apart: OK sets it after the input check, and
 * closeEvent() then saves without a question. openTemplates() maps a template id to its window,
 * and the destructor takes the entry out.
 */
#include "uAPOper.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "frAPOper.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kOperFormKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\2APOper");

QHash<int, QPointer<TAPOper>>& openTemplates()
{
    static QHash<int, QPointer<TAPOper>> windows;
    return windows;
}

} // namespace

TAPOper::TAPOper()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("APOper"));
    setWindowTitle(QStringLiteral("Создаваемая операция"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 640);
    frame = new TfAPOper(this);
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
        if (!frame->CheckInput())
            return;
        m_confirmed = true;
        close();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    LoadFormPos(this, kOperFormKey);
}

TAPOper::~TAPOper()
{
    SaveFormPos(this, kOperFormKey);
    // Copies, new templates and windows whose load failed have an openKey of 0 or less and were
    // not registered, so the map is left alone.
    if (openKey > 0)
        openTemplates().remove(openKey);
}

void TAPOper::closeEvent(QCloseEvent* event)
{
    if (!m_confirmed) {
        DialogRequest ask;
        ask.icon = QMessageBox::Question;
        ask.caption = QStringLiteral("Данные не были сохранены");
        ask.text = QStringLiteral("Сохранить данные?");
        ask.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        ask.defaultButton = QMessageBox::Cancel;
        const auto answer = DialogService::ask(ask, this);
        // Yes goes on to the save below if the input passes; Cancel or bad input keeps the window
        // open.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !frame->CheckInput())) {
            event->ignore();
            return;
        }
        if (answer == QMessageBox::No) {
            event->accept();
            return;
        }
    }
    // Reset before saving: if the save fails the window stays open, and the next close must ask
    // again.
    m_confirmed = false;
    if (!ActionGuard::run([this] { frame->SaveTemplate(); })) {
        event->ignore();
        return;
    }
    if (onSaved)
        onSaved(frame->templateId());
    event->accept();
}

TAPOper* OpenAPOper(std::function<void(int templateId)> onSaved, int templateId, int ruleId, bool copy, int business)
{
    // A copy is keyed 0 though templateId names its source, so it neither raises the source's
    // editor nor registers under its id.
    const int key = copy ? 0 : templateId;
    if (key > 0) {
        if (TAPOper* open = openTemplates().value(key)) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* w = new TAPOper;
    try {
        w->frame->LoadTemplate(templateId, ruleId, copy, business);
    } catch (const std::exception&) {
        // Not shown yet, so WA_DeleteOnClose cannot free it.
        delete w;
        return nullptr;
    }
    w->onSaved = std::move(onSaved);
    w->openKey = key;
    if (key > 0)
        openTemplates().insert(key, w);
    w->show();
    return w;
}

} // namespace qrt::client
