/*
 * Edits the name and the two dates of a budget header and saves them through one server call. The
 * budget field steers the save: -1 asks for a new budget, and the id the server returns then
 * replaces it. EditBJObj checks the right, loads the fields, resets that field for a copy and
 * passes the saved id back to its caller. The window position is kept from one dialog to the next
 * by the constructor and destructor, after a cancel as well.
 */
#include "uBJTreeEdit.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "uDM.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kHeaderKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\2TBJTreeEdit");

// Makes a date box that can look empty: its minimum, 01.01.1900, stands for no date and is shown
// as a space. headerHasDate tests for that same value, so the two must change together.
QDateEdit* headerDateBox(QWidget* parent, const QString& name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setSpecialValueText(QStringLiteral(" "));
    d->setDate(d->minimumDate()); // empty
    return d;
}

bool headerHasDate(const QDateEdit* d)
{
    return d->date() != d->minimumDate();
}

} // namespace

TBJTreeEdit::TBJTreeEdit()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TBJTreeEdit"));
    setWindowTitle(QStringLiteral("Бюджет"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    deFrom = headerDateBox(this, QStringLiteral("deFrom"));
    deTo = headerDateBox(this, QStringLiteral("deTo"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Дата c"), deFrom);
    form->addRow(QStringLiteral("Дата по"), deTo);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        if (save())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.box);
    edName->setFocus();
    LoadFormPos(this, kHeaderKey);
}

TBJTreeEdit::~TBJTreeEdit()
{
    SaveFormPos(this, kHeaderKey);
}

void TBJTreeEdit::load(int id)
{
    budget = id;
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBJProp"));
    ds.setParam(u"@id_BJ_Obj", id);
    ds.open();
    if (!ds.isEmpty()) {
        edName->setText(ds.value(u"Name").toString());
        // A null date leaves the box at its minimum, so save asks for a date before the header can
        // be written.
        if (!isNullish(ds.value(u"StartDate")))
            deFrom->setDate(ds.value(u"StartDate").toDate());
        if (!isNullish(ds.value(u"StopDate")))
            deTo->setDate(ds.value(u"StopDate").toDate());
    }
    ds.close();
}

bool TBJTreeEdit::save()
{
    // No return follows these checks, so they count on FailMissingInput to leave the method. They
    // stand before the try, outside the reach of its handler. Trimming serves the test only; the
    // name is sent as typed.
    if (edName->text().trimmed().isEmpty())
        FailMissingInput(QStringLiteral("Не введено название"), edName);
    if (!headerHasDate(deFrom))
        FailMissingInput(QStringLiteral("Не введена дата"), deFrom);
    if (!headerHasDate(deTo))
        FailMissingInput(QStringLiteral("Не введена дата"), deTo);
    // The database refuses a stop before the start with its own text.
    try {
        // Declared inside the try so that it is destroyed before the handler shows its message.
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [this] {
                const QVariant result = CallServer(QStringLiteral("BJ_ObjEdit"),
                    {budget, business, edName->text(), QDateTime(deFrom->date(), QTime(0, 0)),
                        QDateTime(deTo->date(), QTime(0, 0))});
                // A result of -1 is turned into an exception, so it takes the same path as a
                // failed call: the message is shown and the dialog stays open.
                if (result.toInt() == -1)
                    throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
                if (budget == -1)
                    budget = result.toInt();
            });
    } catch (const std::exception& e) {
        DialogService::error(QString(), ActionGuard::errorText(e), this);
        return false;
    }
    return true;
}

bool EditBJObj(int& id, int business, bool copy)
{
    DM().CheckRight(id == -1 || copy ? 100 : 102);
    TBJTreeEdit dlg;
    dlg.business = business;
    dlg.load(id);
    // This has to follow load, which needs the source id and stores it in budget. Copying budget 7
    // fills the fields from 7, saves with -1, and id becomes the new budget's, say 12.
    if (copy)
        dlg.budget = -1;
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    id = dlg.budget;
    return true;
}

} // namespace qrt::client
