#pragma once

// The parameter grid of the rule and template editors: rows carry a code in
// their label cell, each value cell asks its frame which editor it has (a
// text, a list of items, a "..." button or none), and a committed value goes
// back to the frame, which rebuilds the grid from its model.

#include <QList>
#include <QTableWidget>
#include <QVariant>

#include <functional>

namespace qrt::client {

struct APCellEditor {
    enum Kind { None, Text, List, Button };
    Kind kind = None;
    QList<std::pair<QString, QVariant>> items; // List: captions and values
    QVariant current; // List: the value to preselect
};

class TAPGrid : public QTableWidget {
    Q_OBJECT

public:
    TAPGrid(const QStringList& headers, QWidget* parent = nullptr);

    // The editor of a cell; the frame's rule.
    std::function<APCellEditor(int code, int column)> editorOf;
    // A confirmed value: the chosen item's value of a list, the text of a text cell.
    std::function<void(int code, int column, const QVariant& value)> commit;
    // "..." of a button cell.
    std::function<void(int code, int column)> button;

    // Starts a rebuild: rows are cleared; addRow appends one; the frame
    // restores the position after.
    void beginRebuild();
    void endRebuild();
    // A row: its code, label and the texts of the value columns (a single
    // text spans them all); grey marks cells shown as not editable.
    void addRow(int code, const QString& label, const QStringList& values, bool span = true, QList<bool> grey = {});
    int codeAt(int row) const;
    int rowOf(int code) const;
    // The shown text of a value cell (column 0 the first value column).
    QString textOf(int code, int column = 0) const;

private:
    int m_row = 0;
    int m_col = 0;
};

} // namespace qrt::client
