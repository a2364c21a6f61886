/*
 * Edits a saved search filter as general conditions, numbered condition groups, grouping levels
 * and aggregates, and saves or runs it. Init must come first, since it stores the model id from
 * which the tasks are built; LoadFilter then fills m_main, m_groups, m_levels and m_aggs. Edits
 * pass through m_scratch and reach the real task only after OK, and the refresh methods redraw the
 * grids from these members. SaveFilter writes them to the server in one transaction, while Find
 * turns them into a plain or a grouped search. The business chosen in the selector determines the
 * names loaded into the tasks and is required for saving and searching.
 */
#include "uUFForm.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "FdsFile.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "RpcConnection.h"
#include "SearchCompose.h"
#include "ServerTrans.h"
#include "WindowMessages.h"
#include "frArc.h"
#include "frFltTree.h"
#include "uFltPropSelector.h"
#include "uShowFlt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

using namespace filter;

namespace {
const QString kPosKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr2\\UFForm");
const QString kDeleteCaption = QStringLiteral("Подтвердите удаление");
const QString kMissingCaption = QStringLiteral("Введены не все данные");
const QString kFdsFilter = QStringLiteral("Фильтр (*.fds);;Все файлы (*)");

// The aggregate functions by code.
const QStringList& aggNames()
{
    // The position in this list must equal the aggregate code, because refreshAggs looks a name up
    // with value(code).
    static const QStringList names{QStringLiteral("Сумма"), QStringLiteral("Среднее"), QStringLiteral("Кол-во"),
        QStringLiteral("Макс."), QStringLiteral("Мин.")};
    return names;
}

// The codes a property's aggregate may take: a date has no sum or average.
QList<int> aggCodesFor(int kind)
{
    if (kind == KindDate)
        return {AggCount, AggMax, AggMin};
    return {AggSum, AggAvg, AggCount, AggMax, AggMin};
}

// A column absent from the packet gives an invalid value instead of an error, while the row index
// is not checked and must be in range.
QVariant cell(const DataPacket& rows, int row, const char* name)
{
    const int i = rows.fieldIndex(QString::fromLatin1(name));
    return i < 0 ? QVariant() : rows.rows[row][i];
}

QVariant idOrNull(const QVariant& v)
{
    return isNullish(v) ? QVariant() : QVariant(v.toInt());
}

// Ids in the file are text: " 12 " gives 12, while an empty or non-numeric string gives a null id.
QVariant idOfText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

// Groups count from 0 inside and from 1 on screen: 0 reads "группа 1", and a negative number
// stands for the general conditions.
QString groupLabel(int group)
{
    return group < 0 ? QStringLiteral("общие условия") : QStringLiteral("группа %1").arg(group + 1);
}

QString describeCond(
    int group, const QVariant& relId, const QVariant& objId, const QVariant& propId, int code, const QString& par1)
{
    const auto text = [](const QVariant& v) { return isNullish(v) ? QStringLiteral("нет") : v.toString(); };
    // The six strings go in through a single arg call, so a "%1" inside the user's value is not
    // taken for a placeholder.
    return QStringLiteral("%1: связь %2, объект %3, свойство %4, вид условия %5, значение «%6»")
        .arg(groupLabel(group), text(relId), text(objId), text(propId), QString::number(code), par1);
}

// Server calls report failure by an invalid result or -1; any other value passes, 0 included. The
// throw is what takes SaveFilter out of its transaction before the commit.
void checkResult(const QVariant& result)
{
    if (!result.isValid() || result.toInt() == -1)
        throw UserError(QStringLiteral("Ошибка при сохранении фильтра"));
}

QTableWidget* newGrid(QWidget* parent, const QStringList& titles)
{
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line per condition, whatever the column's width: a row's height
    // then does not depend on when it was measured (a filter read before
    // the window is laid out kept rows wrapped at a narrow width).
    grid->setWordWrap(false);
    return grid;
}

void setCell(QTableWidget* grid, int row, int column, const QString& text)
{
    auto* item = grid->item(row, column);
    // An existing item is reused, so repeated refreshes change its text without replacing the
    // item.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    QString lines = text;
    // Line ends are reduced to a single "\n", so no stray carriage return gets into the cell's
    // text.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    item->setText(lines);
}
} // namespace

// ---- opening -------------------------------------------------------------------

void ShowUFForm(RpcConnection& connection, int modelId, const QVariant& userId, QObject* notify, int filterId,
    const FilterValuePicker& picker, bool copy)
{
    // Until it is shown the form belongs to this pointer, so a failure in Init or LoadFilter
    // destroys it and the caller gets a UserError with the text.
    auto form = std::make_unique<TUFForm>(connection);
    try {
        form->Init(modelId, userId, notify, picker);
        form->LoadFilter(filterId);
    } catch (const std::exception& e) {
        throw UserError(ActionGuard::errorText(e));
    }
    if (copy)
        form->MakeCopy();
    // From here the form deletes itself on close, which is why the pointer is released after show
    // instead of destroying it at the end of the function.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    form.release();
}

TUFForm::TUFForm(RpcConnection& connection)
    : QWidget(nullptr, Qt::Window)
    , m_server(connection)
{
    setObjectName(QStringLiteral("UFForm"));
    setWindowTitle(QStringLiteral("UFForm"));
    resize(900, 640);
    // The controls must exist before wire connects them, and wire also sets the first enabled
    // state of the actions.
    buildControls();
    wire();
    LoadFormPos(this, kPosKey);
}

TUFForm::~TUFForm()
{
    SaveFormPos(this, kPosKey);
}

void TUFForm::Init(int modelId, const QVariant& userId, QObject* notify, const FilterValuePicker& picker)
{
    // The model id has to be stored before the two newTask calls, which load the model by it.
    m_modelId = modelId;
    m_scratch = newTask();
    m_main = newTask();
    m_userId = userId;
    m_notify = notify;
    m_picker = picker;
}

// Gives an empty task with the search model loaded. Business-dependent names are not loaded here,
// so callers follow up with ApplyBusiness or loadExtNames before they add conditions.
std::unique_ptr<TTaskMasterClass> TUFForm::newTask()
{
    auto task = std::make_unique<TTaskMasterClass>(&m_server);
    m_server.loadModel(m_modelId, *task);
    return task;
}

// ---- controls ------------------------------------------------------------------

void TUFForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Название"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    top->addWidget(edName, 1);
    fBsnSelector1 = new TfBsnSelector(this);
    top->addWidget(fBsnSelector1, 1);
    layout->addLayout(top);

    PageControl1 = new QTabWidget(this);
    tsFlrPg = buildConditionsPage();
    PageControl1->addTab(tsFlrPg, QStringLiteral("Условия"));
    // The page is created before buildResultPage, which uses it as the parent of its layout and
    // tree.
    tsDataPg = new QWidget(PageControl1);
    PageControl1->addTab(tsDataPg, QStringLiteral("Результат"));
    buildResultPage();
    layout->addWidget(PageControl1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("Сохранить"), this);
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    btnCancel->setShortcut(Qt::Key_Escape);
    bottom->addWidget(BitBtn1);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
}

QWidget* TUFForm::buildConditionsPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QToolBar(page);
    SpeedButton2 = new QToolButton(bar);
    SpeedButton2->setText(QStringLiteral("Найти"));
    SpeedButton2->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    bar->addWidget(SpeedButton2);
    aLoad = bar->addAction(style()->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Загрузить фильтр"));
    aSave = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить фильтр"));
    layout->addWidget(bar);

    auto* split = new QSplitter(Qt::Vertical, page);
    // closeEvent finds both splitters by these object names to store their sizes, so a rename must
    // be made in both places.
    split->setObjectName(QStringLiteral("Panel1"));
    auto* upper = new QSplitter(Qt::Horizontal, split);
    upper->setObjectName(QStringLiteral("Panel1Boxes"));

    // Builds a titled box with a toolbar on top and returns the toolbar through the reference. The
    // same variable is reused for each box, so a box's actions must be added before the next call.
    const auto boxWithBar = [](QWidget* parent, const QString& title, QToolBar*& tools) {
        auto* box = new QGroupBox(title, parent);
        auto* boxLayout = new QVBoxLayout(box);
        tools = new QToolBar(box);
        boxLayout->addWidget(tools);
        return box;
    };
    QToolBar* tools = nullptr;
    QGroupBox* gb1 = boxWithBar(upper, QStringLiteral("Общие условия: "), tools);
    aEditMain
        = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Редактировать"));
    aEditMain->setToolTip(QStringLiteral("Свойства"));
    aClearMain = tools->addAction(style()->standardIcon(QStyle::SP_DialogResetButton), QStringLiteral("Редактировать"));
    aClearMain->setToolTip(QStringLiteral("Свойства"));
    StringGrid1 = newGrid(gb1, {QString()});
    StringGrid1->horizontalHeader()->hide();
    // The general conditions take one fixed row, whose text refreshMain replaces.
    StringGrid1->setRowCount(1);
    gb1->layout()->addWidget(StringGrid1);

    QGroupBox* gb3 = boxWithBar(upper, QStringLiteral("Группировка: "), tools);
    aAddGrp = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Добавить"));
    aDelGrp = tools->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"));
    aUpGrp = tools->addAction(style()->standardIcon(QStyle::SP_ArrowUp), QString());
    aDownGrp = tools->addAction(style()->standardIcon(QStyle::SP_ArrowDown), QString());
    DBGrid1 = newGrid(gb3, {QStringLiteral("Параметр")});
    gb3->layout()->addWidget(DBGrid1);

    QGroupBox* gb4 = boxWithBar(upper, QStringLiteral("Агрегаты: "), tools);
    aAddAgg = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Добавить"));
    aAddAgg->setToolTip(QStringLiteral("Добавить"));
    aDelAgg = tools->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"));
    DBGrid2 = newGrid(gb4, {QStringLiteral("Параметр"), QStringLiteral("Функция")});
    gb4->layout()->addWidget(DBGrid2);

    QGroupBox* gb2 = boxWithBar(split, QStringLiteral("Дополнительные условия: "), tools);
    aNew = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Новый"));
    aEdit = tools->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Свойства"));
    aCopy = tools->addAction(style()->standardIcon(QStyle::SP_FileLinkIcon), QStringLiteral("Копировать"));
    aDel = tools->addAction(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"));
    DrawGrid1 = newGrid(gb2, {QString(), QString(), QStringLiteral("Условия")});
    DrawGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    DrawGrid1->setColumnWidth(0, 10);
    DrawGrid1->setColumnWidth(1, 30);
    gb2->layout()->addWidget(DrawGrid1);

    const RegKey key(QString::fromLatin1(kRegRoot) + QStringLiteral("TUFForm"));
    if (key.hasValue(QStringLiteral("Panel1Height")))
        split->setSizes({int(key.value(QStringLiteral("Panel1Height")).toInt()), 300});
    // Both widths must be present, since they are applied together with 200 for the middle pane.
    // Stored values 250 and 150 give {250, 200, 150}, which the splitter scales to the space it
    // has.
    if (key.hasValue(QStringLiteral("GroupBox3Width")) && key.hasValue(QStringLiteral("GroupBox4Width")))
        upper->setSizes({int(key.value(QStringLiteral("GroupBox3Width")).toInt()), 200,
            int(key.value(QStringLiteral("GroupBox4Width")).toInt())});
    layout->addWidget(split, 1);
    return page;
}

void TUFForm::buildResultPage()
{
    auto* layout = new QVBoxLayout(tsDataPg);
    layout->setContentsMargins(0, 0, 0, 0);
    fFltTree1 = new TfFltTree(tsDataPg);
    layout->addWidget(fFltTree1);
    fFltTree1->fArc1->setDataSet(&cdsData);
    // The tree asks for a run through this callback; the flag tells RunSearch whether to add the
    // conditions of the tree's node.
    fFltTree1->OnRunSearch = [this](bool nodeFlag) { ActionGuard::run([this, nodeFlag] { RunSearch(nodeFlag); }); };
    // The result page stays disabled until a first run ends; both run methods enable it through
    // their scope guards.
    tsDataPg->setEnabled(false);
}

void TUFForm::wire()
{
    // Wraps a slot in ActionGuard so that an exception does not escape into Qt's event loop.
    // SaveFilter is connected without it because it guards its own body.
    const auto guarded = [](auto fn) { return [fn] { ActionGuard::run(fn); }; };
    connect(BitBtn1, &QPushButton::clicked, this, [this] { SaveFilter(); });
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(SpeedButton2, &QToolButton::clicked, this, guarded([this] { Find(); }));
    connect(aLoad, &QAction::triggered, this, guarded([this] { loadFromFileAsked(); }));
    connect(aSave, &QAction::triggered, this, guarded([this] { saveToFileAsked(); }));
    connect(aEditMain, &QAction::triggered, this, guarded([this] { EditMainConds(); }));
    connect(aClearMain, &QAction::triggered, this, guarded([this] { ClearMainConds(); }));
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, guarded([this] { EditMainConds(); }));
    connect(aAddGrp, &QAction::triggered, this, guarded([this] { AddGrp(); }));
    connect(aDelGrp, &QAction::triggered, this, guarded([this] { DeleteGrp(); }));
    connect(aUpGrp, &QAction::triggered, this, guarded([this] { MoveGrp(-1); }));
    connect(aDownGrp, &QAction::triggered, this, guarded([this] { MoveGrp(1); }));
    connect(aAddAgg, &QAction::triggered, this, guarded([this] { AddAgg(); }));
    connect(aDelAgg, &QAction::triggered, this, guarded([this] { DeleteAgg(); }));
    connect(aNew, &QAction::triggered, this, guarded([this] { EditCondGroup(true, false); }));
    connect(aEdit, &QAction::triggered, this, guarded([this] { EditCondGroup(false, false); }));
    connect(aCopy, &QAction::triggered, this, guarded([this] { EditCondGroup(false, true); }));
    connect(aDel, &QAction::triggered, this, guarded([this] { DeleteCondGroup(); }));
    connect(DrawGrid1, &QTableWidget::cellDoubleClicked, this, guarded([this] { EditCondGroup(false, false); }));
    connect(DrawGrid1, &QTableWidget::cellClicked, this, [this] { updateGroupActions(); });
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this] { updateLevelActions(); });
    connect(DBGrid2, &QTableWidget::currentCellChanged, this, [this] { updateLevelActions(); });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { ChangeBusiness(id); }); });
    updateGroupActions();
    updateLevelActions();
}

// ---- business ------------------------------------------------------------------

QVariant TUFForm::business() const
{
    // Normalises the selector's value: null, 0 and -1 come back as a null QVariant and 7 as 7, so
    // callers need only test isNull.
    const QVariant id = fBsnSelector1->GetBsnID();
    return isNullish(id) || id.toInt() <= 0 ? QVariant() : QVariant(id.toInt());
}

void TUFForm::requireBusiness() const
{
    if (business().isNull())
        throw UserError(QStringLiteral("Не выбран бизнес"));
}

// Sets the shared selector and then loads the names for one task. Without force, a null or
// unchanged business does nothing; with force the names are loaded even for the same business,
// which a newly made task needs.
void TUFForm::ApplyBusiness(const QVariant& business, bool force, TTaskMasterClass& task)
{
    const QVariant current = fBsnSelector1->GetBsnID();
    if (!force && (isNullish(business) || business == current))
        return;
    fBsnSelector1->SetBsnID(isNullish(business) ? QVariant(-1) : business);
    // The business is read back from the selector, so the -1 set for a null value reaches the
    // server object as null.
    m_server.loadExtNames(this->business(), task);
}

void TUFForm::ChangeBusiness(const QVariant& business)
{
    // Each task holds its own names, so the groups, the scratch and the general task are all
    // reloaded, even though the selector is the same one each time.
    for (Group& g : m_groups)
        ApplyBusiness(business, true, *g.task);
    ApplyBusiness(business, true, *m_scratch);
    ApplyBusiness(business, true, *m_main);
    // Group texts are cached, so they are built again once the tasks have the new names; the
    // general text is computed afresh by refreshMain.
    for (int i = 0; i < int(m_groups.size()); ++i)
        m_groups[size_t(i)].text = CondGroupText(*m_groups[size_t(i)].task);
    refreshMain();
    refreshGroups();
    fFltTree1->fArc1->SetBusiness(this->business());
}

// ---- reading a filter ------------------------------------------------------------

void TUFForm::LoadFilter(int filterId)
{
    m_groups.clear();
    // The id is stored before the reads because readConditions and readLevels take it from the
    // member; -1 means a new filter with nothing to read.
    m_filterId = filterId;
    try {
        if (filterId == -1) {
            setWindowTitle(QStringLiteral("Создание фильтра"));
            m_name.clear();
            edName->clear();
        } else {
            DataPacket head;
            try {
                head = m_server.read(QStringLiteral("dsFltProp"), {{QStringLiteral("@id_Filter"), filterId}});
            } catch (const std::exception& e) {
                throw UserError(QStringLiteral("Ошибка при чтении фильтра ") + ActionGuard::errorText(e));
            }
            // An empty answer counts as an error, so the cell calls on row 0 below have a row to
            // read.
            if (head.rows.isEmpty())
                throw UserError(QStringLiteral("Ошибка при чтении фильтра ") + QStringLiteral("Фильтр не найден"));
            m_name = cell(head, 0, "Name").toString();
            setWindowTitle(m_name);
            edName->setText(m_name);
            // The business goes in before the conditions, since readConditions applies the
            // selector's business to each group task it makes.
            ApplyBusiness(idOrNull(cell(head, 0, "id_business")), true, *m_main);
            readConditions();
        }
        // Levels are read last because fillLevel looks their members up in m_main, which needs its
        // model and names by then.
        readLevels();
    } catch (...) {
        // On failure the two condition grids are redrawn to match what was loaded so far, and the
        // exception goes on to the caller.
        refreshMain();
        refreshGroups();
        throw;
    }
    refreshMain();
    refreshGroups();
    refreshLevels();
    refreshAggs();
}

void TUFForm::readConditions()
{
    const QVariantHash params{{QStringLiteral("@id_Filter"), m_filterId}};
    // Two packets work together: dsCondList names the groups, and dsCond holds the conditions of
    // all of them, told apart by CondNum. For group 1, loadGroup walks dsCond and takes the rows
    // whose CondNum is 1.
    const DataPacket conds = m_server.read(QStringLiteral("dsCond"), params);
    const DataPacket list = m_server.read(QStringLiteral("dsCondList"), params);
    QStringList skipped;
    const auto loadGroup = [&](TTaskMasterClass& task, int group) {
        task.ClearConds();
        for (int r = 0; r < conds.rows.size(); ++r) {
            if (cell(conds, r, "CondNum").toInt() != group)
                continue;
            // A condition that cannot be added is noted and left out, so one stale row does not
            // stop the whole filter from loading.
            if (!AddCondFromRow(task, conds, r))
                skipped << describeCond(group, cell(conds, r, "id_Rel"), cell(conds, r, "id_Obj"),
                    cell(conds, r, "id_Prop"), cell(conds, r, "CondCode").toInt(), cell(conds, r, "Par1").toString());
        }
    };
    m_main->ClearConds();
    for (int r = 0; r < list.rows.size(); ++r) {
        const int group = cell(list, r, "CondNum").toInt();
        // Number -1 marks the general conditions, which fill m_main instead of making a group.
        if (group == -1) {
            loadGroup(*m_main, -1);
            continue;
        }
        auto task = newTask();
        ApplyBusiness(business(), true, *task);
        loadGroup(*task, group);
        // A group left without conditions is not shown, and SaveFilter would refuse it. Later
        // groups move up by one position.
        if (task->CondCount() == 0)
            continue;
        const QString text = CondGroupText(*task);
        m_groups.push_back({text, std::move(task)});
    }
    reportSkipped(skipped);
}

void TUFForm::readLevels()
{
    m_levels.clear();
    m_aggs.clear();
    if (m_filterId == -1)
        return;
    const QVariantHash params{{QStringLiteral("@id_Filter"), m_filterId}};
    const DataPacket grp = m_server.read(QStringLiteral("dsGrp"), params);
    for (int r = 0; r < grp.rows.size(); ++r) {
        // The text and kind start empty and are filled from the model by fillLevel; the last
        // member is the aggregate code, which a grouping level does not use.
        Level level{idOrNull(cell(grp, r, "id_Rel")), idOrNull(cell(grp, r, "id_Obj")),
            idOrNull(cell(grp, r, "id_Prop")), {}, 0, 0};
        fillLevel(level);
        m_levels << level;
    }
    const DataPacket aggs = m_server.read(QStringLiteral("dsAggs"), params);
    for (int r = 0; r < aggs.rows.size(); ++r) {
        // Aggregate rows carry no object id; fillLevel supplies it from the property found.
        Level agg{idOrNull(cell(aggs, r, "id_Rel")), {}, idOrNull(cell(aggs, r, "id_Prop")), {}, 0,
            cell(aggs, r, "AggCode").toInt()};
        fillLevel(agg);
        m_aggs << agg;
    }
}

void TUFForm::fillLevel(Level& level) const
{
    // With a property id the member is looked up as a property, otherwise as an object, within the
    // same relation. If nothing is found, the level keeps its ids but has an empty text and its
    // earlier kind.
    const TUFDBObj* member = level.propId.isNull()
        ? static_cast<const TUFDBObj*>(m_main->FindObj(level.objId, level.relId))
        : static_cast<const TUFDBObj*>(m_main->FindProp(level.propId, level.relId));
    if (!member)
        return;
    level.text = member->GetFullName();
    level.kind = member->Kind;
    level.objId = member->GetObjID();
}

void TUFForm::reportSkipped(const QStringList& skipped)
{
    // Both loaders call this unconditionally, so an empty list must stay silent.
    if (skipped.isEmpty())
        return;
    DialogService::ask({QMessageBox::Warning, QStringLiteral("Загрузка фильтра"),
                           QStringLiteral("Условия, которых нет в модели поиска, пропущены:\r\n")
                               + skipped.join(QStringLiteral("\r\n"))},
        this);
}

// ---- saving --------------------------------------------------------------------

bool TUFForm::SaveFilter()
{
    // The result turns true only at the very end, so a missing name, a refused check or a failed
    // server call gives false, which CanClose uses to keep the window open.
    bool saved = false;
    ActionGuard::run([this, &saved] {
        requireBusiness();
        const QString name = edName->text().trimmed();
        if (name.isEmpty()) {
            DialogService::ask(
                {QMessageBox::Critical, kMissingCaption, QStringLiteral("Не введено название фильтра")}, this);
            edName->setFocus();
            return;
        }
        // One group without conditions is enough to refuse the save, even when general conditions
        // exist. With no groups, m_main must hold at least one condition.
        const bool emptyGroup
            = std::any_of(m_groups.begin(), m_groups.end(), [](const Group& g) { return g.task->CondCount() == 0; });
        if ((m_groups.empty() && m_main->CondCount() == 0) || emptyGroup) {
            DialogService::ask(
                {QMessageBox::Critical, kMissingCaption, QStringLiteral("Не заданы условия поиска")}, this);
            return;
        }
        // A new filter gets its id inside the transaction, and writeFilter needs it there. If a
        // later call fails, the old value returns, so a filter that was -1 is added again on the
        // next attempt.
        const int idBefore = m_filterId;
        try {
            ServerTransaction trans(m_server.connection());
            QVariantList args;
            if (m_filterId == -1) {
                args = {name, m_modelId, business()};
                const QVariant id = m_server.call(QStringLiteral("FLT_FilterAdd"), args);
                checkResult(id);
                m_filterId = id.toInt();
            } else {
                args = {m_filterId};
                // An existing filter goes through FilterClear first, because writeFilter sends the
                // complete set of levels, aggregates and conditions and not the differences.
                checkResult(m_server.call(QStringLiteral("FilterClear"), args));
                args = {m_filterId, name, business()};
                checkResult(m_server.call(QStringLiteral("FLT_FilterEdit"), args));
            }
            writeFilter();
            // The commit is reached only when no call above has thrown.
            trans.commit();
        } catch (const std::exception& e) {
            m_filterId = idBefore;
            ActionGuard::reportError(e);
            return;
        }
        // The form's state changes after the commit, so a failed save still counts as modified.
        m_modified = false;
        m_name = name;
        setWindowTitle(name);
        saved = true;
        // The event is posted, so the receiver handles it later from the event loop, and Qt takes
        // ownership of the event object.
        if (m_notify)
            QCoreApplication::postEvent(m_notify, new WindowMessageEvent(WM_FILTERSAVED, m_filterId, 0));
    });
    return saved;
}

void TUFForm::writeFilter()
{
    // Levels are sent in list order, the order MoveGrp lets the user change.
    for (const Level& level : m_levels) {
        QVariantList args{m_filterId, level.relId, level.objId, level.propId};
        checkResult(m_server.call(QStringLiteral("FLT_GroupAdd"), args));
    }
    for (const Level& agg : m_aggs) {
        QVariantList args{m_filterId, agg.relId, agg.propId, agg.aggCode};
        checkResult(m_server.call(QStringLiteral("FLT_AggAdd"), args));
    }
    const auto writeConds = [this](const TTaskMasterClass& task, int group) {
        for (int i = 0; i < task.CondCount(); ++i) {
            const TFilterData& c = *task.GetCond(i);
            const TUFDBObj* m = c.GetMember();
            QVariantList args{
                m_filterId, m->GetObjID(), m->GetPropID(), m->GetRelID(), c.CondCode, c.Par1, c.GetPar2(), group};
            checkResult(m_server.call(QStringLiteral("FLT_CondAdd2"), args));
        }
    };
    // General conditions go under number -1 and groups under their present position. Groups loaded
    // as 0 and 2 are therefore written as 0 and 1.
    writeConds(*m_main, -1);
    for (int k = 0; k < int(m_groups.size()); ++k)
        writeConds(*m_groups[size_t(k)].task, k);
}

// ---- closing -------------------------------------------------------------------

bool TUFForm::CanClose()
{
    // The name edit does not set the modified flag, so a changed name is detected here by
    // comparison with the last loaded or saved one.
    if (!m_modified && edName->text().trimmed() == m_name)
        return true;
    const auto answer = DialogService::ask(
        {QMessageBox::Question, QStringLiteral("Данные не были сохранены"), QStringLiteral("Сохранить фильтр?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel},
        this);
    // Choosing to save closes the window only if the save succeeds; Cancel falls through to the
    // comparison below and gives false.
    if (answer == QMessageBox::Yes)
        return SaveFilter();
    return answer == QMessageBox::No;
}

void TUFForm::closeEvent(QCloseEvent* event)
{
    if (CanClose()) {
        RegKey key(QString::fromLatin1(kRegRoot) + QStringLiteral("TUFForm"));
        // The sizes are stored only when the close goes ahead, under the names buildConditionsPage
        // reads. Pane 0 is the general conditions and pane 2 the aggregates; the middle width is
        // not kept.
        if (auto* split = findChild<QSplitter*>(QStringLiteral("Panel1")))
            key.setInteger(QStringLiteral("Panel1Height"), split->sizes().value(0));
        if (auto* upper = findChild<QSplitter*>(QStringLiteral("Panel1Boxes"))) {
            key.setInteger(QStringLiteral("GroupBox3Width"), upper->sizes().value(0));
            key.setInteger(QStringLiteral("GroupBox4Width"), upper->sizes().value(2));
        }
        event->accept();
    } else {
        event->ignore();
    }
}

// ---- conditions ----------------------------------------------------------------

void TUFForm::EditMainConds()
{
    if (business().isNull()) {
        DialogService::ask(
            {QMessageBox::Warning, QStringLiteral("Выберите бизнес"), QStringLiteral("Не выбран бизнес")}, this);
        return;
    }
    // Editing works on a copy in m_scratch, so m_main stays as it was when the dialog is cancelled
    // or throws.
    m_scratch->ClearConds();
    for (int i = 0; i < m_main->CondCount(); ++i)
        CopyCond(*m_scratch, *m_main->GetCond(i));
    // The last argument lets OK pass with an empty list, since general conditions are optional
    // when groups exist.
    if (EditConditions(m_server, m_modelId, m_userId, business(), m_picker, this, *m_scratch, false)) {
        setModified();
        m_main->ClearConds();
        for (int i = 0; i < m_scratch->CondCount(); ++i)
            CopyCond(*m_main, *m_scratch->GetCond(i));
        refreshMain();
    }
    updateGroupActions();
}

void TUFForm::ClearMainConds()
{
    if (!confirmDelete(QStringLiteral("Удалить условия?")))
        return;
    m_main->ClearConds();
    setModified();
    refreshMain();
}

// Serves three actions: new (true, false), edit (false, false) and copy (false, true). New and
// copy write into a fresh task that joins m_groups after OK, while edit writes back into the
// selected group's task.
void TUFForm::EditCondGroup(bool isNew, bool isCopy)
{
    if (business().isNull()) {
        DialogService::ask(
            {QMessageBox::Warning, QStringLiteral("Выберите бизнес"), QStringLiteral("Не выбран бизнес")}, this);
        return;
    }
    const int selected = currentGroup();
    // Edit and copy need a selected group as their source; a new group does not.
    if (!isNew && selected < 0)
        return;
    if (isNew && groupCount() >= kMaxGroups)
        return;
    m_scratch->ClearConds();
    std::unique_ptr<TTaskMasterClass> fresh;
    TTaskMasterClass* target = nullptr;
    if (isNew || isCopy) {
        fresh = newTask();
        // A fresh task has the model but not the names of the business, which the group's text may
        // need.
        m_server.loadExtNames(business(), *fresh);
        target = fresh.get();
    } else {
        target = m_groups[size_t(selected)].task.get();
    }
    // The scratch was cleared above, so a new group starts empty while edit and copy start from
    // the selected group's conditions.
    if (!isNew) {
        const TTaskMasterClass& source = *m_groups[size_t(selected)].task;
        for (int i = 0; i < source.CondCount(); ++i)
            CopyCond(*m_scratch, *source.GetCond(i));
    }
    // Here the dialog refuses an empty list, which keeps groups without conditions from arising
    // through editing.
    if (EditConditions(m_server, m_modelId, m_userId, business(), m_picker, this, *m_scratch, true)) {
        setModified();
        int row = selected;
        if (fresh) {
            // Moving the owner into the list leaves the task itself in place on the heap, so
            // target remains valid even if the vector reallocates.
            m_groups.push_back({QString(), std::move(fresh)});
            row = groupCount() - 1;
        }
        target->ClearConds();
        for (int i = 0; i < m_scratch->CondCount(); ++i)
            CopyCond(*target, *m_scratch->GetCond(i));
        // The cached text is rebuilt before refreshGroups, which only copies it into the grid.
        m_groups[size_t(row)].text = CondGroupText(*target);
        refreshGroups();
        setCurrentGroup(row);
    }
    updateGroupActions();
}

void TUFForm::DeleteCondGroup()
{
    const int selected = currentGroup();
    // The selection is tested first, so no question appears when there is nothing to delete.
    if (selected < 0 || !confirmDelete(QStringLiteral("Удалить условия?")))
        return;
    m_groups.erase(m_groups.begin() + selected);
    setModified();
    refreshGroups();
    updateGroupActions();
}

bool TUFForm::confirmDelete(const QString& text)
{
    // No is the default button, so pressing Enter at once deletes nothing.
    return DialogService::ask(
               {QMessageBox::Warning, kDeleteCaption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}, this)
        == QMessageBox::Yes;
}

int TUFForm::currentGroup() const
{
    // A grid row is used directly as an index into m_groups, so a current row outside the list, or
    // -1 for none, becomes -1.
    const int row = DrawGrid1->currentRow();
    return row >= 0 && row < groupCount() ? row : -1;
}

void TUFForm::setCurrentGroup(int i)
{
    DrawGrid1->setCurrentCell(i, 2);
    updateGroupActions();
}

void TUFForm::refreshMain()
{
    setCell(StringGrid1, 0, 0, CondGroupText(*m_main));
    StringGrid1->resizeRowsToContents();
}

void TUFForm::refreshGroups()
{
    DrawGrid1->setRowCount(groupCount());
    DrawGrid1->horizontalHeader()->setVisible(groupCount() > 0);
    for (int i = 0; i < groupCount(); ++i) {
        setCell(DrawGrid1, i, 1, QString::number(i + 1));
        setCell(DrawGrid1, i, 2, m_groups[size_t(i)].text);
    }
    DrawGrid1->resizeRowsToContents();
    // Adds 5 pixels of space to each row. The heights were just reset to fit the contents, so the
    // extra does not grow with repeated refreshes.
    for (int i = 0; i < groupCount(); ++i)
        DrawGrid1->setRowHeight(i, DrawGrid1->rowHeight(i) + 5);
    // When groups exist but none is current, the first is selected, so edit, copy and delete have
    // something to act on.
    if (groupCount() > 0 && currentGroup() < 0)
        DrawGrid1->setCurrentCell(0, 2);
    updateGroupActions();
}

void TUFForm::updateGroupActions()
{
    const bool any = groupCount() > 0;
    aEdit->setEnabled(any);
    aCopy->setEnabled(any);
    aDel->setEnabled(any);
    aNew->setEnabled(groupCount() < kMaxGroups);
}

// ---- grouping levels and aggregates ----------------------------------------------

void TUFForm::AddGrp()
{
    FltPropChoice choice;
    if (SelectFltProp(m_server, m_modelId, m_userId, {true, true, true, true}, this, business(), choice))
        AddGrpMember(choice.relId, choice.objId, choice.propId);
}

void TUFForm::AddGrpMember(const QVariant& relId, const QVariant& objId, const QVariant& propId)
{
    // Two nulls count as equal and a null differs from a number: a level with no property matches
    // another with none, but not one with property 5.
    const auto same = [](const QVariant& a, const QVariant& b) {
        return isNullish(a) ? isNullish(b) : !isNullish(b) && a.toInt() == b.toInt();
    };
    for (const Level& level : m_levels)
        if (same(level.relId, relId) && same(level.objId, objId) && same(level.propId, propId)) {
            DialogService::ask(
                {QMessageBox::Warning, QStringLiteral("Этот параметр уже выбран"),
                    QStringLiteral("Этот параметр уже выбран. Нельзя выбрать один и тот же параметр дважды")},
                this);
            return;
        }
    Level level{idOrNull(relId), idOrNull(objId), idOrNull(propId), {}, 0, 0};
    // The name is resolved before the level is stored, since refreshLevels only copies the text it
    // finds there.
    fillLevel(level);
    m_levels << level;
    setModified();
    refreshLevels();
    DBGrid1->setCurrentCell(int(m_levels.size()) - 1, 0);
}

// Shared by levels and aggregates. It checks the row, asks, removes the entry and marks the
// change; redrawing is left to the caller, which knows the grid.
bool TUFForm::removeCurrent(QList<Level>& rows, const QTableWidget* grid)
{
    const int row = grid->currentRow();
    if (row < 0 || row >= rows.size() || !confirmDelete(QStringLiteral("Удалить параметр \"%1\"?").arg(rows[row].text)))
        return false;
    rows.removeAt(row);
    setModified();
    return true;
}

void TUFForm::DeleteGrp()
{
    if (removeCurrent(m_levels, DBGrid1))
        refreshLevels();
}

// Moving a level changes the tree's order: a change to save.
void TUFForm::MoveGrp(int by)
{
    const int row = DBGrid1->currentRow();
    // With row 2 and a step of -1 the level changes places with row 1. Moving row 0 up gives -1
    // and moving the last row down gives the list's size, and both return without a change.
    const int other = row + by;
    if (row < 0 || other < 0 || other >= m_levels.size())
        return;
    m_levels.swapItemsAt(row, other);
    fillLevel(m_levels[row]);
    fillLevel(m_levels[other]);
    setModified();
    refreshLevels();
    // The selection follows the moved level, so repeated clicks carry the same one further.
    DBGrid1->setCurrentCell(other, 0);
}

void TUFForm::AddAgg()
{
    FltPropChoice choice;
    if (SelectFltProp(m_server, m_modelId, m_userId, {false, false, true, true}, this, business(), choice))
        AddAggMember(choice.relId, choice.propId);
}

void TUFForm::AddAggMember(const QVariant& relId, const QVariant& propId)
{
    Level agg{idOrNull(relId), {}, idOrNull(propId), {}, 0, AggSum};
    fillLevel(agg);
    // The kind is known only after fillLevel, so the function is chosen here: a date starts with
    // the minimum because aggCodesFor offers it no sum, and other kinds start with the sum.
    agg.aggCode = agg.kind == KindDate ? AggMin : AggSum;
    m_aggs << agg;
    setModified();
    refreshAggs();
    DBGrid2->setCurrentCell(int(m_aggs.size()) - 1, 0);
}

void TUFForm::DeleteAgg()
{
    if (removeCurrent(m_aggs, DBGrid2))
        refreshAggs();
}

// Another function is another result: a change to save.
void TUFForm::SetAggCode(int row, int aggCode)
{
    // An unchanged code returns early and so does not mark the filter as modified; a code not
    // offered for the property's kind is refused as well.
    if (row < 0 || row >= m_aggs.size() || m_aggs[row].aggCode == aggCode
        || !aggCodesFor(m_aggs[row].kind).contains(aggCode))
        return;
    m_aggs[row].aggCode = aggCode;
    setModified();
    // Setting the index from code does not emit activated, so this does not call back into
    // SetAggCode.
    if (auto* combo = qobject_cast<QComboBox*>(DBGrid2->cellWidget(row, 1)))
        combo->setCurrentIndex(combo->findData(aggCode));
}

void TUFForm::refreshLevels()
{
    DBGrid1->setRowCount(int(m_levels.size()));
    for (int i = 0; i < m_levels.size(); ++i)
        setCell(DBGrid1, i, 0, m_levels[i].text);
    updateLevelActions();
}

void TUFForm::refreshAggs()
{
    DBGrid2->setRowCount(int(m_aggs.size()));
    for (int i = 0; i < m_aggs.size(); ++i) {
        setCell(DBGrid2, i, 0, m_aggs[i].text);
        // The selectors are made anew on each refresh, since both the choice of functions and the
        // captured row number depend on the entry now in that row. After deleting row 0, the
        // former row 1 must report 0. The grid disposes of the widget it replaces.
        auto* combo = new QComboBox(DBGrid2);
        for (int code : aggCodesFor(m_aggs[i].kind))
            combo->addItem(aggNames().value(code), code);
        // The code is stored as item data because the list index differs from it when a date
        // offers fewer functions.
        combo->setCurrentIndex(combo->findData(m_aggs[i].aggCode));
        connect(combo, &QComboBox::activated, this, [this, combo, i] { SetAggCode(i, combo->currentData().toInt()); });
        DBGrid2->setCellWidget(i, 1, combo);
    }
    updateLevelActions();
}

void TUFForm::updateLevelActions()
{
    const int row = DBGrid1->currentRow();
    aDelGrp->setEnabled(!m_levels.isEmpty());
    aUpGrp->setEnabled(row > 0);
    // The last level cannot move down: with 3 levels, rows 0 and 1 enable the action and row 2
    // does not.
    aDownGrp->setEnabled(row >= 0 && row < m_levels.size() - 1);
    aDelAgg->setEnabled(!m_aggs.isEmpty());
}

// ---- the ".fds" file -------------------------------------------------------------

void TUFForm::saveToFileAsked()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QDir::homePath(), kFdsFilter);
    // The extension is added only when the name has none: "a" becomes "a.fds", while "a.txt" is
    // kept.
    if (!path.isEmpty())
        SaveToFile(QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".fds") : path);
}

void TUFForm::loadFromFileAsked()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), QDir::homePath(), kFdsFilter);
    if (!path.isEmpty())
        LoadFromFile(path);
}

void TUFForm::SaveToFile(const QString& path)
{
    FdsContent content;
    // A missing business is written as -1. The file carries the business and the conditions; the
    // name, levels and aggregates are not put into it.
    content.business = business().isNull() ? -1 : business().toInt();
    content.general = FdsCondsOf(*m_main);
    for (const Group& g : m_groups)
        content.groups << FdsCondsOf(*g.task);
    QFile::remove(path);
    SaveFdsFile(path, content);
}

void TUFForm::LoadFromFile(const QString& path)
{
    // The file is read in full before the present conditions are cleared, so one that cannot be
    // read leaves them as they were.
    const FdsContent content = LoadFdsFile(path);
    m_groups.clear();
    m_main->ClearConds();
    QStringList skipped;
    const auto addConds = [&skipped](TTaskMasterClass& task, const QList<FdsCond>& conds, int group) {
        for (const FdsCond& c : conds)
            if (!AddCond(task, idOfText(c.idProp), idOfText(c.idObj), c.par2, c.par1, c.code, idOfText(c.idRel)))
                skipped << describeCond(
                    group, idOfText(c.idRel), idOfText(c.idObj), idOfText(c.idProp), c.code, c.par1);
    };
    try {
        const QList<TBsnObj> mine = GetBusinessSource() ? GetBusinessSource()->userBusinesses() : QList<TBsnObj>();
        // The file's business is taken over only if it is among the user's own; without a business
        // source the list is empty and the selector goes to -1.
        const bool known = std::any_of(mine.begin(), mine.end(),
            [&](const TBsnObj& b) { return !b.ID.isNull() && b.ID.toInt() == content.business; });
        fBsnSelector1->SetBsnID(known ? QVariant(content.business) : QVariant(-1));
        ApplyBusiness(business(), true, *m_main);
        addConds(*m_main, content.general, -1);
        for (int k = 0; k < content.groups.size(); ++k) {
            auto task = newTask();
            // Each group's task needs the names of the business just selected before its
            // conditions are added and its text is built.
            ApplyBusiness(business(), true, *task);
            addConds(*task, content.groups[k], k);
            // A group whose conditions were all skipped, or that had none, is dropped, though the
            // skipped ones are still reported under their number in the file.
            if (task->CondCount() == 0)
                continue;
            const QString text = CondGroupText(*task);
            m_groups.push_back({text, std::move(task)});
        }
    } catch (...) {
        refreshMain();
        refreshGroups();
        throw;
    }
    refreshMain();
    refreshGroups();
    reportSkipped(skipped);
}

// ---- runs ------------------------------------------------------------------------

void TUFForm::Find()
{
    fFltTree1->fArc1->SetBusiness(business());
    // Rows of the previous search are closed first, so a grouped run does not show them beside the
    // new tree.
    cdsData.close();
    // One level or one aggregate is enough for the grouped run; without either, the tree is hidden
    // and the rows are opened directly.
    const bool grouped = !m_levels.isEmpty() || !m_aggs.isEmpty();
    fFltTree1->setTreeVisible(grouped);
    if (grouped)
        RunGroupedSearch();
    else
        RunSearch(false);
}

SearchTasks TUFForm::searchTasks() const
{
    // The tasks are borrowed as raw pointers from m_main and m_groups, so the result must be used
    // before those change. Both run methods compose their request from it at once.
    SearchTasks tasks;
    tasks.main = m_main.get();
    for (const Group& g : m_groups)
        tasks.groups << g.task.get();
    for (const Level& level : m_levels)
        tasks.levels << SearchLevel{
            level.relId.toInt(), level.propId.isNull() ? std::nullopt : std::optional<int>(level.propId.toInt())};
    for (const Level& agg : m_aggs)
        tasks.aggs << SearchAgg{agg.relId.toInt(), agg.propId.toInt(), agg.aggCode};
    return tasks;
}

void TUFForm::RunSearch(bool nodeFlag)
{
    // Checked before anything is disabled, so a missing business leaves the page and the button as
    // they were.
    requireBusiness();
    WaitCursor wait;
    SpeedButton2->setEnabled(false);
    // The guard runs on exceptions too; without it a failed search would leave the search button
    // disabled.
    const auto restore = qScopeGuard([this] {
        tsDataPg->setEnabled(true);
        SpeedButton2->setEnabled(true);
    });
    // The request is composed before the data set is closed, so if composing throws, the rows
    // already shown stay open.
    const SearchRequest request
        = ComposeTaskSearch(searchTasks(), SearchRun::List, nodeFlag ? fFltTree1->AddNodeConds() : QList<NodeCond>());
    cdsData.close();
    OpenSearch(cdsData, *m_server.source(), SearchRun::List, request, business(), m_userId);
    // The page is switched only after the rows have opened, so an error leaves the user on the
    // current tab.
    PageControl1->setCurrentWidget(tsDataPg);
}

void TUFForm::RunGroupedSearch()
{
    requireBusiness();
    WaitCursor wait;
    const auto restore = qScopeGuard([this] { tsDataPg->setEnabled(true); });
    QList<FltTreeAgg> columns;
    // The columns follow the order of m_aggs, the same order in which searchTasks passes the
    // aggregates to the request.
    for (const Level& agg : m_aggs)
        columns << FltTreeAgg{agg.text, agg.aggCode};
    const SearchRequest request = ComposeTaskSearch(searchTasks(), SearchRun::Tree);
    cdsGetDataTree.close();
    OpenSearch(cdsGetDataTree, *m_server.source(), SearchRun::Tree, request, business(), m_userId);
    // The level count goes along with the rows, as the data set is passed without the m_levels
    // list it was grouped by.
    fFltTree1->ShowSummary(columns, int(m_levels.size()), cdsGetDataTree);
    PageControl1->setCurrentWidget(tsDataPg);
}

} // namespace qrt::client
