#pragma once

// The buttons of the warehouse editor window beside OK: "Распечатать" with
// the printed documents of a goods operation, and "Доп. функции", the shared
// items with the payments of the lines' sum and of their offset sum.

class QHBoxLayout;
class QPushButton;

namespace qrt::client {

class TOperWare;

// Both as AddOperPrintButton and AddMoneyAdvMenu make them; the menu is
// nullptr without its right.
QPushButton* AddWarePrintMenu(TOperWare& window, QHBoxLayout* row);
QPushButton* AddWareAdvMenu(TOperWare& window, QHBoxLayout* row);

} // namespace qrt::client
