/*
 * Lists reservation lines and opens the warehouse editor or a document for the current one.
 * RefreshRez puts the filter into the data set's parameters and reads the rows; later re-reads
 * either go back to the owner through FOnRefresh or reopen the data set with the parameters it
 * still holds. The editor's change and delete messages arrive in event and take the same path as
 * the "Обновить" action. Actions and document entries work on the current row and are enabled only
 * while there is one.
 */
#include "frRepRez.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "GridExport.h"
#include "QrtValue.h"
#include "ValueFormats.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "uDM.h"
#include "uFormApi_Oper.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>

namespace qrt::client {

namespace {

// Only an explicit false means that nothing is left to ship. A Null is not taken as shipped, so
// such a row gets neither tick nor strike-out.
bool fullyShipped(const RecordRef& r)
{
    return !isNullish(r.value(u"HasDept")) && !r.asBoolean(u"HasDept");
}

} // namespace

TfRepRez::TfRepRez(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setObjectName(QStringLiteral("TfRepRez"));
    setProvider(QStringLiteral("dsGoodsRez"), QStringLiteral("id_Oper"));
    // The shipped quantity is computed in the client as reserved minus remaining: 10 reserved with
    // 4 remaining gives 6.
    dataSet()->addCalculatedField(FieldDef{QStringLiteral("Sended"), FieldType::Float}, [](const RecordRef& r) {
        return QVariant(valueAsFloat(r.value(u"AmountOper")) - valueAsFloat(r.value(u"WareDept")));
    });
    GridColumn ready = ListColumn(QStringLiteral("HasDept"), QStringLiteral("Готово"), 24);
    // The tick is the reverse of the field, shown when HasDept is false, so the column draws its
    // own text in place of a check box.
    ready.checkBox = false;
    ready.text = [](const RecordRef& r, int) { return fullyShipped(r) ? QStringLiteral("✓") : QString(); };
    const QString number = QString::fromLatin1(kSumFormat);
    const QString amount = QString::fromLatin1(kQuantityFormat);
    m_columns = {ready,
        ListColumn(QStringLiteral("DateCreate"), QStringLiteral("Дата"), 80, QString::fromLatin1(kDateFormat)),
        ListColumn(QStringLiteral("OperNum"), QStringLiteral("Номер"), 70),
        ListColumn(QStringLiteral("WareName"), QStringLiteral("Товар"), 180),
        ListColumn(QStringLiteral("AmountOper"), QStringLiteral("Кол-во|Кол-во"), 70, amount),
        ListColumn(QStringLiteral("MeasureName"), QStringLiteral("Кол-во|Ед. изм"), 50),
        ListColumn(QStringLiteral("Sended"), QStringLiteral("Кол-во|Выписано"), 70, amount),
        ListColumn(QStringLiteral("WareDept"), QStringLiteral("Кол-во|Остаток"), 70, amount),
        ListColumn(QStringLiteral("ReprName"), QStringLiteral("Получатель|Название"), 150),
        ListColumn(QStringLiteral("ContrAgentName"), QStringLiteral("Получатель|Контрагент"), 150),
        ListColumn(QStringLiteral("SrcName"), QStringLiteral("Склад"), 120),
        ListColumn(QStringLiteral("CRN_OLD_OperSum"), QStringLiteral("Сумма|Сумма"), 90, number),
        ListColumn(QStringLiteral("SummSys"), QStringLiteral("Зачтено|Сумма"), 90, number),
        ListColumn(QStringLiteral("CurrencySysName"), QStringLiteral("Зачтено|Валюта"), 80)};
    setColumns(m_columns);

    // A fully shipped line is grey and struck out.
    grid()->setCellStyleHook([](const CellInfo& cell, CellStyle& style) {
        // Leaving early keeps the grid's normal style for lines with goods still to ship.
        if (!fullyShipped(cell.record))
            return;
        style.foreground = Qt::gray;
        QFont font;
        font.setStrikeOut(true);
        style.font = font;
    });

    // Shared by the actions and the document menu, because openReservation and the document calls
    // take their id from the current row.
    const auto rows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // The two member pointers choose the editor's mode: IsRez alone edits, with IsCopy it copies,
    // with IsDelete it deletes, and no flag at all ships.
    addListAction(
        QStringLiteral("aProperty"), QStringLiteral("Редактировать"),
        [this] { openReservation(&TOperParamz::IsRez, nullptr); }, rows, true);
    addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"),
        [this] { openReservation(&TOperParamz::IsRez, &TOperParamz::IsCopy); }, rows);
    QAction* aSend = addListAction(
        QStringLiteral("aSend"), QStringLiteral("Отгрузить"), [this] { openReservation(nullptr, nullptr); }, rows);
    addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"),
        [this] { openReservation(&TOperParamz::IsRez, &TOperParamz::IsDelete); }, rows);
    addListAction(QStringLiteral("aRefreshe"), QStringLiteral("Обновить"), [this] { refresh(); });
    addListAction(
        QStringLiteral("aGreedToExcel"), QStringLiteral("В Excel"),
        [this] {
            // The frame is disabled so that the list cannot be changed or a second action started
            // during the export. The guard enables it again even if the export throws.
            setEnabled(false);
            const auto restore = qScopeGuard([this] { setEnabled(true); });
            GridEhToExcel(*grid(), QStringLiteral("Архив резервирований"));
        },
        rows);
    // Removes the action from the tool bar only; the action object itself lives on.
    toolBar()->removeAction(aSend);

    // The reservation's documents and its documents window open through the catalogue.
    QMenu* docs = popupMenu()->addMenu(QStringLiteral("Документы"));
    QList<QAction*> docActions;
    // The second text of a pair is both the object name and the document key given to the service,
    // so another document needs only another pair here.
    for (const auto& [caption, opener] : {std::pair{"Заявка на склад", "ShowDocWHOrd"},
             std::pair{"Приходный кассовый ордер", "ShowDocPayIn"}, std::pair{"Счет", "ShowDocDAcc"},
             std::pair{"Счет-фактура", "ShowDocAF"}, std::pair{"Товарная накладная", "ShowDocInv"},
             std::pair{"Товарно-транспортная накладная", "ShowDocWBill"}}) {
        QAction* a = docs->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(opener));
        docActions << a;
        // The key is copied into the handler, which outlives the loop, while the operation id is
        // read at the click and so belongs to the row current then.
        connect(a, &QAction::triggered, this, [this, document = QString::fromLatin1(opener)] {
            ActionGuard::run([this, document] {
                Catalogue().services.showOperDocument(
                    window(), document, int(valueAsInteger(currentValue(u"id_Oper"))), false, nullptr, nullptr);
            });
        });
    }
    docs->addSeparator();
    QAction* aShowDocList = docs->addAction(QStringLiteral("Список документов по операции"));
    aShowDocList->setObjectName(QStringLiteral("aShowDocList"));
    connect(aShowDocList, &QAction::triggered, this, [this] {
        ActionGuard::run([this] { Catalogue().services.showDocList(currentValue(u"id_Oper"), QVariant()); });
    });
    // The state is worked out each time the menu opens, since rows come and go and a service may
    // be unset. The disabled entry keeps an unset service from being called.
    connect(docs, &QMenu::aboutToShow, this, [aShowDocList, docActions, rows] {
        aShowDocList->setEnabled(rows() && bool(Catalogue().services.showDocList));
        for (QAction* a : docActions)
            a->setEnabled(rows() && bool(Catalogue().services.showOperDocument));
    });
}

// The column is found by its field name and the whole list is set again, which is why the frame
// keeps m_columns.
void TfRepRez::setSendedTitle(const QString& title)
{
    for (GridColumn& c : m_columns)
        if (c.field == QStringLiteral("Sended"))
            c.title = title;
    setColumns(m_columns);
}

// The data set is closed first so that opening it reads with the new parameters. They stay in the
// data set, and rereadKeepingOperation relies on that.
void TfRepRez::RefreshRez(const TParamz201& p)
{
    ClientDataSet& ds = *dataSet();
    ds.close();
    ds.setParam(u"@id_business", p.id_business);
    ds.setParam(u"@DateFrom", p.DateFrom);
    ds.setParam(u"@DateTo", p.DateTo);
    ds.setParam(u"@id_ContrAgent", p.id_ContrAgent);
    ds.setParam(u"@id_Goods", p.id_Goods);
    ds.setParam(u"@id_Repr", p.id_Repr);
    ds.setParam(u"@id_Warehouse", p.id_Warehouse);
    ds.setParam(u"@id_Manufact", p.id_Manufact);
    ds.setParam(u"@id_user", DM().userId());
    ds.setParam(u"@HasDept", p.HasDept);
    ds.open();
    ds.first();
    updateActions();
}

// A set FOnRefresh replaces the frame's own re-read entirely, so the owner then has to reload the
// list and look after the position itself.
void TfRepRez::refresh()
{
    if (FOnRefresh)
        FOnRefresh();
    else
        rereadKeepingOperation();
}

void TfRepRez::rereadKeepingOperation()
{
    ClientDataSet& ds = *dataSet();
    // Before the first RefreshRez there is no filter to repeat, so nothing is read.
    if (!ds.isActive())
        return;
    // The id has to be taken before closing, which drops the current row. It names the operation
    // and not the goods line, so the cursor may return to another line of the same reservation; if
    // the operation is gone, it goes to the first row.
    const QVariant id = currentValue(u"id_Oper");
    ds.close();
    ds.open();
    if (isNullish(id) || !ds.locate(QStringLiteral("id_Oper"), id))
        ds.first();
    updateActions();
}

// A null pointer leaves that flag as InitOperParamz set it. For a copy the calls below set IsRez
// and IsCopy on the current row's id.
void TfRepRez::openReservation(bool TOperParamz::*flag1, bool TOperParamz::*flag2)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = currentValue(u"id_Oper").toInt();
    p.ReadOnly = false;
    if (flag1)
        p.*flag1 = true;
    if (flag2)
        p.*flag2 = true;
    ShowOperWare(this, p);
}

// Both messages end here with true, and other events go on to the list frame. The guard keeps an
// error of the re-read from escaping into Qt's event handling.
bool TfRepRez::event(QEvent* e)
{
    if (isWindowMessage(e, WM_OPERCHANGED) || isWindowMessage(e, WM_OPERDELETED)) {
        ActionGuard::run([this] { refresh(); });
        return true;
    }
    return TListFrame::event(e);
}

} // namespace qrt::client
