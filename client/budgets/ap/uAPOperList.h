#pragma once

// The window "Генерация операций": the operations the posting rules propose
// for a saved operation. The user may correct their sums, change their order
// and drop some; "Создать" creates them all as children of the source
// operation in one server transaction (all or none), then offers each for an
// immediate visa.

#include "ClientDataSet.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;

namespace qrt::client {

class DataGrid;

// A template item and the operation created from it.
struct TOperObj {
    int id_ObjItem = 0;
    int id_Oper = 0;
};

class TAPOperList : public QWidget {
    Q_OBJECT

public:
    TAPOperList();

    // Reads the proposals of the operation and numbers them.
    void LoadData(QWidget* owner, int operId, int mode);
    // Creates every proposal; a failure rolls all of them back and keeps the rows.
    void createOperations();
    void deleteRow();
    void moveRow(int step);
    // Whether the owner should not be told ("FStayHere").
    bool stayHere = false;

    ClientDataSet* rows() { return &m_rows; }
    const QList<int>& createdIds() const { return m_created; }

    DataGrid* grid = nullptr;
    QAction* aCreate = nullptr;
    QAction* aDelete = nullptr;
    QAction* aUp = nullptr;
    QAction* aDown = nullptr;
    QAction* aCopyValues = nullptr;
    QLabel* lbSum = nullptr;

protected:
    bool event(QEvent* e) override;

private:
    void updateActions();
    void renumber();
    void offerVisas();

    QPointer<QWidget> m_owner;
    int m_operId = 0;
    bool m_busy = false;
    ClientDataSet m_rows;
    QList<TOperObj> m_pairs;
    QList<int> m_created;
    QList<int> m_kinds;
};

// Opens the window for a saved operation (mode 0; a positive mode does nothing).
void RunOperGeneration(QWidget* owner, const QVariant& operId, int mode = 0);

} // namespace qrt::client
