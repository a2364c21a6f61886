#pragma once

// "Объекты системы" for one kind in one business: a plain list of the
// business's objects of that kind (accounts, warehouses, production units,
// representatives or goods) to choose one from.

#include "ClientDataSet.h"
#include "SelectedObj.h"

#include "ModalHook.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace qrt::client {

class DataGrid;

class TObjChooser : public QDialog {
    Q_OBJECT

public:
    explicit TObjChooser(QWidget* owner = nullptr);

    // Lists the objects of the kind in the business and stands on the id;
    // false for a kind it does not list.
    bool load(int kind, const QVariant& business, const QVariant& id);
    // Fills the record with the current object; false when there is none.
    bool takeChoice(TSelectedObj& sel) const;

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }
    QLabel* lbPrompt = nullptr;
    QPushButton* btnOk = nullptr;

    int run() { return ModalHook<TObjChooser>::run(*this); }
    // Tests answer the modal dialog; nullptr restores exec().
    static void setExecHook(std::function<int(TObjChooser&)> hook) { ModalHook<TObjChooser>::set(std::move(hook)); }

private:
    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
    int m_kind = ObjNone;
    QString m_keyField;
    QVariant m_business;
};

// Lets the user choose an object of the kind in the business; true on OK
// with the record filled, false on cancel with the record unchanged.
bool ChooseObjectOfKind(QWidget* owner, TSelectedObj& sel, int kind, const QVariant& business);

} // namespace qrt::client
