/*
 * Edits one accrual line, which charges an account either a fixed sum in a currency or a
 * percentage. EditAccrualLine runs the sequence: LoadData reads the line and fills the lists, the
 * user edits in the modal dialog, and OK calls Save, which checks the input and sends it to the
 * server. m_id carries the state between them: -1 means a line still to be added, another value
 * the line to be changed. The combo boxes hold record keys as item data, and Save reads those
 * keys, not the captions.
 */
#include "uAPNItem.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// Returns false in each case, so Save() can report a gap and refuse in one statement.
bool missing(QWidget* dialog, QWidget* control, const QString& text)
{
    DialogService::error(QStringLiteral("Введены не все данные"), text, dialog);
    control->setFocus();
    return false;
}

// Puts a blank entry with null data first, so record i lands at index i + 1. The blank entry is
// how Save() recognises a choice not made.
void fillCombo(QComboBox* box, const ClientDataSet& ds, QStringView key, QStringView caption)
{
    box->clear();
    box->addItem(QString(), QVariant());
    for (int i = 0; i < ds.recordCount(); ++i) {
        const RecordRef r = ds.recordAt(i);
        box->addItem(r.asString(caption), r.value(key));
    }
}

// A null, or an id that is not in the list, selects the blank entry: findData gives -1 and max
// raises it to 0.
void chooseData(QComboBox* box, const QVariant& value)
{
    box->setCurrentIndex(isNullish(value) ? 0 : std::max(0, box->findData(value.toInt())));
}

// Null stays blank instead of turning into 0, so Save() can tell that a number is missing.
QString numberText(const QVariant& v)
{
    return isNullish(v) ? QString() : APValueText(v);
}

} // namespace

TAPNItem::TAPNItem(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("APNItem"));
    setWindowTitle(QStringLiteral("Начисление"));
    cbGroup = new QComboBox(this);
    cbKind = new QComboBox(this);
    cbKind->addItems({QStringLiteral("Начислять фиксированную сумму"), QStringLiteral("Начислять процент")});
    edAcc = new QLineEdit(this);
    edAcc->setReadOnly(true);
    btnAcc = new QToolButton(this);
    btnAcc->setText(QStringLiteral("..."));
    auto* acc = new QHBoxLayout;
    acc->addWidget(edAcc, 1);
    acc->addWidget(btnAcc);
    edSumm = new QLineEdit(this);
    cbCurrency = new QComboBox(this);
    edPrc = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Группа"), cbGroup);
    form->addRow(QString(), cbKind);
    form->addRow(QStringLiteral("Счет"), acc);
    form->addRow(QStringLiteral("Сумма"), edSumm);
    form->addRow(QStringLiteral("Валюта"), cbCurrency);
    form->addRow(QStringLiteral("Процент"), edPrc);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(btnAcc, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseAccount(); }); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        bool saved = false;
        ActionGuard::run([&] { saved = Save(); });
        if (saved)
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // addItems selected index 0 before the signal was connected, so this call brings the fields in
    // line with it.
    kindChanged();
}

// Depends on the order in which the constructor adds the two entries: 0 is the fixed sum, 1 the
// percentage.
bool TAPNItem::percentKind() const
{
    return cbKind->currentIndex() == 1;
}

void TAPNItem::kindChanged()
{
    // Only switches the fields on and off. Text typed for the other kind stays visible, but Save()
    // sends null in its place.
    edSumm->setEnabled(!percentKind());
    cbCurrency->setEnabled(!percentKind());
    edPrc->setEnabled(percentKind());
}

void TAPNItem::LoadData(int lineId, int ruleId, int business, bool copy)
{
    m_id = lineId;
    m_business = business;
    // The caller's rule serves a new line; an existing line brings its own, which replaces it
    // below.
    QVariant rule = ruleId > 0 ? QVariant(ruleId) : nullValue();
    QVariant summ, currency, percent;
    if (lineId != -1) {
        ClientDataSet line;
        OpenAPList(line, QStringLiteral("dsAPNItemProp"), {{u"@id_APN_AccList", lineId}});
        if (line.isEmpty())
            throw UserError(QStringLiteral("Строка начисления не найдена"));
        rule = line.value(u"id_APN_Obj");
        m_acc = line.value(u"id_Acc");
        edAcc->setText(line.asString(u"AccName"));
        summ = line.value(u"ASumm");
        currency = line.value(u"Id_Currency");
        percent = line.value(u"APrc");
    }
    OpenAPList(m_rules, QStringLiteral("dsAPN"), {{u"@id_business", business}});
    OpenAPList(
        m_currencies, QStringLiteral("dsCur2"), {{u"@id_Bsn", business}, {u"@AvForPay", true}, {u"@FastAccess", true}});
    fillCombo(cbGroup, m_rules, u"id_APN_Obj", u"NAme");
    fillCombo(cbCurrency, m_currencies, u"Id_Currency", u"ShortName");
    chooseData(cbGroup, rule);
    chooseData(cbCurrency, currency);
    edSumm->setText(numberText(summ));
    edPrc->setText(numberText(percent));
    // The kind is derived from the data: a line with a percentage opens as the percent kind, one
    // without as the fixed sum.
    cbKind->setCurrentIndex(isNullish(percent) ? 0 : 1);
    kindChanged();
    // Reset only after the source line was read by its id. With -1 Save() then adds a line and
    // leaves the source as it is.
    if (copy)
        m_id = -1;
}

void TAPNItem::chooseAccount()
{
    TSelectedObj sel;
    sel.ObjType = ObjAccount;
    // The present account goes in with the request, and the same record brings back the choice.
    sel.ObjID = m_acc;
    if (!SelectSysObjInBsn(this, m_business, sel, QVariant(), ObjKinds{ObjKind::Account}, 0, -1))
        return;
    // Checked before setAccount(), because Save() sends the id as an account without looking at
    // its type again.
    if (sel.ObjType != ObjAccount)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    setAccount(sel.ObjID, sel.ObjName);
}

void TAPNItem::setAccount(const QVariant& id, const QString& name)
{
    m_acc = id;
    edAcc->setText(name);
}

bool TAPNItem::Save()
{
    if (isNullish(cbGroup->currentData()))
        return missing(this, cbGroup, QStringLiteral("Не выбрана группа"));
    if (isNullish(m_acc))
        return missing(this, btnAcc, QStringLiteral("Не выбран счет"));
    const bool percent = percentKind();
    // Only the fields of the chosen kind are read. A percentage of 5 is sent as null sum, null
    // currency and 5; a fixed sum is sent with its currency and a null percentage.
    const QVariant summ = percent ? nullValue() : APNumberFromText(edSumm->text());
    const QVariant currency = percent ? nullValue() : cbCurrency->currentData();
    const QVariant prc = percent ? APNumberFromText(edPrc->text()) : nullValue();
    if (!percent && isNullish(summ))
        return missing(this, edSumm, QStringLiteral("Не введена сумма"));
    if (!percent && isNullish(currency))
        return missing(this, cbCurrency, QStringLiteral("Не выбрана валюта"));
    if (percent && isNullish(prc))
        return missing(this, edPrc, QStringLiteral("Не введен процент"));
    const int answer = APResult(CallServer(QStringLiteral("APN_AccListEdit"),
        {m_id, cbGroup->currentData().toInt(), m_acc.toInt(), summ, isNullish(currency) ? nullValue() : currency,
            prc}));
    if (answer == -1)
        throw UserError(kSaveError);
    // For a new line the answer is its id, kept for lineId(); an existing line keeps the id it
    // had.
    if (m_id == -1)
        m_id = answer;
    return true;
}

bool EditAccrualLine(int& lineId, int ruleId, int business, bool copy)
{
    TAPNItem dialog(QApplication::activeWindow());
    // Throws when the line is not found, before the window is shown and with the caller's lineId
    // unchanged.
    dialog.LoadData(lineId, ruleId, business, copy);
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    // Set only after a successful save, so the caller can find the new or changed line in its
    // list.
    lineId = dialog.lineId();
    return true;
}

} // namespace qrt::client
