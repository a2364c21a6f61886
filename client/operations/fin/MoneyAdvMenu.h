#pragma once

// The menu "Доп. функции" of the money and offset windows: the mark, the
// removal of the visa, a copy, the offset of the same sum on the same day,
// for an offset its payment, the generation of proposed operations, the
// counterparty's settlements and the account's card; and their button
// "Распечатать".

#include <QList>
#include <QString>

class QHBoxLayout;
class QPushButton;

namespace qrt::client {

class ClientDataSet;
class TOperEditorWindow;

// A printed document of an operation: its menu item and its opener's name.
struct OperPrintItem {
    QString caption;
    QString document;
};

// Adds the menu button to the window's button row when the user holds the
// menu right; returns it (nullptr without the right).
QPushButton* AddMoneyAdvMenu(TOperEditorWindow& window, QHBoxLayout* row, int menuRight, bool withPay);
// Adds "Распечатать", seen unless the window was opened to delete and only
// by holders of the documents right: one document opens on a click, several
// are a drop-down menu. The window's controls are stored first; the document
// gets the header and lines (may be nullptr). Disabled while no documents
// subsystem offers them.
QPushButton* AddOperPrintButton(
    TOperEditorWindow& window, QHBoxLayout* row, const QList<OperPrintItem>& items, ClientDataSet* lines = nullptr);

} // namespace qrt::client
