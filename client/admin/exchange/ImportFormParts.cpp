/*
 * Common parts of the import windows: choosing a file, checking the target, reading a number and
 * showing the window. RequireImportTarget is meant to run before any reading, and when it returns,
 * both a business and a file name are set. It reports a gap itself and then throws SilentAbort, so
 * the caller needs no message of its own.
 */
#include "ImportFormParts.h"

#include "BsnSelector.h"
#include "DialogService.h"
#include "SharedHelpers.h"
#include "UserError.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

TImportFileEdit::TImportFileEdit(const QString& filter, const QString& dialogTitle, QWidget* parent)
    : QWidget(parent)
    , m_filter(filter)
    , m_title(dialogTitle)
{
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("edFile"));
    button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this] {
        // The dialog starts from the current name, and cancelling it leaves the field unchanged.
        const QString path = QFileDialog::getOpenFileName(this, m_title, fileName(), m_filter);
        if (!path.isEmpty())
            setFileName(path);
    });
}

QString TImportFileEdit::fileName() const
{
    return edit->text().trimmed();
}

void TImportFileEdit::setFileName(const QString& name)
{
    edit->setText(name);
}

int ImportBusiness(const TfBsnSelector* business)
{
    const QVariant id = business->GetBsnID();
    return isNullish(id) ? -1 : id.toInt();
}

void RequireImportTarget(TfBsnSelector* business, TImportFileEdit* file)
{
    // ImportBusiness gives -1 for no choice, so any negative id counts as none.
    if (ImportBusiness(business) < 0) {
        DialogService::error(QStringLiteral("Выберите бизнес"),
            QStringLiteral("Не выбран бизнес, в который надо импортировать операции."), business->window());
        business->edName->setFocus();
        throw SilentAbort();
    }
    if (file->fileName().isEmpty()) {
        DialogService::error(QStringLiteral("Выберите файл"), QStringLiteral("Не выбран файл данных."), file->window());
        file->edit->setFocus();
        throw SilentAbort();
    }
}

std::optional<Decimal> ReadImportNumber(const QString& text)
{
    // For example, "+1 234,50" loses its space, becomes "+1234.50" and is parsed as "1234.50".
    QString s = text;
    s.remove(u' ');
    s.remove(QChar(0x00A0));
    s.remove(QChar(0x202F));
    s.remove(u'\t');
    if (s.isEmpty())
        return Decimal();
    s.replace(u',', u'.');
    if (s.startsWith(u'+'))
        s.remove(0, 1);
    return Decimal::fromString(s);
}

void ShowImportWindow(QWidget* window)
{
    // Without a parent nothing else would delete the window, hence the delete-on-close attribute.
    window->setParent(nullptr);
    window->setWindowFlag(Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    try {
        window->show();
    } catch (...) {
        // A window that failed to show will not be closed by the user, so delete-on-close would
        // never free it.
        delete window;
        throw;
    }
}

} // namespace qrt::client
