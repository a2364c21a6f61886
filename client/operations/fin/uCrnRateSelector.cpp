/*
 * Lets the user confirm or correct the rates of two currencies before a conversion. SelectCrnRates
 * runs the whole sequence: it builds the dialog, loads both currencies from one server list, shows
 * it modally and reads the rates back. TakeRates serves twice, first as the gate on the OK button
 * and then to hand the values to the caller. The first row is the operation's currency and the
 * second the offset's, while the output parameters come in the opposite order, offset rate first.
 */
#include "uCrnRateSelector.h"

#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "InputDialogs.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "frCurSelector.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Fills a currency's name and rate, or leaves both empty when it is not listed.
void showCurrency(ClientDataSet& list, const QVariant& id, QLineEdit* name, TCalcEdit* rate)
{
    // Cleared before the lookup, so a currency that isn't found can't keep the name or rate of an
    // earlier load. Its empty rate is then refused by TakeRates until a number is put in.
    name->clear();
    rate->clear();
    rate->setEnabled(false);
    if (isNullish(id) || !list.locate(QStringLiteral("Id_Currency"), id))
        return;
    // The located row is now the list's current one, and the reads below depend on that.
    const bool base = list.asBoolean(u"Base");
    name->setText(list.asString(u"ShortName"));
    rate->setNumber(CurrencyRatePerUnit(base, list.asFloat(u"Rate"), list.asInteger(u"Value")));
    // The base currency's rate is shown but closed to typing, since the other rates are expressed
    // against it.
    rate->setEnabled(!base);
}

} // namespace

TCrnRateSelector::TCrnRateSelector(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CrnRateSelector"));
    setWindowTitle(QStringLiteral("Курсы валют"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setReadOnly(true);
    RxCalcEdit1 = new TCalcEdit(this);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    RxCalcEdit2 = new TCalcEdit(this);
    RxCalcEdit2->setObjectName(QStringLiteral("RxCalcEdit2"));
    RxSpeedButton1 = new QPushButton(QStringLiteral("<<--"), this);
    RxSpeedButton2 = new QPushButton(QStringLiteral("<<--"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Валюта операции"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("курс"), this), 0, 2);
    grid->addWidget(RxCalcEdit1, 0, 3);
    grid->addWidget(RxSpeedButton1, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Валюта зачета"), this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("курс"), this), 1, 2);
    grid->addWidget(RxCalcEdit2, 1, 3);
    grid->addWidget(RxSpeedButton2, 1, 4);
    // OK closes the dialog only after both rates pass; on a bad rate it stays open with the field
    // focused. The members just receive the values of this test, and the caller's outputs are
    // filled by the second call in SelectCrnRates.
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        if (TakeRates(m_offsetRate, m_operRate))
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons.box);
    // Each arrow button pastes a number from the clipboard into the rate of its own row.
    // Auto-default is off so that Enter in a field doesn't trigger a paste.
    for (auto [b, edit] : {std::pair{RxSpeedButton1, RxCalcEdit1}, std::pair{RxSpeedButton2, RxCalcEdit2}}) {
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [e = edit] {
            // A result of 0 is taken as nothing usable in the clipboard, and the field keeps its
            // rate.
            if (const double v = FloatFromClipboard(); v != 0)
                e->setNumber(v);
        });
    }
}

// Reads the currency list of one business once and looks up both currencies in it. The list is
// local, so the fields hold copies and later edits don't touch it.
void TCrnRateSelector::Load(const QVariant& business, const QVariant& operCurrency, const QVariant& offsetCurrency)
{
    ClientDataSet list;
    list.setSource(ServerProviders());
    list.setProviderName(QStringLiteral("dsCur2"));
    list.setParam(u"@FastAccess", QVariant());
    list.setParam(u"@AvForPay", true);
    list.setParam(u"@id_Bsn", business);
    list.open();
    showCurrency(list, operCurrency, Edit1, RxCalcEdit1);
    showCurrency(list, offsetCurrency, Edit2, RxCalcEdit2);
}

// Tests both fields before writing either output, so a refusal leaves the caller's values alone.
// With an operation rate of 90 and an offset rate of 0, the second field gets the focus, the box
// appears and neither output changes.
bool TCrnRateSelector::TakeRates(double& offsetRate, double& operRate)
{
    // A rate of 0 (a currency quoted per 0 units included) gives no ratio.
    for (TCalcEdit* edit : {RxCalcEdit1, RxCalcEdit2}) {
        const std::optional<double> v = edit->number();
        if (!v || *v <= 0) {
            edit->setFocus();
            DialogService::error(
                QStringLiteral("Курсы валют"), QStringLiteral("Курс валюты должен быть числом больше нуля"), this);
            return false;
        }
    }
    operRate = *RxCalcEdit1->number();
    offsetRate = *RxCalcEdit2->number();
    return true;
}

bool SelectCrnRates(const QVariant& business, const QVariant& operCurrency, const QVariant& offsetCurrency,
    double& offsetRate, double& operRate)
{
    // The dialog lives on the stack and outlasts its modal run, so its fields can still be read
    // after it closes.
    TCrnRateSelector dialog(QApplication::activeWindow());
    dialog.Load(business, operCurrency, offsetCurrency);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    return dialog.TakeRates(offsetRate, operRate);
}

} // namespace qrt::client
