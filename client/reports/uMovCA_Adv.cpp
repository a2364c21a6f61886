/*
 * Shows goods movement for lists of counterparties and goods, chosen on one tab and displayed by a
 * shared frame on the other. Initialize takes the caller's record, sets the business, then binds
 * the lists and after them the frame. Both lists belong to a business, so a change of business
 * saves them, binds them anew and binds the frame again. The frame reads the lists through
 * supplier functions, and its refresh is routed through this window, which insists on a
 * counterparty.
 */
#include "uMovCA_Adv.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "frMov_WareUn.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Given to both object lists when they are bound.
constexpr int mcaMaxObjects = 40;

} // namespace

TMovCA_Adv::TMovCA_Adv()
    : TReportWindow(QStringLiteral("TMovCA_Adv"), QStringLiteral("Движение товаров и сырья по контрагентам"),
        QStringLiteral("MovCA_Adv"))
{
    setObjectName(QStringLiteral("MovCA_Adv"));
    dtFrom->hide();
    dtTo->hide();
    InitParamBlnc(m_kept);
    PageControl1 = new QTabWidget(this);
    auto* main = new QWidget(PageControl1);
    auto* mainL = new QVBoxLayout(main);
    fBsnSelector1 = new TfBsnSelector(main);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    mainL->addWidget(fBsnSelector1);
    auto* lists = new QSplitter(Qt::Horizontal, main);
    p1 = new QGroupBox(QStringLiteral("Контрагенты и группы"), lists);
    fObjListCA = MakeObjList(p1);
    fObjListCA->frame()->setObjectName(QStringLiteral("fObjListCA"));
    (new QVBoxLayout(p1))->addWidget(fObjListCA->frame());
    auto* p2 = new QGroupBox(QStringLiteral("Товары/категории"), lists);
    fObjListWare = MakeObjList(p2);
    fObjListWare->frame()->setObjectName(QStringLiteral("fObjListWare"));
    (new QVBoxLayout(p2))->addWidget(fObjListWare->frame());
    lists->addWidget(p1);
    lists->addWidget(p2);
    mainL->addWidget(lists, 1);
    PageControl1->addTab(main, QStringLiteral("Основная"));
    fMov_WareUn1 = new TfMov_WareUn(PageControl1, className());
    PageControl1->addTab(fMov_WareUn1, QStringLiteral("Движение"));
    mainLayout()->addWidget(PageControl1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    // The refresh follows the lists, as in the warehouse twin.
    fMov_WareUn1->onRefresh = [this] { refreshMovement(); };
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { updateRefresh(); });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { businessChosen(id); }); });
    // Restored after both panes are in the splitter, because sizes are assigned to the existing
    // panes in order. Without a stored width the splitter's own division stays.
    const QVariant width = LoadRegValue(regKey(), QStringLiteral("p1Width"));
    if (!isNullish(width))
        lists->setSizes({int(width.toLongLong()), 400});
}

TMovCA_Adv::~TMovCA_Adv()
{
    // The panes still exist at this point: Qt deletes child widgets later, in the base destructor.
    SaveRegValue(qint64(p1->width()), regKey(), QStringLiteral("p1Width"));
    fObjListCA->SaveObjList();
    fObjListWare->SaveObjList();
}

void TMovCA_Adv::Initialize(const TParamBlnc& filter)
{
    PageControl1->setCurrentIndex(0);
    // Kept until bindLists has added the caller's objects to the list.
    m_kept = filter;
    fBsnSelector1->SetBsnID(filter.id_business);
    bindLists();
    bindFrame();
}

void TMovCA_Adv::bindLists()
{
    // Remembers which business the lists are bound to, so businessChosen can tell a real change
    // from a repeated choice.
    m_business = fBsnSelector1->GetBsnID();
    fObjListCA->InitObjList({ObjKind::ContrAgent, ObjKind::ContrAgentGroup}, m_business, mcaMaxObjects, true);
    fObjListCA->LoadObjList();
    // The caller's objects come after the stored list is loaded, and only when the record names a
    // business.
    if (!isNullish(m_kept.id_business))
        fObjListCA->AddObjsFromParamBlnc(m_kept);
    // The caller's objects are used once. Without this reset a later change of business would add
    // them again.
    InitParamBlnc(m_kept);
    fObjListWare->InitObjList({ObjKind::Goods, ObjKind::GoodsCategory}, m_business, mcaMaxObjects, true);
    fObjListWare->LoadObjList();
}

void TMovCA_Adv::bindFrame()
{
    TObjListFace* ca = fObjListCA.get();
    TObjListFace* ware = fObjListWare.get();
    // The suppliers read the lists when they are called, so objects added or removed later count
    // without binding the frame again.
    MovSuppliers s;
    s.goods = [ware] { return ware->GetObjIDList(int(ObjKind::Goods)); };
    s.goodsGroups = [ware] { return ware->GetObjIDList(int(ObjKind::GoodsCategory)); };
    s.counterparties = [ca] { return ca->GetObjIDList(int(ObjKind::ContrAgent)); };
    s.counterpartyGroups = [ca] { return ca->GetObjIDList(int(ObjKind::ContrAgentGroup)); };
    fMov_WareUn1->Initialize(101, fBsnSelector1->GetBsnID(), s);
    updateRefresh();
}

void TMovCA_Adv::updateRefresh()
{
    // One filled list is enough to enable the button. With no counterparty and two goods the click
    // is possible, and refreshMovement then asks for a counterparty.
    fMov_WareUn1->BitBtn2->setEnabled(fObjListCA->GetObjCount() > 0 || fObjListWare->GetObjCount() > 0);
}

void TMovCA_Adv::businessChosen(const QVariant& business)
{
    if (business != m_business) {
        // Saved before bindLists ties the lists to the new business and loads other contents.
        fObjListCA->SaveObjList();
        fObjListWare->SaveObjList();
        bindLists();
    }
    // Done even when the business is unchanged, so the frame is always bound after a choice.
    bindFrame();
}

void TMovCA_Adv::refreshMovement()
{
    if (fObjListCA->GetObjCount() > 0) {
        fMov_WareUn1->BitBtn2Click();
        return;
    }
    // The counterparty list is on the first tab, so that tab must be in front before the list
    // takes the focus.
    PageControl1->setCurrentIndex(0);
    fObjListCA->focusList();
    DialogService::ask(
        {QMessageBox::Question, QStringLiteral("Выберите контрагента"), QStringLiteral("Не выбран ни один контрагент")},
        this);
}

void ShowMovCA_Adv(int, const TParamBlnc& filter)
{
    TReportWindow::Open<TMovCA_Adv>(Right::Reports, filter);
}

} // namespace qrt::client
