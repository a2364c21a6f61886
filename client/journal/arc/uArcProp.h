#pragma once

// The column settings of an operations grid (TArcProp), the dialog
// "Настройка списка операций": the columns in order with their visibility,
// moved up and down, all checked or none, the number of frozen leading
// columns, and "Как в архиве", which takes the layout of the operations
// archive's journal.

#include <QDialog>
#include <QVariant>

class QListWidget;
class QPushButton;
class QSpinBox;

namespace qrt::client {

class DataGrid;

class TArcProp : public QDialog {
    Q_OBJECT

public:
    explicit TArcProp(DataGrid* grid, QWidget* owner = nullptr);

    // Fills the list from the grid's columns in their shown order.
    void LoadColumns();
    void UpdateButtons();
    // Puts the list's order and check marks into the grid.
    void applyToGrid();
    // Moves the selected items one place up (-1) or down (1).
    void moveSelected(int step);
    void checkAll(bool on);
    // "Как в архиве": the archive journal's layout of the business.
    void loadArchiveLayout(const QVariant& business);

    QListWidget* ListBox1 = nullptr;
    QPushButton* sbtTop = nullptr;
    QPushButton* sbtDown = nullptr;
    QPushButton* LoadArcStng = nullptr;
    QWidget* Panel3 = nullptr;
    QSpinBox* RxSpinEdit1 = nullptr;

private:
    void markFrozen();

    DataGrid* m_grid;
};

// The dialog over the grid; true on OK, with the grid reordered and the
// frozen count set. The extra-data switch is left as it is.
bool EditArcColumns(DataGrid* grid, int& frozenCount, bool& showExtData, const QString& caption, bool offerArchive,
    bool showFrozenPanel, const QVariant& business);

} // namespace qrt::client
