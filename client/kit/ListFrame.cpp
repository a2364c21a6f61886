/*
 * Builds the widgets of a list over one data set and ties them together: data set signals
 * re-evaluate the action rules, and the selector and the name edit change what the data set reads
 * or shows. A derived frame first declares provider, columns, actions and selector; then the state
 * is loaded under a settings key, and openOn opens the data. The key gates persistence: until it
 * is set, nothing is written back on destruction. Actions and business changes run through
 * ActionGuard, while deleteRows reports failure by throwing to its caller.
 */
#include "ListFrame.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "GridFilter.h"
#include "GridLayout.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "uDM.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Names the stored value that loadStateUnder reads and saveState writes, so both must keep using
// the same name.
const QString kBusinessValue = QStringLiteral("id_Bsn");

QString className(const QObject* object)
{
    // Keeps what follows the last colon, so "qrt::client::TListFrame" gives "TListFrame" and the
    // namespace stays out of the settings key.
    return QString::fromLatin1(object->metaObject()->className()).section(u':', -1);
}

} // namespace

GridColumn ListColumn(const QString& field, const QString& title, int width, const QString& format)
{
    GridColumn column;
    column.field = field;
    column.title = title;
    column.width = width;
    column.displayFormat = format;
    return column;
}

TListFrame::TListFrame(QWidget* parent, FilterStrip strip)
    : QWidget(parent)
{
    m_listLayout = new QVBoxLayout(this);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_top = new QHBoxLayout;
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_top->addWidget(m_toolBar);
    m_top->addStretch(1);
    m_listLayout->addLayout(m_top);

    m_grid = new DataGrid(this);
    m_grid->setReadOnly(true);
    m_grid->setMultiSelect(false);
    m_grid->setDataSet(&m_cds);
    m_listLayout->addWidget(m_grid, 1);
    if (strip == FilterStrip::Shown) {
        m_filter = new TEhGridFilter(this);
        // Index 1 lies between the tool bar and the stretch; a business selector added later goes
        // in at 0 and shifts both.
        m_top->insertWidget(1, m_filter);
        m_filter->SetDBGrid(m_grid);
    }

    m_popup = new QMenu(this);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Rules may depend on more than the data set, whose signals are the only automatic
        // trigger, so they are evaluated again before the menu shows.
        updateActions();
        m_popup->popup(m_grid->view()->viewport()->mapToGlobal(p));
    });
    connect(m_grid, &DataGrid::rowActivated, this, [this] { runDefaultAction(); });
    connect(&m_cds, &ClientDataSet::dataSetChanged, this, [this] { updateActions(); });
    connect(&m_cds, &ClientDataSet::cursorMoved, this, [this] { updateActions(); });
}

TListFrame::~TListFrame()
{
    // An exception leaving a destructor would end the program, so a failed save is dropped. The
    // grid and the selector still exist here, since QWidget deletes its children after this body.
    try {
        saveState();
    } catch (...) {
    }
}

int TListFrame::selectedBusiness() const
{
    if (!m_bsn)
        return -1;
    const QVariant id = m_bsn->GetBsnID();
    return id.toInt() > 0 ? id.toInt() : -1;
}

QVariant TListFrame::currentValue(QStringView field) const
{
    return m_cds.isActive() && !m_cds.isEmpty() ? m_cds.value(field) : QVariant();
}

void TListFrame::setToolBarVisible(bool on)
{
    m_toolBar->setVisible(on);
}

void TListFrame::refreshKeepPos(const QVariant& id)
{
    RefreshCDSKeepPos(m_cds, m_keyField, isNullish(id) ? 0 : id.toInt());
    updateActions();
}

void TListFrame::openOn(const QVariant& id)
{
    // Only the opening call loads the layout again; on a list already open this just moves the
    // cursor and refreshes the actions.
    if (!m_cds.isActive()) {
        m_cds.open();
        if (!m_key.isEmpty())
            LoadGridLayout(m_grid, m_key); // the sort needs the open data set
    }
    if (!isNullish(id))
        m_cds.locate(m_keyField, id, LocateCaseInsensitive);
    updateActions();
}

void TListFrame::updateActions()
{
    for (const auto& [action, rule] : std::as_const(m_rules))
        action->setEnabled(!rule || rule());
}

void TListFrame::setProvider(const QString& provider, const QString& keyField)
{
    if (ProviderSource* source = ServerProviders())
        m_cds.setSource(source);
    m_cds.setProviderName(provider);
    // The key field serves refreshKeepPos, openOn and deleteRows, and the last of these reads it
    // as an integer.
    m_keyField = keyField;
    m_grid->setKeyField(keyField);
}

void TListFrame::setColumns(const QList<GridColumn>& columns)
{
    m_grid->setColumns(columns);
}

QAction* TListFrame::addListAction(const QString& name, const QString& caption, std::function<void()> run,
    std::function<bool()> enabled, bool isDefault)
{
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    a->setToolTip(caption);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { ActionGuard::run(run); });
    m_toolBar->addAction(a);
    m_popup->addAction(a);
    // The rule is kept beside its action for updateActions; an empty rule leaves the action
    // enabled. Later actions marked as default don't replace the first.
    m_rules.append({a, std::move(enabled)});
    if (isDefault && !m_default)
        m_default = a;
    return a;
}

void TListFrame::addBusinessSelector(const QVariant& right)
{
    if (m_bsn)
        return;
    m_bsn = new TfBsnSelector(this);
    m_bsn->SetUID(right);
    m_top->insertWidget(0, m_bsn);
    connect(m_bsn, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { businessChosen(id); }); });
}

void TListFrame::addNameFilter(const QString& field, const QString& label)
{
    addNameFilter(QStringList{field}, label);
}

void TListFrame::addNameFilter(const QStringList& fields, const QString& label)
{
    if (m_nameEdit)
        return;
    m_nameFields = fields;
    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("FilterEdit"));
    m_namePanel = new QHBoxLayout;
    m_namePanel->addWidget(new QLabel(label, this));
    m_namePanel->addWidget(m_nameEdit, 1);
    // The position is looked up in m_listLayout, so the panel lands under the top bar whether or
    // not detachList has already moved the list.
    m_listLayout->insertLayout(m_listLayout->indexOf(m_top) + 1, m_namePanel);
    connect(m_nameEdit, &QLineEdit::textChanged, this, [this] { applyNameFilter(); });
}

void TListFrame::applyNameFilter()
{
    if (!m_nameEdit)
        return;
    const QString text = m_nameEdit->text().trimmed();
    // Controls stay disabled while the filter is taken off, replaced and put on again, so the grid
    // doesn't follow the steps between. Blank text leaves the filter off and all rows pass.
    m_cds.disableControls();
    m_cds.setFiltered(false);
    if (!text.isEmpty()) {
        QList<FilterExpr> any;
        for (const QString& field : std::as_const(m_nameFields)) {
            FilterCondition c;
            c.field = field;
            c.op = FilterOp::Contains;
            c.values = {text};
            c.caseInsensitive = true;
            any << FilterExpr::where(c);
        }
        m_cds.setFilter(any.size() == 1 ? any.first() : FilterExpr::anyOf(any));
        m_cds.setFiltered(true);
    }
    m_cds.enableControls();
    updateActions();
}

void TListFrame::deleteRows(const QString& member, const QString& questionOne, const NumeralTexts& questionMany)
{
    const int marked = m_grid->markedCount();
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            marked == 0 ? questionOne : questionMany.text(marked), true, QMessageBox::Question, this))
        return;
    int deleted = 0;
    // Both outcomes need this: marks may point at rows that are gone, and after a failure the rows
    // deleted earlier must still leave the list.
    const auto reread = [this] {
        m_grid->clearMarks();
        refreshKeepPos();
    };
    try {
        m_grid->forEachMarkedOrCurrent([&] {
            CallServer(member, {int(m_cds.asInteger(m_keyField))});
            // Counts only after the server call returned. With five rows marked and a failure on
            // the third, the count is 2 and goes into the message; a failure on the first row
            // rethrows the original exception unchanged.
            ++deleted;
        });
    } catch (const std::exception& e) {
        reread();
        if (deleted > 0)
            throw UserError(ActionGuard::errorText(e) + QStringLiteral("\nУдалено до ошибки: %1").arg(deleted));
        throw;
    }
    reread();
}

void TListFrame::loadState(const QString& hostName)
{
    loadStateUnder(QString::fromLatin1(kRegRoot) + hostName + QLatin1Char('\\') + className(this));
}

void TListFrame::loadStateUnder(const QString& key)
{
    // The first key wins: a frame that set its own key in its constructor keeps it when the
    // hosting window calls loadState later. The selector must exist by now, or the remembered
    // business isn't read.
    if (!m_key.isEmpty())
        return;
    m_key = key;
    LoadGridLayout(m_grid, m_key);
    if (m_bsn)
        m_remembered = LoadRegValue(m_key, kBusinessValue);
}

void TListFrame::chooseRememberedBusiness()
{
    if (m_bsn && !isNullish(m_remembered))
        m_bsn->SetBsnID(m_remembered);
}

void TListFrame::setListBusiness(const QVariant& business)
{
    // The selector outranks the argument, and the remembered business only replaces -1. With 7
    // remembered, -1 gives 7 and 3 stays 3, but a selector standing on 5 gives 5 in both cases.
    // The parameter is set without re-reading, so the caller opens or refreshes the list.
    QVariant chosen = business;
    if (chosen.toInt() == -1 && !isNullish(m_remembered))
        chosen = m_remembered;
    if (selectedBusiness() > 0)
        chosen = selectedBusiness();
    m_business = chosen;
    m_cds.setParamIfExists(u"@id_Bsn", m_business);
}

void TListFrame::businessChosen(const QVariant& business)
{
    // Takes the value as given, without the remembered business as a fallback, and must set the
    // parameter before the re-read that uses it.
    m_business = business;
    m_cds.setParamIfExists(u"@id_Bsn", business);
    refreshKeepPos();
}

QSplitter* TListFrame::setSidePanel(QWidget* panel)
{
    QWidget* list = detachList();
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(panel);
    splitter->addWidget(list);
    splitter->setStretchFactor(1, 1);
    // layout() is still the outer layout made in the constructor, which the cast relies on;
    // m_listLayout points inside the detached list by now. Stretch on index 1 gives extra width to
    // the list, not the panel.
    static_cast<QVBoxLayout*>(layout())->addWidget(splitter, 1);
    return splitter;
}

QWidget* TListFrame::detachList()
{
    // A repeated call returns the same widget, so the parts are moved only once.
    if (m_list)
        return m_list;
    auto* outer = m_listLayout;
    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    for (QHBoxLayout* part : {m_top, m_namePanel}) {
        if (!part)
            continue;
        outer->removeItem(part);
        // addLayout refuses a layout that still has a parent, and removeItem doesn't clear it.
        // Adding the part to the new layout also moves its widgets under m_list.
        part->setParent(nullptr);
        m_listLayout->addLayout(part);
    }
    outer->removeWidget(m_grid);
    m_listLayout->addWidget(m_grid, 1);
    return m_list;
}

void TListFrame::addTopWidget(QWidget* widget)
{
    // The place is computed because a selector may stand before the tool bar. Of several widgets
    // added this way, the last one ends up nearest the tool bar.
    m_top->insertWidget(m_top->indexOf(m_toolBar) + 1, widget);
}

void TListFrame::saveState()
{
    if (m_key.isEmpty())
        return;
    SaveGridLayout(m_grid, m_key);
    // An id of 0 or below is stored as a null value rather than as a number, matching the null
    // checks made on the remembered business.
    if (m_bsn)
        SaveRegValue(m_bsn->GetBsnID().toInt() > 0 ? m_bsn->GetBsnID() : QVariant(), m_key, kBusinessValue);
}

void TListFrame::runDefaultAction()
{
    // Refreshing the rules first keeps a double click from running an action that its rule now
    // forbids.
    updateActions();
    if (m_default && m_default->isEnabled())
        m_default->trigger();
}

} // namespace qrt::client
