#pragma once

// The window "Условия для генерирования операций": the posting rules of a
// business above, the templates of the current rule below; the rule picker
// "Выбор условия" and the order dialog "Порядок создания".

#include "PickerDialog.h"
#include "uBJSort.h"

#include <QWidget>

class QGroupBox;
class QListWidget;
class QSplitter;

namespace qrt::client {

class TfAPList;
class TfAPListOper;

class TAPList : public QWidget {
    Q_OBJECT

public:
    TAPList();
    ~TAPList() override;

    TfAPList* rules = nullptr;
    TfAPListOper* templates = nullptr;
    QGroupBox* gbRules = nullptr;
    QSplitter* splitter = nullptr;

    // Reads the remembered business and height and opens the rule list.
    void load();

private:
    QString m_key;
};

// Opens the single window (or brings it forward).
void ShowAPList();

class TAPObjSelector : public TPickerDialog {
    Q_OBJECT

public:
    explicit TAPObjSelector(QWidget* owner = nullptr);

    TfAPList* frame = nullptr;
};

// The rule picker for a business; true on OK with the chosen rule's id and name.
bool SelectAPObj(QVariant& ruleId, QString& name, int business);

// The order dialog: the templates of a rule moved into the order they create
// their operations in, written as 0, 1, 2 ... in one server transaction.
class TAPSort : public QDialog {
    Q_OBJECT

public:
    TAPSort();

    void load(int ruleId);
    // Writes the order; a failure is shown, rolled back and gives false.
    bool save();
    void updateButtons();

    QListWidget* lbItems = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;
    BJSortList list;

private:
    void fromWidget();
    void toWidget();
};

// True when the order was confirmed and written.
bool SortAPOpers(int ruleId);

} // namespace qrt::client
