/*
 * Shared helpers for the administration windows: a modal pick around a list frame, small dialogs
 * and checks, and display rules for edits and grids. The functions keep no state of their own;
 * what must last longer, such as the upper-casing and the strike-out, is attached to the widget as
 * a handler or hook. Functions that show a message take the owner window from the caller.
 */
#include "AdminCommon.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "ListFrame.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>

namespace qrt::client {

TListPick::TListPick(const QString& caption, TListFrame* frame)
    : TPickerDialog(caption, WindowHost::mainWindow())
{
    // The dialog becomes the frame's parent and deletes it with itself, so the caller must not
    // delete the frame.
    frame->setParent(this);
    setChooser(frame);
    resize(700, 500);
    // Activating a row takes the same path as confirming the choice.
    connect(frame->grid(), &DataGrid::rowActivated, this, [this] { choose(); });
}

void UpperCaseTyped(QLineEdit* edit)
{
    // textEdited is emitted for user input only, so the setText below doesn't call this handler
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is read first and put back
        // afterwards.
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}

bool IsAdministrator()
{
    return DM().HasRight(-13, -1);
}

QWidget* AdminDialogOwner()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return WindowHost::mainWindow();
}

bool AskDeleteRecord(QWidget* owner)
{
    return DialogService::confirm(QStringLiteral("Подтвердите удаление"),
        QStringLiteral("Вы действительно хотите удалить запись?"), false, QMessageBox::Question, owner);
}

bool MissingFieldsCheck(const QList<std::pair<QString, QLineEdit*>>& fields, const QColor& highlight, QWidget* owner)
{
    QString missing;
    for (const auto& [caption, edit] : fields) {
        QPalette palette = edit->palette();
        if (edit->text().trimmed().isEmpty()) {
            palette.setColor(QPalette::Base, highlight);
            missing += QStringLiteral("\r\n\"") + caption + QLatin1Char('"');
            // Each empty field takes the focus in turn, so with several empty ones it stays on the
            // last in the list.
            edit->setFocus();
        } else {
            // Clears the highlight left by an earlier check once the field has been filled.
            palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        }
        edit->setPalette(palette);
    }
    if (missing.isEmpty())
        return true;
    DialogService::ask({QMessageBox::NoIcon, DialogService::applicationCaption(),
                           QStringLiteral("Не заполнены следующие поля: ") + missing, QMessageBox::Ok, QMessageBox::Ok},
        owner);
    return false;
}

void StrikeOutRows(DataGrid* grid, const QString& field)
{
    // The hook runs long after this call returns, so it holds its own copy of the field name.
    grid->setCellStyleHook([field](const CellInfo& cell, CellStyle& style) {
        if (!cell.record.asBoolean(field))
            return;
        style.foreground = Qt::gray;
        QFont font;
        font.setStrikeOut(true);
        style.font = font;
    });
}

} // namespace qrt::client
