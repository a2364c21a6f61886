#include "uComment.h"

#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "WindowHost.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qrt::client {

TComment::TComment(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Комментарий"));
    auto* layout = new QVBoxLayout(this);
    auto* types = new QGroupBox(QStringLiteral("Тип комментария"), this);
    auto* typeBox = new QHBoxLayout(types);
    rbNone = new QRadioButton(QStringLiteral("Не определен"), types);
    rbGood = new QRadioButton(QStringLiteral("Положительный"), types);
    rbBad = new QRadioButton(QStringLiteral("Отрицательный"), types);
    for (QRadioButton* r : {rbNone, rbGood, rbBad})
        typeBox->addWidget(r);
    layout->addWidget(types);
    mmComment = new QPlainTextEdit(this);
    mmComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(mmComment, 1);
    // The text never grows past the limit.
    connect(mmComment, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mmComment->toPlainText();
        if (text.size() <= m_maxLength)
            return;
        const QSignalBlocker block(mmComment);
        mmComment->setPlainText(text.left(m_maxLength));
        mmComment->moveCursor(QTextCursor::End);
    });
    layout->addWidget(MakeOkCancelBox(this, [this] { okClick(); }).box);
}

void TComment::setComment(int type, const QString& text, int maxLength)
{
    m_maxLength = maxLength;
    (type == 1 ? rbGood : type == -1 ? rbBad : rbNone)->setChecked(true);
    mmComment->setPlainText(text.left(maxLength));
}

int TComment::commentType() const
{
    return rbGood->isChecked() ? 1 : rbBad->isChecked() ? -1 : 0;
}

QString TComment::commentText() const
{
    return mmComment->toPlainText();
}

void TComment::okClick()
{
    if (mmComment->toPlainText().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Не введен комментарий"),
            QStringLiteral("Не введен текст комментария. Пустые комментари добавлять нельзя."), this);
        return;
    }
    accept();
}

bool EditComment(int& type, QString& text, int maxLength)
{
    TComment dlg(WindowHost::mainWindow());
    dlg.setComment(type, text, maxLength);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    type = dlg.commentType();
    text = dlg.commentText();
    return true;
}

} // namespace qrt::client
