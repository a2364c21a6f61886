/*
 * Ties a group tree, a counterparty list and a representative list into one selector. The selected
 * tree node decides whether the counterparty list is shown and how it is loaded; row changes there
 * reload the representatives, so control runs through signals from tree to list to
 * representatives. InitNavigator and InitForRepr store the filters and display flags in members
 * before they load the tree, because the later reloads read them from there. Positioning has to
 * follow the same direction, since a reload further up replaces the rows below it.
 */
#include "frCaNavigator.h"

#include "DataGrid.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "frCAGroupList.h"
#include "frCntrAgentList.h"
#include "frReprList.h"
#include "uDM.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString navigatorKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("TfCaNavigator");
}

// Gives the pane at index its stored size and leaves the rest to the other pane, but at least 50.
// With sizes 200 and 600 and a stored 300 the result is 300 and 500; with a total of 320 it is 300
// and 50. A missing, zero or negative value keeps the current layout.
void restoreSize(QSplitter* splitter, int index, const QVariant& value)
{
    if (isNullish(value) || value.toInt() <= 0)
        return;
    QList<int> sizes = splitter->sizes();
    const int total = std::accumulate(sizes.begin(), sizes.end(), 0);
    sizes[index] = value.toInt();
    if (sizes.size() == 2)
        sizes[1 - index] = std::max(total - value.toInt(), 50);
    splitter->setSizes(sizes);
}

} // namespace

TfCaNavigator::TfCaNavigator(QWidget* parent)
    : QWidget(parent)
{
    fCAGroupList1 = new TfCAGroupList(this);
    fCAGroupList1->setChangeDelay(0);
    fCntrAgentList1 = new TfCntrAgentList(this);
    fReprList1 = new TfReprList(this);
    fCAGroupList1->setListGrid(fCntrAgentList1->grid());
    gbRepr = new QGroupBox(QStringLiteral("Представители:  "), this);
    auto* reprBox = new QVBoxLayout(gbRepr);
    reprBox->setContentsMargins(2, 2, 2, 2);
    reprBox->addWidget(fReprList1);

    m_vSplit = new QSplitter(Qt::Vertical, this);
    m_vSplit->addWidget(fCntrAgentList1);
    m_vSplit->addWidget(gbRepr);
    m_hSplit = new QSplitter(Qt::Horizontal, this);
    m_hSplit->addWidget(fCAGroupList1);
    m_hSplit->addWidget(m_vSplit);
    m_hSplit->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_hSplit);

    connect(fCAGroupList1, &TfCAGroupList::selectionChanged, this, [this] { fCAGroupList1OrgTreeViewChange(); });
    connect(fCntrAgentList1, &TfCntrAgentList::rowChanged, this, [this] { fCntrAgentList1dsCAgentDataChange(); });
    connect(fCntrAgentList1, &TfCntrAgentList::membersChanged, fCAGroupList1, &TGroupTreeFrame::recount);
    // The flag remembers which list had the focus last. Focus that moves elsewhere, for example to
    // a button of the host form, changes nothing, so IsReprChosen still answers correctly when
    // that button is clicked.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && fReprList1->isAncestorOf(now))
            m_reprFocused = true;
        else if (now && (fCntrAgentList1->isAncestorOf(now) || fCAGroupList1->isAncestorOf(now)))
            m_reprFocused = false;
    });

    restoreSize(m_hSplit, 0, LoadRegValue(navigatorKey(), QStringLiteral("fCAGroupList1Width")));
    restoreSize(m_vSplit, 0, LoadRegValue(navigatorKey(), QStringLiteral("fCntrAgentList1Height")));
}

// The sizes are read here because the child widgets still exist in this body; the QWidget base
// destructor deletes them afterwards.
TfCaNavigator::~TfCaNavigator()
{
    SaveRegValue(fCAGroupList1->width(), navigatorKey(), QStringLiteral("fCAGroupList1Width"));
    SaveRegValue(fCntrAgentList1->height(), navigatorKey(), QStringLiteral("fCntrAgentList1Height"));
    SaveRegValue(
        fCntrAgentList1->dbgComment()->height(), navigatorKey(), QStringLiteral("fCntrAgentList1dbgCommentHeight"));
}

void TfCaNavigator::loadState(const QString& hostName)
{
    fCntrAgentList1->loadState(hostName);
    fReprList1->loadState(hostName);
}

void TfCaNavigator::loadTree(const QVariant& position, const QVariant& business, int rightId)
{
    fCAGroupList1->LoadGroups(
        position, business, m_isOwn, m_readOnly, m_showToolbars, true, true, true, rightId, m_showAllRepr);
}

void TfCaNavigator::InitNavigator(const QVariant& caId, const QVariant& business, const QVariant& disabled,
    const QVariant& isOwn, bool readOnly, bool showToolbars, int rightId, bool showAllReprNode)
{
    m_showAllRepr = showAllReprNode;
    m_showToolbars = showToolbars;
    m_business = business;
    m_disabled = disabled;
    m_isOwn = isOwn;
    m_readOnly = readOnly;
    QVariant group;
    // For a known counterparty the server's answer overrides the business passed in, and the third
    // argument comes back as its group. Without an id the given business is kept and the tree gets
    // a Null position.
    if (!isNullish(caId) && caId.toInt() > 0) {
        const RpcCallResult r = CallServerFull(QStringLiteral("UNSel_CABsn"), {caId.toInt(), false, QVariant()});
        m_business = r.result;
        group = r.args.value(2);
    }
    loadTree(group, m_business, rightId);
    // Must come after loadTree: LocateCA searches the rows already loaded and does nothing while
    // the data set is closed.
    LocateCA(caId);
}

void TfCaNavigator::InitForRepr(
    const QVariant& reprId, bool readOnly, bool showToolbars, int rightId, bool showAllReprNode)
{
    m_showAllRepr = showAllReprNode;
    m_readOnly = readOnly;
    m_showToolbars = showToolbars;
    m_disabled = false;
    const RpcCallResult r
        = CallServerFull(QStringLiteral("UNSel_ReprBsn"), {reprId.toInt(), false, QVariant(), QVariant()});
    m_business = r.result;
    const QVariant group = r.args.value(2);
    const QVariant ca = r.args.value(3);
    // A representative without a counterparty is looked for under the kNoCA node, where the
    // counterparty list is hidden. One whose counterparty has no group needs the full list,
    // because no group node would lead to it.
    if (isNullish(ca)) {
        loadTree(TfCAGroupList::kNoCA, m_business, rightId);
    } else {
        loadTree(isNullish(group) ? QVariant(kFullListNode) : group, m_business, rightId);
        LocateCA(ca);
    }
    // Comes last because moving to the counterparty's row reloads the representatives and would
    // lose a position set earlier.
    LocateRepr(reprId);
}

QVariant TfCaNavigator::GetCAID() const
{
    // isHidden tests only an explicit hide, so the id is also available while the navigator itself
    // is not on screen yet.
    return fCntrAgentList1->isHidden() ? QVariant() : fCntrAgentList1->currentId();
}

QString TfCaNavigator::GetCAName() const
{
    return fCntrAgentList1->isHidden() ? QString() : fCntrAgentList1->currentName();
}

QVariant TfCaNavigator::GetReprID() const
{
    return fReprList1->GetReprID();
}

QString TfCaNavigator::GetReprName() const
{
    return fReprList1->GetReprName();
}

QVariant TfCaNavigator::GetBusinessID() const
{
    const QVariant b = fCAGroupList1->GetBusinessID();
    return isNullish(b) ? QVariant() : QVariant(b.toInt());
}

bool TfCaNavigator::IsReprChosen() const
{
    return !isNullish(GetReprID()) && (fCntrAgentList1->isHidden() || m_reprFocused);
}

bool TfCaNavigator::IsReprPanelVisible() const
{
    return !gbRepr->isHidden();
}

void TfCaNavigator::SetReprPanelVisible(bool on)
{
    gbRepr->setVisible(on);
}

void TfCaNavigator::LocateCA(const QVariant& id)
{
    ClientDataSet* cds = fCntrAgentList1->cdsCAgent();
    if (cds->isActive() && !isNullish(id) && id.toInt() > 0)
        cds->locate(QStringLiteral("id_ContrAgent"), id);
}

void TfCaNavigator::LocateRepr(const QVariant& id)
{
    fReprList1->LocateRepr(id);
}

void TfCaNavigator::fCntrAgentList1dsCAgentDataChange()
{
    // With the counterparty list hidden, the representatives belong to the tree node, and a late
    // row change must not replace them. An empty visible list passes -1, not Null, because Null is
    // what the kAllRepr node passes to get every representative.
    if (!fCntrAgentList1->isHidden()) {
        const QVariant id = fCntrAgentList1->currentId();
        fReprList1->LoadReprList(
            QVariant(), isNullish(id) ? QVariant(-1) : id, m_disabled, QVariant(), m_readOnly, m_showToolbars);
    }
    emit caRowChanged();
}

void TfCaNavigator::fCAGroupList1OrgTreeViewChange()
{
    const TNodeObj* node = fCAGroupList1->selectedNode();
    if (!node) {
        fCntrAgentList1->LoadContrAgents(QVariant(), -5, m_disabled, m_isOwn, QVariant(), m_readOnly, m_showToolbars);
        return;
    }
    const int id = node->id.toInt();
    if (id != TfCAGroupList::kNoCA && id != TfCAGroupList::kAllRepr) {
        // Shown before loading: the load emits rowChanged, and its handler skips the
        // representatives while the list is hidden.
        fCntrAgentList1->show();
        // The full-list node is no real group, so its id becomes a Null group filter; any other
        // node here passes its own id.
        const QVariant group = id == kFullListNode ? QVariant() : node->id;
        fCntrAgentList1->LoadContrAgents(
            QVariant(), node->business, m_disabled, m_isOwn, group, m_readOnly, m_showToolbars);
        return;
    }
    // Both special nodes bypass the counterparty list and load the representatives directly, with
    // the node's business as the filter.
    fCntrAgentList1->hide();
    const QVariant ca = id == TfCAGroupList::kAllRepr ? QVariant() : QVariant(TfCAGroupList::kNoCA);
    fReprList1->LoadReprList(QVariant(), ca, m_disabled, node->business, m_readOnly, m_showToolbars);
    // The representatives are all there is to see now, so the panel opens even if
    // SetReprPanelVisible had closed it.
    gbRepr->show();
}

} // namespace qrt::client
