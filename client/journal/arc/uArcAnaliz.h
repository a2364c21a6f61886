#pragma once

// The operation sums analysis (TArcAnaliz), the window "Суммы операций": a
// snapshot of a journal grid's rows and shown columns (their texts as the
// journal shows them), grouped by a chosen column: each group row names the
// group in a column of its own with the labelled sums ("[Сумма=...,
// Прибыль=...]") and carries the sum of every sum column, as the total row
// does for all rows; integers and flags are never summed. A double click
// opens the operation read-only. Nothing is read from the server and later changes of the
// journal are not followed.

#include <QList>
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

    // The rows under the parent; grouped, after an empty group cell.
    void fillRows(const std::vector<const Row*>& rows, QStandardItem* parent, bool grouped);
    // The sums of the rows under every summed column, bold.
    QList<QStandardItem*> sumsRow(const std::vector<const Row*>& rows, bool grouped) const;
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
