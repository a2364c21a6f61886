#pragma once

// The filter strip of list windows: a drop-down button "Фильтр" whose menu
// lists the grid's columns; the chosen column gets an editor that suits its
// field, and what the user enters filters the grid's data set at once.

#include "DataSetFilter.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAction;
class QActionGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTimeEdit;
class QToolButton;

namespace qrt::client {

class DataGrid;

class TBaseGridFilter : public QWidget {
    Q_OBJECT

public:
    explicit TBaseGridFilter(QWidget* parent = nullptr);
    ~TBaseGridFilter() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    // A condition that always applies besides the chosen column's.
    const FilterExpr& DefFilter() const { return m_defFilter; }
    void setDefFilter(const FilterExpr& filter);

    // Builds the filter and sets it on the grid's data set.
    virtual void ApplyFilter() = 0;
    // Chooses the first column with exactly this title and shows its editor;
    // an empty caption shows none.
    virtual void SelectColumn(const QString& caption) = 0;
    virtual void BuildColumnMenu() = 0;
    // Empties the editor, sets the operator to "=" and gives the coloured
    // column title its colour back.
    virtual void ClearFilterEditor();

    // The controls, created on first need.
    QToolButton* button() const { return m_button; }
    QMenu* columnMenu() const { return m_menu; }
    QLineEdit* textEditor();
    QLineEdit* numberEditor(); // shows 0 as empty
    QDateEdit* dateEditor(); // no date: its minimum
    QTimeEdit* timeEditor();
    QComboBox* boolEditor(); // "Все", "Не отмеченные", "Отмеченные"
    QComboBox* operatorList(); // "=", ">=", "<=", "<>"
    QWidget* currentEditor() const { return m_editor; }
    QStringList menuCaptions() const { return m_menuCaptions; }

protected:
    // Shows the editor beside the button (and the operator list when asked),
    // resizes the strip and applies the filter.
    void showEditor(QWidget* editor, bool withOperator);
    void hideEditors();
    void updateGeometryOfStrip();
    void setButtonAlert(bool on);
    // Called whenever an editor or list changes while visible.
    void editorChanged();

    QString m_caption;
    FilterExpr m_defFilter;
    QToolButton* m_button = nullptr;
    QMenu* m_menu = nullptr;
    QActionGroup* m_group = nullptr;
    QAction* m_checked = nullptr;
    QStringList m_menuCaptions;
    QWidget* m_editor = nullptr;
    bool m_building = false;

private:
    QLineEdit* m_text = nullptr;
    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_bool = nullptr;
    QComboBox* m_operator = nullptr;
};

// The strip for the client's grid.
class TEhGridFilter : public TBaseGridFilter {
    Q_OBJECT

public:
    explicit TEhGridFilter(QWidget* parent = nullptr);

    DataGrid* DBGrid() const { return m_grid; }
    void SetDBGrid(DataGrid* grid);
    // Selects the column that shows the field.
    void SetField(const QString& field);

    void ApplyFilter() override;
    void SelectColumn(const QString& caption) override;
    void BuildColumnMenu() override;
    // Also gives the coloured column title its colour back.
    void ClearFilterEditor() override;

    // The column whose editor is shown; -1 for none.
    int selectedColumn() const { return m_column; }
    // The filter the strip last set (without the data set's other state).
    const FilterExpr& currentFilter() const { return m_current; }
    // Whether the chosen column contributes a condition.
    bool hasCondition() const { return m_hasCondition; }

private:
    void selectColumnIndex(int column);
    // The column's title turns red; the one coloured before gets its colour back (-1: none red).
    void colourTitle(int column);
    void onMenuTriggered(QAction* action);
    std::optional<FilterExpr> columnCondition();

    QPointer<DataGrid> m_grid;
    int m_column = -1;
    QString m_columnField;
    FilterExpr m_current;
    bool m_hasCondition = false;
    int m_colouredColumn = -1;
    QColor m_previousColour;
};

} // namespace qrt::client
