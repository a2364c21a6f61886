/*
 * Lists the constants of one business and lets the user add, edit, delete and export them.
 * SetBusiness stores the chosen business in m_business and reopens the list; adding, editing, the
 * export title and the enabling of "Добавить" all read it from there. Add and edit send the change
 * to the server and then reread the list on the affected row instead of patching it locally.
 */
#include "frCnstItem.h"

#include "APCommon.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QAction>

namespace qrt::client {

TfCnstItem::TfCnstItem(QWidget* parent, bool withSelector, bool inPicker)
    : TListFrame(parent)
{
    setObjectName(QStringLiteral("TfCnstItem"));
    setProvider(QStringLiteral("dsAPCnstItemGetList"), QStringLiteral("id_CnstItem"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 250),
        ListColumn(QStringLiteral("Val"), QStringLiteral("Значение"), 100, QStringLiteral("0.0000"))});
    if (withSelector)
        addBusinessSelector(Right::RefData);
    addNameFilter(QStringLiteral("Name"), QStringLiteral("Название:"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // Depends on the business and not on hasRows, because an empty list must still accept its
    // first constant. m_business starts at -1, so the action is disabled until SetBusiness gets a
    // business above 0.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { addConstant(); },
        [this] { return !isNullish(m_business) && m_business.toInt() > 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editConstant(); }, hasRows, !inPicker);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteConstants(); }, hasRows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aExport = addListAction(
        QStringLiteral("aExport"), QStringLiteral("Экспорт в Excel"),
        [this] { GridEhToExcel(*grid(), QStringLiteral("Параметры ") + APBusinessName(m_business)); }, hasRows);
}

void TfCnstItem::SetBusiness(const QVariant& business)
{
    // Null is stored as -1, so the later toInt() calls and the test for "Добавить" see a number
    // that means no business.
    m_business = isNullish(business) ? QVariant(-1) : business;
    dataSet()->close();
    // Set between close and openOn, so that the reopened list is read for the new business and not
    // the previous one.
    dataSet()->setParamIfExists(u"@id_Business", m_business);
    openOn(QVariant());
    updateActions();
}

void TfCnstItem::businessChosen(const QVariant& business)
{
    SetBusiness(business);
}

void TfCnstItem::addConstant()
{
    QString name;
    double value = 0;
    if (!InputParamValue(QStringLiteral("Новый параметр"), name, value))
        return;
    // The id -1 asks for a new constant; editConstant passes an existing id to the same procedure.
    // A result of -1 means failure, any other is the new row's id, on which the list is
    // repositioned.
    const int id = APResult(CallServer(QStringLiteral("AP_CnstItemEdit"), {-1, name, value, m_business.toInt()}));
    if (id == -1)
        throw UserError(QStringLiteral("Не удалось сохранить параметр"));
    refreshKeepPos(id);
}

void TfCnstItem::editConstant()
{
    const QVariant id = currentValue(u"id_CnstItem");
    QString name = currentValue(u"Name").toString();
    double value = currentValue(u"Val").toDouble();
    if (!InputParamValue(QStringLiteral("Новый параметр"), name, value))
        return;
    // The row's id is read before the dialog opens and serves both to address the constant and to
    // return to it after the refresh. On -1 the exception leaves before the refresh.
    if (APResult(CallServer(QStringLiteral("AP_CnstItemEdit"), {id.toInt(), name, value, m_business.toInt()})) == -1)
        throw UserError(QStringLiteral("Не удалось сохранить параметр"));
    refreshKeepPos(id);
}

void TfCnstItem::deleteConstants()
{
    deleteRows(QStringLiteral("AP_CnstItemDel"), QStringLiteral("Удалить параметр?"),
        NumeralTexts{QStringLiteral("Удалить %1 параметров?"), QStringLiteral("Удалить %1 параметров?"),
            QStringLiteral("Удалить %1 параметров?")});
}

} // namespace qrt::client
