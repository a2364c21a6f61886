/*
 * Lists counterparties for a set of filters and runs the commands on them, with an optional
 * comment grid below. LoadContrAgents stores the filters, sets them as parameters and opens the
 * data set; the commands later reopen it with the same parameters. Cursor moves and data changes
 * meet in dsCAgentDataChange, which refreshes the actions, status and comments and passes real row
 * changes on as rowChanged. Commands that may alter group membership also emit membersChanged, so
 * that a host can recount its groups.
 */
#include "frCntrAgentList.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GroupTree.h"
#include "ReportLink.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "uCAGroupSelect.h"
#include "uCntrAgentProp.h"
#include "uComment.h"
#include "uDM.h"

#include <QAction>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

TfCntrAgentList::TfCntrAgentList(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsCAgent"), QStringLiteral("id_ContrAgent"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 175),
        ListColumn(QStringLiteral("CAGroupName"), QStringLiteral("Группа"), 199)});
    grid()->setMultiSelect(true);
    addNameFilter(QStringLiteral("Name"));
    EnableRowDrag(grid());

    const auto notEmpty = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    const auto editable = [this, notEmpty] { return notEmpty() && !m_readOnly; };
    // Creating needs a completed LoadContrAgents and a business of 0 or more; a Null or negative
    // business keeps the action off. It does not depend on m_readOnly, unlike editing, deleting
    // and grouping.
    aNew = addListAction(
        QStringLiteral("aNew"), QStringLiteral("Создать"), [this] { newCA(); },
        [this] { return m_loaded && !isNullish(m_business) && m_business.toInt() >= 0; });
    aProperty = addListAction(
        QStringLiteral("aProperty"), QStringLiteral("Редактировать"), [this] { editCA(); }, editable, true);
    // A row with the Disabled flag set cannot be deleted, even in an editable list.
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteCA(); },
        [this, editable] { return editable() && !dataSet()->asBoolean(u"Disabled"); });
    aRefreshe = addListAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aB2 = addListAction(
        QStringLiteral("aB2"), QStringLiteral("Взаиморасчеты"), [this] { showSettlements(); }, notEmpty);
    aSetGrp = addListAction(
        QStringLiteral("aSetGrp"), QStringLiteral("Поместить в группу"), [this] { setGroup(); }, editable);
    aSelAll = addListAction(QStringLiteral("aSelAll"), QStringLiteral("Выделить все"), [this] { grid()->selectAll(); });
    aSelAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    // Ctrl+A works only while the focus is within the action's parent widget or its children, so
    // that another list on the same form can have the same shortcut.
    aSelAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aExcelExp = addListAction(
        QStringLiteral("aExcelExp"), QStringLiteral("Экспортировать в Excel"),
        [this] {
            DataGridExportSource source(*grid());
            ExportToExcel(source, QStringLiteral("Контрагенты"));
        },
        notEmpty);
    // The tool bar holds the first five; the pop-up menu keeps the listed order.
    for (QAction* a : {aSetGrp, aSelAll, aExcelExp})
        toolBar()->removeAction(a);
    popupMenu()->clear();
    popupMenu()->addActions({aNew, aDelete, aExcelExp});
    popupMenu()->addSeparator();
    popupMenu()->addActions({aSelAll, aSetGrp});
    popupMenu()->addSeparator();
    popupMenu()->addAction(aB2);
    popupMenu()->addSeparator();
    popupMenu()->addAction(aProperty);

    // The comments below the list, with the option ShowComm.
    m_comments.setParent(this);
    if (TDM* dm = TDM::instance())
        m_comments.setSource(&dm->caSource());
    m_comments.setProviderName(QStringLiteral("dsCAComment"));
    m_commentGrid = new DataGrid(this);
    m_commentGrid->setObjectName(QStringLiteral("dbgComment"));
    m_commentGrid->setDataSet(&m_comments);
    SetupCommentGrid(m_commentGrid);
    m_splitter = new QSplitter(Qt::Vertical, this);
    // The cast relies on the base frame using a QVBoxLayout. The grid is taken out of that layout
    // first, then the splitter becomes its parent and takes the freed place, with stretch 1.
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->removeWidget(grid());
    m_splitter->addWidget(grid());
    m_splitter->addWidget(m_commentGrid);
    box->addWidget(m_splitter, 1);
    m_commentGrid->setVisible(TDM::instance() && DM().config.ShowComm);

    // One user action can raise both signals; dsCAgentDataChange compares row ids, so the hosts
    // are not told twice about the same row.
    connect(dataSet(), &ClientDataSet::cursorMoved, this, [this] { dsCAgentDataChange(); });
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { dsCAgentDataChange(); });
    updateActions();
}

TfCntrAgentList::~TfCntrAgentList() = default;

void TfCntrAgentList::LoadContrAgents(const QVariant& positionId, const QVariant& business, const QVariant& disabled,
    const QVariant& isOwn, const QVariant& group, bool readOnly, bool showToolbar)
{
    m_business = business;
    m_disabled = disabled;
    m_group = group;
    m_isOwn = isOwn;
    m_readOnly = readOnly;
    m_loaded = true;
    setToolBarVisible(showToolbar);
    ClientDataSet& cds = *dataSet();
    cds.close();
    cds.setParam(u"@id_business", business);
    cds.setParam(u"@Disabled", disabled);
    cds.setParam(u"@isOwn", isOwn);
    cds.setParam(u"@id_CAGroup", group);
    cds.setParam(u"@id_User", DM().id_User);
    // Set before opening, because the open itself can fire the data set signals and reach
    // dsCAgentDataChange. Whichever call comes first reports the load and clears the flag.
    m_reloaded = true;
    openOn(positionId);
    // Covers a load whose signals did not arrive; if they did, the id is unchanged and the flag
    // cleared, so rowChanged is not repeated.
    dsCAgentDataChange();
}

QVariant TfCntrAgentList::currentId() const
{
    return currentValue(u"id_ContrAgent");
}

QString TfCntrAgentList::currentName() const
{
    return currentValue(u"Name").toString();
}

void TfCntrAgentList::dsCAgentDataChange()
{
    updateActions();
    if (TDM::instance() && dataSet()->isActive())
        SetStatusText(QStringLiteral("Всего контрагентов: %1").arg(dataSet()->recordCount()), 1);
    const QVariant id = currentId();
    // isVisibleTo ignores whether the frame itself is on screen, so comments also load before the
    // form is first shown. They are read again only for another id or while their data set is
    // closed: moving from row 7 to row 8 reloads them, a repeated signal on row 8 does not.
    if (m_commentGrid->isVisibleTo(this) && (id != m_lastRowId || !m_comments.isActive()))
        loadComments();
    // A load always reaches the hosts, even on the same first row.
    if (id != m_lastRowId || m_reloaded) {
        // Both fields are updated before the signal, so a handler that leads back here does not
        // set off a second rowChanged for the same row.
        m_lastRowId = id;
        m_reloaded = false;
        emit rowChanged();
    }
}

void TfCntrAgentList::loadComments()
{
    m_comments.close();
    m_comments.setParam(u"@id_ContrAgent", currentId());
    m_comments.open();
}

void TfCntrAgentList::newCA()
{
    // For isPPP users a new counterparty must go into a concrete group: a Null group, as with the
    // full list, or an id of 0 or below is refused before the card opens.
    if (DM().isPPP && (isNullish(m_group) || m_group.toInt() <= 0))
        throw UserError(QStringLiteral("Вы можете создавать контрагентов только в доступных вам группах."));
    int id = -1;
    int business = m_business.toInt();
    if (EditContrAgent(id, business, false, m_group)) {
        // The data set is reopened with the parameters of the last load, and openOn is given the
        // card's id to position on.
        dataSet()->close();
        openOn(id);
        dsCAgentDataChange();
        emit membersChanged();
    }
}

void TfCntrAgentList::editCA()
{
    int id = int(dataSet()->asInteger(u"id_ContrAgent"));
    int business = m_business.toInt();
    if (EditContrAgent(id, business, dataSet()->asBoolean(u"isOwn"), m_group)) {
        refreshKeepPos();
        emit membersChanged(); // the card may have moved it to another group
    }
}

void TfCntrAgentList::deleteCA()
{
    DM().CheckRight(Right::RefData);
    // The guard emits on every way out after the right check, including a cancelled question or an
    // exception. A delete of several rows may fail halfway, and the group counts must then reflect
    // the rows already gone.
    const auto counted = qScopeGuard([this] { emit membersChanged(); });
    deleteRows(QStringLiteral("CA_ContrAgentDel"), QStringLiteral("Удалить контрагента?"),
        {QStringLiteral("Удалить %1 контрагента?"), QStringLiteral("Удалить %1 контрагентов?"),
            QStringLiteral("Удалить %1 контрагентов?")});
}

void TfCntrAgentList::setGroup()
{
    DM().CheckRight(Right::RefData);
    QVariant group = -1;
    QString name;
    // A cancelled selection leaves before anything is sent or refreshed.
    if (!SelectCAGroup(m_business, group, name, true, true, true, true))
        return;
    // Controls stay detached while the loop moves through the rows, which avoids a reaction to
    // each step. Every path below must enable them again before refreshing.
    dataSet()->disableControls();
    try {
        // Each row is a separate server call. If the third of five fails, two have already been
        // sent, so the error path refreshes and reports the change too before it rethrows.
        grid()->forEachMarkedOrCurrent([&] {
            CallServer(QStringLiteral("ContrAgentSetGrp"), {int(dataSet()->asInteger(u"id_ContrAgent")), group});
        });
    } catch (...) {
        dataSet()->enableControls();
        refreshKeepPos();
        emit membersChanged();
        throw;
    }
    dataSet()->enableControls();
    refreshKeepPos();
    emit membersChanged();
}

void TfCntrAgentList::showSettlements()
{
    TParamBlnc filter;
    // Fills the filter with its starting values; the counterparty of the current row is set
    // afterwards so that it is not overwritten.
    InitParamBlnc(filter);
    filter.id_ContrAgent = dataSet()->value(u"id_ContrAgent");
    ShowBalanceReport(QStringLiteral("ShowBalance_v2"), filter);
}

} // namespace qrt::client
