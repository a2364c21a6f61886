/*
 * Both dialogs share a date field and buttons and differ in what moveClick() does with the chosen
 * day. Each first takes the day through requireDate(), then asks for confirmation, then calls the
 * server, where an answer of 0 is a refusal. Re-dating sends one call per operation in a
 * transaction and closes the dialog on success; period closing sends a single call, keeps the
 * dialog open and records its success in a flag for the caller.
 */
#include "uOperRepl.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "PrgForm.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Stands for "no date", since a QDateEdit always holds some date. date() and setDate() translate
// it, so callers see an invalid QDate instead.
const QDate kNoMoveDate(100, 1, 1);
const QString kClosedDayNote = QStringLiteral("Перенос в закрытый день невозможен!");
const QString kRefused = QStringLiteral("Перенос невозможен!!!");

} // namespace

TOperDateDialog::TOperDateDialog(QWidget* owner, const QString& caption, const QString& text)
    : QDialog(owner)
{
    setWindowTitle(caption);
    lbText = new QLabel(text + u'\n' + kClosedDayNote, this);
    edDate = new QDateEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edDate->setCalendarPopup(true);
    // Qt shows the special text when the value equals the minimum, so the two must be the same
    // date. The minimum is also set before the value, which would otherwise be clamped to Qt's
    // later default minimum.
    edDate->setMinimumDate(kNoMoveDate);
    // One blank rather than an empty text, which would switch the special display off and show
    // 01.01.0100.
    edDate->setSpecialValueText(QStringLiteral(" "));
    edDate->setDate(kNoMoveDate);
    btMove = new QPushButton(QStringLiteral("Перенести операции"), this);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btMove);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbText);
    layout->addWidget(edDate);
    layout->addLayout(buttons);
    // moveClick() is pure virtual here; the lambda calls it on a click, when the derived dialog is
    // fully built.
    connect(btMove, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { moveClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QDate TOperDateDialog::date() const
{
    return edDate->date() == kNoMoveDate ? QDate() : edDate->date();
}

void TOperDateDialog::setDate(const QDate& date)
{
    edDate->setDate(date.isValid() ? date : kNoMoveDate);
}

QDate TOperDateDialog::requireDate()
{
    const QDate day = date();
    // Callers use the returned day without a further test, so they depend on this call leaving by
    // an exception.
    if (!day.isValid())
        FailMissingInput(QStringLiteral("Не введена дата"), edDate);
    return day;
}

// --- re-dating ------------------------------------------------------------------

TOperRepl::TOperRepl(QWidget* owner, QList<int> operIds)
    : TOperDateDialog(owner, QStringLiteral("Перенос операций"),
        QStringLiteral("Выберите число, в которое хотите перенести операции."))
    , m_ids(std::move(operIds))
{
    setObjectName(QStringLiteral("OperRepl"));
}

void TOperRepl::moveClick()
{
    const QDate day = requireDate();
    if (!DialogService::confirm(QStringLiteral("Подтвердите перенос"), QStringLiteral("Перенести выделенные операции?"),
            false, QMessageBox::Question, this))
        return;
    ProgressScope progress(this, QStringLiteral("Перенос операций"));
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            // One refusal throws out of the transaction body, so the rest are not tried, accept()
            // is not reached and the dialog stays open for another day. An empty list makes no
            // move calls and is accepted.
            for (int i = 0; i < m_ids.size(); ++i) {
                ShowProgress(this, i + 1, int(m_ids.size()), QStringLiteral("Перенос операций"));
                if (CallServer(QStringLiteral("OP_ReplaceDate_CH"), {m_ids[i], day}).toInt() == 0)
                    throw UserError(kRefused);
            }
        });
    accept();
}

bool ShowOperRepl(QWidget* owner, int business, const QList<int>& operIds)
{
    Q_UNUSED(business)
    TOperRepl dialog(owner, operIds);
    return ExecModal(dialog) == QDialog::Accepted;
}

// --- period closing -------------------------------------------------------------

TOperBlockIt::TOperBlockIt(QWidget* owner, int business)
    : TOperDateDialog(owner, QStringLiteral("Закрытие периода"),
        QStringLiteral("Выберите число, в которое хотите перенести незакрытые операции."))
    , m_business(business)
{
    setObjectName(QStringLiteral("OperBlockIt"));
}

void TOperBlockIt::moveClick()
{
    const QDate day = requireDate();
    if (!DialogService::confirm(QStringLiteral("Подтвердите закрытие и перенос"), QStringLiteral("Перенести операции?"),
            false, QMessageBox::Question, this))
        return;
    if (CallServer(QStringLiteral("OP_BlockIt"), {m_business, day}).toInt() == 0)
        throw UserError(kRefused);
    // Set before the message and never reset, so a later refusal in the same dialog does not hide
    // that a period was closed. The dialog is not accepted here.
    m_closed = true;
    DialogService::information(DialogService::applicationCaption(),
        QStringLiteral("Период закрыт, данные перенесены. Редактирование операций запрещено."), this);
}

bool ShowOperBlockIT(QWidget* owner, int business)
{
    TOperBlockIt dialog(owner, business);
    ExecModal(dialog);
    // The dialog's own result would not do: it ends by "Отмена" or by closing the window, even
    // after a success.
    return dialog.closed();
}

} // namespace qrt::client
