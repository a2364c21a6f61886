/*
 * Offers the category tree of one business and lets the user choose a category or detach the
 * current one. A single test, canChoose, decides both whether OK is enabled and which nodes are
 * drawn grey, so the two agree. Load stores the conditions for that test and fills the tree;
 * SelectWareCtg then turns the dialog result into an id and a name.
 */
#include "uWareCtgSelector.h"

#include "WindowHost.h"
#include "frWareCtgTree.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QTreeWidget>

namespace qrt::client {

TWareCtgSelector::TWareCtgSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор категории"), owner)
{
    setObjectName(QStringLiteral("WareCtgSelector"));
    fWareCtgTree1 = new TfWareCtgTree(this);
    setChooser(fWareCtgTree1);
    addClearButton(QStringLiteral("Отцепить"));
    setChoosable(false);
    connect(fWareCtgTree1, &TfWareCtgTree::nodeChanged, this,
        [this](QTreeWidgetItem* node) { setChoosable(canChoose(TfWareCtgTree::nodeObject(node))); });
    connect(fWareCtgTree1->TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_doubleClick)
            choose();
    });
    fWareCtgTree1->setNodeStyleHook([this](const TDBObj* object, QFont&, QColor& color) {
        if (!canChoose(object))
            color = QColor(128, 128, 128);
    });
}

void TWareCtgSelector::Load(int business, const QVariant& current, bool noGoods, bool leavesOnly,
    const QVariant& marked, bool doubleClickChooses)
{
    // These conditions are stored before the tree is loaded, because the handlers installed in the
    // constructor read them through canChoose.
    m_current = current;
    m_noGoods = noGoods;
    m_leavesOnly = leavesOnly;
    m_doubleClick = doubleClickChooses;
    fWareCtgTree1->SetMarkedCtg(marked);
    fWareCtgTree1->LoadTree(current, business, true, false, false);
    setChoosable(canChoose(TfWareCtgTree::nodeObject(fWareCtgTree1->TreeView1->currentItem())));
}

bool TWareCtgSelector::canChoose(const TDBObj* object) const
{
    const auto* ctg = dynamic_cast<const TDBObjectParented*>(object);
    // Nodes that are not categories, and categories with a null or negative id, can be shown in
    // the tree but not chosen.
    if (!ctg || isNullish(ctg->ID) || ctg->ID.toInt() < 0)
        return false;
    // With leavesOnly set, a category with CldCnt 2 is refused and one with CldCnt 0 passes on to
    // the other conditions.
    return !(m_leavesOnly && ctg->CldCnt > 0) && !SameId(ctg->ID, m_current) && !(m_noGoods && ctg->Cnt > 0)
        && !ctg->Marked;
}

bool SelectWareCtg(int business, QVariant& ctgId, QString& ctgName, bool noGoods, bool leavesOnly,
    const QVariant& marked, bool doubleClickChooses)
{
    TWareCtgSelector picker(WindowHost::mainWindow());
    picker.Load(business, ctgId, noGoods, leavesOnly, marked, doubleClickChooses);
    const int result = ExecModal(picker);
    // Detaching is a successful answer with a Null id, so it is told apart from a cancel, which
    // returns false and changes nothing.
    if (result == TWareCtgSelector::Cleared) {
        ctgId = QVariant();
        ctgName.clear();
        return true;
    }
    // The double-click handler does not test the node itself, so an accepted result counts only
    // while OK is enabled.
    if (result != QDialog::Accepted || !picker.okButton()->isEnabled())
        return false;
    ctgId = picker.fWareCtgTree1->GetCtgID();
    ctgName = picker.fWareCtgTree1->GetCtgName().toString();
    return true;
}

} // namespace qrt::client
