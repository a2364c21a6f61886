/*
 * Edits one report section: its name sits in a one-row dataset and its parameter values in a
 * second dataset that the grid edits in place. Construction loads both by section id, and changes
 * stay in memory while the dialog is open. OK only checks the name and closes; EditCustRepCat then
 * calls Save, which drops blank value rows and writes the section before its values, because the
 * values need the section's id. A failure is thrown, so it passes through the transaction helper
 * to the caller.
 */
#include "uCR_Cat.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

TCR_Cat::TCR_Cat(int sectionId, int reportId, QWidget* owner)
    : QDialog(owner)
    , m_id(sectionId)
    , m_report(reportId)
{
    setObjectName(QStringLiteral("CR_Cat"));
    setWindowTitle(QStringLiteral("Раздел"));
    resize(420, 360);
    // Both datasets take the same parameters but play different parts: cdsCCP holds the section's
    // own row, cdsCCFlt the list of its values.
    for (auto [ds, provider] : {std::pair{&cdsCCP, "dsCCP"}, std::pair{&cdsCCFlt, "dsCCFlt"}}) {
        ds->setSource(ServerProviders());
        ds->setProviderName(QString::fromLatin1(provider));
        ds->setParamIfExists(u"@id_Cat", sectionId);
        // A new section starts with no rows: no report for -1.
        if (sectionId != -1)
            ds->setParamIfExists(u"@id_Rep", reportId);
        ds->open();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Название"), this));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    if (!cdsCCP.isEmpty())
        edName->setText(cdsCCP.asString(u"Name"));
    layout->addWidget(edName);
    layout->addWidget(new QLabel(QStringLiteral("Значения параметра \"Среднемес. затрата\""), this));
    grdValues = new DataGrid(this);
    grdValues->setObjectName(QStringLiteral("grdValues"));
    grdValues->setMultiSelect(false);
    grdValues->setColumns({ListColumn(QStringLiteral("ExtStr"), QStringLiteral("Значение"), 300)});
    grdValues->setDataSet(&cdsCCFlt);
    // The filter sits on the inner table view, since that is the widget eventFilter compares with
    // and whose key presses it handles.
    grdValues->view()->installEventFilter(this);
    grdValues->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(grdValues, 1);
    aDelete = new QAction(QStringLiteral("Удалить"), this);
    aDelete->setObjectName(QStringLiteral("aDelete"));
    auto* menu = new QMenu(this);
    menu->addAction(aDelete);
    connect(aDelete, &QAction::triggered, this, [this] { ActionGuard::run([this] { deleteValue(); }); });
    const auto updateDelete = [this] { aDelete->setEnabled(!cdsCCFlt.isEmpty()); };
    connect(&cdsCCFlt, &ClientDataSet::dataSetChanged, this, updateDelete);
    // The datasets were opened before the signal was connected, so the first enabled state has to
    // be set by hand.
    updateDelete();
    connect(grdValues, &QWidget::customContextMenuRequested, this,
        [this, menu](const QPoint& at) { menu->popup(grdValues->mapToGlobal(at)); });
    layout->addWidget(MakeOkCancelBox(this, [this] { okClicked(); }).box);
}

bool TCR_Cat::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grdValues->view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // recNo counts from 1, so with three rows the last one gives 3 == 3. An empty list counts
        // as the end too, which lets Down create the first value.
        const bool atEnd = cdsCCFlt.isEmpty() || cdsCCFlt.recNo() == cdsCCFlt.recordCount();
        if (key == Qt::Key_Insert || (key == Qt::Key_Down && atEnd)) {
            ActionGuard::run([this] { appendValue(); });
            // The key is consumed here, otherwise the view would also move its cursor for Down
            // after the new row was added.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCR_Cat::appendValue()
{
    cdsCCFlt.checkBrowseMode();
    cdsCCFlt.append();
    QTableView* view = grdValues->view();
    // The model's rows count from 0 and recNo from 1: a new fourth record is row 3.
    const QModelIndex cell = view->model()->index(cdsCCFlt.recNo() - 1, 0);
    view->setCurrentIndex(cell);
    view->edit(cell);
}

void TCR_Cat::deleteValue()
{
    if (cdsCCFlt.isEmpty())
        return;
    DialogRequest ask;
    ask.icon = QMessageBox::Warning;
    ask.caption = QStringLiteral("Подтвердите удаление");
    ask.text = QStringLiteral("Удалить \"") + cdsCCFlt.asString(u"ExtStr") + QStringLiteral("\"?");
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    // This removes the row from the client dataset only; the server learns of it in Save, so
    // "Отмена" still discards the deletion.
    if (DialogService::ask(ask, this) == QMessageBox::Yes)
        cdsCCFlt.deleteRecord();
}

void TCR_Cat::okClicked()
{
    // accept() follows without an else, so this relies on FailMissingInput throwing. Trimming
    // serves the test only; Save sends the name as typed.
    if (edName->text().trimmed().isEmpty())
        FailMissingInput(QStringLiteral("Не введено название"), edName);
    accept();
}

void TCR_Cat::Save()
{
    const auto failed = [](const QString& reason) {
        return UserError(
            QStringLiteral("Ошибка при сохранении") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    };
    // The unfinished edit is settled before the rows are walked. In the loop below a deletion is
    // not followed by next(), because the cursor then already stands on the following row.
    cdsCCFlt.checkBrowseMode();
    // Rows left without a value are not values.
    for (cdsCCFlt.first(); !cdsCCFlt.eof();)
        if (cdsCCFlt.asString(u"ExtStr").trimmed().isEmpty() && cdsCCFlt.asString(u"F_OperVid").isEmpty()
            && cdsCCFlt.asString(u"F_id_ContrAgent").isEmpty())
            cdsCCFlt.deleteRecord();
        else
            cdsCCFlt.next();
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&] {
            QVariant id = m_id;
            if (m_id == -1) {
                // The server returns the new section's id, which the values below are saved under.
                // The nulls are the fields this dialog does not offer, such as the parent and the
                // plan.
                id = CallServer(QStringLiteral("CustRep_CatAdd"),
                    {m_report, edName->text(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), true,
                        QVariant(), QVariant()});
            } else {
                cdsCCP.edit();
                cdsCCP.setValue(u"Name", edName->text());
                cdsCCP.post();
                QString reason;
                if (!ApplyDetailCDS(cdsCCP, QStringLiteral("id_Rep"), m_report, false, &reason))
                    throw failed(reason);
            }
            QString reason;
            // For a new section id is the one just returned, not m_id, which is still -1.
            if (!ApplyDetailCDS(cdsCCFlt, QStringLiteral("id_Cat"), id, true, &reason))
                throw failed(reason);
        });
}

bool EditCustRepCat(int& sectionId, int reportId)
{
    TCR_Cat dialog(sectionId, reportId, QApplication::activeWindow());
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // The dialog has already closed when saving starts, so an error ends the call with an
    // exception and does not return to the form.
    WaitCursor wait;
    dialog.Save();
    return true;
}

} // namespace qrt::client
