/*
 * Puts a filter strip beside a data grid: a button with a menu of the grid's columns, and an
 * editor suited to the chosen column's field type. Choosing a column goes through
 * selectColumnIndex, which swaps the editors and then calls ApplyFilter; later edits reach
 * ApplyFilter through editorChanged. ApplyFilter turns the editor's content into a condition,
 * joins it to the default filter and sets the result on the grid's data set. While m_building is
 * set, editor signals are ignored, so code can reset editors without filtering at every step. The
 * base class owns the widgets and their layout, and the derived class knows the grid and its
 * columns.
 */
#include "GridFilter.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"

#include <QActionGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimeEdit>
#include <QToolButton>

namespace qrt::client {

namespace {

constexpr int kButtonWidth = 70;
constexpr int kBoolWidth = 90;
constexpr int kOperatorWidth = 40;
constexpr int kTextWidth = 120;
constexpr int kNumberWidth = 90;
constexpr int kDateWidth = 100;
constexpr int kTimeWidth = 80;
// Stands for "no date chosen": the date editor uses it as its minimum and reset value, and
// columnCondition makes no condition for it.
const QDate kNoDate(1900, 1, 1);

// These types, with Float, are the ones selectColumnIndex gives the number editor. The two lists
// must agree, or a column would show an editor whose content filters nothing.
bool isIntegerType(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::AutoInc || t == FieldType::LargeInt;
}

// Expects the texts of operatorList; any other text falls through to Equal.
FilterOp opOfText(const QString& text)
{
    if (text == QLatin1String(">="))
        return FilterOp::GreaterEqual;
    if (text == QLatin1String("<="))
        return FilterOp::LessEqual;
    if (text == QLatin1String("<>"))
        return FilterOp::NotEqual;
    return FilterOp::Equal;
}

FilterExpr cond(const QString& field, FilterOp op, const QVariant& value)
{
    FilterCondition c;
    c.field = field;
    c.op = op;
    c.values = {value};
    return FilterExpr::where(c);
}

} // namespace

// ---- the base strip ---------------------------------------------------------------

TBaseGridFilter::TBaseGridFilter(QWidget* parent)
    : QWidget(parent)
    , m_caption(QStringLiteral("Фильтр"))
{
    m_button = new QToolButton(this);
    m_button->setText(m_caption);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setFixedWidth(kButtonWidth);
    m_button->move(0, 0);
    m_menu = new QMenu(this);
    m_button->setMenu(m_menu);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    // A menu with one entry or none holds no columns yet, so it is built again on opening, by when
    // the grid may have some. A menu that already lists columns is shown as it stands.
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        ActionGuard::run([this] {
            if (m_menu->actions().size() <= 1)
                BuildColumnMenu();
        });
    });
    updateGeometryOfStrip();
}

TBaseGridFilter::~TBaseGridFilter() = default;

void TBaseGridFilter::setCaption(const QString& caption)
{
    m_caption = caption;
    m_button->setText(caption);
}

// The default filter stays in force whatever column is chosen; ApplyFilter joins it to the
// column's condition, and it takes effect at once.
void TBaseGridFilter::setDefFilter(const FilterExpr& filter)
{
    m_defFilter = filter;
    ApplyFilter();
}

// Like the other editors, this one is created on first use as a child of the strip, and starts
// hidden until showEditor places it. Code that must not create an editor tests the member pointer
// instead of calling the getter.
QLineEdit* TBaseGridFilter::textEditor()
{
    if (!m_text) {
        m_text = new QLineEdit(this);
        m_text->setFixedWidth(kTextWidth);
        m_text->hide();
        connect(m_text, &QLineEdit::textChanged, this, [this] { editorChanged(); });
    }
    return m_text;
}

QLineEdit* TBaseGridFilter::numberEditor()
{
    if (!m_number) {
        m_number = new QLineEdit(this);
        m_number->setFixedWidth(kNumberWidth);
        m_number->setAlignment(Qt::AlignRight);
        m_number->hide();
        connect(m_number, &QLineEdit::textChanged, this, [this] { editorChanged(); });
    }
    return m_number;
}

QDateEdit* TBaseGridFilter::dateEditor()
{
    if (!m_date) {
        m_date = new QDateEdit(this);
        m_date->setFixedWidth(kDateWidth);
        m_date->setCalendarPopup(true);
        m_date->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // Qt shows the special text in place of the date when the minimum is set, so kNoDate looks
        // blank. The text is a space because an empty one would switch this feature off.
        m_date->setMinimumDate(kNoDate);
        m_date->setSpecialValueText(QStringLiteral(" "));
        m_date->setDate(kNoDate);
        // Dates are chosen from the calendar, not typed.
        if (auto* line = m_date->findChild<QLineEdit*>())
            line->setReadOnly(true);
        m_date->hide();
        // Connected after the initial date is set, so creating the editor does not itself trigger
        // filtering.
        connect(m_date, &QDateEdit::dateChanged, this, [this] { editorChanged(); });
    }
    return m_date;
}

QTimeEdit* TBaseGridFilter::timeEditor()
{
    if (!m_time) {
        m_time = new QTimeEdit(this);
        m_time->setFixedWidth(kTimeWidth);
        m_time->hide();
        connect(m_time, &QTimeEdit::timeChanged, this, [this] { editorChanged(); });
    }
    return m_time;
}

QComboBox* TBaseGridFilter::boolEditor()
{
    if (!m_bool) {
        m_bool = new QComboBox(this);
        // The order matters: columnCondition reads index 1 as false and 2 as true, and
        // ClearFilterEditor returns to 0, which filters nothing.
        m_bool->addItems({QStringLiteral("Все"), QStringLiteral("Не отмеченные"), QStringLiteral("Отмеченные")});
        m_bool->setFixedWidth(kBoolWidth);
        m_bool->hide();
        connect(m_bool, &QComboBox::currentIndexChanged, this, [this] { editorChanged(); });
    }
    return m_bool;
}

QComboBox* TBaseGridFilter::operatorList()
{
    if (!m_operator) {
        m_operator = new QComboBox(this);
        // The texts are compared literally in columnCondition and opOfText, so they must change
        // together. "=" comes first because clearing selects index 0.
        m_operator->addItems({QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")});
        m_operator->setFixedWidth(kOperatorWidth);
        m_operator->hide();
        connect(m_operator, &QComboBox::currentIndexChanged, this, [this] { editorChanged(); });
    }
    return m_operator;
}

void TBaseGridFilter::ClearFilterEditor()
{
    // The old flag is kept and put back instead of being set to false, because selectColumnIndex
    // calls this with the flag already set and needs it to stay set afterwards.
    const bool wasBuilding = std::exchange(m_building, true);
    if (m_text)
        m_text->clear();
    if (m_number)
        m_number->clear();
    if (m_date)
        m_date->setDate(kNoDate);
    if (m_bool)
        m_bool->setCurrentIndex(0);
    if (m_operator)
        m_operator->setCurrentIndex(0);
    m_building = wasBuilding;
}

// Lays the strip out by hand from left to right with gaps of one pixel. For a date, the operator
// list stands at 71 (70 + 1) and the editor at 112 (71 + 40 + 1). It does not hide a previous
// editor, so callers run hideEditors first.
void TBaseGridFilter::showEditor(QWidget* editor, bool withOperator)
{
    const int left = m_button->width() + 1;
    if (withOperator) {
        operatorList()->move(left, 0);
        operatorList()->show();
    } else if (m_operator) {
        m_operator->hide();
    }
    m_editor = editor;
    if (editor) {
        editor->move(left + (withOperator ? operatorList()->width() + 1 : 0), 0);
        editor->show();
    }
    updateGeometryOfStrip();
}

void TBaseGridFilter::hideEditors()
{
    // Editors not yet created are null and are skipped. The casts give the differently typed
    // pointers one common type for the list.
    for (QWidget* w : {static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_number), static_cast<QWidget*>(m_date),
             static_cast<QWidget*>(m_time), static_cast<QWidget*>(m_bool), static_cast<QWidget*>(m_operator)})
        if (w)
            w->hide();
    m_editor = nullptr;
    updateGeometryOfStrip();
}

void TBaseGridFilter::updateGeometryOfStrip()
{
    int width = m_button->width();
    int height = m_button->sizeHint().height();
    // isHidden is tested rather than isVisible, because a child already shown still counts as not
    // visible until the strip itself is on screen. With the operator list and date editor shown,
    // the width is 70 + 41 + 101 = 212.
    if (m_operator && !m_operator->isHidden())
        width += m_operator->width() + 1;
    if (m_editor && !m_editor->isHidden()) {
        width += m_editor->width() + 1;
        height = std::max(height, m_editor->sizeHint().height());
    }
    m_button->setFixedHeight(height);
    setFixedSize(width, height + 1);
}

void TBaseGridFilter::setButtonAlert(bool on)
{
    QPalette p = m_button->palette();
    // Switching the alert off takes the text colour from the strip's own palette, not from the
    // button's, which may still hold the red.
    p.setColor(QPalette::ButtonText, on ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
    m_button->setPalette(p);
}

void TBaseGridFilter::editorChanged()
{
    // Lets through only changes made in an editor on show. Values set by code while m_building is
    // on, or before an editor is shown, do not filter.
    if (m_building || !m_editor || m_editor->isHidden())
        return;
    ActionGuard::run([this] { ApplyFilter(); });
}

// ---- the strip of the client's grid ------------------------------------------------------

TEhGridFilter::TEhGridFilter(QWidget* parent)
    : TBaseGridFilter(parent)
{
    // The top menu also emits triggered for entries of its submenus, so this one connection serves
    // banded titles as well.
    connect(m_menu, &QMenu::triggered, this, [this](QAction* a) { ActionGuard::run([&] { onMenuTriggered(a); }); });
    // Called here because a virtual call in the base constructor would not reach this class.
    BuildColumnMenu();
}

void TEhGridFilter::SetDBGrid(DataGrid* grid)
{
    const QString oldField = m_columnField;
    m_grid = grid;
    m_column = -1;
    BuildColumnMenu();
    // The former column is looked for by field name, since the same field may stand at another
    // position in the new grid. Only a visible column qualifies.
    int again = -1;
    if (grid && !oldField.isEmpty()) {
        const auto& cols = grid->model()->columns();
        for (int c = 0; c < cols.size() && again < 0; ++c)
            if (cols[c].visible && !grid->view()->isColumnHidden(c)
                && cols[c].field.compare(oldField, Qt::CaseInsensitive) == 0)
                again = c;
    }
    if (again >= 0) {
        selectColumnIndex(again);
    } else {
        m_columnField.clear();
        ClearFilterEditor();
        hideEditors();
    }
}

// Finds the column by field name regardless of case, hidden columns included. An unknown field
// leaves the present choice as it is, unlike SelectColumn, which falls back to showing all.
void TEhGridFilter::SetField(const QString& field)
{
    if (!m_grid)
        return;
    const auto& cols = m_grid->model()->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (!cols[c].field.isEmpty() && cols[c].field.compare(field, Qt::CaseInsensitive) == 0) {
            selectColumnIndex(c);
            return;
        }
}

// Compares the whole title exactly, band levels included, so a banded column is named "A|B" and
// not "B".
void TEhGridFilter::SelectColumn(const QString& caption)
{
    if (!m_grid || caption.isEmpty()) {
        selectColumnIndex(-1);
        return;
    }
    const auto& cols = m_grid->model()->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].title == caption) {
            selectColumnIndex(c);
            return;
        }
    selectColumnIndex(-1);
}

void TEhGridFilter::BuildColumnMenu()
{
    // Submenus are gathered before clear(), which removes their entries but does not delete the
    // menus themselves; afterwards they could no longer be reached through the actions.
    QList<QMenu*> submenus;
    for (QAction* a : m_menu->actions())
        if (a->menu())
            submenus.append(a->menu());
    m_menu->clear();
    qDeleteAll(submenus);
    for (QAction* a : m_group->actions())
        m_group->removeAction(a);
    m_menuCaptions.clear();
    QAction* all = m_menu->addAction(QStringLiteral("Показывать все"));
    all->setCheckable(true);
    // Each checkable entry carries its column index as data, and -1 means no column.
    // selectColumnIndex relies on this to find the entry to check.
    all->setData(-1);
    m_group->addAction(all);
    m_menuCaptions.append(all->text());
    QAction* toCheck = all;
    if (m_grid) {
        const auto& cols = m_grid->model()->columns();
        for (int c = 0; c < cols.size(); ++c) {
            if (cols[c].field.isEmpty() || !cols[c].visible || m_grid->view()->isColumnHidden(c))
                continue;
            // Levels but the last become nested submenus, reused when the text matches: "A|B" and
            // "A|C" give one submenu A with entries B and C. A title without a bar goes straight
            // into the menu. split returns at least one part, so last() is valid even for an empty
            // title.
            const QStringList levels = cols[c].title.trimmed().split(QLatin1Char('|'));
            QMenu* menu = m_menu;
            for (int i = 0; i + 1 < levels.size(); ++i) {
                QMenu* sub = nullptr;
                for (QAction* a : menu->actions())
                    if (a->menu() && a->text() == levels[i])
                        sub = a->menu();
                if (!sub)
                    sub = menu->addMenu(levels[i]);
                menu = sub;
            }
            QAction* item = menu->addAction(levels.last());
            item->setCheckable(true);
            item->setData(c);
            m_group->addAction(item);
            m_menuCaptions.append(cols[c].title.trimmed());
            if (c == m_column)
                toCheck = item;
        }
    }
    toCheck->setChecked(true);
    m_checked = toCheck;
}

void TEhGridFilter::onMenuTriggered(QAction* action)
{
    if (!action || !action->isCheckable())
        return;
    // Checked explicitly, so the entry stays marked even when the user picks the current column
    // again.
    action->setChecked(true);
    m_checked = action;
    ClearFilterEditor();
    hideEditors();
    selectColumnIndex(action->data().toInt());
}

void TEhGridFilter::ClearFilterEditor()
{
    TBaseGridFilter::ClearFilterEditor();
    colourTitle(-1);
}

// Paints one title red and gives the previously painted one its own colour back; -1 only restores.
void TEhGridFilter::colourTitle(int column)
{
    if (!m_grid)
        return;
    DataSetModel* model = m_grid->model();
    // Restoring comes before saving. ApplyFilter repaints the same column after each edit, and
    // saving first would record red as the original colour.
    if (m_colouredColumn >= 0 && m_colouredColumn < model->columnCount())
        model->column(m_colouredColumn).titleColor = m_previousColour;
    m_colouredColumn = -1;
    if (column >= 0 && column < model->columnCount()) {
        m_colouredColumn = column;
        m_previousColour = model->column(column).titleColor;
        model->column(column).titleColor = QColor(Qt::red);
    }
    m_grid->view()->horizontalHeader()->viewport()->update();
}

// The single path for changing column, whether from the menu, a field name or a caption. An index
// outside the grid's columns, such as -1, means no column and leaves just the default filter.
void TEhGridFilter::selectColumnIndex(int column)
{
    // Clearing and swapping editors emits change signals; holding them off leaves one ApplyFilter
    // call at the end instead of several with half-changed state.
    const bool wasBuilding = std::exchange(m_building, true);
    ClearFilterEditor();
    hideEditors();
    m_column = -1;
    m_columnField.clear();
    QWidget* editor = nullptr;
    bool withOperator = false;
    ClientDataSet* ds = m_grid ? m_grid->dataSet() : nullptr;
    if (m_grid && column >= 0 && column < m_grid->model()->columnCount()) {
        m_column = column;
        m_columnField = m_grid->model()->columns().at(column).field;
        const int fi = ds ? ds->fieldIndex(m_columnField) : -1;
        if (fi >= 0) {
            switch (ds->field(fi).def.type) {
            case FieldType::String:
                editor = textEditor();
                break;
            case FieldType::Date:
            case FieldType::DateTime:
                editor = dateEditor();
                withOperator = true;
                break;
            case FieldType::Boolean:
                editor = boolEditor();
                break;
            case FieldType::Integer:
            case FieldType::SmallInt:
            case FieldType::AutoInc:
            case FieldType::LargeInt:
            case FieldType::Float:
                editor = numberEditor();
                withOperator = true;
                break;
            // Other types get no editor. The column still counts as chosen and its title is
            // coloured, but it adds no condition.
            default:
                break;
            }
        }
    }
    for (QAction* a : m_group->actions())
        if (a->data().toInt() == m_column) {
            a->setChecked(true);
            m_checked = a;
        }
    // The editor must be on show before ApplyFilter runs, since columnCondition needs m_editor and
    // takes the operator from the list only when that is not hidden.
    if (editor)
        showEditor(editor, withOperator);
    m_building = wasBuilding;
    ApplyFilter();
    if (editor)
        editor->setFocus();
}

// Returns nullopt when the editor's content sets no restriction, so ApplyFilter can tell that from
// a real condition.
std::optional<FilterExpr> TEhGridFilter::columnCondition()
{
    ClientDataSet* ds = m_grid ? m_grid->dataSet() : nullptr;
    if (!ds || m_column < 0 || !m_editor)
        return std::nullopt;
    const int fi = ds->fieldIndex(m_columnField);
    if (fi < 0)
        return std::nullopt;
    const QString c = ds->field(fi).name();
    const FieldType type = ds->field(fi).def.type;
    TEhGridFilter* self = this;
    // String and Boolean columns hide the operator list, and a hidden list counts as "=" whatever
    // it holds.
    const QString opText = self->operatorList()->isHidden() ? QStringLiteral("=") : self->operatorList()->currentText();

    if (type == FieldType::String) {
        const QString text = self->textEditor()->text();
        // Text of spaces alone is no condition, but otherwise the text is searched as typed, with
        // its outer spaces.
        if (text.trimmed().isEmpty())
            return std::nullopt;
        FilterCondition fc;
        fc.field = c;
        fc.op = FilterOp::Contains;
        fc.values = {text};
        fc.caseInsensitive = true;
        return FilterExpr::where(fc);
    }
    if (type == FieldType::Boolean) {
        const int i = self->boolEditor()->currentIndex();
        if (i == 2)
            return cond(c, FilterOp::Equal, true);
        if (i == 1)
            return cond(c, FilterOp::Equal, false);
        return std::nullopt;
    }
    if (type == FieldType::Date || type == FieldType::DateTime) {
        const QDate d = self->dateEditor()->date();
        if (!d.isValid() || d <= kNoDate)
            return std::nullopt;
        // Gives the bound the field's own kind of value: a plain date, or midnight UTC of that day
        // for a DateTime.
        const auto at = [type](const QDate& day) {
            return type == FieldType::Date ? QVariant(day) : QVariant(QDateTime(day, QTime(0, 0), Qt::UTC));
        };
        const QDate next = d.addDays(1);
        if (opText == QLatin1String("<="))
            return cond(c, FilterOp::Less, at(next)); // through the whole chosen day
        if (opText != QLatin1String("="))
            return cond(c, opOfText(opText), at(d));
        // A whole day is a half-open range, so values with a time of day match too: 15.03.2024
        // becomes from 15.03 00:00 up to but not including 16.03 00:00.
        return cond(c, FilterOp::GreaterEqual, at(d)) && cond(c, FilterOp::Less, at(next));
    }
    if (isIntegerType(type) || type == FieldType::Float) {
        const auto n = parseTypedNumber(self->numberEditor()->text());
        // Zero counts as nothing entered, just like text that yields no number, whichever operator
        // is chosen.
        if (!n || *n == 0.0)
            return std::nullopt;
        // Equality on a Float allows for rounding: 12.5 matches from 12.495 to 12.505. The other
        // operators compare with the typed number itself.
        if (type == FieldType::Float && opText == QLatin1String("="))
            return cond(c, FilterOp::GreaterEqual, *n - 0.005) && cond(c, FilterOp::LessEqual, *n + 0.005);
        return cond(c, opOfText(opText), *n);
    }
    return std::nullopt;
}

// Rebuilds the whole filter from the current state, so it can be called after any change. With no
// data set, the expression and colours are still updated but nothing is filtered.
void TEhGridFilter::ApplyFilter()
{
    const std::optional<FilterExpr> condition = columnCondition();
    m_hasCondition = condition.has_value();
    FilterExpr expr;
    if (condition)
        expr = *condition;
    // The two parts are joined only when both exist; with one, that part stands alone, and with
    // neither, the expression stays as constructed.
    if (!m_defFilter.isTrue())
        expr = condition ? (expr && m_defFilter) : m_defFilter;
    m_current = expr;
    // The button turns red only for an actual condition, while the title is coloured as soon as
    // its column is chosen, even with an empty editor.
    setButtonAlert(m_hasCondition);
    colourTitle(m_column);
    ClientDataSet* ds = m_grid ? m_grid->dataSet() : nullptr;
    if (!ds)
        return;
    // One pass over the rows: the new condition replaces the old in place.
    ds->disableControls();
    try {
        ds->setFilter(expr);
        ds->setFiltered(true);
    } catch (...) {
        // The controls are released on failure as well, to balance disableControls, before the
        // error goes on to the caller.
        ds->enableControls();
        throw;
    }
    ds->enableControls();
}

} // namespace qrt::client
