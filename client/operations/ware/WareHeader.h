#pragma once

// Header steps and controls the warehouse editors share: the creator taken
// from the logged-in user, the header of a copy or correction reset to a new,
// unapproved operation, the change lines, the header's edits and the marks
// of required input and unmatched objects.

#include "OperRecords.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qrt::client {

class ClientDataSet;

// CreatorFIO and id_UserCreator of the logged-in user.
void SetCreatorToUser(ClientDataSet& header);

// A copied or corrected header in edit state: the kind, the correction flag
// and parent of the parameters, the current user as creator, no date, state
// or visa; a correction of a numbered operation says so in its comment.
void ResetCopiedHeader(ClientDataSet& header, const TOperParamz& params, int operVid);

// The change lines of a warehouse header in their order, with the line
// "изменен список товаров" after the business when the lines changed; the
// opening balance also lists its sum.
void DescribeWareChanges(const ClientDataSet& header, bool linesChanged, bool withSum, QStringList& lines);

// False when the header names a representative (its own or an outside one)
// whose counterparty is not known.
bool ReprCounterpartyKnown(const ClientDataSet& header);

QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name);
// The "..." button of a picker.
QPushButton* PickerButton(QWidget* parent, const char* name);
// The window colour when filled, else the required-input colour.
void PaintRequiredInput(QWidget* control, bool filled);
// A label of an object without a main-base match: bold and red.
void MarkUnmatchedLabel(QLabel* label);

} // namespace qrt::client
