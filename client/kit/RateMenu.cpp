/*
 * Builds a currency menu on demand and handles its clicks. Each action carries a two-item list, a
 * verb and a value, which one shared handler reads back, while the business travels as a property
 * of the menu. The menu's own actions serve as the cache: a filled menu is not read again until a
 * saved currency card empties it.
 */
#include "RateMenu.h"

#include "ActionGuard.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

namespace qrt::client {

namespace {

void rateMenuClick(QAction* item)
{
    const QVariantList data = item->data().toList();
    if (data.size() != 2)
        return;
    if (data[0].toString() == QLatin1String("copy")) {
        QString rate = data[1].toString();
        // Ampersands are dropped before copying, so "9&5" reaches the clipboard as "95"; the
        // action's data keeps its text.
        QGuiApplication::clipboard()->setText(rate.remove(u'&'));
        return;
    }
    auto* menu = qobject_cast<QMenu*>(item->parent());
    const QVariant business = menu ? menu->property("business") : QVariant();
    const auto& editCurrency = Catalogue().services.editCurrency;
    if (!editCurrency)
        throw UserError(QStringLiteral("Карточка валюты пока недоступна"));
    // The card takes the id by reference and may write to it, so it gets a copy and not the
    // action's data.
    QVariant currencyId = data[1];
    // The rates in the captions may be out of date after a save; an empty menu lets the next
    // FillRateMenu() read them again. A cancelled card leaves the menu as it is.
    if (editCurrency(currencyId, business) && menu)
        menu->clear();
}

void addRateAction(QMenu* menu, const QString& text, const QVariantList& data)
{
    QAction* a = menu->addAction(text);
    a->setData(data);
    QObject::connect(a, &QAction::triggered, menu, [a] { ActionGuard::run([a] { rateMenuClick(a); }); });
}

} // namespace

void FillRateMenu(const QVariant& business, QMenu* menu)
{
    // This test comes before the property is set, so a filled menu keeps the business its actions
    // were made for.
    if (!menu || !menu->actions().isEmpty() || !menu->menuAction()->isVisible())
        return;
    menu->setProperty("business", business);
    ClientDataSet* cdsCur = DM().cdsCur;
    cdsCur->close();
    cdsCur->setParam(u"@id_Bsn", business);
    cdsCur->setParam(u"@AvForPay", true);
    cdsCur->setParam(u"@FastAccess", true);
    cdsCur->open();
    struct Cur {
        QVariant id;
        QString shortName;
        QString rate;
    };
    // The rows are gathered first because the list is walked twice, once for each group of
    // actions. The rate is kept as display text, so the caption and the copied value agree.
    QList<Cur> list;
    for (cdsCur->first(); !cdsCur->eof(); cdsCur->next())
        if (!cdsCur->asBoolean(u"Base"))
            list.append({cdsCur->value(u"Id_Currency"), cdsCur->asString(u"ShortName"), cdsCur->displayText(u"Rate")});
    for (const Cur& c : list)
        addRateAction(menu,
            QStringLiteral("Скопировать курс ") + c.shortName + QStringLiteral(" (") + c.rate + QStringLiteral(" руб)"),
            {QStringLiteral("copy"), c.rate});
    menu->addSeparator();
    for (const Cur& c : list)
        addRateAction(menu, QStringLiteral("Установить курс ") + c.shortName, {QStringLiteral("set"), c.id});
}

} // namespace qrt::client
