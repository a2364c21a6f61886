/*
 * Supplies the base tree with representative groups and decides when it must be built again.
 * LoadGroups compares the business with the loaded one, calls buildTree on a change and then
 * selects the position; readGroups delivers the group rows with their counts. Clearing m_loaded is
 * how refresh forces a rebuild, and dropRow uses it after the server has accepted a move.
 */
#include "frReprGroup.h"

#include "ClientDataSet.h"
#include "InputDialogs.h"
#include "uDM.h"

#include <QToolBar>

namespace qrt::client {

TfReprGroup::TfReprGroup(QWidget* parent)
    : TGroupTreeFrame(parent)
{
    setObjGroupKind(1);
}

void TfReprGroup::LoadGroups(DataGrid* linkedGrid, const QVariant& positionId, const QVariant& business, bool keep,
    bool showToolbar, bool showFullList, bool showNoGroup, int rightId)
{
    // Null is compared separately because toInt turns it into 0: going from Null to business 0 is
    // a change that the numbers alone would miss. m_loaded makes the first call build the tree in
    // any case.
    const bool changed = !m_loaded || isNullish(business) != isNullish(loadedBusiness())
        || business.toInt() != loadedBusiness().toInt();
    if (changed) {
        m_loaded = true;
        m_grid = linkedGrid;
        m_keep = keep;
        ToolBar1->setVisible(showToolbar);
        QList<SpecialNode> specials;
        if (showNoGroup)
            specials.append({kNoGroup, QStringLiteral("Без группы"), true});
        if (showFullList)
            specials.append({kFullList, QStringLiteral("Полный список"), false});
        // A rightId of -1 stands for no right and is passed on as Null.
        buildTree(business, specials, rightId == -1 ? QVariant() : QVariant(rightId));
    }
    SelectGroup(positionId);
}

void TfReprGroup::readGroups(const QVariant& business, QList<TNodeObj>& groups)
{
    ClientDataSet cds;
    cds.setSource(&DM().caSource());
    cds.setProviderName(QStringLiteral("dsReprGroup"));
    cds.setParam(u"@id_business", business);
    cds.open();
    for (cds.first(); !cds.eof(); cds.next()) {
        TNodeObj g;
        g.id = cds.value(u"id_Group");
        g.name = cds.asString(u"Name");
        g.count = int(cds.asInteger(u"Cnt"));
        groups.append(g);
    }
}

void TfReprGroup::refresh()
{
    const TNodeObj* node = selectedNode();
    // The id is copied before the rebuild, so nothing depends on the old node afterwards. With no
    // selection, or a business node selected, -13 is the position asked for.
    const QVariant position = node && !node->isBusiness ? node->id : QVariant(-13);
    m_loaded = false;
    LoadGroups(m_grid, position, loadedBusiness(), m_keep, ToolBar1->isVisible(), true, true, -1);
}

bool TfReprGroup::askGroupName(QString& name, bool& showInRoot)
{
    showInRoot = false;
    QVariant value = name;
    // A cancelled dialog returns false and leaves the name as it was.
    if (!InputString(this, QStringLiteral("Группа"), QStringLiteral("Название"), value))
        return false;
    name = value.toString();
    return true;
}

// Representatives of the node's own business, not onto the full list.
bool TfReprGroup::acceptsDrop(const RowDrag& drag, const TNodeObj& node) const
{
    // A drag without a business is refused explicitly, since its Null would convert to 0 in the
    // comparison.
    const int id = node.id.toInt();
    return drag.source == QLatin1String("TfReprList") && !node.isBusiness && id != kFullList && id != -13
        && !isNullish(drag.business) && drag.business.toInt() == node.business.toInt();
}

void TfReprGroup::dropRow(const RowDrag& drag, const TNodeObj& node)
{
    DM().CheckRight(10);
    // A node with a negative id is not a stored group, so Null is sent in its place. The tree is
    // read again only when the server answers 1, which also renews the counts of the groups.
    const QVariant group = node.id.toInt() < 0 ? QVariant() : node.id;
    if (DM().call(QStringLiteral("xxx_SetGrp"), {1, drag.id.toInt(), group}).result.toInt() == 1)
        refresh();
}

} // namespace qrt::client
