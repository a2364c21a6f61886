#pragma once

// Giving workbooks to the user: whether the desktop has a spreadsheet
// program, where generated books are written, opening them and printing.

#include <QString>

#include <functional>

namespace qrt::client {

// True when some program of the desktop can open .xlsx files. Tests replace
// the check; nullptr restores the real one.
bool SpreadsheetAppAvailable();
void SetSpreadsheetProbe(std::function<bool()> probe);

// Opens the file with the desktop's program for it; when none opens it, tells
// the user where the book was written. Tests replace the opener (true when
// it opened the book); nullptr restores QDesktopServices.
void OpenWorkbookForUser(const QString& path);
void SetWorkbookOpener(std::function<bool(const QString& path)> opener);

// Prints the book: converted to PDF by the office suite without a window
// and sent to the printer with lp. Without those tools the user is told so
// and the book is opened instead. Throws UserError when printing fails.
void PrintWorkbook(const QString& path);

// A fresh file name for a generated book: the base name, the time and
// ".xlsx", in the client's folder of generated books, "Vexlor_QRT" under the
// user's runtime folder (the cache folder without one), private to the user
// (mode 0700). Throws UserError when that folder is not the user's own.
QString NewWorkbookPath(const QString& baseName);

// A template of the folder docs_templ beside the program (QRT_DOCS_TEMPL
// names another folder). Throws UserError when the file is missing.
QString TemplatePath(const QString& fileName);

} // namespace qrt::client
