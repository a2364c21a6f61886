#pragma once

// The menu "Доп. функции" of the money and offset windows: a copy, the
// offset of the same sum on the same day, and for an offset its payment.

class QHBoxLayout;
class QPushButton;

namespace qrt::client {

class TOperEditorWindow;

// Adds the menu button to the window's button row when the user holds the
// menu right; returns it (nullptr without the right).
QPushButton* AddMoneyAdvMenu(TOperEditorWindow& window, QHBoxLayout* row, int menuRight, bool withPay);

} // namespace qrt::client
