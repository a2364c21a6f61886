#pragma once

// The buttons of the warehouse editor window beside OK: "Распечатать" with
// the printed documents of a goods operation, and "Доп. функции", the shared
// items with the payments of the lines' sum and of their offset sum.

class QHBoxLayout;
class QPushButton;

namespace qrt::client {

class TOperEditorWindow;
class TfOperWare;

// Both as AddOperPrintButton and AddMoneyAdvMenu make them, for the window
// that hosts the frame; the menu is nullptr without its right.
QPushButton* AddWarePrintMenu(TOperEditorWindow& window, TfOperWare& frame, QHBoxLayout* row);
QPushButton* AddWareAdvMenu(TOperEditorWindow& window, TfOperWare& frame, QHBoxLayout* row);

} // namespace qrt::client
