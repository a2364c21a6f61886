#pragma once

// The window "Поиск товаров": the goods finder for the whole program, one
// instance, modeless with its own task-bar button; and ShowWareFinder.

#include "frWareFinder.h"

#include <QWidget>

class QPushButton;

namespace qrt::client {

class TWareFinder : public QWidget {
    Q_OBJECT

public:
    explicit TWareFinder(QObject* owner = nullptr);
    ~TWareFinder() override;

    // The open window, nullptr when none.
    static TWareFinder* instance();
    void InitFinder(
        const QVariant& ctg, const QVariant& business, bool closeAfterPick, TfWareFinder::PickHandler handler);

    TfWareFinder* fWareFinder = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Brings the window forward (creating it when none is open), hands it the
// category, business, pick handler and flag, and shows it.
void ShowWareFinder(const QVariant& ctg, const QVariant& business, QObject* owner, TfWareFinder::PickHandler handler,
    bool closeAfterPick);

} // namespace qrt::client
