/*
 * Presents new objects of a business for checking: the user marks rows, edits, reassigns or
 * deletes them, and saves the marks to the server. In each row ObjID is the object's kind and ID
 * its number within that kind, so a row is identified by the pair. Marks live in m_marked under
 * that pair, outside the data set, and reopenOn drops them at each reload. Refreshing, changing
 * the business and saving all end in reopenOn, which also restores the filter and the current row.
 */
#include "frNewObj.h"

#include "ServerAccess.h"
#include "uReLink.h"

#include "BsnSelector.h"
#include "DataGrid.h"
#include "DataSetFilter.h"
#include "DialogService.h"
#include "PrgForm.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Review kind and the picker kind that relinks it.
const std::pair<int, int> kRelinkKinds[] = {
    {TfNewObj::Account, ObjAccount},
    {TfNewObj::Warehouse, ObjWarehouse},
    {TfNewObj::Repr, ObjReprInCA},
    {TfNewObj::Manufact, ObjManufact},
    {TfNewObj::Goods, ObjGoods},
};

} // namespace

TfNewObj::TfNewObj(QWidget* parent)
    : TListFrame(parent)
{
    setProvider(QStringLiteral("dsNewObj"), QStringLiteral("ID"));
    dataSet()->setSource(ServerProviders());
    GridColumn flag = ListColumn(QString(), QString(), 24);
    // The tick is computed from m_marked while painting, so a changed mark needs only a repaint of
    // the view.
    flag.text = [this](const RecordRef& r, int) {
        return m_marked.contains({int(r.asInteger(u"ObjID")), int(r.asInteger(u"ID"))}) ? QStringLiteral("✓")
                                                                                        : QString();
    };
    setColumns({flag, ListColumn(QStringLiteral("ObjName"), QStringLiteral("Тип"), 120),
        ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Кор. наименование"), 150),
        ListColumn(QStringLiteral("ExtInfo"), QStringLiteral("Доп. информация"), 250)});
    addBusinessSelector(5);

    auto* filterPanel = new QWidget(this);
    auto* filterRow = new QHBoxLayout(filterPanel);
    filterRow->setContentsMargins(0, 0, 0, 0);
    FilterEdit = new QLineEdit(filterPanel);
    filterRow->addWidget(new QLabel(QStringLiteral("Наименование:"), filterPanel));
    filterRow->addWidget(FilterEdit, 1);
    // Relies on the base frame using a QVBoxLayout; another layout class there would make this
    // cast invalid.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, filterPanel);
    // textEdited fires for the user's typing but not for setText, so changing the text here does
    // not call this handler again. setText moves the cursor to the end, hence the saved position.
    connect(FilterEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int pos = FilterEdit->cursorPosition();
        FilterEdit->setText(text.toUpper());
        FilterEdit->setCursorPosition(pos);
    });
    connect(FilterEdit, &QLineEdit::textChanged, this, &TfNewObj::setNameFilter);

    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editCurrent(); }, hasRows, true);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteCurrent(); }, hasRows);
    aReLink = addListAction(
        QStringLiteral("aReLink"), QStringLiteral("Переназначить"), [this] { relinkCurrent(); }, hasRows);
    aSelOne = addListAction(
        QStringLiteral("aSelOne"), QStringLiteral("Выделить"), [this] { setMarked(true); }, hasRows);
    aUnSelOne = addListAction(
        QStringLiteral("aUnSelOne"), QStringLiteral("Снять выделение"), [this] { setMarked(false); }, hasRows);
    aSelAll = addListAction(QStringLiteral("aSelAll"), QStringLiteral("Выделить все"), [this] { setAllMarked(true); });
    aUnSelAll = addListAction(
        QStringLiteral("aUnSelAll"), QStringLiteral("Снять выделение со всех"), [this] { setAllMarked(false); });
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refresh(); });
    aSave = addListAction(QStringLiteral("aSave"), QStringLiteral("Сохранить и обновить"), [this] { saveMarked(); });
    aExit = addListAction(QStringLiteral("aExit"), QStringLiteral("Выход"), [this] {
        // Closes the hosting window; a frame that is itself the window is left open.
        if (window() != this)
            window()->close();
    });
    for (QAction* a : {aReLink, aSelOne, aUnSelOne, aSelAll, aUnSelAll, aSave})
        toolBar()->removeAction(a);
    for (QAction* a : {aRefresh, aSave, aExit})
        popupMenu()->removeAction(a);

    auto* space = new QAction(grid()->view());
    space->setShortcut(Qt::Key_Space);
    // Limits the key to the grid, so a space can still be typed into the filter field.
    space->setShortcutContext(Qt::WidgetShortcut);
    grid()->view()->addAction(space);
    connect(space, &QAction::triggered, this, [this] { toggleCurrent(); });
    connect(grid()->view(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == 0)
            toggleCurrent();
    });
}

void TfNewObj::restoreState(const QString& ownerName)
{
    loadState(ownerName);
    chooseRememberedBusiness();
}

// Returns 0 for a kind that cannot be reassigned, and relinkCurrent then does nothing.
int TfNewObj::relinkKind(int objKind)
{
    for (const auto& [review, picker] : kRelinkKinds)
        if (review == objKind)
            return picker;
    return 0;
}

// Maps a row's kind to the card that edits it. Representatives have no case here and give
// ObjKind::None.
ObjKind TfNewObj::cardKind(int objKind)
{
    switch (objKind) {
    case Account:
        return ObjKind::Account;
    case Warehouse:
        return ObjKind::Warehouse;
    case Manufact:
        return ObjKind::Manufact;
    case Goods:
        return ObjKind::Goods;
    case WareCtg:
        return ObjKind::GoodsCategory;
    default:
        return ObjKind::None;
    }
}

// The pair {0, 0} stands for no current row, which setMarked tests for. The const_cast is needed
// to call dataSet() from a const method.
TfNewObj::RowKey TfNewObj::currentKey() const
{
    auto* ds = const_cast<TfNewObj*>(this)->dataSet();
    if (!ds->isActive() || ds->isEmpty())
        return {0, 0};
    return {int(ds->asInteger(u"ObjID")), int(ds->asInteger(u"ID"))};
}

bool TfNewObj::isMarked() const
{
    return m_marked.contains(currentKey());
}

void TfNewObj::setMarked(bool on)
{
    const RowKey key = currentKey();
    if (key == RowKey{0, 0})
        return;
    if (on)
        m_marked.insert(key);
    else
        m_marked.remove(key);
    grid()->view()->viewport()->update();
}

void TfNewObj::toggleCurrent()
{
    setMarked(!isMarked());
}

// Marks are cleared in both cases, so nothing from an earlier selection survives; unmarking all is
// just this clear and the repaint.
void TfNewObj::setAllMarked(bool on)
{
    m_marked.clear();
    if (on && dataSet()->isActive())
        dataSet()->forEachRow([this](const RecordRef& r) {
            m_marked.insert({int(r.asInteger(u"ObjID")), int(r.asInteger(u"ID"))});
        });
    grid()->view()->viewport()->update();
}

void TfNewObj::refresh()
{
    reopenOn(currentKey());
}

void TfNewObj::businessChosen(const QVariant&)
{
    refresh();
}

// Reloads the list for the selected business and returns to the row with the given key. Unsaved
// marks are lost, and without a positive business the list stays closed.
void TfNewObj::reopenOn(const RowKey& key)
{
    m_marked.clear();
    ClientDataSet* ds = dataSet();
    ds->close();
    if (selectedBusiness() > 0) {
        ds->setParam(u"@id_business", selectedBusiness());
        openOn(QVariant());
        // setNameFilter does nothing on a closed data set, so text already typed has to be applied
        // again after opening. The row is located last, within the filtered rows.
        setNameFilter(FilterEdit->text());
        ds->locate(QStringList{QStringLiteral("ObjID"), QStringLiteral("ID")}, QVariantList{key.first, key.second});
    }
    updateActions();
}

// Keeps rows whose Name contains the text, ignoring case and outer spaces: " ива " finds "Иванов".
// The old filter is switched off first, so empty text shows everything.
void TfNewObj::setNameFilter(const QString& text)
{
    ClientDataSet* ds = dataSet();
    ds->setFiltered(false);
    const QString wanted = text.trimmed().toUpper();
    if (wanted.isEmpty() || !ds->isActive())
        return;
    ds->setFilter(
        FilterExpr::predicate([wanted](const RecordRef& r) { return r.asString(u"Name").toUpper().contains(wanted); }));
    ds->setFiltered(true);
}

// Sends the marked rows to the server one call at a time, then reloads. The keys are collected
// beforehand, so the total for the progress display is known.
void TfNewObj::saveMarked()
{
    const RowKey current = currentKey();
    QList<RowKey> marked;
    if (dataSet()->isActive())
        dataSet()->forEachRow([&](const RecordRef& r) {
            const RowKey key{int(r.asInteger(u"ObjID")), int(r.asInteger(u"ID"))};
            if (m_marked.contains(key))
                marked.append(key);
        });
    // Keeps the user from changing marks or rows while the calls run; finish lifts it.
    setEnabled(false);
    // Runs on success and on failure alike. After an error midway the rows already sent stay sent,
    // and the reload shows what the server now holds.
    const auto finish = [&] {
        reopenOn(current);
        HideProgress();
        setEnabled(true);
    };
    try {
        int number = 0;
        for (const RowKey& key : std::as_const(marked)) {
            ShowProgress(this, ++number, int(marked.size()), QStringLiteral("Обновление данных"));
            // The procedure takes the number first and the kind second, the reverse of the key:
            // {2, 57} is sent as 57, 2.
            CallServer(QStringLiteral("CH_Checked"), {key.second, key.first});
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

// Call it only after the server has accepted the change. The mark goes first, because after the
// deletion currentKey would name another row.
void TfNewObj::dropCurrentRow()
{
    m_marked.remove(currentKey());
    dataSet()->deleteRecord();
    dataSet()->mergeChangeLog();
    updateActions();
}

void TfNewObj::relinkCurrent()
{
    ClientDataSet* ds = dataSet();
    const int kind = relinkKind(int(ds->asInteger(u"ObjID")));
    if (kind == 0)
        return;
    if (ReLinkObj(ds->value(u"ID"), ds->asString(u"Name"), kind))
        dropCurrentRow();
}

void TfNewObj::deleteCurrent()
{
    ClientDataSet* ds = dataSet();
    const QString question = QStringLiteral("Удалить \"%1\"?").arg(ds->asString(u"Name"));
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), question, true, QMessageBox::Question, this))
        return;
    // The row leaves the list only when the server answers 1; otherwise it stays with its mark.
    if (CallServer(QStringLiteral("CH_Deleted"), {ds->value(u"ID").toInt(), ds->value(u"ObjID").toInt()}).toInt() == 1)
        dropCurrentRow();
}

void TfNewObj::editCurrent()
{
    ClientDataSet* ds = dataSet();
    const int kind = int(ds->asInteger(u"ObjID"));
    // Counterparties are not edited from here, so the action ends without a message.
    if (kind == CntrAgent)
        return;
    const ObjKind card = cardKind(kind);
    if (!Catalogue().hasCard(card)) {
        DialogService::information(QString(), QStringLiteral("Карточка объектов этого вида недоступна"), this);
        return;
    }
    // The goods card takes the list's business; the others read it from the record.
    QVariant id = ds->value(u"ID");
    // Reloads only when the card reports a change, and that reload also clears the marks.
    if (Catalogue().editCard(card, id, card == ObjKind::Goods ? selectedBusiness() : QVariant()))
        refresh();
}

} // namespace qrt::client
