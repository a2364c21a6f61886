/*
 * Keeps a list of objects of mixed kinds in a local data set and shows it numbered in a grid.
 * InitObjList comes first: it fixes the accepted kinds, the business, the row limit and whether
 * the choice is remembered, and builds the add menu. Rows then enter through a picker, by id
 * through AddObj or from the registry, and end in appendRow unless a pick replaces the current
 * row. Kind and id together identify an object; HasObj keeps picks and AddObj from listing one
 * twice. GetObjIDList hands out the result for one kind.
 */
#include "frObjList.h"

#include "ServerAccess.h"
#include "uUnivSelector.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "GridLayout.h"
#include "RegistrySettings.h"
#include "SharedHelpers.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace qrt::client {

namespace {

// The kinds of the list in menu order: caption and, where one exists, the
// member that names an object of the kind.
struct ListKind {
    int kind;
    const char* caption;
    // Server function that returns the name for an id; null for kinds 4, 12, 8 and 15, which
    // AddObj therefore ignores.
    const char* nameMember;
};

const ListKind kListKinds[] = {
    {2, "Счет", "GetAccName"},
    {10, "Группа счетов", "GetAccGroupName"},
    {3, "Склад", "GetWHName"},
    {11, "Группа складов", "GetWHGroupName"},
    {4, "Производство", nullptr},
    {12, "Группа производств", nullptr},
    {5, "Контрагент", "GetCAName"},
    {6, "Группа контрагентов", "GetCAGroupName"},
    {8, "Товар", nullptr},
    {15, "Категория товаров", nullptr},
};

// Returns a pointer into the static table, so it stays valid; null means a kind the list does not
// know.
const ListKind* listKind(int kind)
{
    for (const ListKind& k : kListKinds)
        if (k.kind == kind)
            return &k;
    return nullptr;
}

QString kindCaption(int kind)
{
    const ListKind* k = listKind(kind);
    return k ? QString::fromUtf8(k->caption) : QString();
}

bool pickedBySysObj(int kind)
{
    return kind == ObjAccount || kind == ObjWarehouse || kind == ObjManufact || kind == ObjContrAgent
        || kind == ObjReprInCA || kind == ObjGoods;
}

} // namespace

TfObjList::TfObjList(QWidget* parent)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("fObjList"));
    // The number column has no field behind it: its text comes from the row position, so row 0
    // shows 1 and the numbers close up after a deletion.
    GridColumn number = ListColumn(QString(), QStringLiteral("№№"), 30);
    number.text = [](const RecordRef&, int row) { return QString::number(row + 1); };
    setColumns({number, ListColumn(QStringLiteral("TypeName"), QStringLiteral("Тип"), 130),
        ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 250)});
    // appendRow passes its values by position, so it must follow this field order: ID, Name,
    // IDType, TypeName.
    dataSet()->createDataSet({*FieldDef::fromNotation(u"ID I"), *FieldDef::fromNotation(u"Name S255"),
        *FieldDef::fromNotation(u"IDType I"), *FieldDef::fromNotation(u"TypeName S100")});

    RxSpeedButton1 = new QToolButton(this);
    RxSpeedButton1->setText(QStringLiteral("Добавить"));
    RxSpeedButton1->setToolTip(QStringLiteral("Добавить"));
    RxSpeedButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(RxSpeedButton1);
    RxSpeedButton1->setMenu(PopupMenu1);
    RxSpeedButton1->setEnabled(false);
    toolBar()->addWidget(RxSpeedButton1);
    const auto hasRows = [this] { return !dataSet()->isEmpty(); };
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"),
        [this] { pickObject(int(dataSet()->asInteger(u"IDType")), true); }, hasRows, true);
    toolBar()->removeAction(aEdit);
    popupMenu()->removeAction(aEdit);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteCurrent(); }, hasRows);
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { updateAddButton(); });
}

bool TfObjList::accepts(int kind) const
{
    return m_kinds.has(ObjKind(kind));
}

void TfObjList::InitObjList(ObjKinds kinds, const QVariant& business, int maxRows, bool remember)
{
    // The limit and the remember flag are taken over even when the early return below keeps the
    // rows.
    m_maxRows = maxRows;
    m_remember = remember;
    // The same business and kinds keep the user's choice.
    if (m_initialised && kinds == m_kinds && business == m_business)
        return;
    m_initialised = true;
    m_kinds = kinds;
    m_business = business;
    dataSet()->emptyDataSet();
    PopupMenu1->clear();
    for (const ListKind& k : kListKinds) {
        if (!accepts(k.kind))
            continue;
        const int kind = k.kind;
        PopupMenu1->addAction(QString::fromUtf8(k.caption), this, [this, kind] { pickObject(kind, false); });
    }
    updateAddButton();
}

// Adding needs at least one accepted kind, a positive business and room under the limit. With a
// limit of 1, an empty list gives 0 < 1 and enables the button; one row gives 1 < 1 and disables
// it. A null business converts to 0 and also disables it.
void TfObjList::updateAddButton()
{
    const bool room = m_maxRows == -1 || dataSet()->recordCount() < m_maxRows;
    RxSpeedButton1->setEnabled(!m_kinds.isEmpty() && m_business.toInt() > 0 && room);
    updateActions();
}

bool TfObjList::HasObj(int kind, int id) const
{
    return const_cast<TfObjList*>(this)->dataSet()->findRow(
               {QStringLiteral("IDType"), QStringLiteral("ID")}, {kind, id})
        >= 0;
}

void TfObjList::appendRow(int kind, const QVariant& id, const QString& name)
{
    dataSet()->appendRecord({id, name, kind, kindCaption(kind)});
}

void TfObjList::AddObj(int kind, int id)
{
    if (HasObj(kind, id))
        return;
    const ListKind* k = listKind(kind);
    if (!k || !k->nameMember)
        return;
    const QString name = CallServer(QString::fromLatin1(k->nameMember), {id}).toString();
    if (name.isEmpty())
        return;
    appendRow(kind, id, name);
}

// With rows (kind 5, id 7), (2, 3) and (5, 12) the call for kind 5 gives "7,12" and the call for
// kind 3 gives Null.
QVariant TfObjList::GetObjIDList(int kind) const
{
    QStringList ids;
    const_cast<TfObjList*>(this)->dataSet()->forEachRow([&](const RecordRef& r) {
        if (r.asInteger(u"IDType") == kind)
            ids << r.asString(u"ID");
    });
    return ids.isEmpty() ? QVariant() : QVariant(ids.join(u','));
}

int TfObjList::GetObjCount() const
{
    return const_cast<TfObjList*>(this)->dataSet()->recordCount();
}

void TfObjList::AddObjsFromParamBlnc(const TParamBlnc& filter)
{
    m_business = filter.id_business;
    // Pairs each filter field with its kind number from kListKinds; the kinds used here have a
    // name function, which AddObj needs.
    const std::pair<int, const QVariant*> members[] = {{2, &filter.id_Acc}, {10, &filter.id_AccGroup},
        {3, &filter.id_Warehouse}, {11, &filter.id_WHGroup}, {5, &filter.id_ContrAgent}, {6, &filter.id_CAGroup}};
    for (const auto& [kind, value] : members)
        if (!isNullish(*value))
            AddObj(kind, value->toInt());
    updateAddButton();
}

// The business number closes the key, so each business has its own remembered choice; for business
// 7 the key ends in the frame name followed by 7.
QString TfObjList::choiceKey() const
{
    const QWidget* owner = GetOwnerForm(const_cast<TfObjList*>(this));
    if (!owner)
        return {};
    return QString::fromLatin1(kRegRoot) + owner->objectName() + objectName() + QString::number(m_business.toInt());
}

// Leaves the business out, so the businesses share one grid layout. Call it only after choiceKey
// has returned a non-empty key, which proves that there is an owner window.
QString TfObjList::layoutKey() const
{
    const QWidget* owner = GetOwnerForm(const_cast<TfObjList*>(this));
    return QString::fromLatin1(kRegRoot) + owner->objectName() + u'\\' + objectName();
}

void TfObjList::SaveObjList()
{
    const QString key = choiceKey();
    if (m_business.toInt() <= 0 || key.isEmpty() || !m_remember)
        return;
    SaveGridLayout(grid(), layoutKey());
    RegKey choice(key);
    // Old entries are removed first; after saving 5 rows and then 3, ID3 and ID4 would otherwise
    // be loaded again. The numbering has no gaps, so the first missing ID ends the loop.
    for (int n = 0; choice.hasValue(QStringLiteral("ID%1").arg(n)); ++n)
        for (const char* name : {"ID", "IDType", "Name"})
            choice.remove(QString::fromLatin1(name) + QString::number(n));
    int n = 0;
    dataSet()->forEachRow([&](const RecordRef& r) {
        choice.setInteger(QStringLiteral("ID%1").arg(n), r.asInteger(u"ID"));
        choice.setInteger(QStringLiteral("IDType%1").arg(n), r.asInteger(u"IDType"));
        choice.setText(QStringLiteral("Name%1").arg(n), r.asString(u"Name"));
        ++n;
    });
}

void TfObjList::LoadObjList()
{
    const QString key = choiceKey();
    // A list that already has rows is left alone, so a remembered choice does not mix with rows
    // added before.
    if (m_business.toInt() <= 0 || !dataSet()->isEmpty() || key.isEmpty() || !m_remember)
        return;
    LoadGridLayout(grid(), layoutKey());
    const RegKey choice(key);
    for (int n = 0; choice.hasValue(QStringLiteral("ID%1").arg(n)); ++n) {
        const int kind = choice.value(QStringLiteral("IDType%1").arg(n)).toInt();
        // Entries of kinds not accepted now are skipped; the name is the saved one, not asked from
        // the server.
        if (accepts(kind))
            appendRow(kind, choice.value(QStringLiteral("ID%1").arg(n)).toInt(),
                choice.value(QStringLiteral("Name%1").arg(n)).toString());
    }
    dataSet()->first();
    updateAddButton();
}

void TfObjList::pickObject(int kind, bool replaceCurrent)
{
    setEnabled(false);
    // Re-enables the frame on every way out, including the early returns and an exception.
    struct Enable {
        QWidget* w;
        ~Enable() { w->setEnabled(true); }
    } enableAgain{this};
    const QVariant business = isNullish(m_business) ? QVariant(-13) : m_business;
    QVariant id;
    QString name;
    if (pickedBySysObj(kind)) {
        TSelectedObj sel;
        if (!SelectSysObjInBsn(this, business.toInt(), sel, 0, ObjKinds{ObjKind(kind)}, 1, -1))
            return;
        id = sel.ObjID;
        name = sel.ObjName;
    } else if (Catalogue().hasPicker(ObjKind(kind))) {
        if (!Catalogue().pick(ObjKind(kind), this, business, id, name))
            return;
    } else {
        DialogService::information(QString(), QStringLiteral("Выбор объектов этого вида недоступен"), this);
        return;
    }
    // An object already listed changes nothing, even when it was picked to replace the current
    // row.
    if (HasObj(kind, id.toInt()))
        return;
    ClientDataSet* ds = dataSet();
    // Overwriting in place keeps the row count. With an empty list there is nothing to replace and
    // the pick is appended instead.
    if (replaceCurrent && !ds->isEmpty()) {
        ds->edit();
        ds->setValue(u"ID", id);
        ds->setValue(u"Name", name);
        ds->setValue(u"IDType", kind);
        ds->setValue(u"TypeName", kindCaption(kind));
        ds->post();
    } else {
        appendRow(kind, id, name);
    }
    updateAddButton();
}

void TfObjList::deleteCurrent()
{
    ClientDataSet* ds = dataSet();
    const QString question
        = QStringLiteral("Удалить группу %1 \"%2\"?").arg(ds->asString(u"TypeName"), ds->asString(u"Name"));
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), question, false, QMessageBox::Warning, this))
        return;
    ds->deleteRecord();
    updateAddButton();
}

} // namespace qrt::client
