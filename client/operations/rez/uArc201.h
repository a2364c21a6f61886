#pragma once

// The window "Резервирования" (TArc201): the reservation list of a business
// with its filters (period, shipped or not, warehouse, representative or
// counterparty, goods) and, on demand, the journal of the operations made
// from the current reservation. One window at a time.

#include "OperRecords.h"
#include "WindowCatalogue.h"

#include <QVariant>
#include <QWidget>

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolButton;

namespace qrt::client {

class TfBsnSelector;
class TfRepRez;

class TArc201 : public QWidget {
    Q_OBJECT

public:
    explicit TArc201(QWidget* parent = nullptr);
    ~TArc201() override;

    // The open window, nullptr when none.
    static TArc201* instance();

    // The filter record of the window's controls.
    TParamz201 filter() const;
    // Reads the list with the window's filters ("Обновить").
    void aXXXRExecute();
    // The same, standing on the operation that was current.
    void loadKeepingPosition();
    // Ticks "Показывать операции" (the journal is made the first time).
    void setShowOperations(bool on);
    // The object filters as the pickers leave them.
    void setWarehouse(const QVariant& id, const QString& name);
    void setCounterpartyOrRepr(ObjKind kind, const QVariant& id, const QString& name);
    void setGoods(const QVariant& id, const QString& name);

    TfBsnSelector* fBsnSelector1 = nullptr;
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QToolButton* btnOperFilter = nullptr;
    QMenu* pmOperFilter = nullptr;
    QAction* miNoDept = nullptr;
    QAction* miDept = nullptr;
    QCheckBox* cbShowOper = nullptr;
    QLineEdit* edWH = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edCA = nullptr;
    QLineEdit* edGoods = nullptr;
    TfRepRez* fRepRez1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    // The journal of the reservation's operations; empty until first shown.
    EmbeddedJournal childJournal;

private:
    void miDeptClick(QAction* item);
    void cbShowOperClick();
    void ShowChildOpers();
    void pickWarehouse();
    void pickCounterparty();
    void pickGoods();
    void loadSettings();
    void saveSettings() const;
    QString settingsKey() const;

    QVariant m_contrAgent;
    QVariant m_repr;
    QVariant m_warehouse;
    QVariant m_goods;
    QSplitter* m_splitter = nullptr;
};

// Opens "Резервирования" for a business in which the user holds right 7,
// or brings the open window forward.
void ShowArc201();

} // namespace qrt::client
