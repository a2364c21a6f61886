/*
 * Edits the name and accrual day of one rule. LoadData fills the controls and decides which id
 * Save will send: -1 adds a rule, another id changes that one. Save runs under a guard from the OK
 * button, and EditAccrualRule hands the resulting id back to its caller once the dialog is
 * accepted.
 */
#include "uAPNProp.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// A box of the dialog's checks; the control gets the focus.
bool missing(QWidget* dialog, QWidget* control, const QString& text)
{
    // Returns false always, so Save can report a gap and leave in one statement.
    DialogService::error(QStringLiteral("Введены не все данные"), text, dialog);
    control->setFocus();
    return false;
}

} // namespace

TAPNProp::TAPNProp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("APNProp"));
    setWindowTitle(QStringLiteral("Начисление"));
    edName = new QLineEdit(this);
    edName->setMaxLength(255);
    cbDayNum = new QComboBox(this);
    // The blank entry holds a null value and means that no day is chosen. It also makes index and
    // day equal: day 15 is at index 15.
    cbDayNum->addItem(QString(), QVariant());
    for (int day = 1; day <= 31; ++day)
        cbDayNum->addItem(QString::number(day), day);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Название"), edName);
    form->addRow(QStringLiteral("Число, когда начислять"), cbDayNum);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Stays false if Save refuses or throws, so the dialog remains open with the input intact.
        bool saved = false;
        ActionGuard::run([&] { saved = Save(); });
        if (saved)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TAPNProp::LoadData(int ruleId, int business, bool copy)
{
    m_id = ruleId;
    m_business = business;
    if (ruleId != -1) {
        ClientDataSet rule;
        OpenAPList(rule, QStringLiteral("dsAPNProp"), {{u"@id_APN_Obj", ruleId}});
        if (rule.isEmpty())
            throw UserError(QStringLiteral("Начисление не найдено"));
        edName->setText(rule.asString(u"NAme"));
        // An unknown day falls back to the blank entry: a null DayNum reads as 0, findData gives
        // -1, and max makes it 0.
        cbDayNum->setCurrentIndex(std::max(0, cbDayNum->findData(rule.value(u"DayNum").toInt())));
        // The rule's own business takes precedence over the one passed in.
        if (!isNullish(rule.value(u"id_business")))
            m_business = rule.value(u"id_business").toInt();
    }
    // Done after reading, so the fields keep the source rule's values while Save adds a new rule.
    if (copy)
        m_id = -1;
}

bool TAPNProp::Save()
{
    const QString name = edName->text().trimmed();
    if (name.isEmpty())
        return missing(this, edName, QStringLiteral("Не введено название"));
    if (isNullish(cbDayNum->currentData()))
        return missing(this, cbDayNum, QStringLiteral("Не выбрано число"));
    const int answer = APResult(CallServer(QStringLiteral("APN_ObjEdit"),
        {m_id, m_business, nullValue(), nullValue(), true, cbDayNum->currentData().toInt(), name}));
    // The server's -1 means failure and must be caught before the id is taken over.
    if (answer == -1)
        throw UserError(kSaveError);
    // After a first save the id is real, so saving again changes that rule and adds no second one.
    if (m_id == -1)
        m_id = answer;
    return true;
}

bool EditAccrualRule(int& ruleId, int business, bool copy)
{
    TAPNProp dialog(QApplication::activeWindow());
    dialog.LoadData(ruleId, business, copy);
    // On cancel the caller's id is left untouched.
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    ruleId = dialog.ruleId();
    return true;
}

} // namespace qrt::client
