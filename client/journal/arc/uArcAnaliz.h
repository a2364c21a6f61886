#pragma once

// The operation sums analysis (TArcAnaliz), the window "Суммы операций": a
// snapshot of a journal grid's rows and shown columns, grouped by a chosen
// column with the sums of every number column per group ("[Сумма=...,
// Прибыль=...]") and for all rows; a double click opens the operation
// read-only. Nothing is read from the server and later changes of the
// journal are not followed.

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace qrt::client {

class DataGrid;

class TArcAnaliz : public QWidget {
    Q_OBJECT

public:
    explicit TArcAnaliz(QWidget* parent = nullptr);
    ~TArcAnaliz() override;

    // Takes the snapshot of the grid's rows and shown columns.
    void LoadFromGrid(const DataGrid* grid);
    // Groups the rows by a snapshot column; -1 shows them ungrouped.
    void groupBy(int column);

    QStandardItemModel* model() const { return m_model; }
    QTreeView* view() const { return m_view; }
    QComboBox* groupCombo() const { return m_group; }
    int recordCount() const { return int(m_rows.size()); }

private:
    struct Column {
        QString field;
        QString band;
        QString caption;
        bool number = false;
    };
    struct Row {
        QStringList texts;
        std::vector<double> numbers;
        int id = 0;
        bool mirror = false;
        int kind = 0;
    };

    void fillRows(const std::vector<const Row*>& rows, QStandardItem* parent);
    QString groupSums(const std::vector<const Row*>& rows) const;
    void openCurrent();

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    QStandardItemModel* m_model = nullptr;
    QTreeView* m_view = nullptr;
    QComboBox* m_group = nullptr;
    QLabel* m_count = nullptr;
};

// Opens a new analysis window over the grid (the caption is not used: the
// window is always "Суммы операций"); a failure while filling drops the window.
void ShowArcAnaliz(const DataGrid* grid, const QString& caption);

} // namespace qrt::client
