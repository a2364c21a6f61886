#pragma once

// The frame of a budget item: its section ("Категория", "..." to move it),
// its name or object ("..." to choose the account or counterparty), the
// opening value, plan and correction and the two flags, over "dsBIP" edited
// locally and saved with BJ_ItemEdit.

#include "QrtValue.h"

#include <QVariant>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qrt::client {

// What the user may change of an item: a new one everything; an existing
// one the structure (section, object, name, opening value, plan, flags)
// with right 102, the correction with 102 or 103.
struct BJItemEnabling {
    bool structure = false;
    bool correction = false;
};
BJItemEnabling BJItemRules(bool newItem, bool r102, bool r103);
// An amount typed by the user ("1 234,5"): Null when empty, nullopt when it is no number.
std::optional<QVariant> BJParseAmount(const QString& text);

class TfBJItemProp : public QWidget {
    Q_OBJECT

public:
    explicit TfBJItemProp(QWidget* parent = nullptr);

    // Reads the item (or prepares a new one of the kind in the section).
    void open(int item, int business, int kind, int section, bool side);
    void applyRights(bool r102, bool r103);
    void chooseSection();
    void chooseObject();
    // Checks and saves; false after the message when it failed.
    bool save();
    QString caption() const;

    QLineEdit* edSection = nullptr;
    QToolButton* btSection = nullptr;
    QLabel* lbName = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* btObject = nullptr;
    QLineEdit* edPlanIn = nullptr;
    QLineEdit* edPlanDelta = nullptr;
    QLineEdit* edPlanCorrect = nullptr;
    QCheckBox* cbDirect = nullptr;
    QCheckBox* cbInState = nullptr;

    int item = -1;
    int kind = 2;
    int section = -1;
    int budget = -1;
    int business = -1;
    bool isDeb = true;
    QVariant account;
    QVariant counterparty;
};

} // namespace qrt::client
