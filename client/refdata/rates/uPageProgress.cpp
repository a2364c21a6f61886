/*
 * Shows the progress of a page loader and passes a cancel to it; the loader's signals drive the
 * bar and hide the dialog.
 */
#include "uPageProgress.h"

#include "uWebPage.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TPageProgress::TPageProgress(TPageLoader* loader, const QString& address, QWidget* parent)
    : QDialog(parent)
    , bar(new QProgressBar)
    , btnCancel(new QPushButton(QStringLiteral("Отмена")))
{
    setWindowTitle(QStringLiteral("Чтение страницы"));
    setWindowModality(Qt::ApplicationModal);
    auto* label = new QLabel(QStringLiteral("Чтение страницы\n") + address);
    label->setWordWrap(true);
    bar->setRange(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(btnCancel, 0, Qt::AlignRight);

    connect(btnCancel, &QPushButton::clicked, loader, &TPageLoader::cancel);
    // Esc and the close button reject the dialog, so they must stop the read too.
    connect(this, &QDialog::rejected, loader, &TPageLoader::cancel);
    connect(loader, &TPageLoader::progress, this, [this](qint64 received, qint64 total) {
        // Counted in KiB so that large sizes fit an int; with the total unknown, 0 to 0 shows a
        // busy bar.
        bar->setRange(0, total > 0 ? int(total / 1024) : 0);
        bar->setValue(total > 0 ? int(received / 1024) : 0);
    });
    connect(loader, &TPageLoader::finished, this, &QWidget::hide);
}

} // namespace qrt::client
