#pragma once

// The other-party picker "Выбрать контрагента": the representatives the
// server proposes for an outside representative id, or, through
// "Расширенный поиск", any object of the allowed kinds from the general
// picker.

#include "ObjKind.h"
#include "PickerDialog.h"
#include "SelectedObj.h"

class QPushButton;

namespace qrt::client {

class TfRepSelector;

class TRepSelector : public TPickerDialog {
    Q_OBJECT

public:
    // The dialog's result after a successful "Расширенный поиск".
    enum { ExtendedChoice = 6 };

    explicit TRepSelector(QWidget* owner = nullptr);

    // Lists the representatives for the outside id and stands on position.
    void LoadReprs(const QVariant& outsideId, const QVariant& position);
    // The chosen row as a representative.
    TSelectedObj chosenRepr();

    TfRepSelector* fRepSelector1 = nullptr;
    QPushButton* Button1 = nullptr; // "Расширенный поиск"

    // What "Расширенный поиск" works with and fills.
    TSelectedObj working;
    ObjKinds kinds;
    QVariant right;
    QVariant business;
    QVariant extra;

private:
    void extendedSearch();
};

// True after OK (sel gets the chosen representative) or a successful
// "Расширенный поиск" (sel gets what the general picker filled); false after
// "Отмена". sel.ObjID carries the outside id whose representatives are listed.
bool SelectRepr(QWidget* parent, const QVariant& right, const QVariant& business, const QVariant& position,
    ObjKinds kinds, const QVariant& extra, TSelectedObj& sel);

} // namespace qrt::client
