#pragma once

// What the import windows share: the file field with its dialog, the check
// of the business and the file before reading, the number of a cell, and the
// showing of an import window as a top-level window of its own.

#include "QrtValue.h"

#include <QString>
#include <QWidget>

#include <optional>

class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfBsnSelector;

// "Файл": a file name edit and "..." opening the file dialog.
class TImportFileEdit : public QWidget {
    Q_OBJECT

public:
    TImportFileEdit(const QString& filter, const QString& dialogTitle, QWidget* parent = nullptr);

    QString fileName() const;
    void setFileName(const QString& name);

    QLineEdit* edit = nullptr;
    QToolButton* button = nullptr;

private:
    QString m_filter;
    QString m_title;
};

// Without a business: "Не выбран бизнес, в который надо импортировать
// операции."; without a file: "Не выбран файл данных."; each with focus on
// its field and a silent abort.
void RequireImportTarget(TfBsnSelector* business, TImportFileEdit* file);

// The chosen business id; -1 when none.
int ImportBusiness(const TfBsnSelector* business);

// A number from a cell: blanks and no-break spaces dropped, a comma or a
// point as the decimal separator; an empty cell is 0, an unreadable one
// nullopt.
std::optional<Decimal> ReadImportNumber(const QString& text);

// Shows the window as a top-level window with its own taskbar button, freed
// when closed; freed at once, with the error passed on, when showing fails.
void ShowImportWindow(QWidget* window);

} // namespace qrt::client
