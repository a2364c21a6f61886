/*
 * Turns the chosen quantities of a shipment into one approved incoming operation. InitBackFromCA()
 * loads the shipment's lines and prices them, CheckBackFromCA() tests what the user entered, and
 * CreateBackFromCAOpers() writes header and lines in a transaction. The lines in cdsOperWare are
 * the shared state: readReturnCosts() stores BackPrice there and createOpers() sends it as it
 * stands, so it is read again when the warehouse changes.
 */
#include "frWizBackFromCA.h"

#include "ActionGuard.h"
#include "QrtValue.h"
#include "SelectedObj.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WizOpers.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

TfWizBackFromCA::TfWizBackFromCA(QWidget* parent)
    : TfWizBack(parent)
{
    setObjectName(QStringLiteral("fWizBackFromCA1"));
    BitBtn1 = new QToolButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setText(QStringLiteral("..."));
    srcRow()->addWidget(BitBtn1);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { BitBtn1Click(); }); });
    m_valuedAtCost = true;
    showLines();
}

void TfWizBackFromCA::InitBackFromCA(int operId)
{
    // The source is opened first because the pricing walks the lines it loads.
    openSource(operId, false, QStringLiteral("Это не отгрузка, невозможно оформить возврат"));
    readReturnCosts();
}

// The goods come back at the receiving warehouse's average price (per base
// unit, so times the line's coefficient), or at the line's invoice price
// where that price is 0. What is read here is shown and then created.
void TfWizBackFromCA::readReturnCosts()
{
    if (!cdsOperWare.isActive() || cdsOperWare.isEmpty())
        return;
    // currentRow() counts from 0 and setRecNo() from 1, hence the + 1 in the loop and when the
    // user's line is restored.
    const int current = cdsOperWare.currentRow();
    withLinesFrozen([&] {
        for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
            cdsOperWare.setRecNo(row + 1);
            double price = 0;
            double stock = 0;
            QVariant currency;
            // No goods id is passed: the cost is that of the current line, so setRecNo() has to
            // come before.
            GetLineCost(m_warehouse, price, currency, stock);
            const double koef = cdsOperWare.isNull(u"RealKoef") ? 1.0 : cdsOperWare.asFloat(u"RealKoef");
            cdsOperWare.edit();
            // A price of 2.5 per base unit with a coefficient of 12 gives a BackPrice of 30.
            // PriceInv is taken without the coefficient.
            cdsOperWare.setValue(u"BackPrice", price == 0 ? cdsOperWare.value(u"PriceInv") : QVariant(price * koef));
            cdsOperWare.post();
        }
        cdsOperWare.setRecNo(current + 1);
    });
}

bool TfWizBackFromCA::CheckBackFromCA()
{
    return checkLines();
}

void TfWizBackFromCA::BitBtn1Click()
{
    TSelectedObj sel;
    sel.id_business = m_business;
    sel.ObjID = m_warehouse;
    sel.ObjType = ObjWarehouse;
    if (SelectSysObjInBsn(this, m_business.toInt(), sel, QVariant(0), ObjKinds{ObjKind::Warehouse}, 1,
            isNullish(m_warehouse) ? -1 : m_warehouse.toInt()))
        setReceivingWarehouse(sel);
}

void TfWizBackFromCA::setReceivingWarehouse(const TSelectedObj& sel)
{
    if (sel.ObjType != ObjWarehouse)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    // Set before the costs are read, since readReturnCosts() prices against m_warehouse.
    m_warehouse = sel.ObjID;
    edSrc->setText(sel.ObjName);
    readReturnCosts();
}

bool TfWizBackFromCA::CreateBackFromCAOpers()
{
    return createInTransaction([this] { createOpers(); });
}

void TfWizBackFromCA::createOpers()
{
    const QString failed = QStringLiteral("Ошибка при создании возвратной операции");
    WizOperHeader t;
    t.business = m_business;
    t.correct = true;
    t.typeIn = true;
    t.currencyOper = m_curBsn;
    t.priceFin = 0.0;
    t.currencySys = m_curOper;
    t.repr = m_repr;
    t.warehouse = m_warehouse;
    t.comment = QStringLiteral("Возврат - авт.");
    // The header is created first because the lines are added under its id.
    m_createdId = CreateWizOper(t, failed);
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        cdsOperWare.setRecNo(row + 1);
        AddWizLine(m_createdId, cdsOperWare.value(u"id_Goods"), cdsOperWare.value(u"id_Measure"),
            cdsOperWare.asFloat(u"BackAmount"), cdsOperWare.value(u"BackPrice"), cdsOperWare.value(u"BackSumm"), false,
            failed + QStringLiteral(" - товары"));
    }
    // Runs once all the lines are in and before the approval, so a return beyond the source
    // operation is stopped while still unapproved.
    RequireReturnWithin(m_createdId, m_source);
    ApproveWizOper(m_createdId, QStringLiteral("Ошибка при автоматическом визировании возвратной операции"));
}

} // namespace qrt::client
