/*
 * Fills a combo box with currencies, each item carrying its id and its rate per unit in two data
 * roles, and reads the choice back from those roles. Both loaders go through showCurrencies and
 * addCurrencies, and both return at once when the business is the one loaded last. SelectCur can
 * bring in a currency the list lacks by asking the server for it. The picker's result takes the
 * same way when findCurrency does not meet it. Items without an id, such as the prompt and the
 * dashed line, count as no currency.
 */
#include "frCurSelector.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "ServerAccess.h"
#include "uCurSelectorForm.h"
#include "uDM.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace qrt::client {

namespace {

const QString kChoose = QStringLiteral("Выбрать...");
constexpr int kIdRole = Qt::UserRole;
constexpr int kRateRole = Qt::UserRole + 1;

} // namespace

double CurrencyRatePerUnit(bool base, double rate, qint64 value)
{
    if (base)
        return 1;
    // A Rate of 250 quoted for a Value of 100 gives 2.5 for one unit; the test on Value keeps a
    // zero from being divided by.
    return value > 0 ? rate / double(value) : 0;
}

TfCurSelector::TfCurSelector(QWidget* parent)
    : QWidget(parent)
{
    Label1 = new QLabel(QStringLiteral("Валюта"), this);
    cbCur = new QComboBox(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(cbCur, 1);
    cbCur->installEventFilter(this);
    connect(cbCur, &QComboBox::activated, this, [this](int i) { ActionGuard::run([this, i] { onActivated(i); }); });
}

void TfCurSelector::prepareCurrencyRead(ClientDataSet& cds, const QVariant& business, const QVariant& fastAccess)
{
    cds.close();
    cds.setSource(ServerProviders());
    cds.setProviderName(QStringLiteral("dsCur2"));
    cds.setParam(u"@AvForPay", true);
    cds.setParam(u"@id_Bsn", business);
    cds.setParam(u"@FastAccess", fastAccess);
}

void TfCurSelector::LoadCurrencies(const QVariant& business, bool shortNames, bool withAll)
{
    // The business alone is compared: for the same one the items and the selection stay as they
    // are, whatever the other arguments say.
    if (m_business == business)
        return;
    ClientDataSet cds;
    prepareCurrencyRead(cds, business, true);
    cds.open();
    showCurrencies(business, shortNames, withAll, cds);
    if (withAll) {
        // The line has no id, so the getters treat it as no choice. Below it come the rows read
        // with @FastAccess set to Null instead of true, in the same data set, which
        // prepareCurrencyRead closes first.
        cbCur->addItem(QString(105, u'-'));
        prepareCurrencyRead(cds, business, QVariant());
        cds.open();
        addCurrencies(cds);
    }
    cbCur->setCurrentIndex(cbCur->count() == 2 ? 1 : -1);
    fitRows();
}

void TfCurSelector::LoadCurrenciesFrom(const QVariant& business, bool shortNames, ClientDataSet& fastAccess)
{
    if (m_business == business)
        return;
    showCurrencies(business, shortNames, false, fastAccess);
    // Two items are the prompt and a single currency, so the only possible choice is made at once;
    // with three or more items nothing is selected.
    cbCur->setCurrentIndex(cbCur->count() == 2 ? 1 : -1);
    fitRows();
}

void TfCurSelector::showCurrencies(const QVariant& business, bool shortNames, bool withAll, ClientDataSet& cds)
{
    // Both members are set before the rows are added: addCurrencies picks the name field by
    // m_shortNames, and the loaders test m_business on their next call.
    m_business = business;
    m_shortNames = shortNames;
    cbCur->clear();
    if (!withAll)
        cbCur->addItem(kChoose);
    addCurrencies(cds);
}

void TfCurSelector::addCurrencies(ClientDataSet& cds)
{
    for (cds.first(); !cds.eof(); cds.next()) {
        TCurObj cur(cds.value(u"Id_Currency"), cds.asString(m_shortNames ? u"ShortName" : u"Name").trimmed());
        cur.RateRBL = CurrencyRatePerUnit(cds.asBoolean(u"Base"), cds.asFloat(u"Rate"), cds.asInteger(u"Value"));
        addCurrency(cbCur->count(), cur);
    }
}

QVariant TfCurSelector::GetCurID() const
{
    const int i = cbCur->currentIndex();
    return i < 0 ? QVariant() : cbCur->itemData(i, kIdRole);
}

QVariant TfCurSelector::GetCurName() const
{
    // The prompt and the dashed line have text but no id, so the text is returned only after the
    // id has been tested.
    const QVariant id = GetCurID();
    if (isNullish(id) || id.toInt() < 0)
        return QVariant();
    return cbCur->currentText();
}

double TfCurSelector::GetCurRate() const
{
    const int i = cbCur->currentIndex();
    return i < 0 || isNullish(cbCur->itemData(i, kIdRole)) ? 0 : cbCur->itemData(i, kRateRole).toDouble();
}

void TfCurSelector::SelectCur(const QVariant& currencyId)
{
    // An empty text counts as Null, and both clear the selection without asking the server.
    const QVariant id = isNullish(currencyId) || currencyId.toString().isEmpty() ? QVariant() : currencyId;
    if (isNullish(id)) {
        cbCur->setCurrentIndex(-1);
        return;
    }
    if (const int i = findCurrency(id); i >= 0) {
        cbCur->setCurrentIndex(i);
    } else {
        QVariant name, shortName, rate = 0.0;
        // The answer is read by position in the argument list: 1 is the name, 2 the short name, 3
        // the rate. A result other than 1 clears the selection.
        const RpcCallResult r = CallServerFull(QStringLiteral("CurByID"), {id, name, shortName, rate});
        if (r.result.toInt() == 1 && r.args.size() >= 4) {
            TCurObj cur(id, (m_shortNames ? r.args[2] : r.args[1]).toString().trimmed());
            cur.RateRBL = r.args[3].toDouble();
            // The fetched currency goes to index 1. In an empty box it would land at index 0 while
            // addCurrency writes its data to index 1, so the prompt is put in first.
            if (cbCur->count() == 0)
                cbCur->addItem(kChoose);
            addCurrency(1, cur);
            cbCur->setCurrentIndex(1);
        } else {
            cbCur->setCurrentIndex(-1);
        }
    }
    fitRows();
}

void TfCurSelector::SetCurEnabled(bool on)
{
    setEnabled(on);
    cbCur->setEnabled(on);
}

bool TfCurSelector::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cbCur && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        ActionGuard::run([this] { SelectCur(QVariant()); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfCurSelector::addCurrency(int index, const TCurObj& cur)
{
    cbCur->insertItem(index, cur.Name);
    cbCur->setItemData(index, cur.ID, kIdRole);
    cbCur->setItemData(index, cur.RateRBL, kRateRole);
}

int TfCurSelector::findCurrency(const QVariant& id) const
{
    for (int i = 0; i < cbCur->count(); ++i) {
        const QVariant itemId = cbCur->itemData(i, kIdRole);
        // The Null test comes first because Null converts to 0 and would otherwise match an id of
        // 0.
        if (!isNullish(itemId) && itemId.toLongLong() == id.toLongLong())
            return i;
    }
    return -1;
}

void TfCurSelector::fitRows()
{
    // An empty list still asks for 1 row, and 35 currencies show 20 rows with scrolling.
    cbCur->setMaxVisibleItems(std::clamp(cbCur->count(), 1, kMaxRows));
}

// The first item, when it is not a currency, opens the picker.
void TfCurSelector::onActivated(int index)
{
    if (index != 0 || !isNullish(cbCur->itemData(0, kIdRole)))
        return;
    QVariant id, name;
    if (!SelectCurrency(id, name, m_shortNames, m_business))
        return;
    if (const int i = findCurrency(id); i >= 1) {
        cbCur->setCurrentIndex(i);
    } else {
        SelectCur(id);
        return;
    }
    fitRows();
}

} // namespace qrt::client
