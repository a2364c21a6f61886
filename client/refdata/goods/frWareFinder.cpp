/*
 * Runs name searches for goods and for goods categories on two tab pages and hands the picked row
 * to a caller's handler. InitFinder should come before the first search, because the business and
 * category it stores are sent as search parameters. A button or Enter leads to runSearch, which
 * reopens one of the two data sets; that set's change signal then decides whether the pick button
 * is enabled. Pick reads the current row of the visible page, calls the handler and emits picked.
 * The mode given at construction fixes labels, columns, visible buttons and the settings used.
 */
#include "frWareFinder.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "GridLayout.h"
#include "ListFrame.h"
#include "RegistrySettings.h"
#include "uDM.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Names of the stored recent-text lists. The constructor loads and the destructor saves under
// them, so a renamed value would lose the texts already stored.
const QString kGoodsNames = QStringLiteral("WarezNames");
const QString kCtgNames = QStringLiteral("WaresCtgNames");

// NoInsert stops Qt from adding the typed text itself on Enter; runSearch alone puts texts into
// the history, through AddRecentItem. Qt keeps the list to ten entries.
QComboBox* historyCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxCount(10);
    return combo;
}

// One row at a time can be selected, because Pick reads just the data set's current row.
DataGrid* finderGrid(QWidget* parent, ClientDataSet* ds, const QList<GridColumn>& columns)
{
    auto* grid = new DataGrid(parent);
    grid->setReadOnly(true);
    grid->setMultiSelect(false);
    grid->setColumns(columns);
    grid->setDataSet(ds);
    return grid;
}

// The combo and grid arrive as children of the finder; adding them to the page's layouts makes the
// page their parent, so they show and hide with its tab.
QWidget* finderPage(QWidget* parent, const QString& label, QComboBox* combo, DataGrid* grid)
{
    auto* page = new QWidget(parent);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label, page));
    row->addWidget(combo, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(row);
    layout->addWidget(grid, 1);
    return page;
}

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

} // namespace

// Measured in the widget's current font, with 16 pixels to spare: zeros 7 pixels wide give 13 * 7
// + 16 = 107.
int CodeColumnWidth(const QWidget& widget)
{
    return widget.fontMetrics().horizontalAdvance(QString(13, QLatin1Char('0'))) + 16;
}

TfWareFinder::TfWareFinder(bool windowMode, QWidget* parent)
    : QWidget(parent)
    , m_windowMode(windowMode)
{
    setObjectName(QStringLiteral("fWareFinder"));
    for (ClientDataSet* ds : {&cdsFindGoods, &cdsFind_Ctg_Ware})
        if (TDM* dm = TDM::instance())
            ds->setSource(&dm->caSource());
    cdsFindGoods.setProviderName(QStringLiteral("dsFindGoods"));
    cdsFind_Ctg_Ware.setProviderName(QStringLiteral("dsFind_Ctg_Ware"));

    edFilter = historyCombo(this);
    edFilterCtg = historyCombo(this);
    const auto name = ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 220);
    const auto shortName = ListColumn(QStringLiteral("ShortName"), QStringLiteral("Кор. наименование"), 120);
    const auto code = ListColumn(QStringLiteral("BarCode"), QStringLiteral("Код"), CodeColumnWidth(*this));
    grdList = finderGrid(this, &cdsFindGoods,
        windowMode ? QList<GridColumn>{name, shortName, code}
                   : QList<GridColumn>{
                       name, code, ListColumn(QStringLiteral("CatName"), QStringLiteral("Категория"), 150), shortName});
    grdCtg = finderGrid(this, &cdsFind_Ctg_Ware, {name});

    pcFind = new QTabWidget(this);
    tsWare = finderPage(pcFind, windowMode ? QStringLiteral("Название") : QStringLiteral("Найти"), edFilter, grdList);
    tsCat = finderPage(
        pcFind, windowMode ? QStringLiteral("Название категории") : QStringLiteral("Найти"), edFilterCtg, grdCtg);
    // The goods page must be added first, since InitFinder renames the tab at index 0.
    pcFind->addTab(tsWare, QStringLiteral("Товар"));
    pcFind->addTab(tsCat, QStringLiteral("Категория"));

    SpeedButton1 = new QPushButton(QStringLiteral("Х"), this);
    SpeedButton1->setVisible(!windowMode);
    btnSearch = new QPushButton(QStringLiteral("Поиск"), this);
    btnOk = new QPushButton(QStringLiteral("Выбрать"), this);
    btnOk->setEnabled(false);
    btnOk->setVisible(windowMode);
    lbStatus = new QLabel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton1);
    buttons->addStretch(1);
    buttons->addWidget(btnSearch);
    buttons->addWidget(btnOk);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcFind, 1);
    layout->addLayout(buttons);
    layout->addWidget(lbStatus);

    // Recent texts and the goods grid's layout.
    RegKey key(settingsKey());
    QStringList recent;
    LoadStringList(key, recent, kGoodsNames);
    edFilter->addItems(recent);
    recent.clear();
    LoadStringList(key, recent, kCtgNames);
    edFilterCtg->addItems(recent);
    // Adding items to an empty combo makes Qt select the first one; index -1 clears that, so both
    // edits start blank.
    edFilter->setCurrentIndex(-1);
    edFilterCtg->setCurrentIndex(-1);
    // The two modes have different goods columns, three against four, so each has its own layout
    // name.
    LoadGridLayout(grdList, QString::fromLatin1(kRegRoot) + (windowMode ? "grdList" : "grdList3"));

    // Turns an action into a slot that runs inside ActionGuard::run, so the UserError runSearch
    // throws for a blank text is raised within the guard and not directly in a Qt slot.
    const auto guarded = [this](auto fn) { return [this, fn] { ActionGuard::run([this, fn] { fn(this); }); }; };
    connect(btnSearch, &QPushButton::clicked, this, guarded([](TfWareFinder* f) { f->Search(); }));
    connect(btnOk, &QPushButton::clicked, this, guarded([](TfWareFinder* f) { f->Pick(); }));
    connect(SpeedButton1, &QPushButton::clicked, this, &TfWareFinder::closeRequested);
    connect(edFilter->lineEdit(), &QLineEdit::returnPressed, this,
        guarded([](TfWareFinder* f) { f->SearchGoods(f->edFilter->currentText()); }));
    connect(edFilterCtg->lineEdit(), &QLineEdit::returnPressed, this,
        guarded([](TfWareFinder* f) { f->SearchCategories(f->edFilterCtg->currentText()); }));
    for (DataGrid* grid : {grdList, grdCtg})
        connect(grid, &DataGrid::rowActivated, this, guarded([](TfWareFinder* f) { f->Pick(); }));
    // Whichever set changed last becomes the one updateOk looks at.
    for (ClientDataSet* ds : {&cdsFindGoods, &cdsFind_Ctg_Ware})
        connect(ds, &ClientDataSet::dataSetChanged, this, [this, ds] {
            m_lastSearched = ds;
            updateOk();
        });
}

// Only window mode stores its recent texts and layout. The child widgets can still be read here,
// because QWidget deletes them after this body. Failures are swallowed, since an exception leaving
// a destructor would end the program.
TfWareFinder::~TfWareFinder()
{
    if (!m_windowMode)
        return;
    try {
        RegKey key(settingsKey());
        SaveStringList(key, comboItems(edFilter), kGoodsNames);
        SaveStringList(key, comboItems(edFilterCtg), kCtgNames);
        SaveGridLayout(grdList, QString::fromLatin1(kRegRoot) + "grdList");
    } catch (...) {
    }
}

QString TfWareFinder::settingsKey() const
{
    return QString::fromLatin1(kRegRoot) + (m_windowMode ? "TWareFinder" : "TfWareFinder");
}

// The handler may be empty, in which case Pick just emits picked. closeAfterPick is only kept here
// for the host to query.
void TfWareFinder::InitFinder(const QVariant& ctg, const QVariant& business, bool closeAfterPick, PickHandler handler)
{
    m_ctg = ctg;
    m_business = business;
    m_closeAfterPick = closeAfterPick;
    m_handler = std::move(handler);
    pcFind->setTabText(0, QStringLiteral("Поиск товара"));
    pcFind->setCurrentWidget(tsWare);
}

void TfWareFinder::Search()
{
    if (pcFind->currentWidget() == tsCat)
        SearchCategories(edFilterCtg->currentText());
    else
        SearchGoods(edFilter->currentText());
}

void TfWareFinder::runSearch(ClientDataSet& ds, QComboBox* combo, const QString& text, const QString& emptyText)
{
    // A text of blanks alone is refused before the history or the previous result is touched.
    // Other texts are sent as typed, with outer spaces kept.
    if (text.trimmed().isEmpty()) {
        combo->setFocus();
        throw UserError(emptyText);
    }
    AddRecentItem(combo, text);
    // The set is closed first so that open() runs the query with the new parameters.
    ds.close();
    ds.setParam(u"@id_business", m_business);
    ds.setParam(u"@Name", text);
    // The two providers differ in one parameter: goods are searched with the category from
    // InitFinder, categories with a goods flag.
    if (&ds == &cdsFindGoods)
        ds.setParam(u"@id_Ctg", m_ctg);
    else
        ds.setParam(u"@isGoods", true);
    ds.open();
    lbStatus->setText(QStringLiteral("Всего найдено ") + QString::number(ds.recordCount()));
}

void TfWareFinder::SearchGoods(const QString& text)
{
    runSearch(cdsFindGoods, edFilter, text, QStringLiteral("Не задано название"));
}

void TfWareFinder::SearchCategories(const QString& text)
{
    runSearch(cdsFind_Ctg_Ware, edFilterCtg, text, QStringLiteral("Не задано название категории"));
}

void TfWareFinder::Pick()
{
    // The visible page decides, not the last search. With ID 57 the handler gets (57, -13) on the
    // goods page and (-13, 57) on the category page.
    const bool goodsPage = pcFind->currentWidget() != tsCat;
    ClientDataSet& ds = goodsPage ? cdsFindGoods : cdsFind_Ctg_Ware;
    if (m_handler && ds.isActive() && !ds.isEmpty()) {
        try {
            const int id = int(ds.asInteger(u"ID"));
            if (goodsPage)
                m_handler(id, kNone);
            else
                m_handler(kNone, id);
        } catch (...) {
            // A failing caller does not keep the finder from going on.
        }
    }
    emit picked();
}

// m_lastSearched is null until a data set first signals a change, which keeps the button disabled.
void TfWareFinder::updateOk()
{
    btnOk->setEnabled(m_lastSearched && m_lastSearched->isActive() && !m_lastSearched->isEmpty());
}

} // namespace qrt::client
