#pragma once

// What the administration windows share: the modal pick of a list frame, the
// delete question, blocked rows drawn grey and struck out.

#include "PickerDialog.h"

#include <QColor>
#include <QList>
#include <utility>

class QLineEdit;

namespace qrt::client {

class DataGrid;
class TListFrame;

// Users and groups: their windows and cards.
inline constexpr int kRightUsersAndGroups = 13;

// Whether the logged-in user holds the administrator right (-13 in business -1).
bool IsAdministrator();

// A list frame above OK and "Отмена", shown modally over the main window.
class TListPick : public TPickerDialog {
    Q_OBJECT

public:
    TListPick(const QString& caption, TListFrame* frame);
};

// The window a modal dialog is shown above: the active one, else the main window.
QWidget* AdminDialogOwner();
// "Вы действительно хотите удалить запись?" (No preselected).
bool AskDeleteRecord(QWidget* owner);
// The missing-field check of the cards: each empty field (by trimmed text)
// takes the highlight colour and the focus, a filled one the window colour
// again; "Не заполнены следующие поля: " lists the empty ones. False when any is.
bool MissingFieldsCheck(const QList<std::pair<QString, QLineEdit*>>& fields, const QColor& highlight, QWidget* owner);
// The highlight of the user and group cards (the other cards use red).
inline const QColor kLightYellow{255, 255, 159};

// Letters typed into the edit become capitals (the cursor stays where it was).
void UpperCaseTyped(QLineEdit* edit);

// Rows whose field is true are grey and struck out.
void StrikeOutRows(DataGrid* grid, const QString& field);

} // namespace qrt::client
