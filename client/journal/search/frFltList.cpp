/*
 * Lists one user's saved filters and connects the list actions to their targets: the editor
 * through a callback, the result window through ShowSearchResult, deletion through a remote call.
 * SetConnection has to come first, because it gives the data set its source and the user
 * parameter. Later changes arrive as a WM_FILTERSAVED event or as a successful delete, and both
 * end in RefreshList, which reopens the data set and puts the cursor back on an id.
 */
#include "frFltList.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "RpcProviderSource.h"
#include "SearchCompose.h"
#include "WindowMessages.h"
#include "uSearchResult.h"

#include <QAction>
#include <QLineEdit>

namespace qrt::client {

TfFltList::TfFltList(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsFltList"), QStringLiteral("id_Filter"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Фильтр"), 300),
        ListColumn(QStringLiteral("BsnName"), QStringLiteral("Бизнес"), 150),
        ListColumn(QStringLiteral("LastModified"), QStringLiteral("Дата создания/изменения"), 140)});
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    const auto current = [this] { return int(valueAsInteger(currentValue(u"id_Filter"))); };
    aAdd = addListAction(QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editFilter(-1, false); });
    aEdit = addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this, current] { editFilter(current(), false); },
        hasRows, true);
    aDel = addListAction(
        QStringLiteral("aDel"), QStringLiteral("Удалить"), [this] { deleteFilter(); }, hasRows);
    aCopy = addListAction(
        QStringLiteral("aCopy"), QStringLiteral("Копировать"), [this, current] { editFilter(current(), true); },
        hasRows);
    aRefresh = addListAction(
        QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this, current] { RefreshList(current()); });
    aFind = addListAction(
        QStringLiteral("aFind"), QStringLiteral("Поиск"),
        [this, current] { ShowSearchResult(*m_connection, current(), m_user); }, hasRows);
    addNameFilter(QStringLiteral("Name"), QStringLiteral("Фильтр:"));
    connect(nameFilterEdit(), &QLineEdit::textEdited, this, &TfFltList::upperCaseTyped);
}

TfFltList::~TfFltList()
{
    // The data set belongs to the base class and outlives m_source, so it has to let go of the
    // source before the members are destroyed.
    dataSet()->close();
    dataSet()->setSource(nullptr);
}

void TfFltList::SetConnection(RpcConnection& connection, const QVariant& userId, EditorOpener openEditor)
{
    m_connection = &connection;
    m_source = std::make_unique<RpcProviderSource>(connection);
    m_user = userId;
    m_openEditor = std::move(openEditor);
    dataSet()->close();
    dataSet()->setSource(m_source.get());
    dataSet()->setParam(u"@id_User", userId);
    openOn(QVariant());
}

void TfFltList::RefreshList(const QVariant& filterId)
{
    WaitCursor wait;
    ClientDataSet& ds = *dataSet();
    ds.close();
    // hasRows is false while the data set is closed, and this call brings the actions in line with
    // that before the reopening.
    updateActions();
    ds.open();
    // The name filter goes on before the search for the row, so locate works with the filter
    // already in force.
    applyNameFilter();
    if (!ds.locate(keyField(), filterId))
        ds.first();
    updateActions();
}

bool TfFltList::event(QEvent* e)
{
    if (isWindowMessage(e, WM_FILTERSAVED)) {
        const qint64 id = static_cast<WindowMessageEvent*>(e)->wParam;
        ActionGuard::run([&] { RefreshList(id); });
        return true;
    }
    return TListFrame::event(e);
}

void TfFltList::upperCaseTyped(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper == text)
        return;
    QLineEdit* edit = nameFilterEdit();
    const int pos = edit->cursorPosition();
    // setText moves the cursor to the end, so the position read above is put back. It does not
    // emit textEdited, so this slot is not entered again.
    edit->setText(upper);
    edit->setCursorPosition(pos);
}

void TfFltList::deleteFilter()
{
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"),
            QStringLiteral("Вы действительно хотите удалить фильтр?"), false, QMessageBox::Question, this))
        return;
    const QVariant id = currentValue(u"id_Filter");
    // A result other than 1 leaves the list as it is. After a delete the id is gone, so
    // RefreshList falls back to the first row.
    if (m_connection->call(QStringLiteral("FilterDel"), {id}).result.toInt() == 1)
        RefreshList(id);
}

void TfFltList::editFilter(int filterId, bool copy)
{
    if (m_openEditor)
        m_openEditor(filterId, copy, this);
}

} // namespace qrt::client
