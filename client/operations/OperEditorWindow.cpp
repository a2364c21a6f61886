/*
 * Drives an operation editor from opening to the hand-over of its result. Initialize loads the
 * frame and settles the buttons from the parameters, the user's rights and the visa found in the
 * header. Each closing button then stores a modal result and calls close(), and closeEvent acts on
 * it: it may ask about unsaved changes, passes the result to ApplyOperEditorResult, and refuses to
 * close if that throws. Whenever closing is refused the result returns to None, so that a later
 * click on the close box is not taken for the earlier button.
 */
#include "OperEditorWindow.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uFormApi_Oper.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Viewing operations: with it, a user without the editing right still opens
// an operation read-only.
constexpr int kViewRight = 7;

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// A header that is missing, closed or empty counts as having no visa.
bool hasVisaDate(ClientDataSet* header)
{
    return header && header->isActive() && !header->isEmpty() && !header->isNull(u"CheckDate");
}

} // namespace

TOperEditorWindow::TOperEditorWindow(OperWindowTraits traits, QWidget* frame, IOperFrame* editor)
    : IOper(nullptr)
    , m_traits(std::move(traits))
    , m_frame(editor)
{
    // A top-level window of its own with a task-bar entry, freed on close.
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(m_traits.className);
    setWindowTitle(m_traits.designCaption);

    // The window becomes the frame's parent and frees it; m_frame is a second pointer to the same
    // editor and owns nothing.
    frame->setParent(this);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFrameShape(QFrame::HLine);
    btnVisa = makeButton(this, "btnVisa", QStringLiteral("Завизировать"));
    // Without the trait btnMark stays nullptr, so every use of it is preceded by a test.
    if (m_traits.hasMarkButton)
        btnMark = makeButton(this, "btnError2", QStringLiteral("Пометить"));
    btnDel = makeButton(this, "btnDel", QStringLiteral("Удалить"));
    btnCancel = makeButton(this, "btnCancel", QStringLiteral("Отмена"));
    btnOk = makeButton(this, "btnOk", QStringLiteral("OK"));

    m_buttons = new QHBoxLayout;
    m_buttons->addWidget(btnVisa);
    if (btnMark)
        m_buttons->addWidget(btnMark);
    m_buttons->addWidget(btnDel);
    m_buttons->addStretch();
    m_buttons->addWidget(btnCancel);
    m_buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addWidget(Label1);
    layout->addLayout(m_buttons);

    connect(btnOk, &QPushButton::clicked, this, &TOperEditorWindow::okClicked);
    connect(btnCancel, &QPushButton::clicked, this, [this] { closeWith(OperResult::Cancel); });
    connect(btnDel, &QPushButton::clicked, this, [this] { closeWith(OperResult::Ignore); });
    // The guard sits here, not in visaClicked, so overrides of that virtual method are covered
    // too. The two buttons above only close, and closeEvent catches the errors of the hand-over
    // itself.
    connect(btnVisa, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { visaClicked(); }); });
    if (btnMark)
        connect(btnMark, &QPushButton::clicked, this, &TOperEditorWindow::markClicked);
}

TOperEditorWindow::~TOperEditorWindow() = default;

bool TOperEditorWindow::PrevViza(QString& message, QString& caption)
{
    message.clear();
    caption = QStringLiteral("Визирование невозможно");
    return true;
}

bool TOperEditorWindow::SaveProp()
{
    // A read-only or visa-locked operation is never passed to the frame's Save.
    if (isReadOnly())
        return false;
    return m_frame->Save();
}

int TOperEditorWindow::GetID_Oper()
{
    return m_frame->GetID();
}

bool TOperEditorWindow::GetbtnVisaEnabled()
{
    // isHidden tells whether the button itself was hidden; isVisible would also be false while the
    // window is not yet shown, as during an unseen approval.
    return btnVisa->isEnabled() && !btnVisa->isHidden();
}

ClientDataSet* TOperEditorWindow::GetOperCDS()
{
    return m_frame->header();
}

bool TOperEditorWindow::CheckAmount(double& amount)
{
    amount = 0;
    return true;
}

void TOperEditorWindow::Initialize(OperOwner owner, const TOperParamz& params)
{
    m_owner = owner;
    m_params = params;
    Label1->hide();
    // With copyIsNew set, a copy of operation 120 arrives with id 120 but counts as new, so the
    // editing right is not asked for it here.
    const bool existing = m_params.id_Oper != -1 && !(m_traits.copyIsNew && (m_params.IsCorrect || m_params.IsCopy));
    if (existing && m_traits.editRight > 0 && !Server().hasRight(m_traits.editRight, QVariant())
        && Server().hasRight(kViewRight, QVariant()))
        m_params.ReadOnly = true;
    // Caption and buttons read ReadOnly, so they come after the rights check that may set it.
    setCaption();
    btnOk->setEnabled(!m_params.ReadOnly);
    btnVisa->setEnabled(!m_params.ReadOnly);
    btnDel->setVisible(m_params.id_Oper != -1 && m_params.IsDelete);
    btnVisa->setVisible(!m_params.IsDelete && !m_params.ReadOnly);
    btnOk->setVisible(!m_params.IsDelete);

    m_frame->Open(m_params);
    // The visa is known only once Open has loaded the header, so the button states set above are
    // corrected from here on.
    const bool hasVisa = hasVisaDate(m_frame->header());
    // m_visaLocked is not yet set for this operation, so an override should go by the argument and
    // not by isVisaLocked() or isReadOnly().
    applyVisaState(hasVisa);
    // An operation with a visa stays as it is until the visa is removed.
    m_visaLocked = hasVisa;
    btnVisa->setText(hasVisa ? QStringLiteral("Снять визу") : QStringLiteral("Завизировать"));
    // OK is blocked under a visa, but btnVisa stays enabled, as it is the way to remove the visa.
    if (hasVisa)
        btnOk->setEnabled(false);
    // Must follow the assignment of m_visaLocked, which isReadOnly() takes into account.
    m_frame->setFrameReadOnly(isReadOnly());
    if (!btnVisa->isHidden() && m_traits.visaRight > 0 && !Server().hasRight(m_traits.visaRight, QVariant()))
        btnVisa->hide();
    settleButtons();
    initializeMore();
}

void TOperEditorWindow::setCaption()
{
    // The same test as in Initialize, negated; the two must stay in step. An existing operation
    // 120 opened read-only gets the existing caption, then 120, then the read-only suffix.
    const bool isNew = m_params.id_Oper == -1 || (m_traits.copyIsNew && (m_params.IsCorrect || m_params.IsCopy));
    QString caption = isNew ? m_traits.newCaption : m_traits.existingCaption + QString::number(m_params.id_Oper);
    if (m_params.ReadOnly)
        caption += QStringLiteral(", только чтение");
    setWindowTitle(caption);
}

void TOperEditorWindow::settleButtons()
{
    if (!btnMark)
        return;
    ClientDataSet* header = m_frame->header();
    // OperState -1 means marked. The column is looked up first because not every header need have
    // it.
    const bool marked = header && header->isActive() && !header->isEmpty() && header->hasField(u"OperState")
        && header->asInteger(u"OperState") == -1;
    btnMark->setText(marked ? QStringLiteral("Снять метку") : QStringLiteral("Пометить"));
    btnMark->setVisible(!m_params.IsDelete && !m_params.ReadOnly);
    // A visa-locked operation still shows the button, but greyed; one opened read-only hides it.
    btnMark->setEnabled(!isReadOnly());
}

void TOperEditorWindow::okClicked()
{
    ActionGuard::run([this] {
        // The frame's checks may throw; the guard then reports the error and the window stays open
        // with no result set.
        if (m_frame->CheckAndConfirm())
            closeWith(OperResult::Ok);
        else
            setModalResult(OperResult::None);
    });
}

void TOperEditorWindow::markClicked()
{
    ActionGuard::run([this] {
        if (m_frame->CheckAndConfirm())
            closeWith(OperResult::No);
    });
}

void TOperEditorWindow::visaClicked()
{
    // Removing a visa saves nothing; setting one saves what passes the checks.
    if (m_visaLocked || m_frame->CheckAndConfirm())
        closeWith(OperResult::Yes);
}

void TOperEditorWindow::visaThroughPrevViza(OperResult onPass)
{
    // Removing a visa skips PrevViza and closes with Yes whatever onPass says; Retry, for
    // instance, applies only when there is no visa yet.
    if (m_visaLocked) {
        closeWith(OperResult::Yes);
        return;
    }
    QString message;
    QString caption;
    if (PrevViza(message, caption))
        closeWith(onPass);
    else if (!message.isEmpty())
        DialogService::error(caption, message, this);
}

void TOperEditorWindow::closeWith(OperResult result)
{
    // The result must be set before close(), because closeEvent reads it during that call.
    setModalResult(result);
    close();
}

// True lets the window close without saving. Both Yes and Cancel return false and keep it open for
// now.
bool TOperEditorWindow::askUnsaved()
{
    const auto answer = DialogService::ask(
        {QMessageBox::Question, QStringLiteral("Данные не были сохранены"), QStringLiteral("Сохранить операцию?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
        this);
    // Queued so that OK runs after the current closeEvent has refused and reset the result; it
    // then makes the checks and closes the window a second time with Ok.
    if (answer == QMessageBox::Yes)
        QTimer::singleShot(0, this, &TOperEditorWindow::okClicked);
    return answer == QMessageBox::No;
}

QString TOperEditorWindow::positionKey() const
{
    return QString::fromLatin1(kRegRoot) + m_traits.positionPrefix + m_traits.className;
}

void TOperEditorWindow::showEvent(QShowEvent* event)
{
    IOper::showEvent(event);
    // Qt sends a show event each time the window is shown again; the stored position is applied
    // only on the first, so the user's later placement is kept.
    if (m_positioned)
        return;
    m_positioned = true;
    if (m_traits.keepsPosition)
        LoadFormPos(this, positionKey());
}

void TOperEditorWindow::closeEvent(QCloseEvent* event)
{
    if (!closeHandling()) {
        event->accept();
        return;
    }
    const OperResult result = modalResult();
    // Only the close box and Cancel lead to the question; the other buttons have already decided
    // what happens to the changes. The dialog comes last in the condition, so it appears only for
    // an editable operation with changes.
    if ((result == OperResult::None || result == OperResult::Cancel) && !isReadOnly() && m_frame->HasChanges()
        && !askUnsaved()) {
        setModalResult(OperResult::None);
        event->ignore();
        return;
    }
    try {
        // The id is read again from the frame, since a new operation may have been saved since
        // Initialize stored -1.
        m_params.id_Oper = GetID_Oper();
        if (m_params.IsReDate)
            m_params.ReDateDay = m_frame->reDateDay();
        ApplyOperEditorResult(m_owner, m_params, this);
    } catch (const SilentAbort&) {
        // A silent abort keeps the window open like any other failure, but without a message.
        setModalResult(OperResult::None);
        event->ignore();
        return;
    } catch (const std::exception& e) {
        // The window stays open with the user's input.
        setModalResult(OperResult::None);
        event->ignore();
        ActionGuard::reportError(e);
        return;
    }
    // A window that was never shown has no placement worth keeping, so the stored one is not
    // overwritten.
    if (m_traits.keepsPosition && m_positioned)
        SaveFormPos(this, positionKey());
    event->accept();
}

} // namespace qrt::client
