/*
 * Shows average stock for one business, narrowed by two pick lists: warehouses with their groups,
 * and goods with their categories. Opening the window or choosing another business binds both
 * lists to that business; the frame's button then passes the picked ids and the frame's dates to
 * the data set and opens it. m_business holds the business the lists are bound to, so their picks
 * are saved before it changes and again when the window is destroyed.
 */
#include "uWHAvg.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DialogService.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "frAvg_Goods.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int whaMaxObjects = 40;

QGroupBox* whaBox(const QString& caption, QWidget* list, QWidget* parent)
{
    auto* box = new QGroupBox(caption, parent);
    auto* l = new QVBoxLayout(box);
    l->addWidget(list);
    return box;
}

} // namespace

TWHAvg::TWHAvg()
    : TReportWindow(QStringLiteral("TWHAvg"), QStringLiteral("Средние остатки на складах"))
{
    setObjectName(QStringLiteral("WHAvg"));
    // The period is read from the dates of the goods frame, so the window's own date fields are
    // hidden.
    dtFrom->hide();
    dtTo->hide();
    InitParamBlnc(m_kept);
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    mainLayout()->addWidget(fBsnSelector1);

    auto* lists = new QSplitter(Qt::Horizontal, this);
    fObjListWH = MakeObjList(lists);
    fObjListWH->frame()->setObjectName(QStringLiteral("fObjListWH"));
    fObjListWare = MakeObjList(lists);
    fObjListWare->frame()->setObjectName(QStringLiteral("fObjListWare"));
    lists->addWidget(whaBox(QStringLiteral("Склады и группы"), fObjListWH->frame(), lists));
    lists->addWidget(whaBox(QStringLiteral("Товары/категории"), fObjListWare->frame(), lists));

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(lists);
    fAvg_Goods1 = new TfAvg_Goods(split);
    split->addWidget(fAvg_Goods1);
    split->setStretchFactor(1, 3);
    mainLayout()->addWidget(split, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    connect(fAvg_Goods1->BitBtn2, &QPushButton::clicked, this,
        [this] { ActionGuard::run([this] { fAvg_Goods1BitBtn2Click(); }); });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { businessChosen(id); }); });
}

TWHAvg::~TWHAvg()
{
    // With a nullish m_business the lists are bound to no business, so there is nothing to save
    // them under.
    if (!isNullish(m_business)) {
        fObjListWH->SaveObjList();
        fObjListWare->SaveObjList();
    }
}

void TWHAvg::Initialize(const TParamBlnc& filter, bool)
{
    m_kept = filter;
    // A business given in the filter skips the lookup. Otherwise the server returns the
    // warehouse's business in the second argument, hence index 1 of the final arguments.
    if (!isNullish(filter.id_Warehouse) && isNullish(filter.id_business)) {
        const auto r = CallServerFull(QStringLiteral("UNSel_WHBsn"), {filter.id_Warehouse, QVariant(), QVariant()});
        fBsnSelector1->SetBsnID(r.args.value(1));
    }
    // The lists follow the business shown from the start, not only after a change.
    bindLists();
}

void TWHAvg::bindLists()
{
    // m_business has to move together with the lists: businessChosen compares against it and the
    // destructor tests it before saving.
    m_business = fBsnSelector1->GetBsnID();
    InitParamBlnc(m_kept);
    fObjListWH->InitObjList({ObjKind::Warehouse, ObjKind::WarehouseGroup}, m_business, whaMaxObjects, true);
    fObjListWare->InitObjList({ObjKind::Goods, ObjKind::GoodsCategory}, m_business, whaMaxObjects, true);
    fObjListWH->LoadObjList();
    fObjListWare->LoadObjList();
    fAvg_Goods1->setBusiness(m_business);
}

void TWHAvg::businessChosen(const QVariant& business)
{
    // Choosing the business already shown leaves the lists as they are, without saving or loading
    // them.
    if (business == m_business)
        return;
    // Saving comes before bindLists, which binds both lists to the new business; the picks of the
    // old one could not be saved after it.
    if (!isNullish(m_business)) {
        fObjListWH->SaveObjList();
        fObjListWare->SaveObjList();
    }
    bindLists();
}

void TWHAvg::fAvg_Goods1BitBtn2Click()
{
    const QVariant business = fBsnSelector1->GetBsnID();
    // An id of -1 counts as no business. The user is told and the function returns before the data
    // set is closed, so rows read earlier stay.
    if (valueAsInteger(business) == -1) {
        fObjListWH->focusList();
        DialogService::ask(
            {QMessageBox::Question, QStringLiteral("Выберите бизнес"), QStringLiteral("Не выбран бизнес")}, this);
        return;
    }
    Busy busy(this);
    ClientDataSet& ds = fAvg_Goods1->cdsWHAvg;
    // The destructor calls showRows on each way out from here, also when open throws. Being
    // declared after busy, it runs before the busy state ends.
    struct Show {
        TfAvg_Goods* f;
        ~Show() { f->showRows(); }
    } show{fAvg_Goods1};
    ds.close();
    ds.setParam(u"@id_business", valueAsInteger(business));
    // Each list mixes two kinds of object, so its ids are fetched once per kind and go to separate
    // parameters.
    ds.setParam(u"@IDWHList", fObjListWH->GetObjIDList(int(ObjKind::Warehouse)));
    ds.setParam(u"@IDWHGroupList", fObjListWH->GetObjIDList(int(ObjKind::WarehouseGroup)));
    ds.setParam(u"@IDGoodsList", fObjListWare->GetObjIDList(int(ObjKind::Goods)));
    ds.setParam(u"@IDGoodsGroupList", fObjListWare->GetObjIDList(int(ObjKind::GoodsCategory)));
    ds.setParam(u"@DateFrom", fAvg_Goods1->dateFrom());
    ds.setParam(u"@DateTo", fAvg_Goods1->dateTo());
    ds.setParam(u"@ShowNull", false);
    ds.open();
}

void ShowWHAvg(const TParamBlnc& filter, bool)
{
    TReportWindow::Open<TWHAvg>(Right::WarehouseMovement, filter);
}

} // namespace qrt::client
