/*
 * Picks one value of a business dictionary in a dialog that keeps a page per dictionary and shows
 * one at a time. SelectDictValue turns its flags into a page, openPage loads that page and puts it
 * on the current value, and chosenValue reads the result back from the same page. The Page enum
 * ties it together: its values index both the stacked widget and the caption table.
 */
#include "uSelectMes.h"

#include "ServerAccess.h"
#include "frCurSelector.h"
#include "uLookUpSelector.h"

#include "WindowHost.h"

#include <QComboBox>
#include <QFormLayout>
#include <QStackedWidget>

namespace qrt::client {

namespace {

// Indexed by Page, so the order must follow the enum: CurrencyPage is 3 and takes the fourth
// caption.
const char* const kPageCaptions[] = {
    "Выбор единиц измерения", "Выбор формального распределения", "Выбор функционального распределения", "Выбор валюты"};

// The combo is handed back through the reference, so the caller's member points at it while the
// page owns it.
QWidget* lookupPage(QWidget* parent, const QString& label, QComboBox*& combo)
{
    auto* page = new QWidget(parent);
    combo = new QComboBox(page);
    combo->setMaxVisibleItems(8);
    auto* form = new QFormLayout(page);
    form->addRow(label, combo);
    return page;
}

} // namespace

TSelectMes::TSelectMes(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выберите значение"), owner)
{
    setObjectName(QStringLiteral("SelectMes"));
    pages = new QStackedWidget(this);
    // The pages must be added in the order of the Page enum, because openPage and activePage
    // convert between index and enum value directly.
    pages->addWidget(lookupPage(pages, QStringLiteral("Ед. измерения"), cbMes));
    pages->addWidget(lookupPage(pages, QStringLiteral("Формальное распр."), cbFormal));
    pages->addWidget(lookupPage(pages, QStringLiteral("Функциональное распр."), cbFunc));
    fCurSelector = new TfCurSelector(pages);
    pages->addWidget(fCurSelector);
    body()->addWidget(pages);
}

void TSelectMes::openPage(Page page, int business, const QVariant& valueId)
{
    pages->setCurrentIndex(page);
    setWindowTitle(QString::fromUtf8(kPageCaptions[page]));
    switch (page) {
    case FormalPage:
        loadLookup(
            cdsFormal, QStringLiteral("dsFormal"), cbFormal, QStringLiteral("id_FormalDistrib"), business, valueId);
        break;
    case FuncPage:
        loadLookup(cdsFunc, QStringLiteral("dsFunc"), cbFunc, QStringLiteral("id_FuncDistrib"), business, valueId);
        break;
    case CurrencyPage:
        // The currencies are loaded before the selection, which needs them in place.
        fCurSelector->LoadCurrencies(business, true, false);
        fCurSelector->SelectCur(valueId);
        break;
    case MeasurePage:
        break;
    }
}

void TSelectMes::loadLookup(ClientDataSet& cds, const QString& provider, QComboBox* combo, const QString& keyField,
    int business, const QVariant& valueId)
{
    // Closed first so that a further openPage reads the rows again for its own business instead of
    // keeping those of the previous one.
    cds.close();
    cds.setSource(ServerProviders());
    cds.setProviderName(provider);
    cds.setParam(u"@id_Bsn", business);
    cds.open();
    FillLookupCombo(combo, cds, keyField, QStringLiteral("Name"), valueId);
}

TSelectMes::Page TSelectMes::activePage() const
{
    return Page(pages->currentIndex());
}

bool TSelectMes::chosenValue(QVariant& id, QString& name) const
{
    // Returns true even with nothing selected: the page does hold a value, which is then a Null id
    // with an empty name.
    const auto fromCombo = [&](const QComboBox* combo) {
        id = combo->currentIndex() < 0 ? QVariant() : combo->currentData();
        name = combo->currentIndex() < 0 ? QString() : combo->currentText();
        return true;
    };
    switch (activePage()) {
    case FormalPage:
        return fromCombo(cbFormal);
    case FuncPage:
        return fromCombo(cbFunc);
    case CurrencyPage:
        id = fCurSelector->GetCurID();
        name = fCurSelector->GetCurName().toString();
        return true;
    case MeasurePage:
        break;
    }
    return false;
}

bool SelectDictValue(
    bool measure, bool formal, bool func, bool currency, int business, QVariant& valueId, QString& valueName)
{
    TSelectMes::Page page = TSelectMes::FormalPage;
    const std::pair<bool, TSelectMes::Page> asked[] = {{measure, TSelectMes::MeasurePage},
        {formal, TSelectMes::FormalPage}, {func, TSelectMes::FuncPage}, {currency, TSelectMes::CurrencyPage}};
    // The last flag set wins: formal and currency together open the currency page, and with no
    // flag set the formal page stays.
    for (const auto& [on, p] : asked)
        if (on)
            page = p;
    TSelectMes dialog(WindowHost::mainWindow());
    dialog.openPage(page, business, valueId);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    QVariant id;
    QString name;
    // The measure page gives false here, so valueId and valueName keep what the caller passed
    // although the function returns true.
    if (dialog.chosenValue(id, name)) {
        valueId = id;
        valueName = name;
    }
    return true;
}

} // namespace qrt::client
