/*
 * Keeps a business's list of named distributions, with the provider, key, server calls and export
 * title taken from a DistribDictKind. The constructor wires the actions, and SetBusiness sets the
 * business they work with and opens the list. Adding and renaming ask for a name, call the server
 * and re-read the list on success. A derived class such as TfFormalDict supplies the kind and an
 * object name.
 */
#include "frFormalDict.h"

#include "APCommon.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "InputDialogs.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"

#include <QAction>
#include <QKeySequence>

namespace qrt::client {

TfDistribDict::TfDistribDict(QWidget* parent, const DistribDictKind& kind, bool withSelector)
    : TListFrame(parent)
    , m_kind(kind)
{
    // m_kind is a copy, so a derived class can pass a temporary while the actions go on using the
    // kind after construction.
    setProvider(kind.provider, kind.keyField);
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Название"), 300)});
    if (withSelector)
        addBusinessSelector(Right::RefData);
    addNameFilter(QStringLiteral("Name"));
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // Needs a business above 0, because addItem() sends its id; edit, delete and export need an
    // open list with rows instead.
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { addItem(); },
        [this] { return !isNullish(m_business) && m_business.toInt() > 0; });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editItem(); }, hasRows, true);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteItems(); }, hasRows);
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aSelectAll
        = addListAction(QStringLiteral("aSelectAll"), QStringLiteral("Выделить все"), [this] { grid()->selectAll(); });
    aSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // Limits Ctrl+A to the focused widget and its children, so it does not collide with the same
    // shortcut elsewhere in the window.
    aSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The title is put together at the click, so it names the business chosen at that moment.
    aExport = addListAction(
        QStringLiteral("aExport"), QStringLiteral("Экспорт в Excel"),
        [this] { GridEhToExcel(*grid(), m_kind.exportTitle + APBusinessName(m_business)); }, hasRows);
}

void TfDistribDict::SetBusiness(const QVariant& business)
{
    // -1 stands for no business and keeps adding off.
    m_business = isNullish(business) ? QVariant(-1) : business;
    dataSet()->close();
    // Set while the list is closed, so the opening below reads the new business's rows.
    dataSet()->setParamIfExists(u"@id_Bsn", m_business);
    openOn(QVariant());
    updateActions();
}

void TfDistribDict::businessChosen(const QVariant& business)
{
    SetBusiness(business);
}

void TfDistribDict::addItem()
{
    QVariant name = QString();
    if (!InputString(this, QStringLiteral("Новое распределения"), QStringLiteral("Название"), name, 50))
        return;
    // The answer is the new id, or -1 when nothing was added; the list is then left as it was.
    const int id = APResult(CallServer(m_kind.addMember, {name, m_business.toInt()}));
    if (id != -1)
        refreshKeepPos(id);
}

void TfDistribDict::editItem()
{
    const QVariant id = currentValue(m_kind.keyField);
    QVariant name = currentValue(u"Name");
    if (!InputString(this, QStringLiteral("Название распределения"), QStringLiteral("Название"), name, 50))
        return;
    // Success here is exactly 1 and not an id, so the refresh uses the id read before the dialog.
    if (APResult(CallServer(m_kind.editMember, {id.toInt(), name})) == 1)
        refreshKeepPos(id);
}

void TfDistribDict::deleteItems()
{
    const QString many = QStringLiteral("Удалить %1 распределений?");
    deleteRows(m_kind.delMember, QStringLiteral("Удалить распределение?"), NumeralTexts{many, many, many});
}

TfFormalDict::TfFormalDict(QWidget* parent, bool withSelector)
    : TfDistribDict(parent,
        DistribDictKind{QStringLiteral("dsFormal"), QStringLiteral("id_FormalDistrib"),
            QStringLiteral("OP_FormalDistribAdd"), QStringLiteral("OP_FormalDistribEdit"),
            QStringLiteral("OP_FormalDistribDel"), QStringLiteral("Формальные распределения бизнеса ")},
        withSelector)
{
    setObjectName(QStringLiteral("TfFormalDict"));
}

} // namespace qrt::client
