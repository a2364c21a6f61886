/*
 * Edits the type and text of one comment in a modal dialog and sets up the grid that shows such
 * comments. EditComment fills the dialog through setComment and writes both values back after
 * acceptance, which okClick refuses for blank text. The dialog and the grid colours share one
 * coding of the type: 1, -1 and 0. The length limit kept in the dialog cuts the initial text as
 * well as later input.
 */
#include "uComment.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "OkCancelBox.h"
#include "WindowHost.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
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
        // setPlainText emits textChanged itself, so without the blocker this handler would be
        // entered again. With a limit of 255, a paste that brings the text to 300 characters keeps
        // the first 255, and the tail of the whole text is lost.
        const QSignalBlocker block(mmComment);
        mmComment->setPlainText(text.left(m_maxLength));
        // setPlainText leaves the cursor at the start; typing should go on at the end.
        mmComment->moveCursor(QTextCursor::End);
    });
    layout->addWidget(MakeOkCancelBox(this, [this] { okClick(); }).box);
}

void TComment::setComment(int type, const QString& text, int maxLength)
{
    // Must precede setPlainText, because the textChanged handler reads it. With a limit of 1000
    // and the old 255 still stored, a text of 400 characters would be cut to 255.
    m_maxLength = maxLength;
    (type == 1 ? rbGood : type == -1 ? rbBad : rbNone)->setChecked(true);
    mmComment->setPlainText(text.left(maxLength));
}

int TComment::commentType() const
{
    // A type other than 1 and -1 given to setComment checks rbNone, so it reads back as 0.
    return rbGood->isChecked() ? 1 : rbBad->isChecked() ? -1 : 0;
}

QString TComment::commentText() const
{
    return mmComment->toPlainText();
}

void TComment::okClick()
{
    // Trimming serves the test alone: spaces and line breaks count as no text, but commentText
    // returns the text with its outer blanks.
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
    // On cancel the caller's type and text stay as they were.
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    type = dlg.commentType();
    text = dlg.commentText();
    return true;
}

void SetupCommentGrid(DataGrid* grid)
{
    GridColumn number = ListColumn(QString(), QStringLiteral("№№"), 32);
    // The number comes from the row position, not from a field: row 0 shows 1, and numbers follow
    // the order on screen.
    number.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    grid->setColumns({number, ListColumn(QStringLiteral("Comment"), QStringLiteral("Комментарий"), 342)});
    grid->setReadOnly(true);
    grid->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        // The current and marked rows keep the style they arrive with, so the type colour does not
        // mix with their highlighting.
        if (cell.current || cell.marked)
            return;
        const qint64 type = cell.record.asInteger(u"CommentType");
        if (type == -1)
            style.foreground = Qt::red;
        else if (type == 1)
            style.foreground = Qt::darkGreen;
    });
    QTableView* view = grid->view();
    view->setWordWrap(true);
    // Rows grow but do not shrink here: a row of 24 with a hint of 51 becomes 51, one with a hint
    // of 20 stays 24. The cast is needed because sizeHintForRow is public in QAbstractItemView and
    // protected in QTableView.
    const auto grow = [view] {
        for (int r = 0; r < view->model()->rowCount(); ++r)
            view->setRowHeight(
                r, std::max(view->rowHeight(r), static_cast<QAbstractItemView*>(view)->sizeHintForRow(r)));
    };
    // The grid must have its data set by now, since the connection is made to the one returned
    // here. The view as context ends the connection when the view is destroyed.
    QObject::connect(grid->dataSet(), &ClientDataSet::dataSetChanged, view, grow);
}

} // namespace qrt::client
