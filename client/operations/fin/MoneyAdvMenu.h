#pragma once

// The menu "Доп. функции" of the money and offset windows: the mark, the
// removal of the visa, a copy, the offset of the same sum on the same day,
// for an offset its payment, the generation of proposed operations, the
// counterparty's settlements and the account's card; and their button
// "Распечатать".

class QHBoxLayout;
class QPushButton;
class QString;

namespace qrt::client {

class TOperEditorWindow;

// Adds the menu button to the window's button row when the user holds the
// menu right; returns it (nullptr without the right).
QPushButton* AddMoneyAdvMenu(TOperEditorWindow& window, QHBoxLayout* row, int menuRight, bool withPay);
// Adds "Распечатать", which opens the printed document of that opener name;
// disabled while no documents subsystem offers it.
QPushButton* AddMoneyPrintButton(TOperEditorWindow& window, QHBoxLayout* row, const QString& document);

} // namespace qrt::client
