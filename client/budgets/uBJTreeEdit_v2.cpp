/*
 * Edits the name and year of a budget in a modal dialog and stores them through BJ_ObjEdit_v2
 * inside a server transaction. EditBJObj_v2 checks the right, sets the business, calls load and
 * then runs the dialog; the business has to be set before OK, because save sends it. The budget
 * field carries the identity through all of this: -1 asks for a new budget, and after a save it
 * holds the id handed back to the caller.
 */
#include "uBJTreeEdit_v2.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "uDM.h"

#include <QDateTime>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kYearHeaderKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\2TBJTreeEdit_v2");

} // namespace

TBJTreeEdit_v2::TBJTreeEdit_v2()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TBJTreeEdit_v2"));
    setWindowTitle(QStringLiteral("Бюджет"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    seYear = new QSpinBox(this);
    seYear->setObjectName(QStringLiteral("seYear"));
    seYear->setRange(0, 9999);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Год"), seYear);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        // A failed save leaves the dialog open with the entered values, so the user can correct
        // them and press OK again.
        if (save())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.box);
    edName->setFocus();
    LoadFormPos(this, kYearHeaderKey);
}

TBJTreeEdit_v2::~TBJTreeEdit_v2()
{
    // Runs after a cancel as well as after OK, since it depends on the end of the object and not
    // on the answer.
    SaveFormPos(this, kYearHeaderKey);
}

void TBJTreeEdit_v2::load(int id, bool copy)
{
    budget = id;
    int year = QDate::currentDate().year();
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsBJProp"));
    ds.setParam(u"@id_BJ_Obj", id);
    ds.open();
    // Without a row the name stays as it is and the year stays the current one.
    if (!ds.isEmpty()) {
        edName->setText(ds.value(u"Name").toString());
        // An existing budget shows its own year, so OK keeps it there.
        if (!copy && !isNullish(ds.value(u"StartDate")))
            year = ds.value(u"StartDate").toDate().year();
    }
    ds.close();
    seYear->setValue(year);
    // The id is dropped only after the read: a copy of budget 57 takes its name from 57, then save
    // sends -1 and so asks for a new budget.
    if (copy)
        budget = -1;
}

bool TBJTreeEdit_v2::save()
{
    if (edName->text().trimmed().isEmpty())
        FailMissingInput(QStringLiteral("Не введено название"), edName);
    // The spin box starts at 0, and that lowest value counts as "not entered".
    if (seYear->value() == 0)
        FailMissingInput(QStringLiteral("Не введен год"), seYear);
    const int year = seYear->value();
    try {
        WaitCursor wait;
        RunInServerTrans([](const QString& member) { CallServer(member, {}); },
            [this, year] {
                // Year 2024 is sent as 2024-01-01 00:00 and 2024-12-31 00:00, so the end is the
                // start of the last day.
                const QVariant result = CallServer(QStringLiteral("BJ_ObjEdit_v2"),
                    {budget, business, edName->text(), QDateTime(QDate(year, 1, 1), QTime(0, 0)),
                        QDateTime(QDate(year, 12, 31), QTime(0, 0))});
                // Thrown inside the transaction body, so the failure passes through
                // RunInServerTrans before the catch below shows it.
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

bool EditBJObj_v2(int& id, int business, bool copy)
{
    // The "or" binds tighter than the "?:", so a new budget and a copy both need right 100, and a
    // change needs 102.
    DM().CheckRight(id == -1 || copy ? 100 : 102);
    TBJTreeEdit_v2 dlg;
    dlg.business = business;
    dlg.load(id, copy);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    id = dlg.budget;
    return true;
}

} // namespace qrt::client
