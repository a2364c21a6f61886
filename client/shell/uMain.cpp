/*
 * Builds the main window around an MDI area and links its menu items to the subsystems' windows.
 * The order in the constructor matters: the menus create the named actions, the tool bar reuses
 * them, the rights hide some, the catalogue's openers enable those they name, and simple mode
 * narrows the result. Menus, tool bar and drop-down lists share the same action objects, so a
 * change to one action shows wherever it is listed. Once shown, the window receives status and
 * operation messages, repeats the accrual on a timer and asks before it closes.
 */
#include "uMain.h"

#include "ActionGuard.h"
#include "AppErrorLog.h"
#include "DialogService.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "SharedHelpers.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"
#include "WindowMessages.h"
#include "uDM.h"
#include "uSplash.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace qrt::client {

namespace {

// Becomes null by itself when the window is destroyed, so instance() then gives nullptr and not a
// stale address.
QPointer<TMainForm> g_mainForm;

// Action property that turns false once a refused right or the database check has hidden the
// action. Simple mode sets the visibility anew and reads this mark so as not to show a refused
// item again.
const char* const kRightOk = "rightOk";

// Items that simple mode keeps, by caption and by action.
const QStringList kSimpleCaptions = {QStringLiteral("Каталоги"), QStringLiteral("Справочник бизнесов"),
    QStringLiteral("Выход"), QStringLiteral("Настройки"), QStringLiteral("Пользователи"), QStringLiteral("Группы"),
    QStringLiteral("Переиндексация таблиц"), QStringLiteral("&Рядом"), QStringLiteral("&Каскадом"),
    QStringLiteral("&Упорядочить"), QStringLiteral("&Свернуть все")};
// These are compared with the object name, while the captions above must equal the whole item
// text, the & included: "&Рядом" matches, "Рядом" would not. Changing a caption in buildMenus
// therefore needs the same change in kSimpleCaptions.
const QStringList kSimpleActions = {QStringLiteral("aNewWH"), QStringLiteral("aNewFin"), QStringLiteral("aNewZac"),
    QStringLiteral("aNewRez"), QStringLiteral("aEditOperFin_FFF"), QStringLiteral("aEditOperWare_FFF"),
    QStringLiteral("aEditOperService_FFF"), QStringLiteral("aShowBlnBsn"), QStringLiteral("aShowBalance_V2"),
    QStringLiteral("aA2"), QStringLiteral("aShowMovWH"), QStringLiteral("aEditFilter"), QStringLiteral("aShowFltList")};

struct Item {
    const char* name;
    const char* caption;
};

} // namespace

TMainForm::TMainForm(TDM& dm, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("MainForm"));
    // Closing only hides the window; destroying it stays with the code that created it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Set before the rest is built, so instance() already answers while the constructor is still
    // running.
    g_mainForm = this;
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    WindowHost::install(this, m_mdi);
    setCentralWidget(m_mdi);

    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("MainStatusBar"));
    const int widths[kStatusPanels] = {200, 150, 150, 150};
    for (int w : widths) {
        auto* panel = new QLabel(bar);
        panel->setMinimumWidth(w); // wider for a longer text, never cut
        bar->addWidget(panel);
        // The position in this list is the panel number that statusText() and the WM_SETSTATUSTEXT
        // message use; panel 0 shows the user.
        m_panels << panel;
    }
    setStatusBar(bar);

    // Only prepared here. FormShow starts it once the business and the right for the accrual are
    // known.
    RxTimerEvent1 = new QTimer(this);
    RxTimerEvent1->setObjectName(QStringLiteral("RxTimerEvent1"));
    RxTimerEvent1->setInterval(kAccrualIntervalMs);
    connect(RxTimerEvent1, &QTimer::timeout, this, &TMainForm::RxTimerEvent1Timer);

    // The menus must come first: the tool bar looks its actions up by name and connects to miRep,
    // which buildMenus creates.
    buildMenus();
    buildToolBar();

    // FormCreate.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        // When the program becomes active again, its active window is brought to the front; there
        // may be none, hence the test of the pointer.
        if (state == Qt::ApplicationActive)
            if (QWidget* w = QApplication::activeWindow())
                w->raise();
    });
    // The openers set next change only the enabled state, so an action hidden here stays hidden
    // even when its subsystem wires it.
    applyRights();
    for (const ActionOpener& opener : Catalogue().openers())
        setOpener(opener.actionName, opener.open);
    setWindowTitle(dm.config.Capt.isEmpty()
            ? QStringLiteral("Xylon Управленческий учет - Ольмарск. Версия от 2014-11-27")
            : dm.config.Capt);
    if (!dm.config.Capt.isEmpty())
        QGuiApplication::setApplicationDisplayName(dm.config.Capt);
    SetStatusReceiver(this);
    m_panels[0]->setText(QStringLiteral("Пользователь: ") + dm.FIO);
    ErrorLog::setUserName(dm.FIO);
    ActionGuard::setErrorHandler([](const std::exception& e) { AppException(e); });

    // The reports button mirrors the reports menu.
    for (QAction* a : miRep->actions()) {
        // The drop-down list gets the same action objects and not copies, so texts, visibility,
        // enabled state and handlers agree with the menu.
        if (a->isSeparator())
            m_reportsDrop->addSeparator();
        else
            m_reportsDrop->addAction(a);
    }
    m_reportsButton->setVisible(miRep->menuAction()->isVisible());

    // Comes last because it walks the finished menus and replaces the visibility that the steps
    // before it have set.
    if (dm.IsSimpleMode())
        applySimpleMode();
}

TMainForm::~TMainForm()
{
    // An exception that leaves a destructor ends the program, so a failure to store the window
    // position is dropped.
    try {
        // The key is kRegRoot followed by the object name, "MainForm"; FormShow reads the position
        // back under the same key.
        SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
    } catch (...) {
    }
    // Status texts must not be sent to this window once it is gone.
    SetStatusReceiver(nullptr);
}

TMainForm* TMainForm::instance()
{
    return g_mainForm.data();
}

QAction* TMainForm::action(const QString& name) const
{
    // An unknown name gives nullptr. Callers have to test the result unless the name is one that
    // buildMenus creates.
    return m_actions.value(name);
}

void TMainForm::setOpener(const QString& actionName, std::function<void()> opener)
{
    QAction* a = action(actionName);
    // An opener whose action is not in the menus is ignored without an error.
    if (!a)
        return;
    // Actions are created disabled, so this is what makes a subsystem's item usable. Each call
    // adds a connection: two openers for one name would both run on a single click.
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [opener = std::move(opener)] { ActionGuard::run(opener); });
}

QString TMainForm::statusText(int panel) const
{
    // A panel number outside the list gives an empty text.
    return panel >= 0 && panel < m_panels.size() ? m_panels[panel]->text() : QString();
}

QAction* TMainForm::addAction(QMenu* menu, const QString& name, const QString& caption, int rightId)
{
    // The window owns the action, not the menu, so the action exists and can be found by name even
    // when no menu is given.
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setProperty(kRightOk, true);
    a->setEnabled(false); // until its subsystem wires it
    // Without a required right the property stays unset, and applyRights skips actions where it is
    // not valid.
    if (rightId != Right::None)
        a->setProperty("right", rightId);
    if (menu)
        menu->addAction(a);
    // Names must be unique. A second action with the same name would replace the first here, and
    // neither openers nor rights would reach the first one any more.
    m_actions.insert(name, a);
    return a;
}

QMenu* TMainForm::addSubMenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m->menuAction()->setProperty(kRightOk, true);
    // The submenu is registered through its menu action, so rights can hide it by name like a
    // single item. Unlike the items from addAction it is not disabled at the start.
    m_actions.insert(name, m->menuAction());
    return m;
}

void TMainForm::buildMenus()
{
    // Данные
    QMenu* miData = addSubMenu(nullptr, QStringLiteral("miData"), QStringLiteral("&Данные"));
    addAction(miData, QStringLiteral("aCat"), QStringLiteral("Каталоги"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
    addAction(miData, QStringLiteral("aShowFormalDict"), QStringLiteral("Формальные распределения"));
    addAction(miData, QStringLiteral("aShowFuncDict"), QStringLiteral("Функциональные распределения"));
    addAction(miData, QStringLiteral("aShowExtData"), QStringLiteral("Справочник дополнительных параметров"));
    QMenu* miCur = addSubMenu(miData, QStringLiteral("miCur"), QStringLiteral("Валюта"));
    addAction(miCur, QStringLiteral("aShowCurrencyList"), QStringLiteral("Валюты"));
    addAction(miCur, QStringLiteral("aShowURLList"), QStringLiteral("Настройка обновления курсов"));
    miCur->addSeparator();
    addAction(miCur, QStringLiteral("aShowRateHist"), QStringLiteral("История изменения курсов"));
    miCur->addSeparator();
    addAction(miCur, QStringLiteral("aShowRateUpdater"), QStringLiteral("Обновить курсы"));
    QMenu* miBsn = addSubMenu(miData, QStringLiteral("miBsn"), QStringLiteral("Бизнесы"));
    addAction(miBsn, QStringLiteral("aBusinesses"), QStringLiteral("Справочник бизнесов"));
    addAction(miBsn, QStringLiteral("aBsnImp"), QStringLiteral("Импорт данных в бизнес"));
    QAction* docDict = addAction(miData, QStringLiteral("aShowDocDict"), QStringLiteral("НСИ"), Right::Documents);
    docDict->setToolTip(QStringLiteral("Справочные данные для документов"));
    addAction(miData, QStringLiteral("aShowArc_Oper"), QStringLiteral("Архивация данных"));
    QAction* task = addAction(miData, QStringLiteral("aTask"), QStringLiteral("Задачи"));
    // Without a configured address the item stays disabled, as addAction left it. The address is
    // copied into the handler, so a later change of the configuration does not reach this item.
    if (!m_dm.config.TasksUrl.isEmpty()) {
        task->setEnabled(true);
        const QUrl url(m_dm.config.TasksUrl);
        connect(task, &QAction::triggered, this, [url] { QDesktopServices::openUrl(url); });
    }
    addAction(miData, QStringLiteral("aImpImpex"), QStringLiteral("Импорт из 1С"));
    addAction(miData, QStringLiteral("aCAImport"), QStringLiteral("Залить остатки по контрагентам"));
    // Hidden items are registered like the others, so openers and rights can still address them by
    // name.
    for (const Item& i : {Item{"aMes", "Единицы измерения"}, Item{"aMSGList", "Сообщения"},
             Item{"aWHImport", "Залить остатки по складам"}})
        addAction(miData, QString::fromLatin1(i.name), QString::fromUtf8(i.caption))->setVisible(false);
    miData->addSeparator();
    QAction* exit = addAction(miData, QStringLiteral("Ds1"), QStringLiteral("Выход"));
    // Enabled by hand because the window serves this item itself and no opener has to arrive. The
    // click goes through closeEvent and so through its question.
    exit->setEnabled(true);
    connect(exit, &QAction::triggered, this, &QWidget::close);

    // Операции
    QMenu* miOper = addSubMenu(nullptr, QStringLiteral("miOper"), QStringLiteral("О&перации"));
    QMenu* miCreate = addSubMenu(miOper, QStringLiteral("miCreate"), QStringLiteral("Создать"));
    addAction(
        miCreate, QStringLiteral("aNewWH"), QStringLiteral("Создать складскую операцию"), Right::WarehouseOperations);
    addAction(
        miCreate, QStringLiteral("aNewFin"), QStringLiteral("Создать финансовую операцию"), Right::MoneyOperations);
    addAction(miCreate, QStringLiteral("aNewZac"), QStringLiteral("Создать взаимозачетную операцию"),
        Right::OffsetOperations);
    addAction(miCreate, QStringLiteral("aNewRez"), QStringLiteral("Создать резерв"), Right::Reservations);
    addAction(miCreate, QStringLiteral("aNewEmpty"), QStringLiteral("Создать пустую операцию"));
    miCreate->addSeparator();
    addAction(miCreate, QStringLiteral("aNewCorHW"), QStringLiteral("Создать коррекционную складскую операцию"),
        Right::WarehouseOperations);
    addAction(miCreate, QStringLiteral("aNewCorFin"), QStringLiteral("Создать коррекционную финансовую операцию"),
        Right::MoneyOperations);
    addAction(miCreate, QStringLiteral("aNewCorOffset"),
        QStringLiteral("Создать коррекционную взаимозачетную операцию"), Right::OffsetOperations);
    miCreate->addSeparator();
    // The wizards of the tool bar's "Создать" list, also here.
    addAction(miCreate, QStringLiteral("aShowWizNoDeptCA"), QStringLiteral("Списание задолженности с контрагентов"));
    addAction(miCreate, QStringLiteral("aShowWizNoDeptAcc"), QStringLiteral("Списание остатков со счета"));
    addAction(miCreate, QStringLiteral("aShowWizReplaceWare"), QStringLiteral("Перевод остатков на другой склад"));
    miCreate->addSeparator();
    addAction(miCreate, QStringLiteral("aImpOper"), QStringLiteral("Импорт операций"));
    miCreate->addSeparator();
    addAction(miCreate, QStringLiteral("aReVal"), QStringLiteral("Переоценка"), Right::Revaluation);
    addAction(miOper, QStringLiteral("aArc"), QStringLiteral("&Архив"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    addAction(miOper, QStringLiteral("aShowArc201"), QStringLiteral("Резервирования"));
    addAction(miOper, QStringLiteral("aShowOperBuff"), QStringLiteral("Буфер операций"));
    QMenu* miFFF = addSubMenu(miOper, QStringLiteral("miFFF"), QStringLiteral("&Ввод остатков"));
    addAction(miFFF, QStringLiteral("aEditOperFin_FFF"), QStringLiteral("Операция по вводу финансовых остатков"),
        Right::OpeningBalances);
    addAction(miFFF, QStringLiteral("aEditOperWare_FFF"), QStringLiteral("Операция по вводу складских остатков"),
        Right::OpeningBalances);
    addAction(miFFF, QStringLiteral("aEditOperService_FFF"), QStringLiteral("Операция по вводу остатков по услугам"),
        Right::OpeningBalances)
        ->setVisible(false);
    addAction(miOper, QStringLiteral("aShowDocList"), QStringLiteral("Документы"), Right::Documents);
    QMenu* miAG = addSubMenu(miOper, QStringLiteral("miAG"), QStringLiteral("Генерация"));
    // The right sits on the submenu's own action, so a refusal hides the submenu together with
    // both of its items.
    miAG->menuAction()->setProperty("right", Right::OperationGeneration);
    addAction(miAG, QStringLiteral("aShowAPList"), QStringLiteral("Генерация"));
    addAction(miAG, QStringLiteral("aShowCnstItem"), QStringLiteral("Справочник параметров"));
    addAction(miOper, QStringLiteral("aANP"), QStringLiteral("Начисление процентов"));
    addAction(miOper, QStringLiteral("aShowBJList"), QStringLiteral("Бюджет"), Right::Budgets);
    addAction(miOper, QStringLiteral("aShowBJList_v2"), QStringLiteral("Бюджет за год"), Right::Budgets);
    addAction(miOper, QStringLiteral("aEditFilter"), QStringLiteral("Поиск операций"));
    addAction(miOper, QStringLiteral("aShowFltList"), QStringLiteral("Сохраненные фильтры"));
    // No right is set here, as the property holds a single one and this submenu needs either of
    // two; applyRights decides on it separately.
    QMenu* miInv = addSubMenu(miOper, QStringLiteral("miInv"), QStringLiteral("Себестоимость"));
    addAction(miInv, QStringLiteral("aShowInvList"), QStringLiteral("Список заказов"));
    addAction(miInv, QStringLiteral("aInvShowInvRepList"), QStringLiteral("Сравнительная таблица по себестоимости"));
    addAction(miInv, QStringLiteral("aInvShowInvRep"), QStringLiteral("Отчет по убыточным заказам"));
    miInv->addSeparator();
    addAction(miInv, QStringLiteral("aInvDict"), QStringLiteral("Справочник"));
    addAction(miOper, QStringLiteral("aShowNewObj"), QStringLiteral("Визирование данных каталога"));
    addAction(miOper, QStringLiteral("aOperDay"), QStringLiteral("Открытие/закрытие дня"));
    addAction(miOper, QStringLiteral("aOperViza"), QStringLiteral("Визирование операций"))->setVisible(false);
    QMenu* miExpImp = addSubMenu(miOper, QStringLiteral("miExpImp"), QStringLiteral("Экспорт/Импорт"));
    addAction(miExpImp, QStringLiteral("aExpImpOper"), QStringLiteral("Импорт операций"));
    miExpImp->menuAction()->setVisible(false);

    // Отчеты
    miRep = addSubMenu(nullptr, QStringLiteral("miRep"), QStringLiteral("О&тчеты"));
    struct Rep {
        const char* name;
        const char* caption;
        int right;
        bool separatorAfter;
    };
    // The order of the rows is the order in the menu, and true in the last column closes a group.
    // The first group is "aShowBlnBsn", "aShowBlnBsn_EX" and "aShowBalanceArc", with a separator
    // after the third.
    const Rep reports[] = {{"aShowBlnBsn", "Баланс", Right::BalanceReports, false},
        {"aShowBlnBsn_EX", "Состояние контрагентов", Right::None, false},
        {"aShowBalanceArc", "Архив закрытия балансов", Right::BalanceReports, true},
        {"aShowBalance_V2", "Взаиморасчеты", Right::None, true}, {"aA2", "Карточка счета", Right::None, false},
        {"aShowAccCard_adv_v2", "Расширенное движение по счетам", Right::None, true},
        {"aShowMovWH", "Движение по складу", Right::None, false},
        {"aShowMovGoodsWH_Adv", "Движение по складам - расширенное", Right::None, true},
        {"aShowMovCA", "Движение по контрагенту", Right::None, true},
        {"aShow_LossAll", "Сводный отчет по затратам", Right::BalanceReports, false},
        {"aShow_LossTax", "Затраты - Налоги", Right::BalanceReports, false},
        {"aShow_Stat", "Сравнение ежемесячных результатов", Right::BalanceReports, false},
        {"aShowRepObr", "Затраты на образцы", Right::None, false},
        {"aShowRepPrevF", "Планируемая фактическая прибыль", Right::None, true},
        {"aShowCAByDateLastBay", "Последние закупки клиентов", Right::None, false},
        {"aShowCAPrfLoss", "Результат по контрагентам", Right::CounterpartyResults, false},
        {"aShowWarePrfLoss", "Результат по товарам и группам", Right::GoodsResults, true},
        {"aShowInv_Prft", "Рентабельность по отгрузкам и заказам", Right::ShipmentReports, false},
        {"aShowWHAvg", "Средние остатки на складах", Right::ShipmentReports, false},
        {"aShowCA_W", "Отгрузки по контрагентам", Right::ShipmentReports, false},
        {"aShowPL_W", "Отгрузки по товарам", Right::ShipmentReports, false},
        {"aShowPL_VSP", "Расход вспомогательных материалов", Right::ShipmentReports, false},
        {"aShowPL_RR", "Расход расходных материалов.", Right::ShipmentReports, true},
        {"aShowOldCA", "Старые контрагенты", Right::None, false},
        {"aShowOldWare", "Старые товары", Right::None, false}};
    for (const Rep& r : reports) {
        addAction(miRep, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), r.right);
        if (r.separatorAfter)
            miRep->addSeparator();
    }
    const Rep hiddenReports[]
        = {{"aShowMovCA_Adv", "Движение товаров по контрагентам - расширенное", Right::None, false},
            {"aShow_LossMn", "Затраты на производства", Right::BalanceReports, false},
            {"aShow_LossByOffice", "Затраты по офисам", Right::BalanceReports, false},
            {"aShowDelOperList", "Удаленные операции", Right::None, false},
            {"aShowCorrOperList", "Корректирующие операции", Right::None, false},
            {"aShowEmptyOperList", "Пустые операции", Right::None, false},
            {"aShowHasVizaOperList", "Завизированные операции", Right::None, false},
            {"aShowMinusOperList", "Складские операции с отрицательной прибылью", Right::None, false},
            {"aShowNotHasVizaOperList", "Не завизированные операции", Right::None, false},
            {"aShowPribilOperList", "Операции - прибыль", Right::None, false},
            {"aShowZatrataOperList", "Операции - затраты", Right::None, false},
            {"aShowRateOperList", "Курсовые изменения", Right::None, false},
            {"aShowFogetOperList", "Операции не завизированные в день создания", Right::None, false},
            {"aShowSelfOperList", "Внутренние операции", Right::None, false},
            {"aShowCust_DDD", "Отчет по Кеде", Right::CustomerReport, false},
            {"aShowCust_v23", "Среднемесячные несырьевые затраты ТРОКС", Right::MonthlyNonRawCosts, false}};
    // The rows keep their rights although they are hidden. A granted right does not bring them
    // back, because hideByRight only hides.
    for (const Rep& r : hiddenReports)
        addAction(miRep, QString::fromLatin1(r.name), QString::fromUtf8(r.caption), r.right)->setVisible(false);

    // Администрирование
    QMenu* miAdm = addSubMenu(nullptr, QStringLiteral("miAdm"), QStringLiteral("&Администрирование"));
    addAction(miAdm, QStringLiteral("aGroups"), QStringLiteral("Группы"));
    addAction(miAdm, QStringLiteral("aUsers"), QStringLiteral("Пользователи"));
    addAction(miAdm, QStringLiteral("aReplicators"), QStringLiteral("Репликаторы"));
    miAdm->addSeparator();
    addAction(miAdm, QStringLiteral("aTableReIndex"), QStringLiteral("Переиндексация таблиц"));

    // Окна
    miWindows = addSubMenu(nullptr, QStringLiteral("miWindows"), QStringLiteral("&Окна"));
    // These commands act on the MDI area directly, so they are enabled at once and do not wait for
    // an opener.
    const auto windowItem = [this](const char* name, const char* caption, auto fn) {
        QAction* a = addAction(miWindows, QString::fromLatin1(name), QString::fromUtf8(caption));
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, fn);
    };
    windowItem("aTile", "&Рядом", [this] { m_mdi->tileSubWindows(); });
    windowItem("aCascade", "&Каскадом", [this] { m_mdi->cascadeSubWindows(); });
    windowItem("aArrange", "&Упорядочить", [this] {
        // Minimised child windows are laid out again by tiling.
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            if (w->isMinimized()) {
                m_mdi->tileSubWindows();
                // One call lays out the whole area, so the first minimised window is enough. When
                // none is minimised nothing moves.
                break;
            }
    });
    windowItem("aMinimizeAll", "&Свернуть все", [this] {
        for (QMdiSubWindow* w : m_mdi->subWindowList())
            w->showMinimized();
    });
    miWindows->addSeparator();
    // Four items and the separator make 5, so fillWindowMenu treats index 5 and above as window
    // entries. A new fixed item has to be added before this line, or it is removed when the menu
    // next opens.
    m_fixedWindowItems = int(miWindows->actions().size());
    // The list is rebuilt at each opening, so it needs no update when windows open, close or
    // change their titles.
    connect(miWindows, &QMenu::aboutToShow, this, &TMainForm::fillWindowMenu);

    // Настройки, О программе
    QMenu* miSet = addSubMenu(nullptr, QStringLiteral("miSettings"), QStringLiteral("Настройки"));
    QAction* settings = addAction(miSet, QStringLiteral("aSettings"), QStringLiteral("Настройки"));
    settings->setEnabled(true);
    connect(settings, &QAction::triggered, this, [this] { ActionGuard::run([this] { m_dm.ShowSettings(false); }); });
    QMenu* miAbout = addSubMenu(nullptr, QStringLiteral("miAbout"), QStringLiteral("О программе"));
    QAction* about = addAction(miAbout, QStringLiteral("aAbout"), QStringLiteral("О программе"));
    about->setEnabled(true);
    connect(about, &QAction::triggered, this, [this] { ActionGuard::run([this] { ShowAboutBox(this); }); });
}

void TMainForm::fillWindowMenu()
{
    // This is a copy of the menu's list, so removing actions inside the loop does not shift the
    // indexes.
    const QList<QAction*> all = miWindows->actions();
    for (int i = m_fixedWindowItems; i < all.size(); ++i) {
        miWindows->removeAction(all[i]);
        // removeAction only takes the entry out of the menu and does not destroy it. The deletion
        // waits for the event loop, so no action disappears while its own signal is still being
        // handled.
        all[i]->deleteLater();
    }
    int n = 1;
    for (QMdiSubWindow* w : m_mdi->subWindowList()) {
        // The & makes the number the entry's key: a first window titled "Баланс" gives "&1
        // Баланс". From the tenth to the nineteenth window the key is 1 again, since only the
        // first digit follows the &. The title is filled in last, so a percent sign in it is not
        // taken for a place marker.
        QAction* a = miWindows->addAction(QStringLiteral("&%1 %2").arg(n++).arg(w->windowTitle()));
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        // The window can be gone by the time the entry is chosen; the pointer is then null and the
        // click does nothing.
        QPointer<QMdiSubWindow> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target)
                m_mdi->setActiveSubWindow(target);
        });
    }
}

void TMainForm::buildToolBar()
{
    QToolBar* tb = addToolBar(QStringLiteral("ToolBar1"));
    tb->setObjectName(QStringLiteral("ToolBar1"));
    tb->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* create = new QToolButton(tb);
    create->setObjectName(QStringLiteral("tbCreate"));
    create->setText(QStringLiteral("Создать"));
    create->setPopupMode(QToolButton::InstantPopup);
    m_createDrop = new QMenu(create);
    m_createDrop->setObjectName(QStringLiteral("pmCreate"));
    // "-" stands for a separator. Every other name must have been created by buildMenus, because
    // the looked-up action goes into the menu without a test for null.
    const char* order[] = {"aNewWH", "aNewFin", "aNewZac", "aNewRez", "aNewEmpty", "-", "aNewCorHW", "aNewCorFin",
        "aNewCorOffset", "-", "aShowWizNoDeptCA", "aShowWizNoDeptAcc", "aShowWizReplaceWare", "-", "aImpOper",
        "aImpImpex", "-", "aReVal"};
    for (const char* name : order) {
        if (name[0] == '-')
            m_createDrop->addSeparator();
        else
            m_createDrop->addAction(action(QString::fromLatin1(name)));
    }
    create->setMenu(m_createDrop);
    tb->addWidget(create);
    tb->addAction(action(QStringLiteral("aArc")));
    tb->addAction(action(QStringLiteral("aCat")));
    tb->addAction(action(QStringLiteral("aShowArc201")));
    m_reportsButton = new QToolButton(tb);
    m_reportsButton->setObjectName(QStringLiteral("tbReports"));
    m_reportsButton->setText(QStringLiteral("Отчеты"));
    m_reportsButton->setPopupMode(QToolButton::InstantPopup);
    m_reportsDrop = new QMenu(m_reportsButton);
    m_reportsDrop->setObjectName(QStringLiteral("pmReports"));
    m_reportsButton->setMenu(m_reportsDrop);
    QAction* reportsHolder = tb->addWidget(m_reportsButton);
    // Keeps the button in step when the reports menu is shown or hidden later. The holder is the
    // action under which the tool bar keeps the button.
    connect(miRep->menuAction(), &QAction::visibleChanged, this,
        [this, reportsHolder] { reportsHolder->setVisible(miRep->menuAction()->isVisible()); });
    // This also reaches the buttons that the tool bar made for its three plain actions, so it has
    // to follow the last addition.
    for (QToolButton* b : tb->findChildren<QToolButton*>())
        b->setMinimumSize(54, 36);
}

bool TMainForm::right(int id)
{
    auto it = m_rights.find(id);
    // Several actions share a right, such as Right::BalanceReports, and the stored answer spares a
    // repeated question. When HasRight throws, nothing is stored and the next call asks again.
    if (it == m_rights.end())
        it = m_rights.insert(id, m_dm.HasRight(id, QVariant()));
    return *it;
}

void TMainForm::hideByRight(const QString& name, int rightId)
{
    // Works in one direction only: a granted right leaves the action as it is, so items hidden by
    // buildMenus stay hidden.
    if (QAction* a = action(name); a && !right(rightId)) {
        a->setVisible(false);
        a->setProperty(kRightOk, false);
    }
}

// Takes the finished menus and hides what the user may not use. The general pass covers actions
// with a single right; the cases after it depend on the database name, on two rights at once, or
// disable a submenu instead of hiding it.
void TMainForm::applyRights()
{
    // Every action that names a right.
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        if (const QVariant r = it.value()->property("right"); r.isValid())
            hideByRight(it.key(), r.toInt());
    // "Состояние контрагентов" belongs to one database, compared exactly.
    if (m_dm.config.DBName != m_dm.config.BalanceExDBName) {
        action(QStringLiteral("aShowBlnBsn_EX"))->setVisible(false);
        action(QStringLiteral("aShowBlnBsn_EX"))->setProperty(kRightOk, false);
    }
    // "Себестоимость" with either costing right.
    if (!right(Right::OrderCosting) && !right(Right::CostingComparison)) {
        // Reached only when both rights are refused. If the first is granted, the second is not
        // even asked for.
        action(QStringLiteral("miInv"))->setVisible(false);
        action(QStringLiteral("miInv"))->setProperty(kRightOk, false);
    }
    // The currencies are enabled by their right.
    action(QStringLiteral("miCur"))->setEnabled(right(Right::Currencies));
}

// Collects the items with their parents, picks those to keep, sets the visibility of all and
// finally shows the parents of kept items again. For example "Выход" is listed but its menu
// "&Данные" is not: the menu is hidden first and shown again in the last pass.
void TMainForm::applySimpleMode()
{
    // Two levels upwards are enough for the present menus: aNewWH has miCreate as parent and
    // miOper as grandparent. Menus nested one level deeper would need another field, or their top
    // menu could stay hidden.
    struct Entry {
        QAction* action;
        QAction* parent;
        QAction* grandparent;
    };
    QList<Entry> entries;
    // A std::function because the lambda calls itself. On the way down the current item becomes
    // the parent and the former parent becomes the grandparent.
    std::function<void(QMenu*, QAction*, QAction*)> walk = [&](QMenu* menu, QAction* parent, QAction* grand) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                continue;
            entries.append({a, parent, grand});
            if (QMenu* sub = a->menu())
                walk(sub, a, parent);
        }
    };
    for (QAction* top : menuBar()->actions())
        if (!top->isSeparator()) {
            entries.append({top, nullptr, nullptr});
            if (QMenu* sub = top->menu())
                walk(sub, top, nullptr);
        }
    // These actions also stand in the menus and so are collected twice. That does no harm: keep is
    // a set, and setting the same visibility again changes nothing.
    for (QAction* a : m_createDrop->actions())
        if (!a->isSeparator())
            entries.append({a, nullptr, nullptr});

    QSet<QAction*> keep;
    for (const Entry& e : entries) {
        // Either list is enough. The caption "Настройки" fits both the top-level menu and the item
        // in it, so both are kept; "О программе" is in neither list and is hidden.
        const bool listed
            = kSimpleCaptions.contains(e.action->text()) || kSimpleActions.contains(e.action->objectName());
        // A listed item stays only when the user's rights allow it.
        if (listed && e.action->property(kRightOk).toBool())
            keep.insert(e.action);
    }
    for (const Entry& e : entries)
        e.action->setVisible(keep.contains(e.action));
    // Must follow the pass above, which would otherwise hide these parents again when they are not
    // listed themselves.
    for (const Entry& e : entries)
        if (keep.contains(e.action)) {
            if (e.parent)
                e.parent->setVisible(true);
            if (e.grandparent)
                e.grandparent->setVisible(true);
        }
    // A kept report has just shown the reports menu again through its parent, and the button
    // follows the menu's final state.
    m_reportsButton->setVisible(miRep->menuAction()->isVisible());
}

bool TMainForm::event(QEvent* e)
{
    if (isWindowMessage(e, WM_SETSTATUSTEXT)) {
        const auto* m = static_cast<WindowMessageEvent*>(e);
        // lParam carries the panel number; a number without a panel is dropped, and the message
        // still counts as handled.
        if (m->lParam >= 0 && m->lParam < m_panels.size()) {
            m_panels[int(m->lParam)]->setText(m->text);
            // Draws at once instead of waiting for the event loop, so a text set during a long
            // operation is visible while it runs.
            statusBar()->repaint();
        }
        return true;
    }
    if (isWindowMessage(e, WM_OPERCHANGED)) {
        const auto* m = static_cast<WindowMessageEvent*>(e);
        // While no subsystem has installed a refresh service, the message is accepted without
        // effect. Otherwise wParam gives the id of the operation.
        if (Catalogue().services.refreshArcOper) {
            const int id = int(m->wParam);
            ActionGuard::run([id] { Catalogue().services.refreshArcOper(id); });
        }
        return true;
    }
    return QMainWindow::event(e);
}

void TMainForm::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_shown)
        return;
    // Show events come again whenever the window reappears, but the start-up work belongs to the
    // first one. The mark is set before the call, so a show event that arrives while FormShow has
    // a dialog open does not start it a second time.
    m_shown = true;
    ActionGuard::run([this] { FormShow(); });
}

void TMainForm::FormShow()
{
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
    if (Switches().FOpenDay) {
        // This check is optional: a standard exception, for instance from the server call, ends
        // only the check, and the accrual below still gets its turn.
        try {
            const QString list = m_dm.GetClosedDayList();
            // The splash goes away before the question opens, so that it does not cover it; this
            // happens for an empty list too.
            HideSplashForm(0);
            if (!list.isEmpty())
                DialogService::ask({QMessageBox::Warning, QStringLiteral("Необходимо открыть день"),
                                       QStringLiteral("Не открыт день в бизнесе \r\n") + list
                                           + QStringLiteral("\r\nВам необходимо открыть день и задать курсы валют")},
                    this);
        } catch (const std::exception&) {
        }
    }
    // Only a business id above 0 switches the accrual on. One run is made right away, and the
    // timer then repeats it if the user has the right for that business.
    const int bsn = m_dm.config.DefB_APN;
    if (bsn > 0)
        Catalogue().runAccrual(nullptr, -1, bsn);
    // The id is tested first, so no right is asked for when no business is configured.
    if (bsn > 0 && m_dm.HasRight(Right::AccrualRun, bsn))
        RxTimerEvent1->start();
    else
        RxTimerEvent1->stop();
}

void TMainForm::RxTimerEvent1Timer()
{
    // The timer rests during a run, so a run that takes longer than the interval cannot be entered
    // again from its own event loop. The interval therefore counts from the end of one run to the
    // start of the next.
    RxTimerEvent1->stop();
    // A run never opens over another modal dialog; the next tick tries again.
    if (!QApplication::activeModalWidget()) {
        // Nothing may leave this block: an exception would skip the restart below, and the accrual
        // would not be tried again. A SilentAbort is a deliberate stop and is not logged.
        try {
            Catalogue().runAccrual(nullptr, -1, m_dm.config.DefB_APN);
        } catch (const SilentAbort&) {
        } catch (const std::exception& e) {
            // Not shown to the user, but kept in the error log.
            ErrorLog::append(ErrorKindName(e), ActionGuard::errorText(e));
        } catch (...) {
        }
    }
    RxTimerEvent1->start();
}

// The exit passes three stages: the user's answer, the child windows and the other top-level
// windows. A refusal at any stage ignores the event and keeps this window open, but windows closed
// before the refusal stay closed.
void TMainForm::closeEvent(QCloseEvent* e)
{
    const bool yes = DialogService::confirm(
        m_dm.appTitle(), QStringLiteral("Завершать работу с программой?"), false, QMessageBox::Warning, this);
    if (!yes) {
        e->ignore();
        return;
    }
    // Every other window closes through its own close path first; one that refuses keeps the program running.
    m_mdi->closeAllSubWindows();
    // closeAllSubWindows returns no result, so a window still in the list is the sign that one
    // refused to close.
    if (!m_mdi->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->close()) {
            // close() gives false when a window ignores its own close event. Hidden windows are
            // not asked.
            e->ignore();
            return;
        }
    // Stopped only when nothing can refuse any more, so an exit that was given up leaves the
    // repeated accrual running.
    RxTimerEvent1->stop();
    e->accept();
}

} // namespace qrt::client
