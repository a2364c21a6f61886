/*
 * Shows a list of operations in a read-only grid with filter menus, actions and a status bar. Rows
 * come from the frame's own dataset or from one given to setDataSet, whose signals drive
 * updateState and the float formatting. LoadBlnDetail fills the parameters, opens the dataset and
 * applies the menu filter. Actions are registered with an enabling rule that updateState evaluates
 * again. The layout is stored under the class name of the host window, and it is saved only after
 * LoadLayout has run once.
 */
#include "frArcLite.h"

#include "ActionGuard.h"
#include "ArcBudgetMenu.h"
#include "ArcColumns.h"
#include "ArcEditors.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridFilter.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "OperBuffers.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "ValueFormats.h"
#include "WindowCatalogue.h"
#include "uArcAnaliz.h"
#include "uArcProp.h"
#include "uArcSumm.h"
#include "uDM.h"
#include "uValueList.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

const QString kFloatFormat = QString::fromLatin1(kSumFormat);
const QString kWorkSumFormat = QStringLiteral("0.0000");

// The grid's columns: field and title in the journal's order.
struct ColumnDef {
    const char* field;
    const char* title;
    bool visible;
};

// A field name isn't a unique key here: WorkSum and CurrencyBsnName both occur twice, so code that
// looks columns up by field must expect several hits. Titles of one group share the text before
// the bar.
const ColumnDef kColumns[] = {
    {"OperState", "Виза", true},
    {"OperVidName", "Тип", true},
    {"OperNum", "Номер", true},
    {"TypeName", "Приход/ Расход", true},
    {"DateCreate", "Дата/время создания", true},
    {"OnlyDate", "Дата", true},
    {"Correct", "Корр.", true},
    {"WareName", "Наименование товара/услуги", true},
    {"WorkSum", "Сумма для расчета", true},
    {"WorkSum", "", false},
    {"AmountOper", "Количество|Кол-во", true},
    {"MeasureName", "Количество|Ед. изм.", true},
    {"PriceOper", "Сумма|Цена", true},
    {"SummOper", "Сумма|Сумма", true},
    {"CurrencyOperShortName", "Сумма|Валюта", true},
    {"PriceInv", "Себестоимость|Цена ед.", true},
    {"CRN_OperSum_Inv", "Себестоимость|Сумма", true},
    {"CurrencyInvShortName", "Себестоимость|Валюта", true},
    {"SummSys", "Зачтено|Cумма", true},
    {"CurrencySysShortName", "Зачтено|Валюта", true},
    {"SrcName", "Участники|Свой объект", true},
    {"ReprName", "Участники|Чужой объект", true},
    {"ContrAgentName", "Участники|Контрагент", true},
    {"OperDeltaCrn", "Прибыль|По операции", true},
    {"OperRateDeltaCrn", "Прибыль|Курсовая", true},
    {"OperTotalDeltaCrn", "Прибыль|Итого", true},
    {"CurrencyBsnName", "Прибыль|Валюта", true},
    {"OperSumCalced", "В валюте бизнеса|Сумма", true},
    {"OperSum_OfferCalced", "В валюте бизнеса|Зачтено", true},
    {"CurrencyBsnName", "В валюте бизнеса|Валюта", true},
    {"BusinessName", "Бизнес", true},
    {"KoeffName", "Суть", true},
    {"FormalDistribName", "Распределение|Формальное", true},
    {"FuncDistribName", "Распределение|Функциональное", true},
    {"CreatorFIO", "Создал", true},
    {"CheckerFIO", "Проверка|Проверил", true},
    {"CheckDate", "Проверка|Дата", true},
    {"OperTypeSIGN", "Бюджет|Знак", true},
    {"Imp_PayBasic", "Документ|Осн. платежа/накладная", true},
    {"AccInv_PayAssignment", "Документ|Пл. поручение/Счет фактура", true},
    {"Contract", "Документ|Договор", true},
    {"OpComment", "Комментарий", true},
};

// A float cell: the absolute value formatted, "-" before a negative one,
// blank for Null.
QString amountText(const QVariant& v, const QString& format)
{
    if (isNullish(v))
        return {};
    // The sign is taken from the value before rounding: -2.5 is formatted as 2.5 and then gets the
    // minus in front, and a tiny negative amount keeps its minus even when the digits round to
    // zero.
    const double d = valueAsFloat(v);
    const QString text = formatNumber(format, std::abs(d)).trimmed();
    return d < 0 ? QLatin1Char('-') + text : text;
}

bool filled(const RecordRef& r, QStringView field)
{
    return !valueAsString(r.valueOrNull(field)).isEmpty();
}

// The red frame of a cell whose data is missing.
bool cellMissing(const RecordRef& r, const QString& field)
{
    const bool repr = !isNullish(r.valueOrNull(u"id_Repr"));
    const bool reprEx = !isNullish(r.valueOrNull(u"id_Repr_Ex"));
    // An empty counterparty counts as missing just when both id_Repr and id_Repr_Ex are set; with
    // either one Null the empty cell is accepted.
    if (field.compare(u"ContrAgentName", Qt::CaseInsensitive) == 0)
        return !filled(r, u"ContrAgentName") && repr && reprEx;
    if (field.compare(u"BusinessName", Qt::CaseInsensitive) == 0
        || field.compare(u"KoeffName", Qt::CaseInsensitive) == 0)
        return !filled(r, field);
    // The distribution names are required only with a non-zero Koeff, so a row with Koeff 0 may
    // leave them empty.
    if (field.compare(u"FormalDistribName", Qt::CaseInsensitive) == 0
        || field.compare(u"FuncDistribName", Qt::CaseInsensitive) == 0)
        return !filled(r, field) && valueAsInteger(r.valueOrNull(u"Koeff")) != 0;
    // The reverse of the other cases: the name is there, but id_Repr is Null while id_Repr_Ex is
    // set.
    if (field.compare(u"ReprName", Qt::CaseInsensitive) == 0)
        return filled(r, u"ReprName") && !repr && reprEx;
    return false;
}

// A name cell drawn red when its object has no main id.

QString windowClassName(const QWidget* w)
{
    const QWidget* top = w->window();
    // A frame that is its own window has no host to name the settings after; the empty result
    // makes layoutKey return an empty key, and loading and saving are skipped.
    if (top == w)
        return {};
    QString name = QString::fromLatin1(top->metaObject()->className());
    // Cuts the namespace: qrt::client::TfSome becomes TfSome. Without a colon the search gives -1
    // and the whole name is kept.
    return name.mid(name.lastIndexOf(u':') + 1);
}

} // namespace

TfArcLite::TfArcLite(QWidget* parent)
    : ArcLiteFrame(parent)
{
    setObjectName(QStringLiteral("fArcLite"));
    m_cdsArcLite.setSource(ServerProviders());
    m_cdsArcLite.setProviderName(QStringLiteral("dsBlnDetail"));
    m_cdsExtDataDict.setSource(ServerProviders());
    m_cdsExtDataDict.setProviderName(QStringLiteral("dsExtDataDict"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);
    ToolBar2 = new QToolBar(this);
    EhGridFilter1 = new TEhGridFilter(ToolBar2);
    EhGridFilter1->setCaption(QStringLiteral("Фильтр"));
    ToolBar2->addWidget(EhGridFilter1);
    ToolBar2->setVisible(false);
    layout->addWidget(ToolBar2);
    RxDBGrid1 = new DataGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setReadOnly(true);
    RxDBGrid1->setMultiSelect(true);
    layout->addWidget(RxDBGrid1, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The panels are addressed by position: 0 is the record count, 1 the value of the clicked
    // cell, 2 the sum of the selection.
    for (int width : {120, 400, 120}) {
        auto* label = new QLabel(StatusBar1);
        label->setMinimumWidth(width);
        StatusBar1->addWidget(label);
        m_panels << label;
    }
    layout->addWidget(StatusBar1);

    // The order matters. The columns need the grid, buildActions puts the menus from
    // buildFilterMenus on the toolbar, and setDataSet ends in updateState, which uses the panels
    // and the action rules.
    buildColumns();
    buildFilterMenus();
    buildActions();
    setDataSet(&m_cdsArcLite);
    EhGridFilter1->SetDBGrid(RxDBGrid1);

    connect(RxDBGrid1->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The column is remembered beyond the click: updateState shows its value again when the
        // cursor moves, and the list of column values works on it too.
        m_clickedColumn = index.column();
        showClickedValue();
    });
    connect(RxDBGrid1, &DataGrid::rowActivated, this, [this] {
        // Activating a row obeys the same rule as the action, so a disabled aProperty also blocks
        // opening from the grid.
        if (aProperty->isEnabled())
            ActionGuard::run([this] { OpenOper(); });
    });
    if (QItemSelectionModel* sel = RxDBGrid1->view()->selectionModel())
        connect(sel, &QItemSelectionModel::selectionChanged, this, [this] {
            const QVariant sum = GetSelectionSum(DataGridSelection(*RxDBGrid1), false);
            m_panels[2]->setText(isNullish(sum)
                    ? QString()
                    : QStringLiteral("Сумма: ") + formatNumber(QStringLiteral("0.##"), valueAsFloat(sum)));
        });
}

TfArcLite::~TfArcLite()
{
    // Runs in the destructor's body, while the grid and the menus it reads still exist; Qt deletes
    // the child widgets later, in the base class.
    SaveLayout();
}

void TfArcLite::buildColumns()
{
    QList<GridColumn> cols;
    for (const ColumnDef& c : kColumns) {
        GridColumn col = ListColumn(QString::fromLatin1(c.field), QString::fromUtf8(c.title));
        col.visible = c.visible;
        cols << col;
    }
    // Adds Str1 to Str15 and then Dig1 to Dig15, thirty columns bound by field name.
    // LoadExtDataColumns later finds them by these names and gives them their real titles and
    // visibility.
    for (const char* kind : {"Str", "Dig"})
        for (int i = 1; i <= 15; ++i) {
            GridColumn col = ListColumn(QString::fromLatin1(kind) + QString::number(i),
                (kind[0] == 'S' ? QStringLiteral("Бюджет|Строка ") : QStringLiteral("Бюджет|Число "))
                    + QString::number(i));
            col.visible = false;
            cols << col;
        }
    // Every "Бюджет|" column is shown at creation.
    for (GridColumn& c : cols) {
        if (c.title.contains(QStringLiteral("Бюджет|")))
            c.visible = true;
        if (c.field.compare(u"OperState", Qt::CaseInsensitive) == 0)
            c.text = [](const RecordRef& r, int) {
                // A visa wins over the state: a non-zero HasViza gives the tick even when
                // OperState is -1. Without a visa -1 gives the exclamation mark and other states
                // leave the cell blank.
                if (valueAsInteger(r.valueOrNull(u"HasViza")) != 0)
                    return QStringLiteral("✓");
                return valueAsInteger(r.valueOrNull(u"OperState")) == -1 ? QStringLiteral("!") : QString();
            };
    }
    RxDBGrid1->setColumns(cols);
    RxDBGrid1->setCellStyleHook([this](const CellInfo& info, CellStyle& style) {
        if (!info.gridColumn || !info.record.dataSet().isActive())
            return;
        const RecordRef& r = info.record;
        const QString& field = info.gridColumn->field;
        QFont font = RxDBGrid1->font();
        const bool rowBold = IsOperRowBold(r);
        const bool red = cellMissing(r, field) || IsOperNameWithoutMain(r, field);
        if (rowBold || red) {
            font.setBold(true);
            style.font = font;
        }
        if (red)
            style.foreground = Qt::red;
        // The current cell leaves here with its font and red text already set, but keeps its usual
        // background. For the rest, the mark colour goes before the colour of an incomplete row.
        if (info.current)
            return;
        if (info.marked)
            style.background = QColor(63, 57, 134);
        else if (!IsOperRowComplete(r))
            style.background = kArcIncompleteColor;
    });
}

void TfArcLite::setShowWorkSum4(bool on)
{
    ShowWorkSum4 = on;
    applyFloatColumns();
}

void TfArcLite::setDataSet(ClientDataSet* dataSet)
{
    // Cuts the old dataset's signals to this frame, or it would go on refreshing a grid that shows
    // another one. The old dataset is neither closed nor deleted. Null is accepted and leaves the
    // frame without data.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataSet;
    RxDBGrid1->setDataSet(dataSet);
    if (dataSet) {
        connect(dataSet, &ClientDataSet::dataSetChanged, this, [this] { updateState(); });
        connect(dataSet, &ClientDataSet::cursorMoved, this, [this] { updateState(); });
        // Field types are read from an open dataset, so the float formatting has to be worked out
        // again when it opens or closes.
        connect(dataSet, &ClientDataSet::activeChanged, this, [this] { applyFloatColumns(); });
    }
    applyFloatColumns();
}

void TfArcLite::applyFloatColumns()
{
    // Float columns show the absolute value with a sign of their own.
    QList<GridColumn> cols = RxDBGrid1->model()->columns();
    for (GridColumn& c : cols) {
        // This column has its own text function from buildColumns, which the branches below would
        // replace or clear.
        if (c.field.compare(u"OperState", Qt::CaseInsensitive) == 0)
            continue;
        const bool workSum = c.field.compare(u"WorkSum", Qt::CaseInsensitive) == 0;
        const QString field = c.field;
        // A closed or absent dataset and an unknown field both give -1, which leads to the branch
        // that removes the formatter.
        const int index = m_ds && m_ds->isActive() ? m_ds->fieldIndex(field) : -1;
        if (index >= 0 && m_ds->field(index).def.type == FieldType::Float) {
            const QString format = workSum && ShowWorkSum4 ? kWorkSumFormat : kFloatFormat;
            // The function outlives this loop, so it holds copies of the field name and the
            // format. A change of ShowWorkSum4 therefore needs a new pass, which setShowWorkSum4
            // makes.
            c.text = [field, format](const RecordRef& r, int) { return amountText(r.value(field), format); };
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else {
            c.text = nullptr;
        }
    }
    RxDBGrid1->setColumns(cols);
    updateState();
}

QAction* TfArcLite::menuItem(QMenu* menu, const QString& name, const QString& caption, bool checked, bool radio)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setChecked(checked);
    if (radio) {
        // The radio items of a menu share one group: the first item creates it as a child of the
        // menu and the later ones find it there. The group is exclusive by default, so checking
        // one item clears the others.
        auto* group = menu->findChild<QActionGroup*>();
        if (!group)
            group = new QActionGroup(menu);
        group->addAction(a);
    }
    // The signal triggered comes from a user's choice and not from setChecked, so setting the
    // initial marks doesn't start the filter. The object name given above is how ApplyClientFilter
    // finds the item.
    connect(a, &QAction::triggered, this, [this] { ActionGuard::run([this] { ApplyClientFilter(); }); });
    return a;
}

void TfArcLite::buildFilterMenus()
{
    pmOperFilter = new QMenu(this);
    pmOperFilter->setObjectName(QStringLiteral("pmOperFilter"));
    // The kinds are independent check marks, all on at first, so nothing is excluded. The two
    // menus below are radio choices starting at their "all" item; ApplyClientFilter never asks for
    // that item, as choosing it simply clears the others.
    menuItem(pmOperFilter, QStringLiteral("miWH"), QStringLiteral("Складские операции"), true, false);
    menuItem(pmOperFilter, QStringLiteral("miFin"), QStringLiteral("Финансовые операции"), true, false);
    menuItem(pmOperFilter, QStringLiteral("miOffer"), QStringLiteral("Взаимозачетные операции"), true, false);
    menuItem(pmOperFilter, QStringLiteral("miEmpty"), QStringLiteral("Пустые операции"), true, false);
    menuItem(pmOperFilter, QStringLiteral("miRateCH"), QStringLiteral("Курсовые изменения"), true, false);
    pmUser = new QMenu(this);
    pmUser->setObjectName(QStringLiteral("pmUser"));
    menuItem(pmUser, QStringLiteral("miSelf"), QStringLiteral("Только свои"), false, true);
    menuItem(pmUser, QStringLiteral("miNonUser"), QStringLiteral("Неназначеные"), false, true);
    menuItem(pmUser, QStringLiteral("miSeted"), QStringLiteral("Назначенные"), false, true);
    menuItem(pmUser, QStringLiteral("miAllUser"), QStringLiteral("Все операции"), true, true);
    pmViza = new QMenu(this);
    pmViza->setObjectName(QStringLiteral("pmViza"));
    menuItem(pmViza, QStringLiteral("miViza"), QStringLiteral("Завизированные"), false, true);
    menuItem(pmViza, QStringLiteral("miNonViza"), QStringLiteral("Незавизированные"), false, true);
    menuItem(pmViza, QStringLiteral("miAll"), QStringLiteral("Все"), true, true);
}

void TfArcLite::buildActions()
{
    const auto notEmpty = [this] { return m_ds && m_ds->isActive() && !m_ds->isEmpty(); };
    const auto never = [] { return false; };
    // Registers the action together with its rule. An action without a rule is enabled at each
    // updateState; a rule is asked again there, so it must be cheap and must cope with a missing
    // or closed dataset.
    const auto add = [this](const QString& name, const QString& caption, std::function<void()> run,
                         std::function<bool()> enabled = {}) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [run] { ActionGuard::run(run); });
        m_rules.append({a, std::move(enabled)});
        return a;
    };

    aProperty = add(
        QStringLiteral("aProperty"), QStringLiteral("Открыть"), [this] { OpenOper(); }, notEmpty);
    aRefreshe = add(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { RefreshLite(-1); });
    Action1 = add(QStringLiteral("Action1"), QStringLiteral("Посчитать"), [this] {
        if (m_ds)
            ShowArcSumm(*m_ds, 31);
    });
    aGreedToExcel = add(QStringLiteral("aGreedToExcel"), QStringLiteral("В Excel"), [this] {
        setEnabled(false);
        aGreedToExcel->setEnabled(false);
        // Paints the disabled state at once, before the export occupies the thread. The guard
        // below enables the frame and the action again even if the export throws.
        repaint();
        struct Restore {
            TfArcLite* f;
            ~Restore()
            {
                f->setEnabled(true);
                f->aGreedToExcel->setEnabled(true);
            }
        } restore{this};
        GridEhToExcel(*RxDBGrid1, QStringLiteral("Архив операций"));
    });
    aStng = add(QStringLiteral("aStng"), QStringLiteral("Настройка"), [this] {
        // The strip follows the columns whether the dialog was accepted or not.
        const auto rebind = qScopeGuard([this] { EhGridFilter1->SetDBGrid(RxDBGrid1); });
        bool showExtData = false;
        // The null business makes the archive button read the layout key without a business
        // suffix. m_frozen changes only when the dialog is accepted.
        EditArcColumns(RxDBGrid1, m_frozen, showExtData, QString(), true, true, QVariant());
    });
    aShowArcAnaliz = add(
        QStringLiteral("aShowArcAnaliz"), QStringLiteral("Анализ"), [this] { ShowArcAnaliz(RxDBGrid1, QString()); },
        notEmpty);
    for (QAction* a : {aProperty, aRefreshe, Action1, aGreedToExcel, aStng, aShowArcAnaliz})
        ToolBar1->addAction(a);
    aRefreshe->setVisible(false);
    Action1->setVisible(false);

    const struct {
        const char* name;
        const char* caption;
        int kind;
        int right;
    } creators[] = {{"aNewWH", "Создать складскую операцию", 1, Right::WarehouseOperations},
        {"aNewFin", "Создать финансовую операцию", 2, Right::MoneyOperations},
        {"aNewZac", "Создать взаимозачет", 4, Right::OffsetOperations}, {"aNewEmpty", "Создать пустую операцию", 0, 0}};
    for (const auto& c : creators) {
        // Copied to a local so that the lambdas hold the number itself; they run long after the
        // loop and its table are gone.
        const int kind = c.kind;
        QAction* a = add(
            QString::fromLatin1(c.name), QString::fromUtf8(c.caption),
            [this, kind] { OpenOperEditor(kind, window(), ArcOpenRequest()); },
            [kind] { return HasEditorForKind(kind); });
        // The right is asked once, while the action is built, and decides visibility; a right of 0
        // means no check. Whether an editor exists for the kind is a separate question, asked by
        // the enabling rule.
        a->setVisible(c.right == 0 || Server().hasRight(c.right, QVariant()));
        newActions << a;
    }
    const char* const cards[][2] = {{"aAccCard", "Карточка счета"}, {"aBalance", "Взаиморасчеты с контрагентом"},
        {"aWHRep", "Движение по складу"}, {"aBackToCA", "Возврат контрагенту"}, {"aBackFromCA", "Возврат отгрузки"}};
    QList<QAction*> shownDisabled;
    for (const auto& c : cards)
        shownDisabled << add(
            QString::fromLatin1(c[0]), QString::fromUtf8(c[1]), [] {}, never);
    // The buffer picker is not in the client yet.
    aBuffAdd = add(
        QStringLiteral("aBuffAdd"), QStringLiteral("Поместить в буфер"), [] {}, never);
    aBuffDel = add(
        QStringLiteral("aBuffDel"), QStringLiteral("Убрать из буфера"),
        [this] { RxDBGrid1->forEachMarkedOrCurrent([this] { OperBuffers().DeleteFromBuffer(*m_ds); }); }, notEmpty);
    aUnViza = add(
        QStringLiteral("aUnViza"), QStringLiteral("Снять визу"), [this] { UnVisa(); },
        [this, notEmpty] {
            // UnVisa works on the current row alone, so more than one marked row disables it, as
            // does a blocked operation. notEmpty comes first because currentRecord needs an open
            // dataset with rows.
            return notEmpty() && valueAsInteger(m_ds->currentRecord().valueOrNull(u"Blocked")) == 0
                && RxDBGrid1->markedCount() <= 1;
        });
    aValList = add(QStringLiteral("aValList"), QStringLiteral("Перечень значений столбца"), [this] {
        if (m_clickedColumn < 0 || !m_ds)
            return;
        const GridColumn& c = RxDBGrid1->model()->columns().at(m_clickedColumn);
        if (!c.field.isEmpty() && m_ds->hasField(c.field))
            ShowColumnValues(m_ds, c.field, QStringLiteral("Значения \"") + c.title + QLatin1Char('"'));
    });
    aCopySel = add(QStringLiteral("aCopySel"), QStringLiteral("Копировать значения"),
        [this] { CopyWideTextToClipboard(GetSelectionText(DataGridSelection(*RxDBGrid1))); });
    aCopySel->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The budget items go to the budget of the open yearly budgets window.
    const auto yearBudget = [] {
        // Without a registered service the choice is empty. The callers test for budget > 0 and
        // must do so again when they run, since the budgets window may have changed after the rule
        // was evaluated.
        const auto& service = Catalogue().services.currentYearBudget;
        return service ? service() : BudgetChoice{};
    };
    const auto rowContrAgent = [this] {
        // Gives a null value when the dataset has no such field, which keeps the budget group
        // action disabled. It uses m_ds unchecked, so the rule calls it after notEmpty.
        return m_ds->hasField(u"id_ContrAgent") ? m_ds->currentRecord().valueOrNull(u"id_ContrAgent") : QVariant();
    };
    aSetBJItem = add(
        QStringLiteral("aSetBJItem"), QStringLiteral("Выбрать статью бюджета"),
        [this, yearBudget] {
            const BudgetChoice b = yearBudget();
            if (b.budget <= 0)
                return;
            bool busy = false;
            try {
                if (!AssignBudgetItem(window(), b.budget, b.business, busy, [this] { return budgetRows(); }))
                    return;
            } catch (...) {
                // After an exception the rows are still reread before it travels on to
                // ActionGuard. A plain false result returns without a refresh.
                RefreshLite(-1);
                throw;
            }
            RefreshLite(-1);
        },
        [notEmpty, yearBudget] { return notEmpty() && yearBudget().budget > 0; });
    aSelBJGrp = add(
        QStringLiteral("aSelBJGrp"), QStringLiteral("Поместить контрагента в бюджетную группу "),
        [yearBudget, rowContrAgent] {
            const BudgetChoice b = yearBudget();
            if (b.budget > 0)
                PutContrAgentToBudgetGroup(b.budget, b.business, rowContrAgent());
        },
        [notEmpty, yearBudget, rowContrAgent] {
            return notEmpty() && !isNullish(rowContrAgent()) && yearBudget().budget > 0;
        });
    aSelectAll = add(QStringLiteral("aSelectAll"), QStringLiteral("Выделить все"), [this] { RxDBGrid1->selectAll(); });
    aSelectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));

    // The filter menus, shown as three buttons so that a stored choice can be undone.
    const auto dropDown = [this](const QString& caption, QMenu* menu) {
        auto* b = new QToolButton(ToolBar1);
        b->setText(caption);
        b->setMenu(menu);
        b->setPopupMode(QToolButton::InstantPopup);
        ToolBar1->addWidget(b);
    };
    dropDown(QStringLiteral("Тип операций"), pmOperFilter);
    dropDown(QStringLiteral("Обработчик"), pmUser);
    dropDown(QStringLiteral("Визирование"), pmViza);

    auto* popup = new QMenu(this);
    QMenu* create = popup->addMenu(QStringLiteral("Создать"));
    create->addActions(newActions);
    popup->addSeparator();
    // The popup splits the card actions by position: the first three stand here and the other two
    // after the buffer items. Reordering the table above changes which group an action falls into.
    popup->addActions(shownDisabled.mid(0, 3));
    popup->addSeparator();
    popup->addActions({aBuffAdd, aBuffDel});
    popup->addSeparator();
    popup->addActions(shownDisabled.mid(3));
    popup->addSeparator();
    popup->addAction(aUnViza);
    popup->addSeparator();
    popup->addActions({aValList, aCopySel});
    popup->addSeparator();
    popup->addActions({aSetBJItem, aSelBJGrp});
    popup->addSeparator();
    popup->addActions({aSelectAll, aProperty});
    // The actions belong to the view as well, so that their shortcuts work from the grid without
    // the popup being open.
    RxDBGrid1->view()->addActions({aCopySel, aSelectAll});
    RxDBGrid1->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RxDBGrid1->view(), &QWidget::customContextMenuRequested, this, [this, popup](const QPoint& pos) {
        // The rules are evaluated just before showing, since some depend on things that send no
        // signal to this frame, such as the chosen yearly budget.
        updateState();
        // A scroll area reports this position in viewport coordinates, so it is mapped from the
        // viewport; mapping from the view would shift the menu by the headers.
        popup->exec(RxDBGrid1->view()->viewport()->mapToGlobal(pos));
    });
}

QList<ArcRowState> TfArcLite::budgetRows() const
{
    QList<ArcRowState> rows;
    const auto state = [](const RecordRef& r) {
        return ArcRowState{int(r.asInteger(u"id_Oper")), int(r.asInteger(u"OperVid")), r.asBoolean(u"Blocked"),
            !isNullish(r.value(u"CheckDate"))};
    };
    if (!m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return rows;
    // The current row comes first and the marked ones follow. A bookmark whose row can no longer
    // be found is left out.
    rows << state(m_ds->currentRecord());
    for (Bookmark b : RxDBGrid1->markedBookmarks())
        if (const int row = m_ds->rowOfBookmark(b); row >= 0)
            rows << state(m_ds->recordAt(row));
    return rows;
}

void TfArcLite::updateState()
{
    // A missing or closed dataset counts as 0 records, so the panel never keeps the number of an
    // earlier load.
    const int count = m_ds && m_ds->isActive() ? m_ds->recordCount() : 0;
    m_panels[0]->setText(QStringLiteral("Всего записей: ") + QString::number(count));
    showClickedValue();
    try {
        // An exception in one rule ends the loop: the actions before it have their new state, the
        // rest keep the old one until the next call.
        for (const auto& [action, rule] : std::as_const(m_rules))
            action->setEnabled(!rule || rule());
    } catch (const std::exception&) {
        // Enabling follows the next change.
    }
}

void TfArcLite::showClickedValue()
{
    if (m_clickedColumn < 0 || !m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return;
    // An index beyond the columns yields a default column with an empty field, and the panel then
    // keeps its previous text.
    const QString field = RxDBGrid1->model()->columns().value(m_clickedColumn).field;
    if (!field.isEmpty() && m_ds->hasField(field))
        m_panels[1]->setText(QStringLiteral("Значение: ") + m_ds->displayText(field));
}

QString TfArcLite::statusText(int panel) const
{
    // A panel number out of range gives a null pointer and so an empty text.
    return m_panels.value(panel) ? m_panels[panel]->text() : QString();
}

void TfArcLite::LoadBlnDetail(const TBlnDetailData& data)
{
    ClientDataSet* ds = m_ds;
    // Closed before the parameters change and opened after the last one, so the query runs once
    // with the full set. The caller must have a dataset in place, as m_ds isn't tested here.
    ds->close();
    const auto day = [](const QVariant& v) { return QDateTime(v.toDateTime().date(), QTime(0, 0)); };
    ds->setParamIfExists(u"@id_business", data.id_business);
    ds->setParamIfExists(u"@DateFrom", day(data.DateFrom));
    // Both dates are cut to midnight and the end moves on by a day, so the span takes in the whole
    // last day. From the 5th 14:30 to the 7th 10:00 becomes the 5th 00:00 to the 8th 00:00.
    ds->setParamIfExists(u"@DateTo", day(data.DateTo).addDays(1));
    ds->setParamIfExists(u"@isRawZ", data.isRawZ);
    ds->setParamIfExists(u"@isNotRawZ", data.isNotRawZ);
    ds->setParamIfExists(u"@isCRN", data.isCRN);
    ds->setParamIfExists(u"@isUp", data.isUp);
    ds->setParamIfExists(u"@isDown", data.isDown);
    ds->setParamIfExists(u"@isInFromManuf", data.isInFromManuf);
    ds->setParamIfExists(u"@id_Manufact", data.id_Manufact);
    ds->open();
    ApplyClientFilter();
}

void TfArcLite::LoadExtDataColumns(const QVariant& business)
{
    m_cdsExtDataDict.close();
    m_cdsExtDataDict.setParamIfExists(u"@id_business", business);
    // Closes the dictionary on each way out, including an exception from open or from reading a
    // record.
    struct Close {
        ClientDataSet& ds;
        ~Close() { ds.close(); }
    } closeAfter{m_cdsExtDataDict};
    m_cdsExtDataDict.open();
    QList<GridColumn> cols = RxDBGrid1->model()->columns();
    for (int r = 0; r < m_cdsExtDataDict.recordCount(); ++r) {
        const RecordRef rec = m_cdsExtDataDict.recordAt(r);
        const qint64 type = rec.asInteger(u"Type");
        // Type 1 with NumPrm 3 gives Dig3, type 2 gives Str3, other types give Date3. buildColumns
        // makes no numbered Date columns, so those records match nothing in its set.
        const QString prefix = type == 1 ? QStringLiteral("Dig")
            : type == 2                  ? QStringLiteral("Str")
                                         : QStringLiteral("Date");
        const QString name = prefix + QString::number(rec.asInteger(u"NumPrm"));
        for (GridColumn& c : cols)
            if (c.field.toUpper() == name.toUpper()) {
                // A hidden column keeps its old title. Columns the dictionary doesn't mention stay
                // as they are.
                c.visible = rec.asBoolean(u"Visible");
                if (c.visible)
                    c.title = QStringLiteral("Бюджет|") + rec.asString(u"ParName");
            }
    }
    RxDBGrid1->setColumns(cols);
    // Follows the new columns, so that the user's stored layout is laid over the dictionary's
    // settings and not the other way round.
    LoadLayout();
}

QString TfArcLite::layoutKey() const
{
    const QString window = windowClassName(this);
    return window.isEmpty() ? QString() : QString::fromLatin1(kRegRoot) + window;
}

void TfArcLite::LoadLayout()
{
    const QString key = layoutKey();
    if (key.isEmpty())
        return;
    LoadGridLayout(RxDBGrid1, key + QStringLiteral("\\TfArcLite"));
    const QString filterKey = key + QStringLiteral("\\pmOperFilter");
    const QVariant frozen = LoadRegValue(filterKey, QStringLiteral("FrozenColCnt"));
    // Without a stored value the present count stays; a negative one becomes 0.
    if (!isNullish(frozen))
        m_frozen = std::max(0, int(valueAsInteger(frozen)));
    // The three menus share one key. Loading their marks doesn't filter the rows by itself; that
    // takes a call of ApplyClientFilter, which LoadBlnDetail makes after opening.
    for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
        LoadMenuChecks(menu, filterKey);
    m_layoutLoaded = true;
}

void TfArcLite::SaveLayout()
{
    const QString key = layoutKey();
    // A frame that never loaded its layout doesn't save either, or its built-in defaults would
    // overwrite the user's stored settings.
    if (key.isEmpty() || !m_layoutLoaded)
        return;
    SaveGridLayout(RxDBGrid1, key + QStringLiteral("\\TfArcLite"));
    const QString filterKey = key + QStringLiteral("\\pmOperFilter");
    SaveRegValue(m_frozen, filterKey, QStringLiteral("FrozenColCnt"));
    for (QMenu* menu : {pmOperFilter, pmUser, pmViza})
        SaveMenuChecks(menu, filterKey);
}

void TfArcLite::RefreshLite(int operId)
{
    ClientDataSet* ds = m_ds;
    // The shared buffer dataset is left alone: closing and reopening it is not how its rows are
    // renewed here.
    if (!ds || (TDM::instance() && ds == OperBuffers().cdsLCBuff))
        return;
    WaitCursor wait;
    setEnabled(false);
    ds->disableControls();
    struct Restore {
        TfArcLite* f;
        ClientDataSet* ds;
        ~Restore()
        {
            f->setEnabled(true);
            ds->enableControls();
        }
    } restore{this, ds};
    // -1 asks to stay on the current operation, so its id is read before the dataset closes;
    // another number asks for that operation. The record number is also taken beforehand as a
    // fallback.
    QVariant id = operId;
    if (operId == -1 && ds->isActive() && !ds->isEmpty() && ds->hasField(u"id_Oper"))
        id = ds->value(u"id_Oper");
    const int recNo = ds->isActive() && !ds->isEmpty() ? ds->recNo() : -1;
    ds->close();
    ds->open();
    if (ds->locate(QStringLiteral("id_Oper"), id) || recNo < 0)
        return;
    // Reached when the wanted operation is gone. The cursor returns to its old position, limited
    // to the new end: from record 10 with 8 left it goes to 8.
    ds->setRecNo(ds->recordCount() < recNo ? ds->recordCount() : recNo);
}

void TfArcLite::ApplyClientFilter()
{
    ClientDataSet* ds = m_ds;
    if (!ds)
        return;
    const auto checked = [this](const char* name) {
        const QAction* a = findChild<QAction*>(QString::fromLatin1(name));
        return a && a->isChecked();
    };
    QList<FilterExpr> parts;
    // An unchecked kind adds exclusions, so with miWH off the row's OperVid must differ from both
    // 1 and 101. Kinds absent from these lists, such as 201, pass whatever is checked.
    const auto kindOff = [&](const char* item, std::initializer_list<int> kinds) {
        if (!checked(item))
            for (int k : kinds)
                parts << FilterExpr::where(QStringLiteral("OperVid"), FilterOp::NotEqual, k);
    };
    kindOff("miWH", {1, 101});
    kindOff("miFin", {2, 102});
    kindOff("miOffer", {4, 104});
    kindOff("miEmpty", {0});
    kindOff("miRateCH", {-1});
    const QString checker = QStringLiteral("id_UserChecker");
    if (checked("miSelf"))
        parts << FilterExpr::where(
            checker, FilterOp::Equal, GetBusinessSource() ? GetBusinessSource()->userId() : QVariant());
    if (checked("miNonUser"))
        parts << FilterExpr::where(checker, FilterOp::IsNull);
    if (checked("miSeted"))
        parts << FilterExpr::where(checker, FilterOp::IsNotNull);
    if (checked("miViza"))
        parts << FilterExpr::where(QStringLiteral("CheckDate"), FilterOp::IsNotNull);
    if (checked("miNonViza"))
        parts << FilterExpr::where(QStringLiteral("CheckDate"), FilterOp::IsNull);
    // The conditions must hold together: miFin off with miViza on leaves operations other than 2
    // and 102 that have a CheckDate.
    const FilterExpr filter = FilterExpr::allOf(parts);
    ds->disableControls();
    // Switches filtering on after the expression has been set, and enables the controls last, so
    // the grid redraws once with the final rows. This happens on an exception too, which keeps the
    // controls from staying disabled.
    struct Enable {
        ClientDataSet* ds;
        ~Enable()
        {
            ds->setFiltered(true);
            ds->enableControls();
        }
    } enable{ds};
    // The filter strip receives the same condition as the dataset, so the two must be changed
    // together.
    EhGridFilter1->setDefFilter(filter);
    ds->setFilter(filter);
}

void TfArcLite::UnVisa()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите снятие визирования"), QStringLiteral("Снять визирование?"),
            true, QMessageBox::Warning, this))
        return;
    // Reads the current row without testing for one; the rule of aUnViza ensures it. A result of 1
    // means success and rereads the rows, while anything else shows the error and leaves them as
    // they were.
    const int id = int(m_ds->asInteger(u"id_Oper"));
    if (valueAsInteger(CallServer(QStringLiteral("OP_OperDelCheckDate_v2"), {id})) == 1) {
        RefreshLite(-1);
        return;
    }
    DialogService::error(QStringLiteral("Произошла ошибка при снятии визирования"),
        QStringLiteral("Ошибка при снятии визирования"), this);
}

void TfArcLite::OpenOper()
{
    if (!m_ds || !m_ds->isActive() || m_ds->isEmpty())
        return;
    const RecordRef row = m_ds->currentRecord();
    const QVariant kind = row.valueOrNull(u"OperVid");
    const QVariant id = row.valueOrNull(u"id_Oper");
    // Reservations open from the full journal only.
    if (isNullish(kind) || isNullish(id) || valueAsInteger(kind) == 201)
        return;
    ArcOpenRequest r;
    r.id = int(valueAsInteger(id));
    r.mirror = valueAsInteger(row.valueOrNull(u"is_Mirr")) != 0;
    // An operation with a CheckDate opens for reading only, the same field by which the visa menu
    // tells the rows apart.
    r.readOnly = !isNullish(row.valueOrNull(u"CheckDate"));
    OpenOperEditor(int(valueAsInteger(kind)), window(), r);
}

ArcLiteFrame* NewArcLite(QWidget* parent)
{
    // The parent owns the frame; with a null parent the caller has to delete it.
    return new TfArcLite(parent);
}

} // namespace qrt::client
