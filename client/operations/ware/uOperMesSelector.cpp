/*
 * Lets the user choose a unit of measure for one goods item and returns its id, short name and
 * coefficient. SelectOperMeasure builds the dialog, OpenList loads the item's measures and stands
 * on the current one, and the chosen row is read from the dialog's own dataset after it closes.
 */
#include "uOperMesSelector.h"

#include "ExecModal.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "WindowHost.h"

namespace qrt::client {

TOperMesSelector::TOperMesSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор единицы измерения"), owner)
{
    setObjectName(QStringLiteral("OperMesSelector"));
    addGrid(&cdsMeasureGetList,
        {ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 160),
            ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое наименование"), 120)});
}

void TOperMesSelector::OpenList(const QVariant& goods, const QVariant& measure)
{
    cdsMeasureGetList.close();
    cdsMeasureGetList.setSource(ServerProviders());
    cdsMeasureGetList.setProviderName(QStringLiteral("dsWMes"));
    cdsMeasureGetList.setParam(u"@id_Goods", goods);
    openOn(cdsMeasureGetList, QStringLiteral("id_Measure"), measure);
    // Nothing to choose in an empty list.
    setChoosable(!cdsMeasureGetList.isEmpty());
}

bool SelectOperMeasure(QWidget* parent, const QVariant& goods, QVariant& measure, double& koef, QString& shortName)
{
    TOperMesSelector picker(parent ? parent : WindowHost::mainWindow());
    picker.OpenList(goods, measure);
    if (ExecModal(picker) != QDialog::Accepted || picker.cdsMeasureGetList.isEmpty())
        return false;
    const ClientDataSet& ds = picker.cdsMeasureGetList;
    measure = ds.value(u"id_Measure");
    shortName = ds.asString(u"ShortName");
    // A row without id_BaseMeasure yields 1.0 whatever its Koef holds; otherwise Koef is passed
    // on, so a row with Koef 12 returns 12.
    koef = ds.isNull(u"id_BaseMeasure") ? 1.0 : ds.asFloat(u"Koef");
    return true;
}

} // namespace qrt::client
