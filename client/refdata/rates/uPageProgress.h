#pragma once

// The window "Чтение страницы" shown while a page is read for longer than a
// moment, with its progress and the button "Отмена" that stops the read. It
// is modal, so no other window takes input while the read lasts.

#include <QDialog>

class QProgressBar;
class QPushButton;

namespace qrt::client {

class TPageLoader;

class TPageProgress : public QDialog {
    Q_OBJECT

public:
    static constexpr int kShowAfterMs = 400;

    TPageProgress(TPageLoader* loader, const QString& address, QWidget* parent = nullptr);

    QProgressBar* bar = nullptr;
    QPushButton* btnCancel = nullptr;
};

} // namespace qrt::client
