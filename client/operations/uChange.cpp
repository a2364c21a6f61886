/*
 * Puts a stored operation and its pending revision side by side and sends the user's decision to
 * the server. load finds the revision and fills both panes, and each button ends the modal loop
 * with its own result code. run turns that code into OP_DoOk or OP_DoCancel, both of which take
 * the id of the revision and not of the operation.
 */
#include "uChange.h"

#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowHost.h"
#include "frOperOldData.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Modal results that run compares. None of them is 0, the value of QDialog::Rejected, so such a
// result would also decide nothing.
constexpr int kAccept = 1;
constexpr int kReject = 2;
constexpr int kClose = 7;

// A decision the server refused: its answer was not 1.
void requireDone(const QVariant& answer, const QString& text)
{
    // A null answer is a refusal too, as is text that does not convert to a number.
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(text);
}

} // namespace

TChangeOper::TChangeOper(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ChangeOper"));
    setWindowTitle(QStringLiteral("Редакции операций"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    fDataOld = new TfOperOldData(splitter);
    fDataOld->setObjectName(QStringLiteral("fDataOld"));
    fDataNew = new TfOperOldData(splitter);
    fDataNew->setObjectName(QStringLiteral("fDataNew"));
    const struct {
        const char* name;
        const char* caption;
        int result;
    } buttons[] = {{"SpeedButton1", "Принять изменения", kAccept}, {"SpeedButton2", "Оставить без изменений", kReject},
        {"SpeedButton3", "Закрыть", kClose}};
    auto* panel = new QHBoxLayout;
    panel->addStretch();
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(QString::fromLatin1(b.name));
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        panel->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(panel);
    resize(640, 480);
}

// QDialog sends Escape here and, while it is visible, the close box too, so one override covers
// both.
void TChangeOper::reject()
{
    done(kClose);
}

bool TChangeOper::load(int id_Oper)
{
    m_id = id_Oper;
    fDataOld->ShowOperData(id_Oper);
    const QVariant revision = CallServer(QStringLiteral("OP_OperGetEditID"), {id_Oper});
    // Null, zero and negative all mean that nothing is pending, and run then returns before the
    // dialog is shown. Otherwise the answer is an id that ShowOperData reads like an operation's:
    // for operation 50 with revision 73 the left pane shows 50 and the right one 73.
    if (isNullish(revision) || revision.toInt() <= 0) {
        DialogService::information(
            QStringLiteral("Редакции операций"), QStringLiteral("У операции нет ожидающих редакций"), this);
        return false;
    }
    m_revision = revision.toInt();
    fDataNew->ShowOperData(m_revision);
    return true;
}

bool TChangeOper::run(int id_Oper)
{
    TChangeOper dialog(WindowHost::mainWindow());
    if (!dialog.load(id_Oper))
        return false;
    // "Закрыть", the close box and Escape decide nothing.
    const int result = ExecModal(dialog);
    if (result == kAccept) {
        requireDone(CallServer(QStringLiteral("OP_DoOk"), {dialog.m_revision}),
            QStringLiteral("Не удалось принять изменения операции"));
        return true;
    }
    if (result == kReject) {
        requireDone(CallServer(QStringLiteral("OP_DoCancel"), {dialog.m_revision}),
            QStringLiteral("Не удалось отклонить изменения операции"));
        return true;
    }
    return false;
}

} // namespace qrt::client
