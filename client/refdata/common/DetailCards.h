#pragma once

// What the warehouse, production-unit and account cards share: the required
// fields' check, the business choice locked for a given business, the group
// drop-down and the modal run of a card.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;

namespace qrt::client {

class TCardFrame;

// A stored group id (above 0 counts; 0 and the special ids are none).
bool IsRealGroup(const QVariant& group);
// Each empty field turns red and gets the focus; "Не заполнены следующие
// поля: " lists them. False when any is empty.
bool CheckRequiredFields(const QList<QPair<QString, QLineEdit*>>& fields, QWidget* owner);
// "Бизнес" and "Наименование" filled.
bool CheckBusinessAndName(QLineEdit* business, QLineEdit* name, QWidget* owner);
// The business choice; true with the chosen business shown in the edit.
bool PickCardBusiness(QVariant& business, QString& businessName, QLineEdit* edit, QWidget* owner);
// The id a card's add-or-edit member answered: the new id for a new
// record, else the record's; -1 refuses the save.
QVariant SavedCardId(const QVariant& answer, bool isNew, const QVariant& id);
// A given business greys its edit out and hides its "..." button.
void LockBusinessChoice(bool locked, QLineEdit* edit, QToolButton* button);
// The groups of the business from the provider, an empty choice meaning none.
void FillGroupCombo(QComboBox* combo, const QString& provider, const QVariant& business, const QVariant& selected);
// The window cards are shown above.
QWidget* DialogOwner();
// The card modally, OK disabled when read-only; true
// after a saved OK, with the saved id in id.
bool RunDetailCard(TCardFrame* card, const QString& caption, bool readOnly, QVariant& id);

} // namespace qrt::client
