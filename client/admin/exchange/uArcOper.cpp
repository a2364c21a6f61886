/*
 * Shows the archives of the chosen business and lets the user archive old operations, clear the
 * archive, export it or import it. The list actions call the server for the business given by
 * selectedBusiness(), and Refresh rereads the list for that same business. Export goes through
 * ExportArchive, which asks the server for the number of operations and then has saveArchiveList
 * fetch and write them, in one file or chunk by chunk. Import is left to ShowArcImp.
 */
#include "uArcOper.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ExchangeFile.h"
#include "GridExport.h"
#include "InputDialogs.h"
#include "ListWindow.h"
#include "PrgForm.h"
#include "ProviderSource.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "uArcImp.h"
#include "uDM.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>

namespace qrt::client {

namespace {

const QString kWindowName = QStringLiteral("TArcOper");

// The archived operations with numbers from..to (both -1: all) written to a
// file; params is the provider's parameter list, asked once.
void saveArchiveList(const QString& path, ParamList& params, int business, int from, int to)
{
    // Only the three named values are replaced, so one parameter list serves all chunks in turn. A
    // name the provider does not list is skipped.
    const QString provider = QStringLiteral("dsOldOperList");
    const std::pair<const char16_t*, int> values[]
        = {{u"@id_business", business}, {u"@id_OP_Arc1", from}, {u"@id_OP_Arc2", to}};
    for (const auto& [name, value] : values)
        if (const int i = paramIndex(params, QStringView(name)); i >= 0)
            params[i].value = value;
    ProviderSource::Records records = ServerProviders()->fetchRecords(provider, params);
    // The records come in one of two forms: bytes already encoded, which are written as they came,
    // or a packet, which SaveExchangeFile takes. Both are moved because records is not used again.
    if (records.encoded.isEmpty())
        SaveExchangeFile(path, kArchiveFileKind, std::move(records.packet));
    else
        SaveExchangeBytes(path, kArchiveFileKind, std::move(records.encoded));
}

} // namespace

QStringList ExportArchive(QWidget* owner, int business, const QString& chosen)
{
    const QFileInfo info(chosen);
    QString base = info.fileName();
    if (const int dot = int(base.indexOf(QLatin1String(".aex"), 0, Qt::CaseInsensitive)); dot >= 0)
        base.remove(dot, 4);
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    RpcCallResult count = CallServerFull(QStringLiteral("Arc_OldOperCount"), {business, 0, 0});
    // An answer of 1 means that the arguments hold the first number and the count. With another
    // answer both are 0, which leads to the single-file branch below, where the whole archive is
    // requested.
    const int first = count.result.toInt() == 1 ? count.args.value(1).toInt() : 0;
    const int n = count.result.toInt() == 1 ? count.args.value(2).toInt() : 0;
    ProgressScope progress(owner);
    ParamList params = ServerProviders()->getParams(QStringLiteral("dsOldOperList"));
    QStringList written;
    if (n <= kArchiveChunk) {
        ShowProgress(owner, 0, 0, QStringLiteral("Экспорт архива операций"));
        saveArchiveList(chosen, params, business, -1, -1);
        written << chosen;
    } else {
        DialogService::information(QString(),
            QStringLiteral("Всего будет экспортировано %1 операций.\nЭкспортируемые данные будут разбиты на несколько "
                           "файлов по %2 операций.")
                .arg(n)
                .arg(kArchiveChunk),
            owner);
        // The numbers are taken as one unbroken run from first. With first 1 and n 850, last is
        // 850 and p takes 1, 401 and 801, which gives three files.
        const int last = first + n - 1;
        for (int p = first; p <= last; p += kArchiveChunk) {
            ShowProgress(owner, p - first, last - first, QStringLiteral("Экспорт архива операций"));
            // The second number in the name is the start of the next chunk, while the request
            // below ends one earlier: the file "1_401" holds numbers 1 to 400. The last file is
            // named by the full step even when it holds fewer.
            const QString path = info.dir().filePath(
                QStringLiteral("%1 %2_%3%4").arg(base).arg(p).arg(p + kArchiveChunk).arg(extension));
            saveArchiveList(path, params, business, p, p + kArchiveChunk - 1);
            written << path;
        }
    }
    return written;
}

TfArcOper::TfArcOper(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsArc_OPList"), QStringLiteral("id_Arc"));
    setColumns({ListColumn(QStringLiteral("ArcDate"), QStringLiteral("Дата архива"), 110, QStringLiteral("dd-MM-yyyy")),
        ListColumn(QStringLiteral("FIO"), QStringLiteral("Создал"), 200),
        ListColumn(QStringLiteral("DateCreateArc"), QStringLiteral("Дата создания"), 130,
            QStringLiteral("dd-MM-yyyy hh:mm"))});
    addBusinessSelector(10);
    // Both conditions read the current state when they are called. Archiving and export need a
    // chosen business, while deletion and the Excel export need an open list with rows.
    const auto chosen = [this] { return selectedBusiness() > 0; };
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    aAdd = addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Архивировать операции"), [this] { archive(); }, chosen);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить архив"), [this] { clearArchive(); }, hasRows);
    aSave = addListAction(
        QStringLiteral("aSave"), QStringLiteral("Экспортировать архив операций"), [this] { exportArchive(); }, chosen);
    aShowArcImp = addListAction(
        QStringLiteral("aShowArcImp"), QStringLiteral("Импортировать архив операций"), [this] { ShowArcImp(this); });
    aRefresh = addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { Refresh(); });
    aSelAll = addListAction(QStringLiteral("aSelAll"), QStringLiteral("Выделить все"), [this] { grid()->selectAll(); });
    aSelAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    aExcelExp = addListAction(
        QStringLiteral("aExcelExp"), QStringLiteral("Экспорт в Excel"),
        [this] { GridEhToExcel(*grid(), QStringLiteral("Архивы операций бизнеса ") + bsnSelector()->GetBsnName()); },
        hasRows);
    grid()->setMultiSelect(true);
}

void TfArcOper::businessChosen(const QVariant& business)
{
    setListBusiness(business);
    Refresh();
}

void TfArcOper::Refresh()
{
    const int business = selectedBusiness();
    // The parameter has to be set before the list is reread. Without a business the data set is
    // closed, so no rows of an earlier choice remain, and updateActions comes last because hasRows
    // depends on the result.
    dataSet()->setParam(u"@id_business", business);
    if (business > 0)
        refreshKeepPos();
    else
        dataSet()->close();
    updateActions();
}

void TfArcOper::archive()
{
    QVariant date = QDate::currentDate().addMonths(-3);
    if (!InputDate(this, QStringLiteral("Архивирование"),
            QStringLiteral("Введите дату. Операции, созданные до нее, будут помещены в архив."), date))
        return;
    // Placed after the date prompt, so cancelling does not reread the list. From here on the list
    // is reread on leaving the method, even when the server call throws.
    const auto reread = qScopeGuard([this] { Refresh(); });
    {
        // The inner block ends the progress display and the wait cursor before the completion
        // message appears.
        ProgressScope progress(this, QStringLiteral("Идет архивация данных..."));
        WaitCursor wait;
        // The date is sent as midnight at its start, which fits the prompt: operations of the
        // chosen day itself are not before it.
        CallServer(
            QStringLiteral("Arc_OperAdd"), {selectedBusiness(), QDateTime(date.toDate(), QTime(0, 0)), DM().id_User});
    }
    DialogService::information(QString(), QStringLiteral("Архивация завершена"), this);
}

void TfArcOper::clearArchive()
{
    // Both questions must be accepted, and the second warns that only an export made beforehand
    // allows the data to be restored.
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), QStringLiteral("Удалить данные?"), false,
            QMessageBox::Question, this)
        || !DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Удаленные операции невозможно будет восстановить, если заранее не сделать экспорт архива"),
            false, QMessageBox::Question, this))
        return;
    {
        ProgressScope progress(this, QStringLiteral("Идет удаление..."));
        WaitCursor wait;
        CallServer(QStringLiteral("Arc_OperClear"), {selectedBusiness()});
    }
    DialogService::information(QString(), QStringLiteral("Архивные данные удалены "), this);
}

void TfArcOper::exportArchive()
{
    const QString path = ExchangeFileDialogs::save(this,
        QStringLiteral("ArcExport ") + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd hh_mm"))
            + QStringLiteral(".aex"),
        QStringLiteral("Файлы экспорта архива операций (*.aex);;Все файлы (*)"), QStringLiteral("aex"));
    if (path.isEmpty())
        return;
    ExportArchive(this, selectedBusiness(), path);
    DialogService::information(QString(), QStringLiteral("Экспорт завершен"), this);
}

void ShowArcOper()
{
    ShowListWindow<TfArcOper>(kWindowName, QStringLiteral("Архивация данных"), 10, [](TfArcOper* frame) {
        // The saved state is loaded and the remembered business chosen before Refresh, which reads
        // the list for the business selected by then.
        frame->loadState(kWindowName);
        frame->chooseRememberedBusiness();
        frame->Refresh();
        if (QWidget* w = frame->window())
            w->showMaximized();
    });
}

} // namespace qrt::client
