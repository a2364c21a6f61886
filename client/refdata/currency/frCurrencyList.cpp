/*
 * Lists the currencies of one business and opens the currency dialog to add or edit them.
 * LoadCurrencyList and businessChosen settle the business, and without a valid one both end in
 * showBusinessList, which closes the data set. Edits go through editCurrency, which rereads the
 * list after a save and stands on the saved currency.
 */
#include "frCurrencyList.h"

#include "uCurProp.h"

#include "DataGrid.h"

#include <QFont>

namespace qrt::client {

TfCurrencyList::TfCurrencyList(QWidget* parent)
    : TListFrame(parent)
{
    setProvider(QStringLiteral("dsCur2"), QStringLiteral("Id_Currency"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 121),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Кор. наименование"), 115),
        ListColumn(QStringLiteral("Rate"), QStringLiteral("Курс"), 100, QStringLiteral("0.0000")),
        ListColumn(QStringLiteral("Value"), QStringLiteral("Единиц к обмену")),
        ListColumn(QStringLiteral("ISOCode"), QStringLiteral("Код ISO"), 70),
        ListColumn(QStringLiteral("NumberCode"), QStringLiteral("Код"), 70),
        ListColumn(QStringLiteral("AvForPay"), QStringLiteral("Используется")),
        ListColumn(QStringLiteral("FastAccess"), QStringLiteral("Быстрый доступ"))});
    addBusinessSelector();

    // Kept as a function, so the actions ask for the selector's present business each time their
    // state is evaluated.
    const auto hasBusiness = [this] { return selectedBusiness() > 0; };
    aNewCurrency = addListAction(
        QStringLiteral("aNewCurrency"), QStringLiteral("Добавить"), [this] { editCurrency(-1); }, hasBusiness);
    aEditCurrency = addListAction(
        QStringLiteral("aEditCurrency"), QStringLiteral("Редактировать"),
        [this] { editCurrency(dataSet()->value(u"Id_Currency")); },
        [this, hasBusiness] { return hasBusiness() && dataSet()->isActive() && !dataSet()->isEmpty(); }, true);
    // Does nothing while the list has no business, since its data set is then closed.
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] {
        if (hasListBusiness())
            refreshKeepPos();
    });

    // A currency not usable for payments is grey and struck out.
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (cell.record.asBoolean(u"AvForPay"))
            return;
        style.foreground = Qt::gray;
        // A default QFont is the application font, so it replaces a font the style already carried
        // instead of altering it.
        QFont font;
        font.setStrikeOut(true);
        style.font = font;
    });
}

void TfCurrencyList::LoadCurrencyList(const QVariant& currencyId, const QVariant& fastAccess, const QVariant& avForPay,
    bool toolBarVisible, const QVariant& business)
{
    // The business and both filters must be in place before showBusinessList, which tests the
    // business and opens the data set with these parameters.
    setListBusiness(business);
    setToolBarVisible(toolBarVisible);
    dataSet()->setParam(u"@FastAccess", fastAccess);
    dataSet()->setParam(u"@AvForPay", avForPay);
    showBusinessList(currencyId);
}

void TfCurrencyList::businessChosen(const QVariant& business)
{
    // A Null business converts to 0 and takes the second branch, which records it and empties the
    // list.
    if (business.toInt() > 0)
        TListFrame::businessChosen(business);
    else {
        setListBusiness(business);
        showBusinessList(QVariant());
    }
}

void TfCurrencyList::showBusinessList(const QVariant& currencyId)
{
    if (hasListBusiness()) {
        openOn(currencyId);
        return;
    }
    dataSet()->close();
    // Closing changes what the actions may do: editing needs an active, non-empty data set.
    updateActions();
}

void TfCurrencyList::editCurrency(const QVariant& currencyId)
{
    // A copy, because EditCurrency writes the saved id into it. After an add it turns from -1 into
    // the new id, and the refreshed list stands on that row.
    QVariant id = currencyId;
    if (EditCurrency(id, selectedBusiness()))
        refreshKeepPos(id);
}

} // namespace qrt::client
