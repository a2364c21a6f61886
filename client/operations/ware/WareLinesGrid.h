#pragma once

// The goods-line box of the warehouse editors: the group "Товары" with its
// tool bar and grid over a line data set, the columns every warehouse editor
// shows, the red cells of missing input, the footer totals, and the line
// operations both editors share (add goods, remove, clear, the line sum, the
// measure).

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "WareLines.h"

#include <QGroupBox>

#include <functional>
#include <optional>

class QAction;
class QToolBar;

namespace qrt::client {

class DataGrid;

// The titles of the standard columns and what the user may change in them:
// the warehouse editors take amount and price; the revaluation shows the
// stock and its average price read-only and takes a new price of its own.
struct WareLinesLook {
    QString amountTitle = QStringLiteral("Кол-во");
    QString measureTitle = QStringLiteral("Ед. изм");
    QString priceTitle = QStringLiteral("Цена");
    QString sumTitle = QStringLiteral("Сумма");
    bool stockReadOnly = false;
    // The price "Ввести сумму товара" sets from the sum.
    QString linePriceField = QStringLiteral("PriceOper");
};

class TWareLinesGrid : public QGroupBox {
    Q_OBJECT

public:
    explicit TWareLinesGrid(QWidget* parent = nullptr);
    ~TWareLinesGrid() override;

    // The line sum `SummOper2` and the server source of a line data set.
    static void prepareLineSet(ClientDataSet& ds);
    // Shows the lines: "№№", "Наименование", "Кол-во", "Ед. изм", "Цена",
    // "Сумма", then the extra columns.
    void showLines(ClientDataSet* ds, const QList<GridColumn>& extra = {});
    // Shows the lines in columns of the caller's own, typed into as the
    // standard ones are (the decimal key, a typed value posted at once).
    void showColumns(ClientDataSet* ds, const QList<GridColumn>& columns);
    ClientDataSet* lines() const { return m_lines; }
    bool hasLines() const { return m_lines && m_lines->isActive() && !m_lines->isEmpty(); }

    // The grid's layout under the key: restored now, kept when the box goes.
    void rememberLayout(const QString& key);

    // Before showLines.
    void setLook(const WareLinesLook& look) { m_look = look; }
    void setLinesReadOnly(bool readOnly);
    // Further cell rules after the red cells of a zero amount or price.
    void setCellRules(std::function<void(const CellInfo&, CellStyle&)> rules) { m_rules = std::move(rules); }
    // Whether "Ввести сумму товара" is offered while there are lines.
    void setLineSumAllowed(std::function<bool()> allowed) { m_lineSumAllowed = std::move(allowed); }
    void updateActions();

    // The row (0-based) of the line holding the goods, -1 when none.
    int rowOfGoods(const QVariant& goods) const;
    // Puts the goods into the current line (appended unless replace) with
    // the goods item's base measure; the line stays in edit state.
    void putGoods(const QVariant& goods, const QString& name, bool replace);
    // A measure chosen for the current line; ratio is the new coefficient
    // over the old (1 when the old one is unknown).
    struct MeasureChoice {
        QVariant measure;
        QString shortName;
        double koef = 1;
        double ratio = 1;
        Bookmark line = 0;
    };
    // The measure picker of the current line; nothing when cancelled. The
    // line is not touched: a question asked before writing it may let the
    // grid post the line meanwhile.
    std::optional<MeasureChoice> pickMeasure();
    // Goes back to the picked line and writes the measure into it, leaving
    // it in edit state; false when the line is gone.
    bool applyMeasure(const MeasureChoice& choice);
    // Opens the goods finder on the business; each goods item picked there
    // goes to take while this box lives, a failure shown as any action's.
    void findGoods(const QVariant& business, std::function<void(const QVariant& goods, const QString& name)> take);
    void RemoveGoods();
    void ClearLines();
    void InputLineSum();
    // Ctrl+V: the numbers of the text into the editable number cells from
    // the current one, down the lines and across the editable columns to its
    // right. Nothing is written when a cell is not a number or the text
    // reaches past the last line or column.
    void pasteNumbers(const QString& text);
    void focusLineColumn(int line, const QString& field);

    QToolBar* ToolBar3 = nullptr;
    QAction* aAddWare = nullptr;
    QAction* aFindWare = nullptr;
    QAction* aDelWare = nullptr;
    QAction* aInputSum = nullptr;
    QAction* aClear = nullptr;
    DataGrid* DBGridEh1 = nullptr;

signals:
    void addGoodsRequested();
    // "Найти товар": goods taken from the goods finder.
    void findGoodsRequested();
    // A double click on "Наименование" or "Ед. изм" of a filled line.
    void goodsCellActivated();
    void measureCellActivated();
    void linesChanged();
    // The grid's current cell moved.
    void currentCellChanged();

protected:
    // Enter on the grid: see enterPressed.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterPressed();
    QAction* addTool(const char* name, const QString& caption);
    // The editable number fields of the grid from the column on.
    QStringList editableNumberFields(int fromColumn) const;
    // Why the pasted rows do not fit the lines from the current one, empty when they do.
    QString pasteMisfit(const PastedNumbers& pasted, int fields) const;

    ClientDataSet* m_lines = nullptr;
    QString m_layoutKey;
    QList<QMetaObject::Connection> m_modelConnections;
    bool m_readOnly = false;
    WareLinesLook m_look;
    std::function<void(const CellInfo&, CellStyle&)> m_rules;
    std::function<bool()> m_lineSumAllowed;
};

} // namespace qrt::client
