/*
 * Runs the operations journal: reads operations from the server into a client dataset, shows them
 * in a grid and carries out the user's actions. The constructor builds menus, then controls, then
 * actions, since later stages use objects of earlier ones. Refreshes and filter changes end in
 * RefreshArc, which re-reads the dataset, while RefreshRows replaces the rows of given operations.
 * m_rules decides which actions are enabled, FBusy marks a running bulk action, and FIDList holds
 * ids waiting for a row refresh. A host may swap in its own dataset, and some steps then apply to
 * the built-in m_cds alone.
 */
#include "frArc.h"

#include "ActionGuard.h"
#include "ArcBudgetMenu.h"
#include "ArcColumns.h"
#include "ArcConstants.h"
#include "ArcEditors.h"
#include "ArcFilters.h"
#include "ArcMessages.h"
#include "ArcReports.h"
#include "ClientConfig.h"
#include "Clock.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GridFilter.h"
#include "GridFrozenColumns.h"
#include "GridLayout.h"
#include "JournalRights.h"
#include "OperBuffers.h"
#include "PrgForm.h"
#include "RateMenu.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "uArcAnaliz.h"
#include "uArcProp.h"
#include "uBuffSelector.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uValueList.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Serves as the object name and as part of the registry keys for the layout and the panel width,
// so changing it loses what users have saved.
constexpr const char* kClassName = "TfArc";
// The most characters "dsArcBy_Ones" takes in its id list ("@id_OperList S1000").
constexpr qsizetype kOperListChars = 1000;

// The kinds an operation of the journal may be corrected as, and copied as.
bool correctable(int kind)
{
    // The same test also gates taking an operation into processing and giving it up (aGetMi,
    // aCancelSeted), so a kind added here widens those actions too.
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 101 || kind == 102 || kind == 103 || kind == 201;
}

// Kind 0 is the empty operation: it can be copied but has nothing to correct.
bool copyable(int kind)
{
    return kind == 0 || correctable(kind);
}

// Without a data module the answer is 0, and that 0, not null, goes to the server as the user
// parameter.
int userId()
{
    TDM* dm = TDM::instance();
    return dm ? dm->userId() : 0;
}

QDateTime dayStart(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

QDateTime dayEnd(const QDate& d)
{
    return QDateTime(d, QTime(23, 59, 59, 999));
}

// InstantPopup opens the menu on a plain click, since the button has no action of its own. The
// button does not take ownership of the menu, which stays with the parent it was created with.
QToolButton* menuButton(const QString& caption, QMenu* menu, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(caption);
    b->setMenu(menu);
    b->setPopupMode(QToolButton::InstantPopup);
    return b;
}

} // namespace

// Leaves the journal built but unread. filterChanged does nothing while m_cds is closed, so the
// first read has to come from a call to RefreshArc, directly or through ApplyOperFilter.
TfArc::TfArc(QWidget* parent, const QString& hostName)
    : QWidget(parent)
    , m_hostName(hostName)
{
    setObjectName(QString::fromLatin1(kClassName));
    // With no data module the datasets keep no source; applyExtDataTitles tests for this before it
    // reads.
    if (TDM* dm = TDM::instance()) {
        m_cds.setSource(&dm->caSource());
        m_ones.setSource(&dm->caSource());
        m_extDict.setSource(&dm->caSource());
    }
    m_cds.setProviderName(QStringLiteral("dsArc2"));
    // RefreshRows, DeleteOperRows and ClearOperVisa edit rows locally to mirror what the server
    // has already done, so there is nothing to log for sending back.
    m_cds.setLogChanges(false);
    m_ones.setProviderName(QStringLiteral("dsArcBy_Ones"));
    m_extDict.setProviderName(QStringLiteral("dsExtDataDict"));
    // m_ds is the dataset on view. setDataSet may point it at a host's dataset, and comparing it
    // with &m_cds tells the two cases apart throughout the class.
    m_ds = &m_cds;
    AddArcCalcFields(m_cds);
    // Has to follow the assignment of m_ds, because it connects to the signals of that dataset.
    watchSearchTexts();

    buildMenus();
    buildControls();
    buildActions();

    const bool multiFilter = Switches().FIsMegaFlt;
    // The column filter bar and the single text box are alternatives: the switch shows one and
    // hides the other.
    ToolBar2->setVisible(!multiFilter);
    pnFlt->setVisible(multiFilter);
    dtFrom->setDate(Clock::today());
    dtTo->setDate(Clock::today());
    // Setting the dates above may have started the period timer; stopping it leaves no tick
    // pending after construction.
    m_periodTimer->stop();
    // Saved check marks are restored before UpdateFilterButtons paints the buttons, so their
    // colours match the restored state. Without a host name there is no key to read and the
    // defaults stay.
    if (!m_hostName.isEmpty())
        loadMenuMemory();
    SetShowExtData(false);
    UpdateFilterButtons();
    ApplySimpleMode();
    updateActions();
}

// Clears the three status texts the journal has set, then stores the panel width and the layout.
// Saving is wrapped in a catch because an exception that leaves a destructor ends the program.
TfArc::~TfArc()
{
    SetStatusText(QString(), 1);
    SetStatusText(QString(), 2);
    SetStatusText(QString(), 3);
    try {
        // The width is taken from the widget while it is visible; otherwise the value remembered
        // from the last time it was shown is saved.
        if (pnParam->isVisible())
            m_paramWidth = pnParam->width();
        SaveRegValue(m_paramWidth, QString::fromLatin1(kRegRoot) + QString::fromLatin1(kClassName),
            QStringLiteral("pnParamWidth"));
        SaveLayout();
    } catch (const std::exception& e) {
        ActionGuard::reportError(e);
    }
}

// --- building -------------------------------------------------------------

QAction* TfArc::addMenuItem(QMenu* menu, const QString& name, const QString& caption, bool checked, QActionGroup* group)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setCheckable(true);
    a->setChecked(checked);
    if (group)
        group->addAction(a);
    // triggered comes from a user's click and not from setChecked, so restoring marks in
    // loadMenuMemory does not run this handler.
    connect(a, &QAction::triggered, this, [this] { UpdateFilterButtons(); });
    // The key is also the registry value name used by SaveLayout, so renaming an item drops its
    // saved state and breaks lookups by the old name.
    m_items.insert(name, a);
    return a;
}

// The check marks given here are the neutral state: with them no row is left out by type, visa or
// handler. UpdateFilterButtons turns a button red when its menu departs from this state.
void TfArc::buildMenus()
{
    pmOperFilter = new QMenu(this);
    addMenuItem(pmOperFilter, QStringLiteral("miWH"), QStringLiteral("Складские операции"), true, nullptr);
    addMenuItem(pmOperFilter, QStringLiteral("miFin"), QStringLiteral("Финансовые операции"), true, nullptr);
    addMenuItem(pmOperFilter, QStringLiteral("miOffer"), QStringLiteral("Взаимозачетные операции"), true, nullptr);
    addMenuItem(pmOperFilter, QStringLiteral("miEmpty"), QStringLiteral("Пустые операции"), true, nullptr);
    addMenuItem(pmOperFilter, QStringLiteral("miRateCH"), QStringLiteral("Курсовые изменения"), true, nullptr);
    addMenuItem(pmOperFilter, QStringLiteral("miOper201"), QStringLiteral("Резервирования"), true, nullptr);
    pmOperFilter->addSeparator();
    addMenuItem(pmOperFilter, QStringLiteral("miMirr"), QStringLiteral("Дополнительные операции"), true, nullptr);

    pmViza = new QMenu(this);
    // An action group is exclusive by default, so checking one visa item clears the other two. The
    // same holds for the handler items below.
    auto* vizaGroup = new QActionGroup(pmViza);
    addMenuItem(pmViza, QStringLiteral("miViza"), QStringLiteral("Завизированные"), false, vizaGroup);
    addMenuItem(pmViza, QStringLiteral("miNonViza"), QStringLiteral("Незавизированные"), false, vizaGroup);
    addMenuItem(pmViza, QStringLiteral("miAll"), QStringLiteral("Все"), true, vizaGroup);

    pmUser = new QMenu(this);
    auto* userGroup = new QActionGroup(pmUser);
    addMenuItem(pmUser, QStringLiteral("miSelf"), QStringLiteral("Только свои"), false, userGroup);
    addMenuItem(pmUser, QStringLiteral("miNonUser"), QStringLiteral("Неназначеные"), false, userGroup);
    addMenuItem(pmUser, QStringLiteral("miSeted"), QStringLiteral("Назначенные"), false, userGroup);
    addMenuItem(pmUser, QStringLiteral("miAllUser"), QStringLiteral("Все операции"), true, userGroup);

    pmSetDate = new QMenu(this);
    // The position of a caption is the preset number that applyPeriod casts to ArcPeriod, so the
    // captions must keep the order of that enum.
    const QStringList& presets = ArcPeriodCaptions();
    for (int i = 0; i < presets.size(); ++i)
        connect(pmSetDate->addAction(presets[i]), &QAction::triggered, this, [this, i] { applyPeriod(i); });
}

void TfArc::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    pnDate = new QWidget(this);
    auto* date = new QHBoxLayout(pnDate);
    date->setContentsMargins(2, 2, 2, 2);
    dtFrom = new QDateEdit(pnDate);
    dtTo = new QDateEdit(pnDate);
    for (QDateEdit* e : {dtFrom, dtTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    date->addWidget(new QLabel(QStringLiteral("с"), pnDate));
    date->addWidget(dtFrom);
    date->addWidget(new QLabel(QStringLiteral("по"), pnDate));
    date->addWidget(dtTo);
    date->addWidget(menuButton(QStringLiteral("Дата"), pmSetDate, pnDate));
    btnOperFilter = menuButton(QStringLiteral("Тип операций"), pmOperFilter, pnDate);
    btnViza = menuButton(QStringLiteral("Визирование"), pmViza, pnDate);
    btnUser = menuButton(QStringLiteral("Обработчик"), pmUser, pnDate);
    // The button starts hidden, yet its menu still counts: applyTextFilter reads which of the
    // pmUser items is checked.
    btnUser->hide();
    date->addWidget(btnOperFilter);
    date->addWidget(btnViza);
    date->addWidget(btnUser);
    date->addStretch();
    layout->addWidget(pnDate);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(ToolBar1);

    ToolBar2 = new QToolBar(this);
    m_gridFilter = new TEhGridFilter(ToolBar2);
    ToolBar2->addWidget(m_gridFilter);
    layout->addWidget(ToolBar2);

    pnFlt = new QWidget(this);
    auto* flt = new QHBoxLayout(pnFlt);
    flt->setContentsMargins(2, 0, 2, 0);
    edFlt = new QLineEdit(pnFlt);
    edFlt->setClearButtonEnabled(true);
    flt->addWidget(new QLabel(QStringLiteral("Фильтр:"), pnFlt));
    flt->addWidget(edFlt);
    layout->addWidget(pnFlt);
    // A change of the text restarts this timer, so the filter runs once typing pauses for 220 ms.
    // Three letters typed 100 ms apart cause one pass, not three.
    m_fltTimer = new QTimer(this);
    m_fltTimer->setSingleShot(true);
    m_fltTimer->setInterval(220);
    connect(edFlt, &QLineEdit::textChanged, m_fltTimer, qOverload<>(&QTimer::start));
    // Both date editors share this timer, so changing the start and then the end of the period
    // leads to one re-read, 400 ms after the last change. Code that reads at once stops the timer
    // to avoid a second read.
    m_periodTimer = new QTimer(this);
    m_periodTimer->setSingleShot(true);
    m_periodTimer->setInterval(400);
    connect(m_periodTimer, &QTimer::timeout, this, [this] { filterChanged(); });
    for (QDateEdit* e : {dtFrom, dtTo})
        connect(e, &QDateEdit::dateChanged, m_periodTimer, qOverload<>(&QTimer::start));
    // The type and visa filters are parameters of the server query, so a click re-reads the
    // journal. The handler filter is matched on the client by applyTextFilter instead.
    for (QMenu* menu : {pmOperFilter, pmViza})
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                connect(a, &QAction::triggered, this, [this] { filterChanged(); });
    connect(m_fltTimer, &QTimer::timeout, this, [this] { ActionGuard::run([this] { applyTextFilter(); }); });

    m_grid = new DataGrid(this);
    m_grid->setMultiSelect(true);
    m_grid->setReadOnly(true);
    m_grid->setKeyField(QStringLiteral("id_Oper"));
    m_grid->setDataSet(m_ds);
    m_grid->setColumns(ArcColumns());
    m_grid->setFooterVisible(true);
    m_grid->setCellStyleHook(StyleArcCell);
    SetupGridEh(m_grid, true, true, true);
    // The call is repeated when the dataset, the business or the column settings change, to keep
    // the filter bar in step with the grid.
    m_gridFilter->SetDBGrid(m_grid);
    m_frozen = new GridFrozenColumns(m_grid);
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    // Must run before the grid is added: the panel then stands on the left and the grid has index
    // 1, which the stretch factor below relies on.
    buildParamPanel();
    Splitter1->addWidget(m_grid);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { onRowChanged(); });
    connect(m_grid->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        // FCurCol counts from one, with -1 for no column: a click on the third column (index 2)
        // stores 3, and its readers subtract one again.
        FCurCol = index.isValid() ? index.column() + 1 : -1;
        showCellValue();
    });
    connect(m_grid->model(), &QAbstractItemModel::modelReset, this, [this] { showSelectionSum(); });
    // A moved column is saved at once, so the order survives even when the window is not closed
    // normally.
    connect(m_grid->view()->horizontalHeader(), &QHeaderView::sectionMoved, this,
        [this] { ActionGuard::run([this] { SaveLayout(); }); });
    // Activating a row goes through the action instead of calling openRow, so the enabled rule of
    // aProperty holds here too.
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (QAction* a = action(QStringLiteral("aProperty")); a && a->isEnabled())
            a->trigger();
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const int widths[3] = {120, 400, 120};
    for (int i = 0; i < 3; ++i) {
        m_status[i] = new QLabel(StatusBar1);
        m_status[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(m_status[i]);
    }
    layout->addWidget(StatusBar1);

    mpGrid = new QMenu(this);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The column under the pointer is stored before the menu opens because aValList works on it.
    // When no column is found FCurCol becomes -1, and aValList then does nothing.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        int column = -1;
        int row = -1;
        GridEhMouseCell(m_grid->view(), pos, column, row);
        FCurCol = column >= 0 ? column + 1 : -1;
        updateActions();
        mpGrid->popup(m_grid->view()->viewport()->mapToGlobal(pos));
    });
}

// The panel holds the named-constants frame when its subsystem registered
// one; its width is kept per user.
void TfArc::buildParamPanel()
{
    pnParam = new QWidget(Splitter1);
    pnParam->setObjectName(QStringLiteral("pnParam"));
    auto* box = new QVBoxLayout(pnParam);
    box->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->addStretch();
    auto* close = new QPushButton(QStringLiteral("X"), pnParam);
    close->setObjectName(QStringLiteral("Button2"));
    close->setFixedWidth(close->fontMetrics().horizontalAdvance(u'X') * 3);
    connect(close, &QPushButton::clicked, this, [this] { showParamPanel(false); });
    top->addWidget(close);
    box->addLayout(top);
    // The maker may be unset or may return no frame. m_constantsBusiness then stays empty, which
    // disables the BitBtn2 action and makes SetBusiness skip the constants.
    if (const NamedConstantsMaker& make = GetNamedConstantsMaker()) {
        const NamedConstantsFrame frame = make(pnParam);
        if (frame.frame) {
            box->addWidget(frame.frame, 1);
            m_constantsBusiness = frame.setBusiness;
        }
    }
    if (!m_constantsBusiness)
        box->addStretch();
    Splitter1->addWidget(pnParam);
    pnParam->hide();
    // The key holds no host name, so the hosts share one width. A missing, zero or negative value
    // keeps the width the member already has.
    const QVariant width
        = LoadRegValue(QString::fromLatin1(kRegRoot) + QString::fromLatin1(kClassName), QStringLiteral("pnParamWidth"));
    if (!isNullish(width) && width.toInt() > 0)
        m_paramWidth = width.toInt();
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        if (pnParam->isVisible())
            m_paramWidth = pnParam->width();
    });
}

// When hiding, the width is read while the panel is still visible. When showing, the splitter gets
// explicit sizes: a total of 1000 and a remembered 250 give 250 and 750, and a total smaller than
// the panel gives the grid 0 instead of a negative size.
void TfArc::showParamPanel(bool on)
{
    if (on == pnParam->isVisible())
        return;
    if (!on)
        m_paramWidth = pnParam->width();
    pnParam->setVisible(on);
    if (on) {
        const int total = Splitter1->width();
        Splitter1->setSizes({m_paramWidth, std::max(total - m_paramWidth, 0)});
    }
}

// Registers the action twice: in m_actions for lookup by name and in m_rules for updateActions. An
// empty rule leaves the action enabled. The handler runs under ActionGuard, so it may throw to
// report an error, as SetOperUser and OpenArcReport do.
QAction* TfArc::addArcAction(
    const QString& name, const QString& caption, std::function<void()> run, std::function<bool()> enabled)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
    m_actions.insert(name, a);
    m_rules.append({a, std::move(enabled)});
    return a;
}

// Creates the actions first and then places them in the menus and toolbars. The lambdas read m_ds
// and the current row when they run, not when they are made, so they stay valid after setDataSet
// changes the dataset.
void TfArc::buildActions()
{
    const auto rows = [this] { return hasRows(); };
    const auto noVisa = [this] { return hasRows() && !curApproved(); };
    const auto marked = [this] { return m_grid->markedCount() > 0; };
    const auto markedOrRows = [this] { return m_grid->markedCount() > 0 || hasRows(); };

    // Creating operations.
    QAction* aNewWH = addArcAction(
        QStringLiteral("aNewWH"), QStringLiteral("Создать складскую операцию"), [this] { newOper(1, {}); });
    QAction* aNewFin = addArcAction(
        QStringLiteral("aNewFin"), QStringLiteral("Создать финансовую операцию"), [this] { newOper(2, {}); });
    QAction* aNewZac
        = addArcAction(QStringLiteral("aNewZac"), QStringLiteral("Создать взаимозачет"), [this] { newOper(4, {}); });
    // newOper fills the parent from FOperParent; the setup clears it again, so an empty operation
    // is created without a parent.
    QAction* aNewEmpty = addArcAction(QStringLiteral("aNewEmpty"), QStringLiteral("Создать пустую операцию"),
        [this] { newOper(0, [](ArcOpenRequest& r) { r.parent = QVariant(); }); });
    // A reservation is opened as kind 1 and the reserve flag makes the difference. openRow sets
    // the same flag for existing rows of kind 201.
    QAction* aNewRez = addArcAction(QStringLiteral("aNewRez"), QStringLiteral("Создать резерв"),
        [this] { newOper(1, [](ArcOpenRequest& r) { r.reserve = true; }); });
    const auto correction = [](ArcOpenRequest& r) { r.correct = true; };
    QAction* aNewCorHW = addArcAction(QStringLiteral("aNewCorHW"),
        QStringLiteral("Создать коррекционную складскую операцию"), [=, this] { newOper(1, correction); });
    QAction* aNewCorFin = addArcAction(QStringLiteral("aNewCorFin"),
        QStringLiteral("Создать коррекционную финансовую операцию"), [=, this] { newOper(2, correction); });
    QAction* aNewCorOffset = addArcAction(QStringLiteral("aNewCorOffset"),
        QStringLiteral("Создать коррекционную взаимозачетную операцию"), [=, this] { newOper(4, correction); });

    // Opening, copying, correcting.
    QAction* aProperty = addArcAction(
        QStringLiteral("aProperty"), QStringLiteral("Открыть"),
        [this] { openRow([this](ArcOpenRequest& r) { r.readOnly = curApproved(); }); }, rows);
    // The id and the mirror flag are both taken before the re-read, because positionOn looks for
    // the row by the pair.
    QAction* aRefreshe = addArcAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] {
        const int id = hasRows() ? int(cur(u"id_Oper").toLongLong()) : -1;
        ApplyOperFilter(id, cur(u"is_Mirr").toBool());
    });
    // Deletion goes through the operation's editor with the deleting flag. OpenOper checks once
    // more that there is a row without a visa and drops the flag otherwise.
    QAction* aDelete = addArcAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"),
        [this] { openRow([](ArcOpenRequest& r) { r.deleting = true; }); }, noVisa);
    QAction* aCopy = addArcAction(
        QStringLiteral("aNewCopyOper2"), QStringLiteral("Копировать"),
        [this] { openRow([](ArcOpenRequest& r) { r.copy = true; }); },
        [this] { return hasRows() && copyable(curKind()); });
    // reserve is cleared explicitly because openRow sets it for kind 201: the correction of a
    // reservation is then opened as an ordinary operation.
    QAction* aNewCor = addArcAction(
        QStringLiteral("aNewCor"), QStringLiteral("Создать корректирующую операцию"),
        [this] {
            openRow([](ArcOpenRequest& r) {
                r.reserve = false;
                r.copy = true;
                r.correct = true;
            });
        },
        [this] { return hasRows() && correctable(curKind()); });
    QAction* aDoChangeOper = addArcAction(
        QStringLiteral("aDoChangeOper"), QStringLiteral("Изменения"),
        [this] { ShowOperChanges(this, int(cur(u"id_Oper").toLongLong())); }, rows);
    QAction* aMakeRez = addArcAction(
        QStringLiteral("aMakeRez"), QStringLiteral("Резервировать по операции"),
        [this] {
            openRow([](ArcOpenRequest& r) {
                r.copy = true;
                r.reserve = true;
            });
        },
        [this] { return hasRows() && (curKind() == 1 || curKind() == 101); });
    // openRow has set reserve for a row of kind 201; clearing it opens the reservation as a
    // shipment.
    QAction* aOperByRez = addArcAction(
        QStringLiteral("aOperByRez"), QStringLiteral("Отгрузить"),
        [this] { openRow([](ArcOpenRequest& r) { r.reserve = false; }); },
        [this] { return hasRows() && curKind() == 201; });
    QAction* aCrOff = addArcAction(
        QStringLiteral("aCrOff"), QStringLiteral("Зачесть сумму тем днем"),
        [this] { copyRowAs(4, &ArcOpenRequest::reDate); }, rows);
    QAction* aReceive = addArcAction(
        QStringLiteral("Action2"), QStringLiteral("Отоварить"), [this] { copyRowAs(1, &ArcOpenRequest::receive); },
        rows);

    // Visas and marks.
    QAction* aSetViza = addArcAction(
        QStringLiteral("aSetViza"), QStringLiteral("Визировать"),
        [=, this] {
            if (!DialogService::confirm(
                    QStringLiteral("Подтвердите визирование"), QStringLiteral("Завизировать операцию?"), false))
                return;
            openRow([](ArcOpenRequest& r) { r.visaNow = true; });
        },
        [this] { return hasRows() && !cur(u"Blocked").toBool() && !curApproved() && curKind() != 201; });
    QAction* aVizaSelected = addArcAction(
        QStringLiteral("aVizaSelected"), QStringLiteral("Визировать выделенное"),
        [this] {
            bulk(ArcBulkAction::Visa, QStringLiteral("Завизировать выделенные операции?"),
                QStringLiteral("Подтвердите визирование"));
        },
        marked);
    QAction* aUnViza = addArcAction(
        QStringLiteral("aUnViza"), QStringLiteral("Снять визу"), [this] { unvisaCurrent(); },
        [this] { return hasRows() && !cur(u"Blocked").toBool() && curApproved(); });
    QAction* aUnVizaSel = addArcAction(
        QStringLiteral("aUnVizaSel"), QStringLiteral("Развизировать выделенные"),
        [this] {
            bulk(ArcBulkAction::Unvisa, QStringLiteral("Снять визу с выделенных операций?"),
                QStringLiteral("Подтвердите снятие визы"));
        },
        markedOrRows);
    QAction* aDelSel = addArcAction(
        QStringLiteral("ADelSel"), QStringLiteral("Удалить выделенные"),
        [this] {
            bulk(ArcBulkAction::Delete, QStringLiteral("Удалить выделенные операции?"),
                QStringLiteral("Подтвердите удаление"));
        },
        markedOrRows);
    // OperState -1 is the error mark. The rules of aSetError and aUnSetError are opposites, so on
    // a row without a visa exactly one of the two is enabled.
    addArcAction(
        QStringLiteral("aSetError"), QStringLiteral("Пометить"), [this] { setMark(true); },
        [this] { return noVisaRow() && cur(u"OperState").toInt() != -1; });
    addArcAction(
        QStringLiteral("aUnSetError"), QStringLiteral("Снять метку"), [this] { setMark(false); },
        [this] { return noVisaRow() && cur(u"OperState").toInt() == -1; });

    // Processing.
    QAction* aGetMi = addArcAction(
        QStringLiteral("aGetMi"), QStringLiteral("Взять в обработку"), [this] { SetOperUser(userId()); },
        [this] { return noVisaRow() && isNullish(cur(u"id_UserChecker")) && correctable(curKind()); });
    // Makes the same call as aUnSetUser, with null for the user. The two differ in their rules:
    // this one also needs a correctable kind.
    QAction* aCancelSeted = addArcAction(
        QStringLiteral("aCancelSeted"), QStringLiteral("Отказаться от обработки"), [this] { SetOperUser(QVariant()); },
        [this] {
            return noVisaRow() && !isNullish(cur(u"id_UserChecker")) && m_grid->markedCount() <= 1
                && correctable(curKind());
        });
    QAction* aUnSetUser = addArcAction(
        QStringLiteral("aUnSetUser"), QStringLiteral("Снять назначение"), [this] { SetOperUser(QVariant()); },
        [this] { return noVisaRow() && !isNullish(cur(u"id_UserChecker")) && m_grid->markedCount() <= 1; });

    // Buffers, nature.
    QAction* aLCBuffAdd = addArcAction(
        QStringLiteral("aLCBuffAdd"), QStringLiteral("Поместить во временный буфер"),
        [this] { PutToBuffer(TOperBuffers::kLocalBuffer); }, rows);
    QAction* aBuffAdd = addArcAction(
        QStringLiteral("aBuffAdd"), QStringLiteral("Поместить в буфер"),
        [this] {
            int buffer = -1;
            QString name;
            if (SelectBuff(buffer, name))
                PutToBuffer(buffer);
        },
        rows);
    QAction* aBuffDel = addArcAction(
        QStringLiteral("aBuffDel"), QStringLiteral("Убрать из буфера"),
        [this] {
            if (m_grid->markedCount() == 0) {
                OperBuffers().DeleteFromBuffer(*m_ds);
                return;
            }
            // The marks are copied into a list before the loop, so changes to the rows do not
            // disturb the walk. A bookmark that no longer leads to a row is skipped.
            const QList<Bookmark> marks = m_grid->markedBookmarks();
            for (auto it = marks.rbegin(); it != marks.rend(); ++it)
                if (m_ds->gotoBookmark(*it))
                    OperBuffers().DeleteFromBuffer(*m_ds);
            m_grid->clearMarks();
        },
        rows);
    aBuffDel->setVisible(false);
    QAction* aKoeff0 = addArcAction(
        QStringLiteral("aKoeff0"), QStringLiteral("Расчет с контрагентом"), [this] { SetKoeffSelected(0); }, rows);
    QAction* aKoeff1 = addArcAction(
        QStringLiteral("aKoeff1"), QStringLiteral("Прибыль"), [this] { SetKoeffSelected(1); }, rows);
    QAction* aKoeffn1 = addArcAction(
        QStringLiteral("aKoeffn1"), QStringLiteral("Затрата"), [this] { SetKoeffSelected(-1); }, rows);

    // Grid tools.
    QAction* aValList = addArcAction(
        QStringLiteral("aValList"), QStringLiteral("Перечень значений столбца"),
        [this] {
            // The column comes from the last left or right click. The tests cover no click at all,
            // a column list that has become shorter since, and a column without a field in the
            // dataset.
            const int column = FCurCol - 1;
            if (column < 0 || column >= m_grid->model()->columns().size())
                return;
            const GridColumn& c = m_grid->model()->columns().at(column);
            if (c.field.isEmpty() || !m_ds->hasField(c.field))
                return;
            ShowColumnValues(m_ds, c.field, QStringLiteral("Значения \"%1\"").arg(c.title));
        },
        rows);
    QAction* aCopySel = addArcAction(QStringLiteral("aCopySel"), QStringLiteral("Копировать значения"),
        [this] { CopyWideTextToClipboard(GetSelectionText(DataGridSelection(*m_grid))); });
    aCopySel->setShortcut(QKeySequence::Copy);
    // The shortcut works while the journal or one of its children has the focus, so other windows
    // keep their own copy command. It must also be added to the widget itself, since an action in
    // a popup menu alone does not give the widget this shortcut.
    aCopySel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aCopySel);
    QAction* aSelectAll = addArcAction(QStringLiteral("aSelectAll"), QStringLiteral("Выделить все"), [this] {
        m_grid->selectAll();
        showSelectionSum();
        updateActions();
    });
    aSelectAll->setShortcut(QKeySequence::SelectAll);
    aSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aSelectAll);
    QAction* aExcel = addArcAction(
        QStringLiteral("aGreedToExcel"), QStringLiteral("В Excel"),
        [this] {
            // The journal is disabled during the export, so the user cannot change rows or start
            // another action. The scope guard enables it again even when the export throws.
            setEnabled(false);
            const auto restore = qScopeGuard([this] { setEnabled(true); });
            GridEhToExcel(*m_grid, QStringLiteral("Архив операций"));
        },
        rows);
    QAction* aAnaliz = addArcAction(
        QStringLiteral("aShowArcAnaliz"), QStringLiteral("Анализ"), [this] { ShowArcAnaliz(m_grid, QString()); }, rows);
    QAction* aSettings = addArcAction(QStringLiteral("aSettings"), QStringLiteral("Настройка"), [this] {
        bool ext = FShowExtData;
        if (EditArcColumns(m_grid, FFrozenColCnt, ext, QString(), FCanCopyArcLayout, true, FBusiness)) {
            m_frozen->setCount(FFrozenColCnt);
            m_gridFilter->SetDBGrid(m_grid);
            SaveLayout();
        }
    });

    // Actions of later subsystems: present, waiting for their windows.
    const auto later = [this](const char* name, const QString& caption) {
        // The handler is empty, so the rule has to stay false: calling an empty std::function
        // throws.
        QAction* a = addArcAction(QString::fromLatin1(name), caption, {}, [] { return false; });
        return a;
    };
    // Another user takes the unassigned operation: the users list as a pick.
    QAction* aSetUser = addArcAction(
        QStringLiteral("aSetUser"), QStringLiteral("Назначить"),
        [this] {
            QVariant user = cur(u"id_UserChecker");
            QString name;
            if (Catalogue().services.pickUser(user, name))
                SetOperUser(user);
        },
        [this] {
            return Catalogue().services.pickUser && noVisaRow() && isNullish(cur(u"id_UserChecker"))
                && m_grid->markedCount() <= 1;
        });
    QAction* aSetBJItem = addArcAction(
        QStringLiteral("aSetBJItem"), QStringLiteral("Выбрать статью бюджета"), [this] { m_budgetMenu->run(); },
        [this] { return hasRows() && m_budgetMenu->hasBudgets(); });
    // The supplier puts the current row first and the marked rows after it. It runs when the menu
    // asks, so it reflects the selection of that moment.
    m_budgetMenu = new ArcBudgetMenu(this, FBusy, aSetBJItem, [this] {
        QList<ArcRowState> rows;
        if (const auto current = currentState())
            rows << *current;
        return rows + selectedStates();
    });
    QAction* aShowOperRepl = addArcAction(
        QStringLiteral("aShowOperRepl"), QStringLiteral("Перенести операции"),
        [this] {
            // The operation is noted before the dialog opens, so the re-read can return to it
            // after the move. A null business is passed as -1.
            const int id = int(cur(u"id_Oper").toLongLong());
            const bool mirror = cur(u"is_Mirr").toBool();
            const QVariant business = isNullish(FBusiness) ? QVariant(-1) : FBusiness;
            if (Catalogue().services.showOperRepl(
                    window(), business.toInt(), ReplOperIds(currentState(), selectedStates()))) {
                m_grid->clearMarks();
                RefreshArc(id, mirror);
            }
        },
        [this] { return hasRows() && bool(Catalogue().services.showOperRepl); });
    QAction* aShowOperBlockIT = addArcAction(
        QStringLiteral("aShowOperBlockIT"), QStringLiteral("Закрытие периода от редактирования"),
        [this] {
            if (Catalogue().services.showOperBlockIt(window(), FBusiness.toInt()))
                RefreshArc();
        },
        [this] { return !isNullish(FBusiness) && bool(Catalogue().services.showOperBlockIt); });
    // The return wizards: an approved warehouse operation with a representative and a warehouse.
    const auto returnable = [this](bool receipt) {
        // receipt picks the direction: a return to the counterparty needs a row with OperTypeIn
        // true, a return of a shipment one with false.
        return hasRows() && (curKind() == 1 || curKind() == 101) && curApproved()
            && cur(u"OperTypeIn").toBool() == receipt && !isNullish(cur(u"id_Repr"))
            && !isNullish(cur(u"id_Warehouse"));
    };
    QAction* aBackToCA = addArcAction(
        QStringLiteral("aBackToCA"), QStringLiteral("Возврат контрагенту"),
        [this] { ShowWizBackToCA(window(), int(cur(u"id_Oper").toLongLong())); }, [=] { return returnable(true); });
    QAction* aBackFromCA = addArcAction(
        QStringLiteral("aBackFromCA"), QStringLiteral("Возврат отгрузки"),
        [this] { ShowWizBackFromCA(window(), int(cur(u"id_Oper").toLongLong())); }, [=] { return returnable(false); });
    // ArcReports gets a field reader and knows nothing of the dataset. cur answers null when there
    // are no rows, so ArcReportReady is false on an empty journal.
    const ArcRowValue row = [this](QStringView field) { return cur(field); };
    const auto report = [=, this](const ArcReportAction& r) {
        return addArcAction(
            QString::fromLatin1(r.name), QString::fromUtf8(r.caption), [=] { OpenArcReport(r, row); },
            [=] { return ArcReportReady(r, row); });
    };
    QAction* aA2 = report(kArcReportActions[0]);
    QAction* aB2 = report(kArcReportActions[1]);
    QAction* aWHRep = report(kArcReportActions[2]);
    QAction* aShowDocList = addArcAction(
        QStringLiteral("aShowDocList"), QStringLiteral("Список документов по операции"),
        [this] { Catalogue().services.showDocList(cur(u"id_Oper"), QVariant()); },
        [this] { return hasRows() && bool(Catalogue().services.showDocList); });
    // Export and import of operations by file.
    const auto exportRows = [this](bool selectedOnly) {
        // The export takes row numbers, not ids. A mark whose bookmark gives a negative row is
        // left out.
        QList<int> taken;
        if (selectedOnly) {
            for (Bookmark b : m_grid->markedBookmarks())
                if (const int row = m_ds->rowOfBookmark(b); row >= 0)
                    taken << row;
        } else {
            for (int row = 0; row < m_ds->recordCount(); ++row)
                taken << row;
        }
        // The callback lets the export window open an operation from its list. The request is
        // read-only, so nothing can be edited from there.
        Catalogue().services.showOperExp(*m_ds, taken, [this](int kind, int id, bool mirror) {
            ArcOpenRequest r;
            r.id = id;
            r.mirror = mirror;
            r.readOnly = true;
            OpenOperEditor(kind, window(), r);
        });
    };
    const auto canExport = [this] { return hasRows() && bool(Catalogue().services.showOperExp); };
    QAction* aExportAll = addArcAction(
        QStringLiteral("aExportAll"), QStringLiteral("Экспортировать все"), [=] { exportRows(false); }, canExport);
    QAction* aExportSelected = addArcAction(
        QStringLiteral("aExportSelected"), QStringLiteral("Экспортировать выделенное"), [=] { exportRows(true); },
        canExport);
    QAction* aImport = addArcAction(
        QStringLiteral("aImport"), QStringLiteral("Импорт"), [] { Catalogue().services.showOperImp(); },
        [] { return bool(Catalogue().services.showOperImp); });
    QAction* aSumm = later("Action1", QStringLiteral("Посчитать"));
    aSumm->setVisible(false);
    // The documents of the current operation: a goods expense offers most of
    // them, the transfer document any operation.
    const auto goodsExpense = [this] { return curKind() == 1 && !cur(u"OperTypeIn").toBool(); };
    // One entry of the table below becomes one action. offered tests the current row only; the
    // loop that makes the actions adds the tests for a row and for the service.
    struct ArcDocItem {
        const char* name;
        QString caption;
        const char* opener;
        std::function<bool()> offered;
    };
    // The cash receipt order has two cases: kind 2 with OperTypeIn true, or a goods expense, which
    // is kind 1 with OperTypeIn false. A kind 2 row with OperTypeIn false gets no such document.
    const QList<ArcDocItem> docItems{
        {"aDoc_ShowActCL", QStringLiteral("Акт взаимозачета"), "ShowDocActCL", [this] { return curKind() == 4; }},
        {"aDoc_ShowFinalAct", QStringLiteral("Акт приемки"), "ShowDocFinalAct",
            [this] { return curKind() == 1 || curKind() == 201; }},
        {"aDoc_ShowWarrant", QStringLiteral("Доверенность"), "ShowDocWarrant", goodsExpense},
        {"aDoc_ShowWHOrd", QStringLiteral("Заявка на склад"), "ShowDocWHOrd", goodsExpense},
        {"aDoc_ShowPayIn", QStringLiteral("Приходный кассовый ордер"), "ShowDocPayIn",
            [=, this] { return (curKind() == 2 && cur(u"OperTypeIn").toBool()) || goodsExpense(); }},
        {"aDoc_ShowDAcc", QStringLiteral("Счет"), "ShowDocDAcc", goodsExpense},
        {"aDoc_ShowAF", QStringLiteral("Счет-фактура"), "ShowDocAF", goodsExpense},
        {"aDoc_ShowInv", QStringLiteral("Товарная накладная"), "ShowDocInv", goodsExpense},
        {"aDoc_ShowWBill", QStringLiteral("Товарно-транспортная накладная"), "ShowDocWBill", goodsExpense},
        {"miUPD2", QStringLiteral("Универсальный передаточный документ"), "ShowDocUPD", [] { return true; }},
    };

    // Menus.
    auto* PopupMenu1 = new QMenu(this);
    // ApplySimpleMode finds this menu by its object name among the direct children of the journal,
    // so both the name and the parent matter. The same goes for PopupMenu2.
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({aNewWH, aNewFin, aNewZac, aNewEmpty});
    PopupMenu1->addSeparator();
    PopupMenu1->addActions({aNewCorHW, aNewCorFin, aNewCorOffset});
    btnCreate = menuButton(QStringLiteral("Создать"), PopupMenu1, ToolBar1);
    btnCreate->setVisible(false);

    QMenu* create = mpGrid->addMenu(QStringLiteral("Создать"));
    create->addActions({aNewWH, aNewFin, aNewRez, aNewZac, aNewEmpty});
    mpGrid->addActions({aDoChangeOper, aMakeRez, aOperByRez});
    QMenu* miDocs = mpGrid->addMenu(QStringLiteral("Документы"));
    miDocs->setObjectName(QStringLiteral("miDocs"));
    for (const ArcDocItem& item : docItems) {
        // The lambdas outlive docItems, which is a local list, so the opener and the test are
        // captured by value and not through item.
        const QString opener = QString::fromLatin1(item.opener);
        miDocs->addAction(addArcAction(
            QString::fromLatin1(item.name), item.caption,
            [this, opener] {
                Catalogue().services.showOperDocument(
                    window(), opener, int(cur(u"id_Oper").toLongLong()), cur(u"is_Mirr").toBool(), nullptr, nullptr);
            },
            [this, offered = item.offered] {
                return hasRows() && bool(Catalogue().services.showOperDocument) && offered();
            }));
    }
    miDocs->addAction(aShowDocList);
    mpGrid->addActions({aCrOff, aReceive});
    QMenu* miCrn = mpGrid->addMenu(QStringLiteral("Курсы валют"));
    miCrn->setObjectName(QStringLiteral("miCrn"));
    // Stays hidden until SetBusiness finds both the switch and the right. The rates are filled
    // when the context menu opens, because the business can change after the menu is built.
    miCrn->menuAction()->setVisible(false);
    connect(mpGrid, &QMenu::aboutToShow, this, [this, miCrn] {
        if (miCrn->menuAction()->isVisible() && !isNullish(FBusiness))
            ActionGuard::run([&] { FillRateMenu(FBusiness, miCrn); });
    });
    mpGrid->addActions({aA2, aB2, aWHRep});
    QMenu* processing = mpGrid->addMenu(QStringLiteral("Обработка"));
    processing->addActions({aGetMi, aCancelSeted, aSetUser, aUnSetUser});
    mpGrid->addActions({aNewCor, aBackToCA, aBackFromCA, aCopy, aUnViza, aValList, aCopySel, aSetBJItem});
    QMenu* more = mpGrid->addMenu(QStringLiteral("Дополнительно"));
    more->addActions({aLCBuffAdd, aBuffAdd, aBuffDel, aDelSel, aUnVizaSel, aKoeff0, aKoeff1, aKoeffn1, aShowOperRepl,
        aShowOperBlockIT});
    mpGrid->addActions({aDelete, aSelectAll, aProperty});

    auto* pmAutoViza = new QMenu(this);
    pmAutoViza->addActions({aSetViza, aVizaSelected});
    auto* PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addActions({aExportAll, aExportSelected, aImport});

    ToolBar1->addWidget(btnCreate);
    ToolBar1->addActions({aCopy, aProperty, aDelete, aRefreshe, aExcel});
    // A toolbar shows or hides an added widget through the action that addWidget returns, so that
    // action is kept for ApplySimpleMode.
    m_expImp = ToolBar1->addWidget(menuButton(QStringLiteral("Эксп./Имп."), PopupMenu2, ToolBar1));
    ToolBar1->addAction(aAnaliz);
    // The face of the button gives a visa to the current row; its arrow opens a menu that also
    // offers the visa for the marked rows.
    auto* visa = new QToolButton(ToolBar1);
    visa->setDefaultAction(aSetViza);
    visa->setText(QStringLiteral("Визировать"));
    visa->setMenu(pmAutoViza);
    visa->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(visa);
    ToolBar1->addAction(aSettings);
    QAction* params = addArcAction(
        QStringLiteral("BitBtn2"), QStringLiteral("Параметры"), [this] { showParamPanel(!pnParam->isVisible()); },
        [this] { return bool(m_constantsBusiness); });
    ToolBar1->addAction(params);
    // Added to the toolbar directly, so it is in neither m_actions nor m_rules and tests for an
    // open dataset itself.
    QAction* toStart = ToolBar1->addAction(QStringLiteral("В начало"));
    toStart->setObjectName(QStringLiteral("btnLastOper"));
    connect(toStart, &QAction::triggered, this, [this] {
        if (m_ds->isActive())
            m_ds->first();
    });
    // Waits for the automatic operations to register the generation.
    QAction* generate = addArcAction(
        QStringLiteral("BitBtn1"), QStringLiteral("ГЕНЕРАЦИЯ"),
        [this] { Catalogue().services.runOperGeneration(window(), int(cur(u"id_Oper").toInt())); },
        [this] { return hasRows() && bool(Catalogue().services.runOperGeneration); });
    ToolBar1->addAction(generate);
}

// --- rows -----------------------------------------------------------------

bool TfArc::hasRows() const
{
    // The base test of the row actions. It also covers the time before the first read, when the
    // dataset is still closed.
    return m_ds && m_ds->isActive() && !m_ds->isEmpty();
}

// Gives null instead of failing when there is no row or no such field, since a host's dataset may
// lack some fields. Callers convert the null to 0 or false.
QVariant TfArc::cur(QStringView field) const
{
    if (!hasRows() || !m_ds->hasField(field))
        return {};
    return m_ds->value(field);
}

// Without rows the answer is 0, the same as for an empty operation, so a rule that accepts kind 0
// must test hasRows as well.
int TfArc::curKind() const
{
    return int(cur(u"OperVid").toLongLong());
}

// A set CheckDate is what counts as the visa; ClearOperVisa takes it away on the client by nulling
// this field.
bool TfArc::curApproved() const
{
    return !isNullish(cur(u"CheckDate"));
}

bool TfArc::noVisaRow() const
{
    return hasRows() && !curApproved();
}

std::optional<ArcRowState> TfArc::currentState() const
{
    if (!hasRows())
        return std::nullopt;
    return ArcRowState{int(cur(u"id_Oper").toLongLong()), curKind(), cur(u"Blocked").toBool(), curApproved()};
}

// Reads the marked rows by number, so the current row does not move. Rows that share an id, such
// as an operation and its mirror, each give an entry; SetKoeffSelected therefore drops repeated
// ids itself.
QList<ArcRowState> TfArc::selectedStates() const
{
    QList<ArcRowState> out;
    if (!hasRows())
        return out;
    for (Bookmark b : m_grid->markedBookmarks()) {
        const int row = m_ds->rowOfBookmark(b);
        if (row < 0)
            continue;
        const RecordRef r = m_ds->recordAt(row);
        out.append({int(r.asInteger(u"id_Oper")), int(r.asInteger(u"OperVid")), r.asBoolean(u"Blocked"),
            !isNullish(r.value(u"CheckDate"))});
    }
    return out;
}

// Changes enabling and leaves visibility alone. Visibility belongs to rights, simple mode and
// report mode, so the two do not overwrite each other.
void TfArc::updateActions()
{
    for (const auto& [a, rule] : m_rules)
        a->setEnabled(!rule || rule());
}

void TfArc::onRowChanged()
{
    updateActions();
    const QString count
        = m_ds && m_ds->isActive() ? QStringLiteral("Всего записей: %1").arg(m_ds->recordCount()) : QString();
    m_status[0]->setText(count);
    SetStatusText(count, 1);
    // A row change forgets the clicked column, so the value text is cleared until a cell is
    // clicked again.
    FCurCol = -1;
    showCellValue();
    showSelectionSum();
}

// The text goes both to the journal's own label and to the host's status. Labels count from 0 and
// SetStatusText from 1, so label 1 here is status text 2.
void TfArc::showCellValue()
{
    QString text;
    const int column = FCurCol - 1;
    if (hasRows() && column >= 0 && column < m_grid->model()->columns().size()) {
        const QString field = m_grid->model()->columns().at(column).field;
        if (!field.isEmpty() && m_ds->hasField(field))
            text = QStringLiteral("Значение: ") + m_ds->displayText(field);
    }
    m_status[1]->setText(text);
    SetStatusText(text, 2);
}

void TfArc::showSelectionSum()
{
    QString text;
    if (m_grid->markedCount() > 0) {
        // A null sum leaves the text empty, so nothing to add up is not shown as a zero.
        const QVariant sum = GetSelectionSum(DataGridSelection(*m_grid), false);
        if (!isNullish(sum))
            text = QStringLiteral("Сумма: ") + formatNumber(QStringLiteral("0.##"), sum.toDouble());
    }
    m_status[2]->setText(text);
    SetStatusText(text, 3);
}

void TfArc::NotifyOwner(int id)
{
    // The host's failure (a re-read of its own rows) is shown, not dropped;
    // the journal's rows stay as read.
    if (FOnOperChanged)
        ActionGuard::run([&] { FOnOperChanged(id); });
}

// --- parameters and reading -------------------------------------------------

void TfArc::setDataSet(ClientDataSet* dataSet)
{
    // Null returns to the built-in dataset. Only the pointer is kept, so a host's dataset must
    // live as long as the journal shows it.
    m_ds = dataSet ? dataSet : &m_cds;
    watchSearchTexts();
    m_grid->setDataSet(m_ds);
    m_gridFilter->SetDBGrid(m_grid);
    AddArcCalcFields(*m_ds);
    updateActions();
}

void TfArc::SetParams(const TParamBlnc& p)
{
    // The dates go through the editors first, so the parameters match what the user sees and the
    // time of day gives way to whole-day bounds. An invalid date leaves its editor as it was.
    dtFrom->setDate(p.DateFrom.toDate());
    dtTo->setDate(p.DateTo.toDate());
    ClientDataSet& ds = *m_ds;
    ds.setParam(u"@id_User", userId());
    ds.setParam(u"@id_business", p.id_business);
    ds.setParam(u"@HasViza", p.HasViza);
    ds.setParam(u"@DateFrom", dayStart(dtFrom->date()));
    ds.setParam(u"@DateTo", dayEnd(dtTo->date()));
    ds.setParam(u"@id_ContrAgent", p.id_ContrAgent);
    ds.setParam(u"@id_CAGroup", p.id_CAGroup);
    ds.setParam(u"@id_Repr", p.id_Repr);
    ds.setParam(u"@id_Warehouse", p.id_Warehouse);
    ds.setParam(u"@id_Acc", p.id_Acc);
    ds.setParam(u"@id_Manufact", p.id_Manufact);
    ds.setParam(u"@Correct", p.Correct);
    ds.setParam(u"@Deleted", p.Deleted);
    ds.setParam(u"@OperVid", p.OperVid);
    ds.setParam(u"@Koeff", p.Koeff);
    // The group value -13 is a marker, not a group: @id_CAGroup is then sent as null and @CANone
    // as true. An ordinary value such as 5 is sent as it is, with @CANone null.
    const bool noGroup = !isNullish(p.id_CAGroup) && p.id_CAGroup.toInt() == -13;
    if (noGroup)
        ds.setParam(u"@id_CAGroup", QVariant());
    ds.setParamIfExists(u"@CANone", noGroup ? QVariant(true) : QVariant());
    // The host reads when it is ready.
    m_periodTimer->stop();
    SetBusiness(p.id_business);
}

void TfArc::SetBusiness(const QVariant& business)
{
    // The constants follow the business, also when the archive's selector changes it.
    if (m_constantsBusiness && !isNullish(business))
        m_constantsBusiness(business.toInt());
    // Until a layout has been loaded the call counts as a change, even when the business equals
    // the initial value of FBusiness. Otherwise a first call with null would load no layout.
    const bool changed = !m_layoutLoaded || business != FBusiness;
    if (changed) {
        // The outgoing layout is saved while FBusiness still holds the old business, because
        // layoutKey is built from it. After the assignment it would be written under the new
        // business.
        if (m_layoutLoaded)
            SaveLayout();
        FBusiness = business;
        m_layoutLoaded = true;
        // Titles and visibility from the dictionary come first and the saved layout is laid over
        // them, so the user's own settings have the last word.
        applyExtDataTitles();
        LoadLayout();
        m_ds->setParamIfExists(u"@id_business", business);
        m_gridFilter->SetDBGrid(m_grid);
        m_budgetMenu->SetupBudgetMenu(business);
    }
    updateActions();
    // Visibility by rights is worked out on every call, even when the business is the same, so
    // items are shown as well as hidden here.
    const auto canCreate = [&business](int right) { return Server().hasRight(right, business); };
    action(QStringLiteral("aNewWH"))->setVisible(canCreate(Right::WarehouseOperations));
    action(QStringLiteral("aNewFin"))->setVisible(canCreate(Right::MoneyOperations));
    action(QStringLiteral("aNewZac"))->setVisible(canCreate(Right::OffsetOperations));
    // The correction items have no right of their own and follow the ordinary item of their kind.
    action(QStringLiteral("aNewCorHW"))->setVisible(action(QStringLiteral("aNewWH"))->isVisible());
    action(QStringLiteral("aNewCorFin"))->setVisible(action(QStringLiteral("aNewFin"))->isVisible());
    action(QStringLiteral("aNewCorOffset"))->setVisible(action(QStringLiteral("aNewZac"))->isVisible());
    action(QStringLiteral("BitBtn1"))
        ->setVisible(Server().hasRight(Right::GenerateFromJournal, QVariant())
            || Server().hasRight(Right::OperationGeneration, QVariant()));
    const bool reserves = canCreate(Right::Reservations);
    action(QStringLiteral("aNewRez"))->setVisible(reserves);
    action(QStringLiteral("aMakeRez"))->setVisible(reserves);
    if (QMenu* docs = mpGrid->findChild<QMenu*>(QStringLiteral("miDocs")))
        docs->menuAction()->setVisible(canCreate(Right::Documents));
    if (QMenu* rates = mpGrid->findChild<QMenu*>(QStringLiteral("miCrn")))
        rates->menuAction()->setVisible(Switches().CrnInArc && canCreate(Right::Currencies));
    // Comes last because the setVisible calls above may show items that simple mode has to hide.
    ApplySimpleMode();
}

namespace {

// The menu actions a simple-mode user keeps (names compared without letter case).
bool keptInSimpleMode(const QAction* a)
{
    // These are the object names given in buildActions. An action that is renamed there but not
    // here disappears for simple-mode users without an error.
    static const QStringList kept{QStringLiteral("aNewWH"), QStringLiteral("aNewFin"), QStringLiteral("aNewZac"),
        QStringLiteral("aNewRez"), QStringLiteral("aOperByRez"), QStringLiteral("aA2"), QStringLiteral("aB2"),
        QStringLiteral("aWHRep"), QStringLiteral("aNewCopyOper2"), QStringLiteral("aUnViza"),
        QStringLiteral("aCopySel"), QStringLiteral("aDelete"), QStringLiteral("aProperty"),
        QStringLiteral("aSelectAll"), QStringLiteral("ADelSel"), QStringLiteral("aUnVizaSel"),
        QStringLiteral("aShowOperRepl")};
    return kept.contains(a->objectName(), Qt::CaseInsensitive);
}

// Hides what a simple-mode user does not get; a submenu shows while it holds a
// visible item. Answers whether the menu holds one.
bool narrowToSimpleMode(QMenu* menu)
{
    bool any = false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // A submenu is shown or hidden according to its contents. Other items can only be hidden,
        // so an item that the rights have hidden stays hidden even when its name is on the kept
        // list.
        if (QMenu* sub = a->menu())
            a->setVisible(narrowToSimpleMode(sub));
        else if (!keptInSimpleMode(a))
            a->setVisible(false);
        any = any || a->isVisible();
    }
    return any;
}

} // namespace

// Repeating the call gives the same result, which lets the constructor and SetBusiness both use
// it.
void TfArc::ApplySimpleMode()
{
    if (!Switches().FIsSimple)
        return;
    for (const char* hidden : {"BitBtn2", "BitBtn1", "aShowArcAnaliz"})
        if (QAction* a = action(QString::fromLatin1(hidden)))
            a->setVisible(false);
    m_expImp->setVisible(false);
    btnUser->hide();
    // The filter, visa, date and visa-button menus stay whole.
    narrowToSimpleMode(mpGrid);
    narrowToSimpleMode(pmUser);
    for (const char* name : {"PopupMenu1", "PopupMenu2"})
        if (auto* menu = findChild<QMenu*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            narrowToSimpleMode(menu);
}

void TfArc::applyExtDataTitles()
{
    // Without a business or a source there is no dictionary to read, and the columns keep their
    // present titles.
    if (isNullish(FBusiness) || !m_extDict.source())
        return;
    WaitCursor wait;
    m_extDict.close();
    m_extDict.setParam(u"@id_business", FBusiness);
    m_extDict.open();
    const auto restore = qScopeGuard([this] { m_extDict.close(); });
    DataSetModel* model = m_grid->model();
    for (m_extDict.first(); !m_extDict.eof(); m_extDict.next()) {
        const int type = int(m_extDict.asInteger(u"Type"));
        if (type != 1 && type != 2)
            continue;
        // Type and number make up the field name: type 1 with NumPrm 3 is Dig3, type 2 with NumPrm
        // 3 is Str3.
        const QString name = (type == 1 ? QStringLiteral("Dig") : QStringLiteral("Str"))
            + QString::number(m_extDict.asInteger(u"NumPrm"));
        for (int c = model->columns().size() - 1; c >= 0; --c) {
            GridColumn& col = model->column(c);
            if (col.field.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A field that is not visible keeps its old title; it is replaced only when the column
            // is to be shown.
            col.visible = m_extDict.asBoolean(u"Visible");
            if (col.visible)
                col.title = QStringLiteral("Бюджет|") + m_extDict.asString(u"ParName");
            break;
        }
    }
    // The columns were edited inside the model, so they are handed back through setColumns for the
    // grid to take over. The copy keeps the list intact while the model replaces its own.
    const QList<GridColumn> columns = model->columns();
    m_grid->setColumns(columns);
}

// The menu marks become query parameters for the built-in dataset only. A host's dataset keeps the
// parameters the host gave it and is just read again.
void TfArc::ApplyOperFilter(int id, bool mirror)
{
    if (m_ds == &m_cds) {
        const auto checked
            = [this](const char* name) { return QVariant(menuItem(QString::fromLatin1(name))->isChecked()); };
        m_cds.setParamIfExists(u"@is_Mirr", checked("miMirr"));
        m_cds.setParamIfExists(u"@OperFin", checked("miFin"));
        m_cds.setParamIfExists(u"@OperWare", checked("miWH"));
        m_cds.setParamIfExists(u"@OperOffset", checked("miOffer"));
        m_cds.setParamIfExists(u"@OperCrn", checked("miRateCH"));
        m_cds.setParamIfExists(u"@OperEmpty", checked("miEmpty"));
        m_cds.setParamIfExists(u"@Oper201", checked("miOper201"));
        m_cds.setParamIfExists(u"@id_OperParent", FOperParent);
        // Clears a Koeff that SetParams may have left behind, so that it does not go on narrowing
        // the journal's own reads.
        m_cds.setParamIfExists(u"@Koeff", QVariant());
        // The parameter has three states: null for miAll, true for miViza and false for miNonViza.
        m_cds.setParamIfExists(u"@HasViza",
            menuItem(QStringLiteral("miAll"))->isChecked() ? QVariant()
                                                           : QVariant(menuItem(QStringLiteral("miViza"))->isChecked()));
    }
    RefreshArc(id, mirror);
}

// Looks for the same operation first. If it is gone, the old record number is used, capped at the
// count: from record 8 with 7 left it goes to min(8, 7) = 7. Record numbers start at one, so -1 or
// 0 means there was no earlier position.
void TfArc::positionOn(int id, bool mirror, int oldRecNo)
{
    if (m_ds->locate(QStringList{QStringLiteral("id_Oper"), QStringLiteral("is_Mirr")}, {id, mirror}))
        return;
    if (oldRecNo <= 0 || m_ds->isEmpty())
        return;
    m_ds->setRecNo(std::min(oldRecNo, m_ds->recordCount()));
}

void TfArc::RefreshArc(int id, bool mirror)
{
    // This read takes the period as it stands now.
    m_periodTimer->stop();
    UpdateFilterButtons();
    // The dataset of the local buffer is not read again here. On this way out the guard below does
    // not exist yet, so the owner gets no notice.
    if (!FCanRefresh || !m_ds || m_ds == OperBuffers().cdsLCBuff)
        return;
    GridBeginLayout(m_grid);
    const int firstColumn = m_grid->view()->horizontalScrollBar()->value();
    WaitCursor wait;
    m_ds->disableControls();
    setEnabled(false);
    // Runs also when open throws, so the journal cannot stay disabled. id is captured by
    // reference: the owner gets the operation worked out below, not the -1 the caller passed.
    // onRowChanged comes last, when the controls are enabled again.
    const auto restore = qScopeGuard([&] {
        m_ds->enableControls();
        setEnabled(true);
        GridEndLayout(m_grid);
        m_grid->view()->horizontalScrollBar()->setValue(firstColumn);
        NotifyOwner(id);
        onRowChanged();
    });
    // -1 asks to stay on the current operation. The id and the record number are both read here
    // because close loses them.
    if (id == -1)
        id = int(cur(u"id_Oper").toLongLong());
    const int recNo = hasRows() ? m_ds->recNo() : -1;
    m_ds->close();
    // The dataset is closed at this point, so this call sets just the handler and host parts of
    // the filter. The text part needs open rows and is added by applyTextFilter after the read.
    ApplyClientFilter();
    m_ds->setParamIfExists(u"@DateFrom", dayStart(dtFrom->date()));
    m_ds->setParamIfExists(u"@DateTo", dayEnd(dtTo->date()));
    m_ds->setParamIfExists(u"@id_User", userId());
    // A full read covers the collected operations too, so the list can go. With a host's dataset
    // on view m_cds is not read, and its ids are kept.
    if (m_ds == &m_cds)
        FIDList.Clear();
    AddArcCalcFields(*m_ds);
    m_ds->open();
    // Read for the text filter now, so that typing only searches.
    m_searchTexts->clear();
    // isHidden asks for the panel's own state, unlike isVisible, so the texts are also prepared
    // when the journal itself is not on screen yet.
    if (!pnFlt->isHidden())
        m_searchTexts->fill(*m_ds);
    SetupGridEh(m_grid, true, true, true);
    applyTextFilter();
    // Positioning follows the filter, because filtering can change which row is current and which
    // record numbers exist.
    positionOn(id, mirror, recNo);
    emit rowsRead();
}

// Replaces the rows of the collected operations and of id, leaving the other rows and the scroll
// position alone. It applies to the built-in dataset; with a host's dataset on view it returns
// without telling the owner.
void TfArc::RefreshRows(int id, bool mirror)
{
    if (m_ds != &m_cds)
        return;
    const int recNo = hasRows() ? m_cds.recNo() : -1;
    // From here on the status texts and the owner are updated on every way out, also when the
    // option is off or the read throws.
    const auto notify = qScopeGuard([&] {
        onRowChanged();
        NotifyOwner(id);
    });
    if (!Switches().FArcOptim || !m_cds.isActive())
        return;
    QList<int> ids;
    for (int i = 0; i < FIDList.Count(); ++i)
        ids << FIDList.Get(i);
    if (id > 0 && !ids.contains(id))
        ids << id;
    // The reader gets the journal's own parameters, so its rows obey the same filter. An operation
    // that no longer matches returns no row, and its old row is deleted without a replacement.
    for (const ProviderParam& p : m_cds.params())
        m_ones.setParamIfExists(p.name, p.value);
    const auto closeOnes = qScopeGuard([this] { m_ones.close(); });

    // Read first, then replace: a failed read leaves the rows as they were.
    // The id list parameter holds at most kOperListChars characters, so many
    // ids are read in pieces.
    QList<QVariantList> rows;
    QString piece;
    const auto readPiece = [&] {
        m_ones.setParam(u"@id_OperList", piece);
        m_ones.close();
        m_ones.open();
        // Fields are matched by name, so the two providers may order their columns differently.
        // Calculated fields and fields that m_ones lacks stay at -1 and are appended as null.
        QList<int> map(m_cds.fieldCount(), -1);
        for (int f = 0; f < m_cds.fieldCount(); ++f)
            if (m_cds.field(f).kind == FieldKind::Data)
                map[f] = m_ones.fieldIndex(m_cds.field(f).name());
        for (m_ones.first(); !m_ones.eof(); m_ones.next()) {
            QVariantList values;
            values.reserve(map.size());
            for (int f : map)
                values << (f >= 0 ? m_ones.value(f) : QVariant());
            rows << values;
        }
        piece.clear();
    };
    for (int i : ids) {
        const QString text = QString::number(i);
        // The 1 stands for the comma. With 994 characters in the piece, a six-digit id would make
        // 994 + 1 + 6 = 1001, so the piece is read first; a five-digit id makes exactly 1000 and
        // still fits.
        if (!piece.isEmpty() && piece.size() + 1 + text.size() > kOperListChars)
            readPiece();
        piece += (piece.isEmpty() ? QString() : QStringLiteral(",")) + text;
    }
    // Reads what the loop left over. The piece is empty here only when there were no ids at all.
    if (!piece.isEmpty())
        readPiece();
    // Cleared after the reads have succeeded: if one throws, the ids stay collected for the next
    // refresh.
    FIDList.Clear();

    m_cds.disableControls();
    const auto enable = qScopeGuard([this] { m_cds.enableControls(); });
    // Old rows go before new ones are added, because DeleteOperRows finds rows by id and would
    // remove the new ones as well.
    for (int i : ids)
        DeleteOperRows(i);
    for (const QVariantList& values : rows)
        m_cds.appendRecord(values);
    positionOn(id, mirror, recNo);
}

void TfArc::DeleteOperRows(int id)
{
    if (!m_ds || !m_ds->isActive())
        return;
    m_ds->disableControls();
    const auto enable = qScopeGuard([this] { m_ds->enableControls(); });
    // Going from the end keeps a deletion from shifting the rows still to be tested. The scan does
    // not stop at the first match, since a mirror row has the same id. recordAt counts from 0 and
    // setRecNo from 1, hence row + 1.
    for (int row = m_ds->recordCount() - 1; row >= 0; --row)
        if (m_ds->recordAt(row).asInteger(u"id_Oper") == id) {
            m_ds->setRecNo(row + 1);
            m_ds->deleteRecord();
        }
}

// Repeats on the client what the server has already done, which saves a read. The caller must have
// the server's agreement first, as nothing is sent from here.
void TfArc::ClearOperVisa(int id)
{
    if (!m_ds || !m_ds->isActive())
        return;
    m_ds->disableControls();
    const auto enable = qScopeGuard([this] { m_ds->enableControls(); });
    for (int row = 0; row < m_ds->recordCount(); ++row)
        if (m_ds->recordAt(row).asInteger(u"id_Oper") == id) {
            m_ds->setRecNo(row + 1);
            m_ds->edit();
            m_ds->setValue(u"CheckDate", QVariant());
            m_ds->setValue(u"HasViza", false);
            m_ds->post();
        }
    // The loop moved the current row, so it is set back to the operation. The search is by id
    // alone and takes the first matching row.
    m_ds->locate(QStringLiteral("id_Oper"), id);
}

void TfArc::ApplyClientFilter()
{
    applyTextFilter();
}

// The host's filter is joined to the handler filter with "and", so it can narrow the rows further
// but cannot bring back hidden ones.
void TfArc::setHostFilter(const FilterExpr& filter)
{
    m_hostFilter = filter;
    applyTextFilter();
}

// Joins the handler choice, the host's filter and the typed text into one expression for the grid
// filter, then colours the titles of the columns where the text was found.
void TfArc::applyTextFilter()
{
    if (!m_ds)
        return;
    ArcUserFilter user = ArcUserFilter::All;
    if (menuItem(QStringLiteral("miSelf"))->isChecked())
        user = ArcUserFilter::Own;
    else if (menuItem(QStringLiteral("miNonUser"))->isChecked())
        user = ArcUserFilter::Unassigned;
    else if (menuItem(QStringLiteral("miSeted"))->isChecked())
        user = ArcUserFilter::Assigned;
    FilterExpr base = ArcUserFilterExpr(user, userId()) && m_hostFilter;
    // Only columns on view are searched, so a row is not kept because of a text the user cannot
    // see.
    QSet<QString> shown;
    DataSetModel* model = m_grid->model();
    for (int c = 0; c < model->columns().size(); ++c)
        if (!m_grid->view()->isColumnHidden(c) && !model->columns().at(c).field.isEmpty())
            shown.insert(model->columns().at(c).field);
    // A text left in the box is ignored while the panel is not visible.
    const ArcTextFilter text(pnFlt->isVisible() ? edFlt->text() : QString(), shown);
    if (m_ds->isActive() && !text.isEmpty())
        base = base && text.expr(*m_ds, m_searchTexts);
    m_gridFilter->setDefFilter(base);
    // Only the titles whose colour changed are drawn again.
    int first = -1;
    int last = -1;
    for (int c = 0; c < model->columns().size(); ++c) {
        GridColumn& col = model->column(c);
        // The found fields are looked up in lower case. An invalid QColor stands for the ordinary
        // title colour, so the red goes when the text no longer matches.
        const QColor color
            = !text.isEmpty() && text.matchedFields().contains(col.field.toLower()) ? QColor(Qt::red) : QColor();
        if (col.titleColor == color)
            continue;
        col.titleColor = color;
        // One signal covers the span from the first to the last change: with changes in columns 2
        // and 7 the headers 2 to 7 are drawn again.
        first = first < 0 ? c : first;
        last = c;
    }
    if (first >= 0)
        emit model->headerDataChanged(Qt::Horizontal, first, last);
}

// A row's values changed: its texts are read again when searched; new rows
// (another read) forget them all.
void TfArc::watchSearchTexts()
{
    // The old connections go first, or the previous dataset would still drop texts after a switch.
    // On the first call the connections are empty, and disconnecting them does nothing.
    disconnect(m_rowChanged);
    disconnect(m_rowsChanged);
    m_searchTexts->clear();
    m_rowChanged = connect(m_ds, &ClientDataSet::recordChanged, this, [this](int row) {
        // The bookmark can be taken only for an existing row, so a number outside the present
        // count is ignored.
        if (row >= 0 && row < m_ds->recordCount())
            m_searchTexts->forget(m_ds->bookmarkAt(row));
    });
    m_rowsChanged = connect(m_ds, &ClientDataSet::activeChanged, this, [this] { m_searchTexts->clear(); });
}

// --- state ------------------------------------------------------------------

void TfArc::SetReadOnly(bool on)
{
    // OpenOper reads the flag to open rows read-only, and DecideArcMessage to ignore changes.
    // Turning it off does not show the button again.
    FReadOnly = on;
    if (on)
        btnCreate->setVisible(false);
}

// Works from a list of names, so a new editing action has to be added to it. SetBusiness decides
// the visibility of the create actions anew, so this call belongs after it.
void TfArc::HideEditActions()
{
    for (const char* name :
        {"aDelete", "aNewWH", "aNewFin", "aNewZac", "aNewEmpty", "aGetMi", "aCancelSeted", "aSetUser", "aUnSetUser",
            "aNewCor", "aNewCorHW", "aNewCorFin", "aNewCorOffset", "aUnSetError", "aSetError", "aDoChangeOper"})
        if (QAction* a = action(QString::fromLatin1(name)))
            a->setVisible(false);
}

// Makes the journal a view driven by its host: the user loses editing, the period, the refresh
// button and the filters, and the host sets the contents through SetParams.
void TfArc::SetReportMode()
{
    HideEditActions();
    SetReadOnly(true);
    pnDate->hide();
    action(QStringLiteral("aRefreshe"))->setVisible(false);
    ToolBar2->hide();
    pnFlt->hide();
}

// The columns are recognised by title, not by field. Both the flag in the model and the section in
// the view are set, so that the two agree.
void TfArc::SetShowExtData(bool on)
{
    FShowExtData = on;
    DataSetModel* model = m_grid->model();
    for (int c = 0; c < model->columns().size(); ++c)
        if (IsExtDataTitle(model->columns().at(c).title)) {
            model->column(c).visible = on;
            m_grid->view()->setColumnHidden(c, !on);
        }
}

void TfArc::UpdateFilterButtons()
{
    const auto paint = [](QToolButton* b, bool alert) {
        QPalette p = b->palette();
        p.setColor(
            QPalette::ButtonText, alert ? QColor(Qt::red) : b->style()->standardPalette().color(QPalette::ButtonText));
        b->setPalette(p);
        b->setProperty("alert", alert);
    };
    // A single unchecked type is enough for red, since its rows are then missing from the journal.
    bool typesNarrowed = false;
    for (QAction* a : pmOperFilter->actions())
        if (!a->isSeparator() && !a->isChecked())
            typesNarrowed = true;
    paint(btnOperFilter, typesNarrowed);
    paint(btnUser, !menuItem(QStringLiteral("miAllUser"))->isChecked());
    paint(btnViza, !menuItem(QStringLiteral("miAll"))->isChecked());
}

// --- layout memory ------------------------------------------------------------

QString TfArc::layoutKey() const
{
    const QString business = isNullish(FBusiness) ? QString() : QString::number(FBusiness.toLongLong());
    // The layout is kept per host and per business: for business 7 the key ends in TfArc7, and for
    // a null business in plain TfArc.
    return QString::fromLatin1(kRegRoot) + m_hostName + u'\\' + QString::fromLatin1(kClassName) + business;
}

// Unlike the layout key this one has no business in it, so the filter marks and the frozen column
// count are shared by the businesses of a host.
QString TfArc::menuKey() const
{
    return QString::fromLatin1(kRegRoot) + m_hostName + QStringLiteral("\\pmOperFilter");
}

void TfArc::loadMenuMemory()
{
    const RegKey key(menuKey());
    if (!key.exists())
        return;
    // An item without a saved value keeps its default from buildMenus, so a newly added item
    // starts in its neutral state for existing users.
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (key.hasValue(it.key()))
            it.value()->setChecked(key.value(it.key()).toLongLong() != 0);
}

void TfArc::LoadLayout()
{
    if (!m_hostName.isEmpty()) {
        LoadGridEhLayout(m_grid, layoutKey());
        // The frozen column count is stored with the menu marks and not with the grid layout, so
        // it is read from the other key.
        const RegKey key(menuKey());
        if (key.exists() && key.hasValue(QStringLiteral("FrozenColCnt")))
            FFrozenColCnt = int(key.value(QStringLiteral("FrozenColCnt")).toLongLong());
    }
    // A negative count, whether initial or stored, means no frozen columns.
    if (FFrozenColCnt < 0)
        FFrozenColCnt = 0;
    m_frozen->setCount(FFrozenColCnt);
}

// Without a host name there is no key of its own to write to, so such a journal remembers nothing
// between sessions.
void TfArc::SaveLayout()
{
    if (m_hostName.isEmpty())
        return;
    SaveGridEhLayout(m_grid, layoutKey());
    RegKey key(menuKey());
    key.setInteger(QStringLiteral("FrozenColCnt"), std::max(FFrozenColCnt, 0));
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        key.setInteger(it.key(), it.value()->isChecked() ? 1 : 0);
}

void TfArc::applyPeriod(int preset)
{
    const auto [from, to] = ArcPeriodDates(static_cast<ArcPeriod>(preset), Clock::today());
    dtFrom->setDate(from);
    dtTo->setDate(to);
    // Setting the two dates starts the period timer; filterChanged stops it and reads at once, so
    // a preset costs one read.
    filterChanged();
}

// The timer is stopped in every case, but the read is left to a built-in dataset that is already
// open. A host's dataset is read by its host, and -1 keeps the current operation.
void TfArc::filterChanged()
{
    m_periodTimer->stop();
    if (m_ds == &m_cds && m_cds.isActive())
        ActionGuard::run([this] { ApplyOperFilter(-1); });
}

// --- messages -----------------------------------------------------------------

bool TfArc::event(QEvent* e)
{
    const int type = int(e->type());
    // An event type in this range is cast to WindowMessageEvent with no further test, so the range
    // must hold the journal's messages and nothing else.
    if (type < WM_OPERCHANGED || type > WM_OPERDELETED)
        return QWidget::event(e);
    const auto* m = static_cast<const WindowMessageEvent*>(e);
    const ArcMessageDecision d = DecideArcMessage(
        WindowMessage(type), m->wParam, m->lParam, ArcMessageState{FReadOnly, FBusy, Switches().FArcOptim});
    ActionGuard::run([&] {
        switch (d.reaction) {
        case ArcReaction::Ignore:
            break;
        case ArcReaction::RefreshAll:
            RefreshArc(d.operId, d.mirror);
            break;
        case ArcReaction::RefreshRows:
            RefreshRows(d.operId, d.mirror);
            break;
        case ArcReaction::Collect:
            // An id is collected once, however many messages arrive for it before the next
            // refresh.
            if (FIDList.IndexOf(d.operId) < 0)
                FIDList.Add(d.operId);
            break;
        case ArcReaction::ClearCollected:
            FIDList.Clear();
            break;
        case ArcReaction::DeleteRows:
            DeleteOperRows(d.operId);
            // The row count and the owner are updated by hand here. RefreshArc and RefreshRows do
            // the same in their scope guards.
            onRowChanged();
            NotifyOwner(d.operId);
            break;
        case ArcReaction::StopBusy:
            // SetKoeffSelected tests this flag before each operation, so clearing it ends that
            // loop.
            FBusy = false;
            break;
        }
        if (d.clearSelection)
            m_grid->clearMarks();
    });
    // The message counts as handled even when the decision was Ignore.
    return true;
}

// --- actions ------------------------------------------------------------------

void TfArc::OpenOper(ArcOpenRequest r, int kind)
{
    // The last check before the editor: deleting needs a row without a visa, whatever the caller
    // asked for.
    r.deleting = r.deleting && hasRows() && !curApproved();
    // Copying overrides read-only, because the copy is a new operation and the source row is not
    // changed.
    r.readOnly = (r.readOnly || FReadOnly) && !r.copy;
    // -1 stands for the kind of the current row.
    if (kind == -1)
        kind = curKind();
    OpenOperEditor(kind, this, r);
}

void TfArc::openRow(const std::function<void(ArcOpenRequest&)>& setup)
{
    ArcOpenRequest r;
    r.id = int(cur(u"id_Oper").toLongLong());
    r.mirror = cur(u"is_Mirr").toBool();
    r.reserve = curKind() == 201;
    // setup runs after the defaults, so a caller can overrule them, as aOperByRez does by clearing
    // reserve.
    setup(r);
    OpenOper(r);
}

void TfArc::copyRowAs(int kind, bool ArcOpenRequest::*flag)
{
    const int id = int(cur(u"id_Oper").toLongLong());
    // The request is reset first, which also drops the parent that newOper filled in. The id is
    // read beforehand, and flag names the one extra field to set: reDate or receive.
    newOper(kind, [id, flag](ArcOpenRequest& r) {
        r = ArcOpenRequest();
        r.id = id;
        r.copy = true;
        r.*flag = true;
    });
}

// The kind comes from the caller and not from the current row, so this also works on an empty
// journal. It bypasses OpenOper, whose corrections concern an existing row.
void TfArc::newOper(int kind, std::function<void(ArcOpenRequest&)> setup)
{
    ArcOpenRequest r;
    r.parent = FOperParent;
    if (setup)
        setup(r);
    OpenOperEditor(kind, this, r);
}

void TfArc::setMark(bool on)
{
    const bool yes = on ? DialogService::confirm(QString(), QStringLiteral("Пометить операцию как ошибочную?"))
                        : DialogService::confirm(
                            QStringLiteral("Подтвердите снятие пометки"), QStringLiteral("Снять пометку \"Ошибка\"?"));
    if (!yes)
        return;
    // The server gets -1 to set the mark and 0 to clear it, and answers 1 on success. Another
    // answer is reported, and the marks and rows stay as they are.
    const QVariant result = CallServer(QStringLiteral("OP_OperSetOperState_v2"), {cur(u"id_Oper"), on ? -1 : 0});
    if (result.toInt() != 1) {
        if (on)
            DialogService::error(QString(), QStringLiteral("Произошла ошибка"), this);
        else
            DialogService::error(QStringLiteral("Произошла ошибка при снятии пометки"),
                QStringLiteral("Ошибка при снятии пометки"), this);
        return;
    }
    action(QStringLiteral("aRefreshe"))->trigger();
    m_grid->clearMarks();
}

void TfArc::SetOperUser(const QVariant& user)
{
    QList<int> ids;
    if (m_grid->markedCount() == 0) {
        // Without marks the current row is taken with no further test, since the rule of the
        // action has already looked at it.
        ids << int(cur(u"id_Oper").toLongLong());
    } else {
        for (Bookmark b : m_grid->markedBookmarks()) {
            const int row = m_ds->rowOfBookmark(b);
            if (row < 0)
                continue;
            const RecordRef r = m_ds->recordAt(row);
            const QVariant assigned = r.value(u"id_UserChecker");
            // A null user gives operations up, and then only rows assigned to the signed-in user
            // count; otherwise only rows without a handler do. For user 12 giving up takes rows of
            // 12 and passes over rows of 15 and unassigned ones.
            const bool handled
                = isNullish(user) ? (!isNullish(assigned) && assigned.toInt() == userId()) : isNullish(assigned);
            if (handled && !ids.contains(int(r.asInteger(u"id_Oper"))))
                ids << int(r.asInteger(u"id_Oper"));
        }
    }
    int done = 0;
    QStringList failures;
    for (int id : ids) {
        // The catch is inside the loop, so one failed operation does not keep the others from
        // being tried.
        try {
            if (CallServer(QStringLiteral("SetUserForOper"), {user, id}).toInt() == 1)
                ++done;
            else
                failures << QStringLiteral("Операция № %1").arg(id);
        } catch (const std::exception& e) {
            failures << QStringLiteral("Операция № %1: %2").arg(id).arg(ActionGuard::errorText(e));
        }
    }
    // The refresh comes before the throw, so the operations that did succeed are shown even when
    // others failed.
    if (done > 0)
        action(QStringLiteral("aRefreshe"))->trigger();
    if (!failures.isEmpty())
        throw UserError(QStringLiteral("Ошибка!\n") + failures.join(u'\n'));
}

void TfArc::SetKoeffSelected(int koeff)
{
    if (!DialogService::confirm(
            QStringLiteral("Подтвердите действие"), QStringLiteral("Пометить выделенные операции?"), false))
        return;
    QList<int> ids;
    // Approved operations are left out, and an id marked through several rows is sent once.
    for (const ArcRowState& r : selectedStates())
        if (!r.approved && !ids.contains(r.id))
            ids << r.id;
    FBusy = true;
    const auto done = qScopeGuard([this] { FBusy = false; });
    QStringList failures;
    for (int id : ids) {
        // A refused visa message clears FBusy through event. The loop then ends before the next
        // operation, and those already done stay changed.
        if (!FBusy)
            break;
        try {
            if (CallServer(QStringLiteral("OP__SetKoeff"), {koeff, id}).toInt() != 1)
                failures << QStringLiteral("Операция № %1").arg(id);
        } catch (const std::exception& e) {
            failures << QStringLiteral("Операция № %1: %2").arg(id).arg(ActionGuard::errorText(e));
        }
    }
    // Cleared before the refresh, so the journal no longer counts as busy while it re-reads. The
    // guard above covers the case of an exception.
    FBusy = false;
    action(QStringLiteral("aRefreshe"))->trigger();
    if (!failures.isEmpty())
        DialogService::warning(QString(),
            QStringLiteral("Характер не изменен для %1 из %2 операций:\n").arg(failures.size()).arg(ids.size())
                + failures.join(u'\n'),
            this);
}

void TfArc::unvisaCurrent()
{
    const int kind = curKind();
    const int right = kind == 1 ? Right::WarehouseOperations
        : kind == 2             ? Right::MoneyOperations
        : kind == 4             ? Right::OffsetOperations
        : kind == 201           ? Right::Reservations
                                : Right::None;
    // The right is settled before the question, so the user is not asked to confirm first and
    // checked afterwards.
    if (right != Right::None)
        if (TDM* dm = TDM::instance())
            dm->CheckRight(right);
    if (!DialogService::confirm(QStringLiteral("Подтвердите снятие визирования"), QStringLiteral("Снять визирование?"),
            true, QMessageBox::Warning))
        return;
    const int id = int(cur(u"id_Oper").toLongLong());
    if (CallServer(QStringLiteral("OP_OperDelCheckDate_v2"), {id}).toInt() == 1)
        ClearOperVisa(id);
    else
        DialogService::error(QStringLiteral("Произошла ошибка при снятии визирования"),
            QStringLiteral("Ошибка при снятии визирования"), this);
}

// Runs one action over the marked or current operations and returns the refusals. An empty list
// means that none was refused or that there was nothing to do.
QList<ArcRefusal> TfArc::runBulk(ArcBulkAction action)
{
    const QList<int> ids = BulkOperIds(action, selectedStates(), currentState());
    if (ids.isEmpty())
        return {};
    // Taken before the action runs, so the re-read after a visa can return to the same row.
    const int id = int(cur(u"id_Oper").toLongLong());
    const bool mirror = cur(u"is_Mirr").toBool();
    QList<ArcRefusal> refused;
    {
        // The inner block ends the busy state before the refresh and the dialog below. Its guards
        // run in reverse order: progress hidden, cursor restored, FBusy cleared, also when the
        // action throws.
        FBusy = true;
        const auto done = qScopeGuard([this] { FBusy = false; });
        WaitCursor wait;
        ShowProgress(this, 0, 0, QStringLiteral("Идет обработка операций"));
        const auto hide = qScopeGuard([] { HideProgress(); });
        refused = RunBulkAction(action, ids);
    }
    QSet<int> refusedIds;
    for (const ArcRefusal& r : refused)
        refusedIds.insert(r.id);
    // The marks go before the rows are deleted, so no mark is left on a removed row.
    m_grid->clearMarks();
    // After a visa the journal is read again. Deletion and removal of a visa can be repeated on
    // the local rows, which saves the read.
    if (action == ArcBulkAction::Visa) {
        RefreshArc(id, mirror);
    } else {
        m_ds->disableControls();
        const auto enable = qScopeGuard([this] { m_ds->enableControls(); });
        for (int i : ids)
            if (!refusedIds.contains(i)) {
                if (action == ArcBulkAction::Delete)
                    DeleteOperRows(i);
                else
                    ClearOperVisa(i);
            }
    }
    onRowChanged();
    if (!refused.isEmpty())
        DialogService::warning(QStringLiteral("Операции не изменены"), DescribeRefusals(refused), this);
    return refused;
}

// Holds the question apart from runBulk, so the action can also be run without asking.
void TfArc::bulk(ArcBulkAction action, const QString& question, const QString& caption)
{
    if (!DialogService::confirm(caption, question, false))
        return;
    runBulk(action);
}

void TfArc::PutToBuffer(int buffer)
{
    // Marks take precedence over the current row, which is used only when nothing is marked.
    if (m_grid->markedCount() == 0 && hasRows()) {
        OperBuffers().AddToBuffer(*m_ds, buffer);
        return;
    }
    for (Bookmark b : m_grid->markedBookmarks())
        if (m_ds->gotoBookmark(b))
            OperBuffers().AddToBuffer(*m_ds, buffer);
}

} // namespace qrt::client
