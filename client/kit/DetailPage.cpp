/*
 * Lists the detail rows of a record in a read-only grid and lets the user create, edit and delete
 * them in a client data set. OpenDetailList loads the rows, the page changes them locally through
 * an editor callback that returns the new values, and ApplyDetailList later sends the accumulated
 * changes to the server. It needs the id of the owning record, so that record has to be written
 * first.
 */
#include "DetailPage.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

// Wraps the fixed text in a function that ignores the row, so deleteRow has a single way to ask.
TDetailPage::TDetailPage(ClientDataSet* rows, const QString& deleteQuestion, RowEditor editor, QWidget* parent)
    : TDetailPage(rows, DeleteQuestion([deleteQuestion](const ClientDataSet&) { return deleteQuestion; }),
        std::move(editor), parent)
{
}

// The page keeps a plain pointer to the rows and does not take ownership; they must outlive its
// use of them.
TDetailPage::TDetailPage(ClientDataSet* rows, DeleteQuestion deleteQuestion, RowEditor editor, QWidget* parent)
    : QWidget(parent)
    , m_rows(rows)
    , m_deleteQuestion(std::move(deleteQuestion))
    , m_editor(std::move(editor))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    aNew = bar->addAction(QStringLiteral("Создать"));
    aEdit = bar->addAction(QStringLiteral("Редактировать"));
    aDelete = bar->addAction(QStringLiteral("Удалить"));
    layout->addWidget(bar);
    m_grid = new DataGrid(this);
    m_grid->setMultiSelect(false);
    m_grid->setDataSet(m_rows);
    m_grid->setReadOnly(true);
    layout->addWidget(m_grid, 1);

    connect(aNew, &QAction::triggered, this, [this] { ActionGuard::run([this] { newRow(); }); });
    connect(aEdit, &QAction::triggered, this, [this] { ActionGuard::run([this] { editRow(); }); });
    connect(aDelete, &QAction::triggered, this, [this] { ActionGuard::run([this] { deleteRow(); }); });
    // An activation handler, when set, replaces editing on a double click or similar.
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (m_activate)
            ActionGuard::run(m_activate);
        else if (aEdit->isEnabled())
            aEdit->trigger();
    });
    connect(m_rows, &ClientDataSet::dataSetChanged, this, &TDetailPage::updateActions);
    connect(m_rows, &ClientDataSet::cursorMoved, this, &TDetailPage::updateActions);
    // The rows may already be open, in which case no signal would set the initial button state.
    updateActions();
}

void TDetailPage::setDeleteLook(QMessageBox::Icon icon, bool defaultYes)
{
    m_deleteIcon = icon;
    m_deleteDefaultYes = defaultYes;
}

void TDetailPage::updateActions()
{
    const bool any = m_rows->isActive() && !m_rows->isEmpty();
    aEdit->setEnabled(any);
    aDelete->setEnabled(any);
}

void TDetailPage::newRow()
{
    editRow(true);
}

void TDetailPage::editRow()
{
    editRow(false);
}

void TDetailPage::editRow(bool isNew)
{
    // The editor runs before append or edit, so cancelling it leaves neither a blank row nor a row
    // in edit mode.
    const std::optional<RowValues> values = m_editor(*m_rows, isNew);
    if (!values)
        return;
    // At most one row may carry the default flag. An empty field name switches this rule off.
    const bool makesDefault = std::any_of(values->begin(), values->end(),
        [this](const auto& v) { return !m_defaultField.isEmpty() && v.first == m_defaultField && v.second.toBool(); });
    if (makesDefault) {
        const int current = m_rows->recNo();
        // Clearing walks the cursor through the list, so it must return before edit. With row 2 of
        // 3 made the default, rows 1 and 3 are cleared, the cursor ends on 3 and goes back to 2;
        // otherwise row 3 would get the values. A new row passes 0, which matches no row number,
        // so every old flag is cleared.
        clearOtherDefaults(isNew ? 0 : current);
        if (current > 0)
            m_rows->setRecNo(current);
    }
    if (isNew)
        m_rows->append();
    else
        m_rows->edit();
    for (const auto& [field, value] : *values)
        m_rows->setValue(field, value);
    m_rows->post();
    changed();
}

void TDetailPage::clearOtherDefaults(int keep)
{
    for (int row = 1; row <= m_rows->recordCount(); ++row) {
        m_rows->setRecNo(row);
        // Rows without the flag are not touched, which keeps them out of the changes sent to the
        // server.
        if (row == keep || !m_rows->asBoolean(m_defaultField))
            continue;
        m_rows->edit();
        m_rows->setValue(m_defaultField, false);
        m_rows->post();
    }
}

void TDetailPage::deleteRow()
{
    if (!DialogService::confirm(
            QStringLiteral("Подтвердите удаление"), m_deleteQuestion(*m_rows), m_deleteDefaultYes, m_deleteIcon, this))
        return;
    m_rows->deleteRecord();
    changed();
}

void TDetailPage::changed()
{
    if (m_afterChange)
        m_afterChange();
}

void OpenDetailList(ClientDataSet& rows, const QString& provider, const QString& paramName, const QVariant& id,
    const QList<std::pair<QString, QVariant>>& further)
{
    rows.close();
    rows.setSource(ServerProviders());
    rows.setProviderName(provider);
    rows.setParam(paramName, id);
    for (const auto& [name, value] : further)
        rows.setParam(name, value);
    rows.open();
}

void ApplyDetailList(ClientDataSet& rows, const QString& keyField, const QVariant& id, const QString& failText)
{
    // Settles a row still being edited, so that its values count in the check for changes.
    rows.checkBrowseMode();
    if (!rows.hasChanges())
        return;
    const int key = rows.requireField(keyField);
    rows.disableControls();
    // Rows added while the owner was new could not know its id, so inserted rows receive it now.
    // Status positions count from 0 and record numbers from 1, hence row + 1.
    for (int row = 0; row < rows.recordCount(); ++row)
        if (rows.updateStatusAt(row) == UpdateStatus::Inserted) {
            rows.setRecNo(row + 1);
            rows.edit();
            rows.setValue(key, id);
            rows.post();
        }
    rows.enableControls();
    const ApplyResult result = rows.source()->applyUpdates(rows.providerName(), rows.changePacket(), 0, rows.params());
    // Either an error count or a listed error is a failure. Only the first message is appended to
    // the text, and the throw lets a surrounding transaction roll back.
    if (result.errorCount > 0 || !result.errors.isEmpty())
        throw UserError(
            failText + (result.errors.isEmpty() ? QString() : QStringLiteral(":\n") + result.errors.first().message));
}

} // namespace qrt::client
