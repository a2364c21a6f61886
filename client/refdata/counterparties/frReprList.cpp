/*
 * Shows representatives in a grid and sends create and edit to the card catalogue and delete to a
 * server procedure. LoadReprList stores the counterparty and the read-only flag, sets the
 * parameters on the closed data set and opens it. The conditions that enable the actions read
 * those stored values and the current row. Cursor moves and data changes lead to rowChanged, which
 * refreshes the actions and the status count.
 */
#include "frReprList.h"

#include "DataGrid.h"
#include "GridExport.h"
#include "GroupTree.h"
#include "Rights.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>

namespace qrt::client {

TfReprList::TfReprList(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsPepr"), QStringLiteral("id_Repr"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 175),
        ListColumn(QStringLiteral("CAName"), QStringLiteral("Контрагент"), 199)});
    grid()->setMultiSelect(true);
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        if (!isNullish(cell.record.value(u"ID_Main")))
            return;
        // The style may carry no font yet, so a default one serves as the base; a font already set
        // keeps its other attributes.
        QFont font = style.font.value_or(QFont());
        font.setBold(true);
        style.font = font;
    });
    addNameFilter(QStringLiteral("Name"));
    EnableRowDrag(grid());

    // These conditions run at each update of the actions, so they see the flag of the latest load,
    // not its value at construction.
    const auto notEmpty = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    const auto editable = [this, notEmpty] { return notEmpty() && !m_readOnly; };
    // Creating needs a real counterparty: a Null, zero or negative id keeps the action off.
    aNew = addListAction(
        QStringLiteral("aNew"), QStringLiteral("Создать"), [this] { newRepr(); },
        [this] { return !isNullish(m_contrAgent) && m_contrAgent.toInt() > 0; });
    aProperty = addListAction(
        QStringLiteral("aProperty"), QStringLiteral("Редактировать"), [this] { editRepr(); }, editable, true);
    // editable() is tested first, so Disabled is not read from a closed or empty set.
    aDelete = addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteRepr(); },
        [this, editable] { return editable() && !dataSet()->asBoolean(u"Disabled"); });
    aRefreshe = addListAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    aSelAll = addListAction(QStringLiteral("aSelAll"), QStringLiteral("Выбрать все"), [this] { grid()->selectAll(); });
    aSelAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    aSelAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    aExcelExp = addListAction(
        QStringLiteral("aExcelExp"), QStringLiteral("Экспортировать в Excel"),
        [this] {
            DataGridExportSource source(*grid());
            ExportToExcel(source, QStringLiteral("Представители"));
        },
        notEmpty);
    // Only the toolbar loses these two; the popup menu rebuilt below still offers them.
    for (QAction* a : {aSelAll, aExcelExp})
        toolBar()->removeAction(a);
    popupMenu()->clear();
    popupMenu()->addActions({aNew, aDelete, aExcelExp, aSelAll});
    popupMenu()->addSeparator();
    popupMenu()->addAction(aProperty);

    connect(dataSet(), &ClientDataSet::cursorMoved, this, [this] { rowChanged(); });
    connect(dataSet(), &ClientDataSet::dataSetChanged, this, [this] { rowChanged(); });
    updateActions();
}

void TfReprList::LoadReprList(const QVariant& positionId, const QVariant& contrAgent, const QVariant& disabled,
    const QVariant& business, bool readOnly, bool showToolbar)
{
    m_contrAgent = contrAgent;
    m_disabled = disabled;
    m_readOnly = readOnly;
    ClientDataSet& cds = *dataSet();
    cds.close();
    cds.setParam(u"@id_ContrAgent", contrAgent);
    cds.setParam(u"@Disabled", disabled);
    cds.setParam(u"@id_Bsn", business);
    cds.setParamIfExists(u"@id_User", DM().id_User);
    setToolBarVisible(showToolbar);
    openOn(positionId);
    rowChanged();
}

QVariant TfReprList::GetReprID() const
{
    return currentValue(u"id_Repr");
}

QString TfReprList::GetReprName() const
{
    return currentValue(u"Name").toString();
}

QVariant TfReprList::GetCAID() const
{
    return currentValue(u"id_ContrAgent");
}

QString TfReprList::GetCAName() const
{
    return currentValue(u"CAName").toString();
}

bool TfReprList::LocateRepr(const QVariant& id)
{
    return dataSet()->isActive() && dataSet()->locate(QStringLiteral("id_Repr"), id);
}

void TfReprList::rowChanged()
{
    updateActions();
    // While the list is closed the status text stays as it was.
    if (TDM::instance() && dataSet()->isActive())
        SetStatusText(QStringLiteral("Всего представителей: %1").arg(dataSet()->recordCount()), 2);
}

void TfReprList::newRepr()
{
    // -1 asks for a new card; after OK the list is reopened on the id that editCard left in the
    // variable.
    QVariant id = -1;
    if (Catalogue().editCard(ObjKind::Repr, id, QVariant(), m_contrAgent)) {
        dataSet()->close();
        openOn(id);
    }
}

void TfReprList::editRepr()
{
    QVariant id = dataSet()->value(u"id_Repr");
    if (Catalogue().editCard(ObjKind::Repr, id, QVariant(), m_contrAgent))
        refreshKeepPos();
}

void TfReprList::deleteRepr()
{
    // The result is not looked at, so a missing right can stop the deletion only through an
    // exception, before the question is asked.
    DM().CheckRight(Right::RefData);
    // The three templates are the Russian plural forms, as for 1, 2 and 5; for this noun the last
    // two coincide.
    deleteRows(QStringLiteral("CA_ReprDel"), QStringLiteral("Удалить представителя?"),
        {QStringLiteral("Удалить %1 представителя?"), QStringLiteral("Удалить %1 представителей?"),
            QStringLiteral("Удалить %1 представителей?")});
}

} // namespace qrt::client
