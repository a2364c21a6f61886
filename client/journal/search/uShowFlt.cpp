/*
 * Edits a task's conditions in a modal dialog and copies the result back on OK. EditConditions
 * initialises the frame from the caller's task, runs the dialog, then replaces the task's
 * conditions with those of the frame's own task. Cancelling returns before the caller's task is
 * changed.
 */
#include "uShowFlt.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "RegistrySettings.h"
#include "UnivFilter.h"
#include "frUFFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

using namespace filter;

namespace {
const QString kPosKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr2\\fShowFlt");
}

TfShowFlt::TfShowFlt(bool requireCondition, QWidget* owner)
    : QDialog(owner)
    , m_requireCondition(requireCondition)
{
    setObjectName(QStringLiteral("fShowFlt"));
    setWindowTitle(QStringLiteral("Условия поиска"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    UFFrame1 = new TUFFrame(this);
    layout->addWidget(UFFrame1, 1);
    auto* box = new QDialogButtonBox(this);
    btnOk = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnClose = box->addButton(QStringLiteral("Закрыть"), QDialogButtonBox::RejectRole);
    layout->addWidget(box);
    // The button box's accepted signal is not connected, so OK closes the dialog only through
    // okClick, which can refuse.
    connect(btnOk, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    LoadFormPos(this, kPosKey);
}

TfShowFlt::~TfShowFlt()
{
    SaveFormPos(this, kPosKey);
}

void TfShowFlt::okClick()
{
    // If this check throws, accept is not reached and the dialog stays open.
    UFFrame1->CheckComplete();
    if (m_requireCondition && UFFrame1->task()->CondCount() == 0) {
        DialogService::ask({QMessageBox::Critical, QStringLiteral("Введены не все данные"),
                               QStringLiteral("Не заданы условия поиска")},
            this);
        return;
    }
    accept();
}

bool EditConditions(FltServer& server, int modelId, const QVariant& userId, const QVariant& business,
    const FilterValuePicker& picker, QWidget* owner, TTaskMasterClass& task, bool requireCondition)
{
    std::unique_ptr<TfShowFlt> dialog;
    {
        // The inner block ends the wait cursor before the modal loop starts, so the user does not
        // edit under it.
        WaitCursor wait;
        dialog = std::make_unique<TfShowFlt>(requireCondition, owner);
        dialog->UFFrame1->Init(server, modelId, picker, task, business, userId);
    }
    if (ExecModal(*dialog) != QDialog::Accepted)
        return false;
    // This refers to a task held by the frame, so the dialog must live until the copy is done.
    const TTaskMasterClass& edited = *dialog->UFFrame1->task();
    task.ClearConds();
    for (int i = 0; i < edited.CondCount(); ++i)
        if (!CopyCond(task, *edited.GetCond(i)))
            throw UserError(QStringLiteral("Ошибка при чтении условий фильтра"));
    return true;
}

} // namespace qrt::client
