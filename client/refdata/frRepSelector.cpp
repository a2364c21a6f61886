/*
 * Sets up the inherited list with its provider, columns and actions for representatives. LoadReprs
 * stores the representative as a query parameter and opens the list on a row; creating a
 * representative reopens the list, and editing one refreshes it at the current place.
 */
#include "frRepSelector.h"

#include "DataGrid.h"
#include "uReprProp.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace qrt::client {

TfRepSelector::TfRepSelector(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsReprSelector"), QStringLiteral("id_Repr"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 112),
        ListColumn(QStringLiteral("CAName"), QStringLiteral("Контрагент"), 132),
        ListColumn(QStringLiteral("BsnName"), QStringLiteral("Бизнес"), 105)});
    aNew = addListAction(QStringLiteral("aNew"), QStringLiteral("Создать"), [this] {
        QVariant id = -1;
        QVariant contrAgent;
        if (EditRepr(id, contrAgent, QVariant())) {
            // The list is reopened without setting @id_Repr again, and the id variable handed to
            // the dialog is the row to stand on. A false result leaves the open list untouched.
            dataSet()->close();
            openOn(id);
        }
    });
    aProperty = addListAction(
        QStringLiteral("aProperty"), QStringLiteral("Редактировать"),
        [this] {
            QVariant id = dataSet()->value(u"id_Repr");
            QVariant contrAgent = dataSet()->value(u"id_ContrAgent");
            if (EditRepr(id, contrAgent, QVariant()))
                refreshKeepPos();
        },
        [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); }, true);
    aRefreshe = addListAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    // The menu is emptied and filled by hand, which fixes the order of its entries whatever it
    // held before.
    popupMenu()->clear();
    popupMenu()->addAction(aNew);
    for (const char* caption : {"Удалить", "Архив операций"})
        popupMenu()->addAction(QString::fromUtf8(caption))->setEnabled(false);
    popupMenu()->addAction(aProperty);
}

void TfRepSelector::LoadReprs(int reprId, const QVariant& position)
{
    // The set is closed before the parameter changes, so that openOn reads rows for the new
    // representative.
    dataSet()->close();
    dataSet()->setParam(u"@id_Repr", reprId);
    openOn(position);
}

} // namespace qrt::client
