#include "uWareCtgSelector.h"

#include "WindowHost.h"
#include "frWareCtgTree.h"

#include <QColor>
#include <QDialogButtonBox>
#include <QFont>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

std::function<int(TWareCtgSelector&)> g_execHook;

} // namespace

TWareCtgSelector::TWareCtgSelector(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("WareCtgSelector"));
    setWindowTitle(QStringLiteral("Выбор категории"));
    fWareCtgTree1 = new TfWareCtgTree(this);
    auto* buttons = new QDialogButtonBox(this);
    btnDetach = buttons->addButton(QStringLiteral("Отцепить"), QDialogButtonBox::ResetRole);
    btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fWareCtgTree1, 1);
    layout->addWidget(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDetach, &QPushButton::clicked, this, [this] { done(Detached); });
    connect(fWareCtgTree1, &TfWareCtgTree::nodeChanged, this,
        [this](QTreeWidgetItem* node) { btnOk->setEnabled(canChoose(TfWareCtgTree::nodeObject(node))); });
    connect(fWareCtgTree1->TreeView1, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_doubleClick && btnOk->isEnabled())
            accept();
    });
    fWareCtgTree1->setNodeStyleHook([this](const TDBObj* object, QFont&, QColor& color) {
        if (!canChoose(object))
            color = QColor(128, 128, 128);
    });
}

void TWareCtgSelector::Load(int business, const QVariant& current, bool noGoods, bool leavesOnly,
    const QVariant& marked, bool doubleClickChooses)
{
    m_current = current;
    m_noGoods = noGoods;
    m_leavesOnly = leavesOnly;
    m_doubleClick = doubleClickChooses;
    fWareCtgTree1->SetMarkedCtg(marked);
    fWareCtgTree1->LoadTree(current, business, true, false, false);
    btnOk->setEnabled(canChoose(TfWareCtgTree::nodeObject(fWareCtgTree1->TreeView1->currentItem())));
}

bool TWareCtgSelector::canChoose(const TDBObj* object) const
{
    const auto* ctg = dynamic_cast<const TDBObjectParented*>(object);
    if (!ctg || isNullish(ctg->ID) || ctg->ID.toInt() < 0)
        return false;
    return !(m_leavesOnly && ctg->CldCnt > 0) && !SameId(ctg->ID, m_current) && !(m_noGoods && ctg->Cnt > 0)
        && !ctg->Marked;
}

int TWareCtgSelector::run()
{
    return g_execHook ? g_execHook(*this) : exec();
}

void TWareCtgSelector::setExecHook(std::function<int(TWareCtgSelector&)> hook)
{
    g_execHook = std::move(hook);
}

bool SelectWareCtg(int business, QVariant& ctgId, QString& ctgName, bool noGoods, bool leavesOnly,
    const QVariant& marked, bool doubleClickChooses)
{
    TWareCtgSelector picker(WindowHost::mainWindow());
    picker.Load(business, ctgId, noGoods, leavesOnly, marked, doubleClickChooses);
    const int result = picker.run();
    if (result == TWareCtgSelector::Detached) {
        ctgId = QVariant();
        ctgName.clear();
        return true;
    }
    if (result != QDialog::Accepted || !picker.btnOk->isEnabled())
        return false;
    ctgId = picker.fWareCtgTree1->GetCtgID();
    ctgName = picker.fWareCtgTree1->GetCtgName().toString();
    return true;
}

} // namespace qrt::client
