/*
 * Shows the goods movement of one warehouse in a shared frame. The warehouse comes from the
 * caller's record, from the user's single warehouse or from the picker, and is kept together with
 * its business for the advanced window and for the values stored on closing. The frame's Tag holds
 * the id of the warehouse it shows, which lets Initialize skip a load that would repeat the
 * current one.
 */
#include "uMovWH.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "frMov_Goods.h"
#include "uDM.h"
#include "uMovWH_Adv.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString mwStateKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("MovWH");
}

} // namespace

TMovWH::TMovWH()
    : TReportWindow(QStringLiteral("TMovWH"), QStringLiteral("Движение товаров/услуг"))
{
    setObjectName(QStringLiteral("MovWH"));
    // Both period editors of the base window are unused here.
    dtFrom->hide();
    dtTo->hide();
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Склад"), this));
    edWH = new QLineEdit(this);
    edWH->setObjectName(QStringLiteral("edWH"));
    edWH->setReadOnly(true);
    btnWH = new QToolButton(this);
    btnWH->setObjectName(QStringLiteral("btnWH"));
    btnWH->setText(QStringLiteral("..."));
    btnAdv = new QPushButton(QStringLiteral("Расширенный вариант"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    top->addWidget(edWH, 1);
    top->addWidget(btnWH);
    top->addWidget(btnAdv);
    mainLayout()->addLayout(top);
    fMov_Goods1 = new TfMov_Goods(this, className());
    fMov_Goods1->setNumberFormat(QStringLiteral("0.##"));
    mainLayout()->addWidget(fMov_Goods1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    connect(btnWH, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseWarehouse(); }); });
    connect(btnAdv, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { showAdvanced(); }); });
}

TMovWH::~TMovWH()
{
    // Stored on closing under this window's own key.
    SaveRegValue(m_warehouse, mwStateKey(), QStringLiteral("ID_Warehouse2"));
    SaveRegValue(m_business, mwStateKey(), QStringLiteral("FID_Bsn2"));
}

void TMovWH::Initialize(const TParamBlnc& filter)
{
    // Works on a copy, because the warehouse and business found below are filled in before the
    // record goes to the frame.
    TParamBlnc f = filter;
    if (!isNullish(f.id_Warehouse)) {
        m_warehouse = f.id_Warehouse;
    } else if (TDM* dm = TDM::instance(); dm && Switches().ReadOneObj) {
        // Reached only when the record names no warehouse and the switch is on, so an explicit
        // warehouse always wins.
        QVariant name, id, bsnName, bsn;
        if (dm->GetUserSingleWH(name, id, bsnName, bsn)) {
            f.id_Warehouse = id;
            m_warehouse = id;
        }
    }
    if (!isNullish(f.id_Warehouse)) {
        // The three nulls are places for values the server returns: positions 1 and 2 make up the
        // caption and position 3 is the business.
        const auto wh = CallServerFull(QStringLiteral("GetWH"), {f.id_Warehouse, QVariant(), QVariant(), QVariant()});
        // On -1 the caption and the business stay as they were, and the record keeps the business
        // it came with.
        if (wh.result.toInt() != -1) {
            edWH->setText(wh.args.value(2).toString() + u'/' + wh.args.value(1).toString());
            m_business = wh.args.value(3);
            f.id_business = m_business;
        }
    }
    // No warehouse counts as -1. If the frame's Tag is 12 and the record names warehouse 12,
    // nothing is loaded; for warehouse 15 the Tag becomes 15 and the frame is initialized.
    const int k = isNullish(f.id_Warehouse) ? -1 : int(valueAsInteger(f.id_Warehouse));
    if (k != fMov_Goods1->Tag) {
        fMov_Goods1->Tag = k;
        fMov_Goods1->Initialize(f, false);
    }
}

void TMovWH::chooseWarehouse()
{
    TSelectedObj sel;
    sel.ObjID = m_warehouse;
    sel.ObjType = ObjWarehouse;
    // A cancelled pick leaves the caption, the ids and the frame untouched.
    if (!SelectSysObjByRight(this, Right::WarehouseMovement, sel, QVariant(), {ObjKind::Warehouse}, 0))
        return;
    edWH->setText(sel.BsnName + u'/' + sel.ObjName);
    m_warehouse = sel.ObjID;
    m_business = sel.id_business;
    // Set here as well, so that a later Initialize for the same warehouse does not load it a
    // second time.
    fMov_Goods1->Tag = isNullish(m_warehouse) ? -1 : int(valueAsInteger(m_warehouse));
    fMov_Goods1->LoadTree(m_warehouse, m_business, false);
}

void TMovWH::showAdvanced()
{
    TParamBlnc p;
    // Prepares the members that are not filled below.
    InitParamBlnc(p);
    p.id_Warehouse = m_warehouse;
    p.id_business = m_business;
    ShowMovWH_Adv(p);
}

void ShowMovWH(const TParamBlnc& filter, bool)
{
    TReportWindow::Open<TMovWH>(Right::WarehouseMovement, filter);
}

} // namespace qrt::client
