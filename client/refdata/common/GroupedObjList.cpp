/*
 * Shows the objects of the group selected in a tree and lets the user add, edit, delete and
 * regroup them. A tree selection runs loadList, which sets the query parameters, opens the data
 * set and applies the typed name filter again. A derived list supplies its kind, its tree and its
 * card, then calls initFrame, which sets the business and the read-only flag that the actions
 * depend on. Deletes and regroupings go to the server object by object, after which the tree and
 * then the list are read again.
 */
#include "GroupedObjList.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "GridExport.h"
#include "GroupTree.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uDM.h"
#include "uUnGroupSelect.h"

#include <QAction>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>

namespace qrt::client {

namespace {

const QString kPanelWidth = QStringLiteral("Panel2Width");

QString panelKey(const QObject* frame)
{
    // Takes the text after the last colon, so qrt::client::TGroupedObjList gives TGroupedObjList.
    return QString::fromLatin1(kRegRoot) + QString::fromLatin1(frame->metaObject()->className()).section(u':', -1);
}

} // namespace

TGroupedObjList::TGroupedObjList(ObjListKind kind, TGroupTreeFrame* tree, QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
    , m_kind(std::move(kind))
    , m_tree(tree)
{
    // Reads m_kind because the constructor's kind argument has already been moved from.
    setProvider(m_kind.provider, m_kind.idField);
    grid()->setMultiSelect(true);
    m_splitter = setSidePanel(m_tree);

    auto* filterLine = new QWidget(this);
    auto* filterLayout = new QHBoxLayout(filterLine);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(new QLabel(m_kind.filterLabel, filterLine));
    edFilter = new QLineEdit(filterLine);
    filterLayout->addWidget(edFilter);
    addTopWidget(filterLine);
    // textEdited comes from the user's typing and not from setText, so the upper-casing does not
    // call itself. setText puts the cursor at the end, hence the saved position; without it,
    // typing in the middle of the text would jump.
    connect(edFilter, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edFilter->cursorPosition();
            edFilter->setText(upper);
            edFilter->setCursorPosition(pos);
        }
    });
    connect(edFilter, &QLineEdit::textChanged, this, &TGroupedObjList::applyNameFilter);

    // Edit, delete and regroup need a row to work on. Add has its own rule because it must also
    // work in an empty list.
    const auto changeRule = [this] { return canChange(); };
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { addObject(); }, [this] { return !m_readOnly; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editCurrent(); }, changeRule, true);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteObjects(); }, changeRule);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aSetGrp = addListAction(
        QStringLiteral("aSetGrp"), QStringLiteral("Поместить в группу"), [this] { moveToGroup(); }, changeRule);
    aSelAll = addListAction(QStringLiteral("aSelAll"), QStringLiteral("Выбрать все"), [this] { grid()->selectAll(); });
    aSelAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    aExcelExp = addListAction(
        QStringLiteral("aExcelExp"), m_kind.exportCaption,
        [this] {
            DataGridExportSource source(*grid());
            ExportToExcel(source, m_kind.exportTitle);
        },
        [this] { return hasRows(); });
    // These three leave the tool bar but remain actions of the list; placePopup offers them in the
    // menu.
    for (QAction* a : {aSetGrp, aSelAll, aExcelExp})
        toolBar()->removeAction(a);

    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 200),
        ListColumn(QStringLiteral("GroupName"), QStringLiteral("Группа"), 150),
        ListColumn(QStringLiteral("BusinessName"), QStringLiteral("Бизнес"), 150)});
    // Blocked objects grey and struck out; own records (no main record) bold.
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        QFont font;
        font.setBold(cell.record.value(u"ID_Main").isNull());
        if (cell.record.asBoolean(u"Disabled")) {
            style.foreground = Qt::gray;
            font.setStrikeOut(true);
        }
        style.font = font;
    });
    EnableRowDrag(grid());
    // loadList can throw while opening the data set, and Qt does not support exceptions passing
    // through a signal, so the call goes through ActionGuard.
    connect(m_tree, &TGroupTreeFrame::selectionChanged, this, [this] { ActionGuard::run([this] { loadList(); }); });
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, &TGroupedObjList::showStatus);
}

TGroupedObjList::~TGroupedObjList()
{
    if (m_splitter && !m_splitter->sizes().isEmpty())
        SaveRegValue(m_splitter->sizes().first(), panelKey(this), kPanelWidth);
}

void TGroupedObjList::placePopup(const QList<QAction*>& afterExport, const QList<QAction*>& last)
{
    QMenu* menu = popupMenu();
    // Building from an empty menu makes a repeated call replace the layout instead of adding to
    // it.
    menu->clear();
    menu->addActions(QList<QAction*>{aAdd, aDel, aExcelExp} + afterExport);
    menu->addSeparator();
    menu->addActions({aSelAll, aSetGrp});
    menu->addSeparator();
    menu->addActions(QList<QAction*>{aEdit} + last);
}

void TGroupedObjList::initFrame(const QVariant& objectId, const QVariant& business, bool readOnly, bool toolBarVisible)
{
    const QVariant width = LoadRegValue(panelKey(this), kPanelWidth);
    // A stored width of 250 in a splitter 900 wide gives 250 and 650. If the splitter is still
    // only 100 wide, the difference would be negative, so the list gets 250 as well.
    if (!width.isNull() && width.toInt() > 0)
        m_splitter->setSizes({width.toInt(), std::max(width.toInt(), m_splitter->width() - width.toInt())});
    // Set before the tree and the list are loaded, because loading updates the actions and their
    // rules read this flag.
    m_readOnly = readOnly;
    if (!isNullish(objectId) && objectId.toInt() != -1) {
        // The two empty arguments are filled by the server: index 1 returns the object's business
        // and index 2 its group. With any answer but 1 no tree is loaded and the business stays as
        // it was.
        const RpcCallResult found = CallServerFull(m_kind.lookupMember, {objectId, QVariant(), QVariant()});
        if (found.result.toInt() == 1) {
            m_business = found.args.value(1).toInt();
            // The tree goes first, since its selection decides which rows are loaded; then the
            // list is opened on the object.
            loadGroupTree(found.args.value(2), readOnly, toolBarVisible);
            openOn(objectId);
        }
    } else {
        m_business = isNullish(business) ? -1 : business.toInt();
        loadGroupTree(QVariant(), readOnly, toolBarVisible);
    }
    setToolBarVisible(toolBarVisible);
    updateActions();
}

void TGroupedObjList::loadList()
{
    ClientDataSet* ds = dataSet();
    // Closed before the node is looked at, so with no node selected the list stays empty and the
    // status shows 0.
    ds->close();
    const TNodeObj* node = m_tree->selectedNode();
    if (node) {
        ds->setParam(u"@ID_Business", node->business);
        // The full-list node is a special id, so Null is sent in place of it.
        ds->setParam(u"@id_Group", node->id.toInt() == kFullListNode ? QVariant() : node->id);
        ds->setParamIfExists(u"@id_User", DM().id_User);
        openOn(QVariant());
        // The text typed earlier is still in the edit, so it has to be applied to the newly loaded
        // rows too.
        applyNameFilter(edFilter->text());
    }
    updateActions();
    showStatus();
}

void TGroupedObjList::applyNameFilter(const QString& text)
{
    ClientDataSet* ds = dataSet();
    // With a closed data set the text just waits in the edit until loadList applies it.
    if (!ds->isActive())
        return;
    const QString wanted = text.trimmed();
    // Switching the filter off first also serves the empty case: text made up of blanks trims to
    // nothing and all loaded rows show again.
    ds->setFiltered(false);
    if (!wanted.isEmpty()) {
        FilterCondition condition;
        condition.field = QStringLiteral("Name");
        condition.op = FilterOp::Contains;
        condition.values = {wanted};
        ds->setFilter(FilterExpr::where(condition));
        ds->setFiltered(true);
    }
    updateActions();
}

int TGroupedObjList::targetBusiness() const
{
    return m_business == kAllBusinesses ? m_tree->GetSelectedBusinessID() : m_business;
}

bool TGroupedObjList::hasRows() const
{
    // The cast is needed to reach dataSet() from a const method; the data set is only read.
    auto* ds = const_cast<TGroupedObjList*>(this)->dataSet();
    return ds->isActive() && !ds->isEmpty();
}

void TGroupedObjList::showStatus()
{
    const int rows = dataSet()->isActive() ? dataSet()->recordCount() : 0;
    SetStatusText(m_kind.statusText + QString::number(rows), 1);
}

QVariant TGroupedObjList::newObjectGroup() const
{
    const QVariant group = m_tree->GetSelectedGroupID();
    // Special nodes, such as the full list, are not groups an object can be stored in, so they
    // give -1.
    return IsGroupId(group) ? group : QVariant(-1);
}

void TGroupedObjList::demandChangeRight()
{
    DM().CheckRight(Right::RefData);
}

QVariantList TGroupedObjList::chosenIds()
{
    QVariantList ids;
    // The id is read from the data set's current record, so this relies on the grid moving the
    // data set to each row it visits.
    grid()->forEachMarkedOrCurrent([&] { ids << dataSet()->value(m_kind.idField); });
    return ids;
}

void TGroupedObjList::addObject()
{
    // checkAdd returns nothing, so a derived list stops the add by throwing. The id stays -1 until
    // the card saves.
    checkAdd();
    QVariant id = -1;
    if (editObject(id, true))
        refreshTreeAndList(id);
}

void TGroupedObjList::editCurrent()
{
    QVariant id = dataSet()->value(m_kind.idField);
    if (editObject(id, false))
        refreshTreeAndList(id); // the card may have moved it to another group
    else
        openOn(id);
}

// The groups' counts change with their members: the tree is read again, then the list.
void TGroupedObjList::refreshTreeAndList(const QVariant& id)
{
    m_tree->refreshTree();
    refreshKeepPos(id);
}

void TGroupedObjList::deleteObjects()
{
    demandChangeRight();
    const int marked = grid()->markedCount();
    // No marked rows means the current row and the singular question; otherwise the wording
    // follows the number of marked rows.
    const QString question = marked == 0 ? m_kind.deleteOne : m_kind.deleteMany.text(marked);
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), question, true, QMessageBox::Question, this))
        return;
    // Collected before the first delete, so the loop does not depend on the grid's marks or
    // position.
    const QVariantList ids = chosenIds();
    int deleted = 0;
    try {
        for (const QVariant& id : ids) {
            // Objects are deleted one call at a time, and those already deleted stay deleted if a
            // later call fails. With five ids and a failure on the third, deleted is 2 and the
            // message starts "Удалено 2 из 5. ".
            CallServer(m_kind.deleteMember, {id});
            ++deleted;
        }
    } catch (const std::exception& e) {
        // Reloads before reporting, so the list behind the message already shows what is left.
        refreshTreeAndList(QVariant());
        if (ids.size() > 1)
            throw UserError(
                QStringLiteral("Удалено %1 из %2. ").arg(deleted).arg(ids.size()) + ActionGuard::errorText(e));
        // With a single object the counts would say nothing, so the original exception goes on
        // unchanged.
        throw;
    }
    refreshTreeAndList(QVariant());
}

void TGroupedObjList::moveToGroup()
{
    demandChangeRight();
    QVariant group = -1;
    QString name;
    // A cancelled choice leaves before any id is collected or sent. A chosen "no group" goes on as
    // a valid target.
    if (!SelectObjGroup(m_kind.pickerKind, targetBusiness(), group, name, 0, 1, -1))
        return;
    const QVariantList ids = chosenIds();
    // Keeps the grid from following the data set during the calls. Both ways out must enable the
    // controls again, and do so before the reload, or the grid would stay frozen.
    dataSet()->disableControls();
    try {
        for (const QVariant& id : ids)
            SetObjGroup(m_kind.groupObj, id, group);
    } catch (...) {
        dataSet()->enableControls();
        // Objects moved before the failure stay in the new group, so the counts and rows are read
        // again before the error is passed on.
        refreshTreeAndList(QVariant());
        throw;
    }
    dataSet()->enableControls();
    refreshTreeAndList(QVariant());
}

} // namespace qrt::client
