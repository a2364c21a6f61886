/*
 * Gives the frames of the catalogue one common interface, so that a host window can load a list,
 * read its current object and collect marked rows without knowing which frame it holds. The
 * registration stores one factory per object kind; a factory builds the adapter, and the adapter
 * builds its frame under the given parent. After loadList, the current object is read live from
 * the frame, while some adapters answer for the business with the value last loaded.
 */
#include "CatalogueLists.h"

#include "CatalogueList.h"
#include "DataGrid.h"
#include "GridLayout.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "SelectedObj.h"
#include "WindowCatalogue.h"
#include "frCaNavigator.h"
#include "frCntrAgentList.h"
#include "frReprList.h"
#include "frWare.h"
#include "uAccsFrame.h"
#include "uManufactFrame.h"
#include "uWareHouseFrame.h"

#include <QLineEdit>

namespace qrt::client {

namespace {

// The id and name of the grid's marked rows (the current one when none is
// marked), or of every row in the grid's order.
QList<std::pair<QVariant, QString>> gridObjects(DataGrid* grid, ClientDataSet* ds, const QString& key, bool markedOnly)
{
    // An inactive or empty dataset gives an empty list, so callers need no check of their own.
    QList<std::pair<QVariant, QString>> out;
    if (!ds->isActive() || ds->isEmpty())
        return out;
    // The marked branch reads the dataset's current record, so it relies on the grid moving the
    // dataset to each row before the callback. The other branch reads from the record it is
    // handed.
    if (markedOnly)
        grid->forEachMarkedOrCurrent([&] { out.append({ds->value(key), ds->asString(u"Name")}); });
    else
        ds->forEachRow([&](const RecordRef& r) { out.append({r.value(key), r.asString(u"Name")}); });
    return out;
}

// A list with a group tree; Init is the frame's own loader (InitAccs, ...).
template <class Frame, auto Init> class GroupedList : public CatalogueList {
public:
    explicit GroupedList(QWidget* parent)
        : m_frame(new Frame(parent))
    {
    }
    QWidget* widget() override { return m_frame; }
    void loadList(const QVariant& business, const QVariant& objectId, const QVariant&) override
    {
        // Kept because currentBusiness answers from it; it is Null until the first load.
        m_business = business;
        (m_frame->*Init)(objectId, business, false, false);
    }
    // The key field's name comes from the frame, which lets one template serve lists with
    // different id columns.
    QVariant currentId() const override { return currentValue(m_frame->keyField()); }
    QString currentName() const override { return currentValue(QStringLiteral("Name")).toString(); }
    QVariant currentBusiness() const override { return m_business; }
    QList<QWidget*> pickGrids() const override { return {m_frame->grid()}; }
    QList<std::pair<QVariant, QString>> objects(bool markedOnly) const override
    {
        return gridObjects(m_frame->grid(), m_frame->dataSet(), m_frame->keyField(), markedOnly);
    }

private:
    QVariant currentValue(const QString& field) const
    {
        ClientDataSet* ds = m_frame->dataSet();
        // Without a current row the result is Null, from which currentName makes an empty string.
        return ds->isActive() && !ds->isEmpty() ? ds->value(field) : QVariant();
    }

    Frame* m_frame;
    QVariant m_business;
};

// The goods grid's layout in the catalogue: the root without its last
// separator, the frame's name, "\grdList".
QString goodsLayoutKey()
{
    // Dropping the last character joins the root and the frame name directly: a root of
    // "Software\App\" would give "Software\AppfWare\grdList". Layouts are both saved and loaded
    // under this key, so changing it would orphan those already stored.
    return QString::fromLatin1(kRegRoot).chopped(1) + QStringLiteral("fWare\\grdList");
}

// The goods list; the caller's preset is the item to stand on when no
// object is given.
class GoodsList : public CatalogueList {
public:
    explicit GoodsList(QWidget* parent)
        : m_frame(new TfWare(parent))
    {
        m_frame->loadState();
        LoadGridLayout(m_frame->grid(), goodsLayoutKey());
    }
    // The grid is read here, so the frame must still exist when the adapter is destroyed. An
    // exception leaving a destructor would end the program, so a failed save is swallowed and only
    // the layout is lost.
    ~GoodsList() override
    {
        try {
            SaveGridLayout(m_frame->grid(), goodsLayoutKey());
        } catch (...) {
        }
    }
    QWidget* widget() override { return m_frame; }
    void loadList(const QVariant& business, const QVariant& objectId, const QVariant& preset) override
    {
        m_business = business;
        // An explicit object wins over the preset: object 8 with preset 15 stands on 8, a Null
        // object with preset 15 stands on 15.
        m_frame->InitWare(isNullish(objectId) ? preset : objectId, business, false, false, QVariant());
    }
    QVariant currentId() const override
    {
        // A goods item counts as current only while the goods tab is in front. On another tab the
        // id is Null, and currentName follows it with an empty string.
        return m_frame->pcCldObj->currentWidget() == m_frame->tsWare ? m_frame->GetGoodsID() : QVariant();
    }
    QString currentName() const override { return isNullish(currentId()) ? QString() : m_frame->GetGoodsName(); }
    QVariant currentBusiness() const override { return m_business; }
    int currentCategory() const override { return m_frame->GetCurCtgID().toInt(); }
    QList<QWidget*> pickGrids() const override { return {m_frame->grid()}; }
    QWidget* focusControl() const override { return m_frame->nameFilterEdit(); }

private:
    TfWare* m_frame;
    QVariant m_business;
};

// The counterparty navigator: counterparties with their representatives.
class CounterpartyList : public CatalogueList {
public:
    explicit CounterpartyList(QWidget* parent)
        : m_frame(new TfCaNavigator(parent))
    {
        m_frame->loadState(QStringLiteral("TEForm"));
    }
    QWidget* widget() override { return m_frame; }
    void loadList(const QVariant& business, const QVariant& objectId, const QVariant& kind) override
    {
        // For this list the third argument carries the wanted kind, not a preset item. With kind
        // ObjReprInCA and id 42 the navigator opens on representative 42, and the business is not
        // passed. An id of Null or -1 means no representative, so the ordinary load by business
        // runs instead.
        if (kind.toInt() == ObjReprInCA && !isNullish(objectId) && objectId.toInt() != -1)
            m_frame->InitForRepr(objectId, false, true, Right::None, true);
        else
            m_frame->InitNavigator(objectId, business, QVariant(), QVariant(), false, true, Right::None, true);
    }
    // Names the counterparty even when a representative is chosen; the representative is reported
    // by currentRepr alone.
    QVariant currentId() const override { return m_frame->GetCAID(); }
    QString currentName() const override { return m_frame->GetCAName(); }
    // Asked of the navigator and not remembered from loadList, since a load by representative does
    // not use the business given there.
    QVariant currentBusiness() const override { return m_frame->GetBusinessID(); }
    bool currentRepr(QVariant& id, QString& name, QVariant& caName, QVariant& caId) const override
    {
        // On false the four output parameters stay as the caller set them.
        if (!m_frame->IsReprChosen())
            return false;
        id = m_frame->GetReprID();
        name = m_frame->GetReprName();
        caName = m_frame->GetCAName();
        caId = m_frame->GetCAID();
        return true;
    }
    QList<QWidget*> pickGrids() const override { return {m_frame->fCntrAgentList1->grid()}; }
    QList<std::pair<QVariant, QString>> objects(bool markedOnly) const override
    {
        TfCntrAgentList* list = m_frame->fCntrAgentList1;
        return gridObjects(list->grid(), list->dataSet(), QStringLiteral("id_ContrAgent"), markedOnly);
    }

private:
    TfCaNavigator* m_frame;
};

// The representatives of a business, whatever their counterparty.
class RepresentativeList : public CatalogueList {
public:
    explicit RepresentativeList(QWidget* parent)
        : m_frame(new TfReprList(parent))
    {
        m_frame->loadState(QStringLiteral("TEForm"));
    }
    QWidget* widget() override { return m_frame; }
    void loadList(const QVariant& business, const QVariant& objectId, const QVariant&) override
    {
        m_business = business;
        m_frame->LoadReprList(objectId, QVariant(), QVariant(), business, false, true);
    }
    QVariant currentId() const override { return m_frame->GetReprID(); }
    QString currentName() const override { return m_frame->GetReprName(); }
    QVariant currentBusiness() const override { return m_business; }
    bool currentRepr(QVariant& id, QString& name, QVariant& caName, QVariant& caId) const override
    {
        // The id is written before the test, so on false it has already been overwritten with the
        // empty value, while the name and counterparty outputs are untouched.
        id = m_frame->GetReprID();
        if (isNullish(id))
            return false;
        name = m_frame->GetReprName();
        caName = m_frame->GetCAName();
        caId = m_frame->GetCAID();
        return true;
    }
    QList<QWidget*> pickGrids() const override { return {m_frame->grid()}; }

private:
    TfReprList* m_frame;
    QVariant m_business;
};

// Turns a list class into a creation callback; the explicit return type makes differing classes
// fit the one factory type.
template <class List> CatalogueListFactory factory()
{
    return [](QWidget* parent) -> CatalogueList* { return new List(parent); };
}

} // namespace

// The loader is part of GroupedList's template arguments, so a further grouped frame needs only a
// registration here, provided it offers grid, dataSet, keyField and a loader with the same four
// parameters.
void RegisterCatalogueLists(WindowCatalogue& catalogue)
{
    catalogue.addCatalogueList(ObjKind::Account, factory<GroupedList<TAccsFrame, &TAccsFrame::InitAccs>>());
    catalogue.addCatalogueList(
        ObjKind::Warehouse, factory<GroupedList<TWareHouseFrame, &TWareHouseFrame::InitWareHouses>>());
    catalogue.addCatalogueList(
        ObjKind::Manufact, factory<GroupedList<TManufactFrame, &TManufactFrame::InitManufacts>>());
    catalogue.addCatalogueList(ObjKind::ContrAgent, factory<CounterpartyList>());
    catalogue.addCatalogueList(ObjKind::Repr, factory<RepresentativeList>());
    catalogue.addCatalogueList(ObjKind::Goods, factory<GoodsList>());
}

} // namespace qrt::client
