#pragma once

// A table model over a client data set: the view's rows are the data set's
// filtered and sorted records, its columns the grid's columns.

#include "ClientDataSet.h"
#include "ValueFormats.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QSet>

#include <optional>

namespace qrt::client {

enum class FooterKind { None, Sum, Count, Min, Max, Avg, Text, Custom };

// One footer cell of a column.
struct FooterCell {
    FooterKind kind = FooterKind::None;
    QString text; // the text of a Text cell
    QString field; // the field aggregated; the column's field when empty
    QString format; // display format; the column's when empty
    std::function<QVariant(const ClientDataSet&)> custom;

    static FooterCell aggregate(FooterKind kind, const QString& field = {}, const QString& format = {})
    {
        FooterCell c;
        c.kind = kind;
        c.field = field;
        c.format = format;
        return c;
    }
    static FooterCell label(const QString& text)
    {
        FooterCell c;
        c.kind = FooterKind::Text;
        c.text = text;
        return c;
    }
};

struct GridColumn {
    QString field; // empty: a column without a field
    QString title; // "A|B": title in two levels (a band over several columns)
    QColor titleColor; // invalid: the header's own
    int width = 100;
    bool visible = true;
    Qt::Alignment alignment = {}; // by the field's type when empty
    QString displayFormat; // the field's own when empty
    // The kind of value shown: with no format of the column or the field,
    // its look (ValueFormats.h); Auto goes by the field's type.
    ValueLook look = ValueLook::Auto;
    bool multiValued = false; // texts listing several values separated by ";"
    bool readOnly = false;
    bool checkBox = true; // Booleans drawn as check boxes
    QList<FooterCell> footers; // one per footer row
    // A text of its own (row numbers and the like) in place of the field's.
    std::function<QString(const RecordRef&, int row)> text;
};

struct CellStyle {
    std::optional<QFont> font;
    QColor foreground; // invalid: default
    QColor background; // invalid: default
};

struct CellInfo {
    int row = -1;
    int column = -1;
    const GridColumn* gridColumn = nullptr;
    RecordRef record;
    bool current = false;
    bool marked = false;
};

// What one cell shows, read at once for drawing it.
struct CellView {
    QString text;
    Qt::Alignment alignment;
    CellStyle style;
    bool checkBox = false; // a Boolean drawn as a check box, without a text
    bool checked = false;
};

// Sets fonts and colours of one cell; called after the standard rules
// (blocked rows grey and struck through, marked rows highlighted).
using CellStyleHook = std::function<void(const CellInfo&, CellStyle&)>;

class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        SortStateRole = Qt::UserRole + 1, // header: 0 none, 1 descending, 2 ascending
        SortOrderRole, // header: position in the sort fields (1-based), 0 none
        FieldNameRole,
        BookmarkRole,
        MarkedRole,
        ValueRole, // the stored value as the convention keeps it
    };

    explicit DataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_ds; }

    // Columns; with none set, every visible field of the open data set.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    // Widths, visibility and titles; a column's field changes through setColumns.
    GridColumn& column(int i) { return m_columns[i]; }
    int columnOfField(const QString& field) const;
    // Field index of a column's field; -1 when none.
    int fieldOfColumn(int column) const;

    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    // Rows whose Boolean field of this name is true are drawn grey and struck through.
    void setBlockedField(const QString& field);
    QString blockedField() const { return m_blockedField; }
    void setCellStyleHook(CellStyleHook hook);
    void setMarkedColor(const QColor& c) { m_markedColor = c; }

    // Marked rows, kept by bookmark apart from the current row.
    bool isMarked(int row) const;
    void setMarked(int row, bool on);
    void toggleMark(int row);
    void markRange(int from, int to);
    void markAll();
    void clearMarks();
    int markedCount() const;
    QList<Bookmark> markedBookmarks() const; // in the view's order

    // Footer rows: the most footer cells any column has.
    int footerRowCount() const;
    QVariant footerValue(int column, int footerRow) const;
    QString footerText(int column, int footerRow) const;

    // Title levels: a title "A|B" has two.
    QStringList titleParts(int column) const;
    int titleLevels() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The text, alignment, style and check box of a cell at once (what
    // data() gives through several roles).
    CellView cellView(const QModelIndex& index) const;

signals:
    // Footer values may have changed.
    void footerChanged();
    // An edit through the model was refused; the text says why.
    void editRejected(const QString& text);

private:
    void onDataSetChanged();
    void onRecordChanged(int row);
    // A column's field as the open data set holds it.
    struct ColumnField {
        int index = -1; // -1: none
        bool numeric = false;
        bool boolean = false;
    };
    const ColumnField& columnField(int column) const;
    int blockedFieldIndex() const;
    void readColumnFields() const;
    void forgetColumnFields() { m_fieldsVersion.reset(); }
    QString cellText(int row, int column) const;
    Qt::Alignment cellAlignment(int column) const;
    CellStyle styleOf(const QModelIndex& index) const;
    bool isBoolColumn(int column) const;

    QPointer<ClientDataSet> m_ds;
    QList<GridColumn> m_columns;
    bool m_autoColumns = true;
    bool m_readOnly = false;
    QString m_blockedField = QStringLiteral("Disabled");
    CellStyleHook m_styleHook;
    QColor m_markedColor = QColor(0xC8, 0xDC, 0xF5);
    QSet<Bookmark> m_marked;
    // The columns' fields and the blocked field, read for one version of the data set.
    mutable QList<ColumnField> m_columnFields;
    mutable int m_blockedIndex = -1;
    mutable std::optional<quint64> m_fieldsVersion;
};

} // namespace qrt::client
