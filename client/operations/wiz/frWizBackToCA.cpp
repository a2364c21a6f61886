/*
 * Sends goods of a receipt back to the supplier and then corrects the average price of what stays
 * in the warehouse. createOpers() books and approves the outgoing return; revalueStock() then
 * reads the stock that is left, writes it off at the old average, takes it in at a corrected price
 * and offsets the difference with the chosen representative. The order matters, because the
 * revaluation works on stock and prices as they are after the return. The two free functions hold
 * the arithmetic and touch neither the server nor the window.
 */
#include "frWizBackToCA.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WizOpers.h"
#include "frCurSelector.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace qrt::client {

namespace {

const QString kReturnFailed = QStringLiteral("Ошибка при создании возвратной операции");
const QString kRevalFailed = QStringLiteral("Ошибка при создании переоценки");
const QString kRevalComment = QStringLiteral("Возврат отгрузки, переоценка - авт.");

// What left the warehouse of one goods item.
struct Returned {
    double value = 0; // in the business currency
    double base = 0; // base units
    double price = 0; // average price after the return
    double stock = 0; // stock after the return
};

} // namespace

// Multiplying an amount in the operation currency by the result gives the business currency: with
// rates 90 and 30 the factor is 3, so 10 becomes 30. The rates are not looked at when the
// currencies are the same, so a missing rate does no harm there.
std::optional<double> ReturnRateFactor(bool sameCurrency, double rateOper, double rateBsn)
{
    if (sameCurrency)
        return 1.0;
    if (rateBsn <= 0 || rateOper <= 0)
        return std::nullopt;
    return rateOper / rateBsn;
}

// Keeps the total value right. With an average of 10, 5 units left and 2 units returned for 24,
// the stock was reduced by 20 but 24 went back, so delta is 20 - 24 = -4 and the new price 10 - 4
// / 5 = 9.2. The check: 7 * 10 - 24 = 46 = 5 * 9.2.
std::optional<BackRevaluation> RevalueAfterReturn(
    double averagePrice, double stockLeft, double returnedValue, double returnedBase)
{
    // With nothing left there is no stock to carry the difference, and the division below would
    // have a zero divisor.
    if (stockLeft <= 0)
        return BackRevaluation{averagePrice, 0};
    const double delta = averagePrice * returnedBase - returnedValue;
    const double newPrice = averagePrice + delta / stockLeft;
    // With an average of 10, 1 unit left and 2 units returned for 40, delta is -20 and the price
    // would be -10, so there is no valid result.
    if (newPrice < 0)
        return std::nullopt;
    return BackRevaluation{newPrice, delta};
}

TfWizBackToCA::TfWizBackToCA(QWidget* parent)
    : TfWizBack(parent)
{
    setObjectName(QStringLiteral("fWizBackToCA1"));
    fCurSelectorBsn = new TfCurSelector(this);
    fCurSelectorBsn->setObjectName(QStringLiteral("fCurSelectorBsn"));
    fCurSelectorBsn->Label1->setText(QStringLiteral("Валюта бизнеса"));
    headerForm()->addRow(fCurSelectorBsn);
    GroupBox2 = new QGroupBox(QStringLiteral("Для операций по переоценке"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* form = new QFormLayout(GroupBox2);
    edRepr = new QLineEdit(GroupBox2);
    edRepr->setObjectName(QStringLiteral("edRepr"));
    edRepr->setReadOnly(true);
    BitBtn4 = new QToolButton(GroupBox2);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    BitBtn4->setText(QStringLiteral("..."));
    auto* row = new QHBoxLayout;
    row->addWidget(edRepr);
    row->addWidget(BitBtn4);
    form->addRow(QStringLiteral("Представитель"), row);
    edCA = new QLineEdit(GroupBox2);
    edCA->setObjectName(QStringLiteral("edCA"));
    edCA->setReadOnly(true);
    form->addRow(QStringLiteral("Контрагент"), edCA);
    headerForm()->addRow(GroupBox2);
    connect(BitBtn4, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { BitBtn4Click(); }); });
}

void TfWizBackToCA::InitBackToCA(int operId)
{
    fCurSelectorBsn->SetCurEnabled(false);
    // The source comes before the currency list, which is loaded for its business and set to its
    // business currency.
    openSource(operId, true, QStringLiteral("Это не приход от контрагента, невозможно оформить возврат"));
    fCurSelectorBsn->LoadCurrencies(m_business, false, false);
    fCurSelectorBsn->SelectCur(m_curBsn);
}

void TfWizBackToCA::BitBtn4Click()
{
    // Starts from the current choice, so the picker can open on it; m_reprSel itself changes only
    // when a choice is confirmed.
    TSelectedObj sel = m_reprSel;
    sel.id_business = m_business;
    if (SelectSysObjInBsn(this, m_business.toInt(), sel, QVariant(0), ObjKinds{ObjKind::Repr, ObjKind::ReprInCA}, 1,
            isNullish(m_reprSel.ObjID) ? -1 : m_reprSel.ObjID.toInt()))
        setRevaluationRepr(sel);
}

void TfWizBackToCA::setRevaluationRepr(const TSelectedObj& repr)
{
    m_reprSel = repr;
    edRepr->setText(repr.ObjName);
    edCA->setText(repr.CAName.toString());
}

// The representative is required even if no stock turns out to be left, because that is known only
// after the return has been booked.
bool TfWizBackToCA::CheckBackToCA()
{
    if (edRepr->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Введены не все данные"), QStringLiteral("Не введен представитель"), this);
        edRepr->setFocus();
        return false;
    }
    return checkLines();
}

bool TfWizBackToCA::CreateBackToCAOpers()
{
    const bool same = fCurSelector1->GetCurID() == fCurSelectorBsn->GetCurID();
    const std::optional<double> factor
        = ReturnRateFactor(same, fCurSelector1->GetCurRate(), fCurSelectorBsn->GetCurRate());
    // Decided before the transaction starts, so an unknown rate creates nothing.
    if (!factor)
        throw UserError(QStringLiteral("Не известен курс валюты бизнеса: невозможно пересчитать цену возврата"));
    return createInTransaction([&] {
        createOpers();
        // createOpers() has already put the id of the return into m_createdId; an offset, when one
        // is booked, takes its place as the reported operation.
        if (const int offset = revalueStock(*factor); offset > 0)
            m_createdId = offset;
    });
}

void TfWizBackToCA::createOpers()
{
    WizOperHeader t;
    t.business = m_business;
    t.correct = true;
    t.typeIn = false;
    t.currencyOper = m_curOper;
    t.priceFin = 0.0;
    t.repr = m_repr;
    t.warehouse = m_warehouse;
    t.currencyInv = m_curBsn;
    t.comment = QStringLiteral("Возврат отгрузки - авт.");
    m_createdId = CreateWizOper(t, kReturnFailed);
    cdsOperWare.forEachRow([&](const RecordRef& r) {
        const double back = r.asFloat(u"BackAmount");
        const double sum = r.value(u"BackSumm").toDouble();
        // The price is derived from the line's sum, so quantity times price gives that sum again:
        // a sum of 10 for 4 units is sent as 2.5.
        AddWizLine(m_createdId, r.value(u"id_Goods"), r.value(u"id_Measure"), back, sum / back, QVariant(), false,
            kReturnFailed + QStringLiteral(" - товары"));
    });
    RequireReturnWithin(m_createdId, m_source);
    // The approval belongs here, ahead of revalueStock(), which needs the stock and average price
    // left by the finished return.
    ApproveWizOper(m_createdId, QStringLiteral("Ошибка при автоматическом визировании возвратной операции"));
}

// Returns 0 both when no stock is left and when the value difference rounds to nothing. Factor
// converts the line prices into the business currency, in which the average prices are kept.
int TfWizBackToCA::revalueStock(double factor)
{
    // Per goods item: what left at the receipt price, and the stock and
    // average price after the return.
    QMap<qint64, Returned> goods;
    for (int row = 0; row < cdsOperWare.recordCount(); ++row) {
        cdsOperWare.setRecNo(row + 1);
        const double back = cdsOperWare.asFloat(u"BackAmount");
        const double koef = cdsOperWare.isNull(u"RealKoef") ? 1.0 : cdsOperWare.asFloat(u"RealKoef");
        // Lines of the same goods share one entry, created with zeros on first use. Value and base
        // add up over the lines, while price and stock describe the goods in the whole warehouse
        // and are just read again.
        Returned& g = goods[cdsOperWare.asInteger(u"id_Goods")];
        g.value += cdsOperWare.asFloat(u"PriceOper") * back * factor;
        // Value uses the quantity in the line's own measure, base the quantity in base units: 2
        // boxes of 10 at 50 with a factor of 3 add 300 to the value and 20 to the base.
        g.base += back * koef;
        QVariant currency;
        GetLineCost(m_warehouse, g.price, currency, g.stock);
    }
    const bool anyLeft = std::any_of(goods.cbegin(), goods.cend(), [](const Returned& g) { return g.stock > 0; });
    // Leaves before the headers are created, so no operations without lines come about.
    if (!anyLeft)
        return 0;
    WizOperHeader w;
    w.business = m_business;
    w.currencyOper = m_curBsn;
    w.priceFin = 0.0;
    w.repr = m_reprSel.ObjID;
    w.warehouse = m_warehouse;
    w.comment = kRevalComment;
    // Copied before the direction and currencyInv are set, so the receipt differs from the
    // write-off in both.
    WizOperHeader r = w;
    w.typeIn = false;
    w.currencyInv = m_curBsn;
    r.typeIn = true;
    const int wId = CreateWizOper(w, kRevalFailed);
    const int rId = CreateWizOper(r, kRevalFailed);
    double total = 0;
    for (auto it = goods.cbegin(); it != goods.cend(); ++it) {
        const Returned& g = it.value();
        // Goods that are sold out are skipped; they add nothing to the total either.
        if (g.stock <= 0)
            continue;
        // Thrown from inside the transaction, so a refusal for one goods item gives up the return
        // and the operations created so far.
        const auto reval = RevalueAfterReturn(g.price, g.stock, g.value, g.base);
        if (!reval)
            throw UserError(QStringLiteral("Цена возврата выше стоимости всего товара на складе: остаток стал бы "
                                           "стоить меньше нуля. Возврат не оформлен."));
        total += reval->delta;
        // Stock is counted in base units, so no measure is passed.
        AddWizLine(wId, it.key(), QVariant(), g.stock, std::abs(g.price), QVariant(), true,
            kRevalFailed + QStringLiteral(" - списание"));
        AddWizLine(rId, it.key(), QVariant(), g.stock, reval->newPrice, QVariant(), false,
            kRevalFailed + QStringLiteral(" - прием"));
    }
    const QString visaFailed = QStringLiteral("Ошибка при автоматическом визировании переоценки");
    // The write-off is approved first, so the old stock is out before the same quantity comes in
    // at the new price; the other way round the two prices would mix in the average.
    ApproveWizOper(wId, visaFailed);
    ApproveWizOper(rId, visaFailed);
    // A total of -0.004 rounds to zero: the revaluation stays booked, but no offset is made.
    const double delta = std::round(total * 100) / 100;
    if (delta == 0)
        return 0;
    WizOperHeader o;
    o.operVid = 4;
    o.business = m_business;
    // The sign goes into the direction and the size into priceFin: a delta of -4 becomes an
    // incoming offset of 4. It carries a sum alone, with no warehouse and no lines.
    o.typeIn = delta < 0;
    o.currencyOper = m_curBsn;
    o.priceFin = std::abs(delta);
    o.repr = m_reprSel.ObjID;
    o.comment = QStringLiteral("Возврат, взаимозачет - авт.");
    const int oId = CreateWizOper(o, kRevalFailed);
    ApproveWizOper(oId, visaFailed);
    return oId;
}

} // namespace qrt::client
