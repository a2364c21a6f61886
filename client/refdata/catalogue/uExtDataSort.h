#pragma once

// "Сортировка дополнительных параметров": the visible additional parameters
// of a business put in the order they are shown, and SortExtDataNames.

#include "ExecModal.h"

#include <QDialog>
#include <QList>
#include <QVariant>

#include <functional>

class QListWidget;
class QPushButton;

namespace qrt::client {

// One parameter of the ordering list.
struct TEDP {
    QVariant id;
    int type = 0;
    int number = 0;
    QString name;
    bool needSend = false;
};

class TExtDataSort : public QDialog {
    Q_OBJECT

public:
    explicit TExtDataSort(QWidget* owner = nullptr);

    // Lists the business's visible parameters in the provider's order.
    void load(int business);
    // The parameters in the list's order.
    QList<TEDP> items() const;
    // Moves every selected item one place up (down), keeping it selected.
    void moveUp();
    void moveDown();
    // Stores the list's order in one server transaction.
    void saveOrder() const;

    QListWidget* lbItems = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnOk = nullptr;

    int run() { return ExecModal(*this); }

private:
    void updateButtons();

    int m_business = 0;
};

// True after OK with the new order stored; false on cancel, and after an
// error, which is shown and leaves the stored order as it was.
bool SortExtDataNames(int business);

} // namespace qrt::client
