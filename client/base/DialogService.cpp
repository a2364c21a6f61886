/*
 * Builds the message boxes and returns the button chosen. error, warning, information and confirm
 * only fill a DialogRequest; ask either hands it to the installed handler or shows a real box with
 * Russian button texts. FailMissingInput adds an exception to its box, so the calling action ends
 * there and needs a guard such as ActionGuard::run above it.
 */
#include "DialogService.h"

#include "ClientInfo.h"
#include "UserError.h"

#include <QApplication>
#include <QPushButton>
#include <QWidget>

namespace qrt::client {

namespace {
DialogService::Handler g_handler;

void translateButtons(QMessageBox& box)
{
    static const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } texts[] = {
        {QMessageBox::Ok, "OK"},
        {QMessageBox::Cancel, "Отмена"},
        {QMessageBox::Yes, "Да"},
        {QMessageBox::No, "Нет"},
        {QMessageBox::Abort, "Прервать"},
        {QMessageBox::Retry, "Повторить"},
        {QMessageBox::Ignore, "Пропустить"},
        {QMessageBox::Close, "Закрыть"},
    };
    // button returns null for a button the box does not have, so the whole table can be tried on
    // any box.
    for (const auto& t : texts)
        if (QAbstractButton* b = box.button(t.button))
            b->setText(QString::fromUtf8(t.text));
}
} // namespace

QMessageBox::StandardButton DialogService::ask(const DialogRequest& request, QWidget* parent)
{
    // The handler gets the request as it was made: an empty caption is not yet replaced, and the
    // parent is not passed on.
    if (g_handler)
        return g_handler(request);
    QMessageBox box(request.icon, request.caption.isEmpty() ? applicationCaption() : request.caption, request.text,
        request.buttons, parent ? parent : QApplication::activeWindow());
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    translateButtons(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void DialogService::error(const QString& caption, const QString& text, QWidget* parent)
{
    ask({QMessageBox::Critical, caption, text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

void DialogService::warning(const QString& caption, const QString& text, QWidget* parent)
{
    ask({QMessageBox::Warning, caption, text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

void DialogService::information(const QString& caption, const QString& text, QWidget* parent)
{
    ask({QMessageBox::Information, caption, text, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

bool DialogService::confirm(
    const QString& caption, const QString& text, bool defaultYes, QMessageBox::Icon icon, QWidget* parent)
{
    return ask({icon, caption, text, QMessageBox::Yes | QMessageBox::No,
                   defaultYes ? QMessageBox::Yes : QMessageBox::No},
               parent)
        == QMessageBox::Yes;
}

void DialogService::setHandler(Handler handler)
{
    g_handler = std::move(handler);
}

QString DialogService::applicationCaption()
{
    // The configured caption ("Capt") once the program has set it.
    const QString shown = QGuiApplication::applicationDisplayName();
    // Qt returns the application name while no display name is set, so a caption equal to that
    // name counts as not configured.
    return shown.isEmpty() || shown == QCoreApplication::applicationName() ? applicationTitle() : shown;
}

void FailMissingInput(const QString& text, QWidget* focus)
{
    DialogService::error(QStringLiteral("Введены не все данные"), text);
    // Runs after the box has closed, so the box cannot take the focus back; a hidden field is left
    // alone.
    if (focus && focus->isVisible())
        focus->setFocus();
    throw SilentAbort();
}

} // namespace qrt::client
