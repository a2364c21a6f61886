#pragma once

// Every message box and question of the client goes through this service, so
// tests can read the text and answer instead of a person.

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

namespace qrt::client {

struct DialogRequest {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

class DialogService {
public:
    using Handler = std::function<QMessageBox::StandardButton(const DialogRequest&)>;

    // Shows the box (or hands it to the test handler) and returns the button pressed.
    static QMessageBox::StandardButton ask(const DialogRequest& request, QWidget* parent = nullptr);

    static void error(const QString& caption, const QString& text, QWidget* parent = nullptr);
    static void warning(const QString& caption, const QString& text, QWidget* parent = nullptr);
    static void information(const QString& caption, const QString& text, QWidget* parent = nullptr);
    // A Yes/No question; true for Yes.
    static bool confirm(const QString& caption, const QString& text, bool defaultYes = true,
        QMessageBox::Icon icon = QMessageBox::Question, QWidget* parent = nullptr);

    // Tests install a handler that answers every box; nullptr restores real boxes.
    static void setHandler(Handler handler);

    // The caption of boxes that name no caption of their own.
    static QString applicationCaption();
};

// The box "Введены не все данные" that names a missing input and moves focus
// to it, followed by a silent abort of the action.
[[noreturn]] void FailMissingInput(const QString& text, QWidget* focus = nullptr);

} // namespace qrt::client
