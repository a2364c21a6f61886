/*
 * Edits a money movement as one record holding an account, a recipient, a sum and an optional sum
 * in a second currency. openKind, loadForBusiness and showInfo fill the controls from the record,
 * and storeKind puts the choices back. The pickers and ConvertSum write to the record directly, so
 * they call StoreControls before changing it and refresh the frame after posting. checkInput
 * judges both the controls and the stored record, while CheckAmount separately compares the sum
 * with a balance from the server.
 */
#include "frOperFin.h"

#include "ActionGuard.h"
#include "ChildOperPage.h"
#include "ClientConfig.h"
#include "DataSetHelpers.h"
#include "OperDistrib.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "frCurSelector.h"
#include "frExtDataVal.h"
#include "uCrnRateSelector.h"
#include "uDM.h"
#include "uFormApi_Oper.h"
#include "uRepSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kNotAll = QStringLiteral("Введены не все данные");
const QString kOwnAccounts = QStringLiteral("Ошибка!!!");

// The nature items and their Koeff.
constexpr int kNatureKoeff[] = {0, 1, -1};

// Inverse of kNatureKoeff: -1 gives item 2 and 1 gives item 1, while null, 0 and unknown values
// fall back to item 0. The order must match the items added to cbKoef.
int natureIndex(const QVariant& koeff)
{
    switch (isNullish(koeff) ? 0 : koeff.toInt()) {
    case -1:
        return 2;
    case 1:
        return 1;
    default:
        return 0;
    }
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setToolTip(hint);
    return b;
}

QLineEdit* shownOnly(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

// A null, zero or negative id counts as no currency.
bool chosen(const TfCurSelector* selector)
{
    const QVariant id = selector->GetCurID();
    return !isNullish(id) && id.toInt() > 0;
}

} // namespace

double ConvertOffsetSum(double sum, double r1, double r2, bool forward)
{
    // Both rates must be positive because r2 divides in k and k itself divides in the reverse
    // direction.
    if (r1 <= 0 || r2 <= 0)
        throw UserError(QStringLiteral("Курс валюты должен быть больше нуля"));
    const double k = r1 / r2;
    // With r1 90 and r2 60, k is 1.5: 100 becomes 150 forward and 66.67 in reverse. The rounding
    // can make a round trip lossy: 0.01 at rates 1 and 3 gives 0.00, which converts back to 0.
    return RoundHalfEvenHundredths(forward ? sum * k : sum / k);
}

// Builds the account, recipient, offset and nature controls and places the base's own edits among
// them. The handlers are connected last but one, before the tab of generated operations is added.
TfOperFin::TfOperFin(QWidget* parent)
    : TfOperMoney(2, Parts{}, parent)
{
    setObjectName(QStringLiteral("fOperFin1"));
    QWidget* data = PageControl->widget(0);
    DBEdit1 = shownOnly(data, "DBEdit1");
    BitBtn3 = button(data, "BitBtn3", QStringLiteral("..."));
    edReprName = shownOnly(data, "edReprName");
    BitBtn4 = button(data, "BitBtn4", QStringLiteral("..."));
    DBCheckBox1 = new QCheckBox(QStringLiteral("НДС включен"), data);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    lbAcc = new QLabel(QStringLiteral("Счет"), data);
    lbRepr = new QLabel(QStringLiteral("Чужой объект"), data);
    const auto withButton = [](QWidget* edit, QWidget* b) {
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(b);
        return line;
    };
    headerForm()->addRow(lbAcc, withButton(DBEdit1, BitBtn3));
    headerForm()->addRow(lbRepr, withButton(edReprName, BitBtn4));
    headerForm()->addRow(QStringLiteral("Контрагент"), edContrAgent);
    headerForm()->addRow(QStringLiteral("Коррекционная"), edCorrect);
    headerForm()->addRow(QStringLiteral("Бизнес"), edBusiness);
    headerForm()->addRow(QString(), DBCheckBox1);

    SpeedButton1 = button(
        data, "SpeedButton1", QStringLiteral("="), QStringLiteral("Рассчитать сумму операции в выбранной валюте"));
    auto* offset = new QGroupBox(QStringLiteral("Зачетная сумма: "), data);
    offset->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Зачесть в другой валюте"), offset);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Panel5 = new QWidget(offset);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    DBEdit4 = new QLineEdit(Panel5);
    DBEdit4->setObjectName(QStringLiteral("DBEdit4"));
    BitBtn2 = button(Panel5, "BitBtn2", QStringLiteral("..."));
    RxSpeedButton2 = button(Panel5, "RxSpeedButton2", QStringLiteral("<<--"));
    sbConvert = button(
        Panel5, "sbConvert", QStringLiteral("="), QStringLiteral("Рассчитать сумму зачета в выбранной валюте"));
    auto* panel = new QHBoxLayout(Panel5);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(DBEdit4, 1);
    panel->addWidget(BitBtn2);
    panel->addWidget(RxSpeedButton2);
    panel->addWidget(sbConvert);
    fCurSelector2 = new TfCurSelector(offset);
    fCurSelector2->setObjectName(QStringLiteral("fCurSelector2"));
    auto* offsetLayout = new QHBoxLayout(offset);
    offsetLayout->addWidget(CheckBox1);
    offsetLayout->addWidget(Panel5, 1);
    offsetLayout->addWidget(fCurSelector2, 1);
    cbKoef = new QComboBox(data);
    cbKoef->setObjectName(QStringLiteral("cbKoef"));
    cbKoef->addItems({QStringLiteral("Расчет с контрагентом"), QStringLiteral("Прибыль"), QStringLiteral("Затрата")});
    EscPicksFirst(cbKoef);
    auto* nature = new QFormLayout;
    nature->addRow(QStringLiteral("Суть операции"), cbKoef);
    // Inserted in ascending positions, so each new row follows the one before it and the three
    // stay together.
    dataLayout()->insertWidget(2, SpeedButton1, 0, Qt::AlignRight);
    dataLayout()->insertWidget(3, offset);
    dataLayout()->insertLayout(4, nature);

    // These two controls are bound to their fields. The account and recipient names are not, which
    // is why showInfo sets them by hand.
    bindField(QStringLiteral("SummSys"), DBEdit4, FieldAs::Number);
    bindField(QStringLiteral("VatIn"), DBCheckBox1, FieldAs::Check);

    connect(BitBtn3, &QPushButton::clicked, this, [this] { ChooseAccount(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ChooseOther(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { ConvertSum(false); });
    connect(sbConvert, &QPushButton::clicked, this, [this] { ConvertSum(true); });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { OffsetToggled(); });
    connect(cbKoef, &QComboBox::currentIndexChanged, this, [this] { NatureChanged(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // The typed values reach the record before askNumber works on its field; the paste button
        // below keeps the same order.
        StoreControls();
        askNumber(QStringLiteral("SummSys"));
    });
    connect(RxSpeedButton2, &QPushButton::clicked, this, [this] {
        StoreControls();
        pasteNumber(QStringLiteral("SummSys"));
    });
    // requiredKind judges this edit by its text, so the marks are repainted on every change.
    connect(DBEdit4, &QLineEdit::textChanged, this, [this] { PaintRequired(); });

    tsOperList_Off = new TChildOperPage(PageControl, "btnShowOper", QStringLiteral("Показать операции"),
        {QStringLiteral("@OperFin"), QStringLiteral("@OperOffset")});
    tsOperList_Off->setObjectName(QStringLiteral("tsOperList_Off"));
    // Given as a callback because no operation is open yet in the constructor; the page can ask
    // for the id when it needs it.
    tsOperList_Off->setParentOper([this] { return GetID(); });
    btnShowOper = tsOperList_Off->button;
    PageControl->addTab(tsOperList_Off, QStringLiteral("Сгенерированные операции"));
}

void TfOperFin::ShowGenerated()
{
    tsOperList_Off->ShowOperations();
}

// Defaults of a new operation. The account and its business are filled together, and only if the
// switch ReadOneObj is on and the data module reports a single account for the user; otherwise all
// four fields stay as they were.
void TfOperFin::initNewKind()
{
    ClientDataSet& r = *record();
    r.setValue(u"VatIn", Switches().FVatIn);
    QVariant name, id, bsnName, bsnId;
    if (TDM* dm = TDM::instance(); dm && Switches().ReadOneObj && dm->GetUserSingleAcc(name, id, bsnName, bsnId)) {
        r.setValue(u"id_business", bsnId);
        r.setValue(u"BusinessName", bsnName);
        r.setValue(u"id_Acc", id);
        r.setValue(u"SrcName", name);
    }
}

// Sets the controls that are not bound to a field. An id of -1 means a new operation, which starts
// with no type, no nature and the offset off.
void TfOperFin::openKind()
{
    if (m_params.id_Oper == -1) {
        cbOperTypeIn->setCurrentIndex(-1);
        cbKoef->setCurrentIndex(-1);
        CheckBox1->setChecked(false);
        // setChecked emits toggled only when the state really changes, so the handler is called
        // explicitly to put the panel in the right state.
        OffsetToggled();
        loadForBusiness();
        return;
    }
    // The payment values must be in the record before the nature and the offset tick are read from
    // it below.
    if (m_params.IsPay)
        applyPayment();
    cbKoef->setCurrentIndex(natureIndex(record()->value(u"Koeff")));
    // The tick is not stored by itself: a non-null Id_CurrencySys stands for it, and storeKind
    // nulls that field when the tick is off.
    CheckBox1->setChecked(!record()->isNull(u"Id_CurrencySys"));
    OffsetToggled();
}

// Turns the opened record into its payment. The sum, currency and type come from the parameters,
// the nature is reset to 0 and the offset is dropped, while the business already in the record
// stays and serves to find the account.
void TfOperFin::applyPayment()
{
    editRecord();
    ClientDataSet& r = *record();
    r.setValue(u"Id_CurrencyOper", m_params.PayCurrency);
    r.setValue(u"PriceOper", m_params.PaySumm);
    r.setValue(u"OperTypeIn", m_params.PayTypeIn);
    r.setValue(u"Koeff", 0);
    r.setValue(u"OperVid", 2);
    r.setValue(u"Id_CurrencySys", QVariant());
    r.setValue(u"SummSys", QVariant());
    // A money operation names no warehouse or production unit.
    for (const char16_t* f : {u"id_Warehouse", u"id_Warehouse_Ext", u"id_Manufact", u"id_Manufact_Ext"})
        r.setValue(f, QVariant());
    // The old account is cleared first, so if the business has no single account the field is left
    // empty for the user to choose rather than showing the former one.
    r.setValue(u"id_Acc", QVariant());
    r.setValue(u"SrcName", QVariant());
    QVariant acc;
    QString accName;
    if (TDM* dm = TDM::instance(); dm && dm->GetBsnSingleAcc(r.value(u"id_business"), acc, accName)) {
        r.setValue(u"id_Acc", acc);
        r.setValue(u"SrcName", accName);
    }
    r.post();
}

void TfOperFin::loadForBusiness()
{
    TfOperMoney::loadForBusiness();
    // The list is refilled before the record's currency is selected, since the selection needs the
    // items of the current business.
    fCurSelector2->LoadCurrencies(businessOrZero(), true, false);
    fCurSelector2->SelectCur(record()->value(u"Id_CurrencySys"));
}

void TfOperFin::showInfo()
{
    TfOperMoney::showInfo();
    DBEdit1->setText(record()->asString(u"SrcName"));
    edReprName->setText(record()->asString(u"ReprName"));
}

bool TfOperFin::offsetOn() const
{
    return CheckBox1->isChecked();
}

void TfOperFin::OffsetToggled()
{
    // A read-only frame keeps the offset controls closed even when the tick is on.
    const bool on = offsetOn() && !m_params.ReadOnly;
    Panel5->setEnabled(on);
    fCurSelector2->setEnabled(on);
    PaintRequired();
}

// The nature itself is not consulted: the distribution controls follow the read-only flag alone.
// The one null check stands for both of them.
void TfOperFin::NatureChanged()
{
    if (lcFormalDistrib) {
        lcFormalDistrib->setEnabled(!m_params.ReadOnly);
        lcFuncDistrib->setEnabled(!m_params.ReadOnly);
    }
    PaintRequired();
}

void TfOperFin::storeKind()
{
    ClientDataSet& r = *record();
    // A tick without a chosen currency stores a null currency but leaves SummSys alone, so a sum
    // typed first survives until the currency is picked. Only removing the tick clears the sum.
    if (offsetOn() && chosen(fCurSelector2)) {
        r.setValue(u"Id_CurrencySys", fCurSelector2->GetCurID());
        r.setValue(u"CurrencySysShortName", fCurSelector2->GetCurName());
    } else {
        r.setValue(u"Id_CurrencySys", QVariant());
        r.setValue(u"CurrencySysShortName", QVariant());
    }
    if (!offsetOn())
        r.setValue(u"SummSys", QVariant());
    r.setValue(u"RateSys", QVariant());
    const int nature = cbKoef->currentIndex();
    // No selection, index -1, is stored as 0 like the first item; index 2 is stored as -1.
    r.setValue(u"Koeff", nature < 0 ? 0 : kNatureKoeff[nature]);
    r.setValue(u"KoeffName", cbKoef->currentText());
}

// Each pair holds a control and whether it is filled; the offset sum and currency join the list
// only while the tick is on.
QList<std::pair<QWidget*, bool>> TfOperFin::requiredKind() const
{
    const QString other = edReprName->text().trimmed();
    // record() is not const, so the cast is needed to read it from a const method; nothing is
    // changed through it.
    const ClientDataSet& r = *const_cast<TfOperFin*>(this)->record();
    QList<std::pair<QWidget*, bool>> list = {{DBEdit1, !DBEdit1->text().trimmed().isEmpty()},
        {edReprName, !other.isEmpty() && (r.isNull(u"id_Repr_Ex") || !r.isNull(u"id_Repr"))}};
    if (offsetOn()) {
        list.append({DBEdit4, !DBEdit4->text().trimmed().isEmpty() && TextToFloatAny(DBEdit4->text()) != 0});
        list.append({fCurSelector2->cbCur, chosen(fCurSelector2)});
    }
    return list;
}

void TfOperFin::markUnmatched()
{
    markLabel(lbAcc, unmatched(u"SrcName", u"SrcID_Main", false));
    markLabel(lbRepr, unmatched(u"ReprName", u"ReprID_Main", true));
}

// True for a transfer between two own accounts, where checkInput forbids an offset and a profit or
// cost nature.
bool TfOperFin::bothAccounts() const
{
    const ClientDataSet& r = *const_cast<TfOperFin*>(this)->record();
    return !r.isNull(u"id_Acc") && !r.isNull(u"id_Acc_Ext");
}

// Stores the controls before reading the record, then stops at the first failed check, so the user
// gets one message at a time with the focus on its control.
bool TfOperFin::checkInput()
{
    markUnmatched();
    StoreControls();
    PaintRequired();
    const ClientDataSet& r = *record();
    if (!checkType())
        return false;
    if (DBEdit1->text().trimmed().isEmpty())
        return inputMissing(DBEdit1, QStringLiteral("Не введен счет"));
    if (edReprName->text().trimmed().isEmpty())
        return inputMissing(edReprName, QStringLiteral("Не введен получатель"));
    // The counterparty is demanded only of a representative. For an own account ChooseOther leaves
    // it null, and that passes.
    if (r.asString(u"ContrAgentName").isEmpty() && (!r.isNull(u"id_Repr") || !r.isNull(u"id_Repr_Ex")))
        return inputMissing(edReprName, QStringLiteral("Не определен контрагент у представителя"));
    if (!checkSum(DBEdit2) || !checkCurrency(fCurSelector1))
        return false;
    if (offsetOn()) {
        // Tested before the offset sum and currency, so nobody is asked to complete values that
        // would be refused anyway.
        if (bothAccounts()) {
            CheckBox1->setFocus();
            return refuse(DBEdit4,
                QStringLiteral("Нельзя зачитывать операцию в другой валюте при переводе денег между своими счетами!"),
                kOwnAccounts);
        }
        if (!checkSum(DBEdit4) || !checkCurrency(fCurSelector2))
            return false;
    }
    // Only items 1 and 2, profit and cost, are refused; no selection and item 0 pass.
    if (cbKoef->currentIndex() > 0 && bothAccounts())
        return refuse(cbKoef,
            QStringLiteral("Нельзя помечать операцию как прибыль или затрату при переводе денег между своими счетами!"),
            kOwnAccounts);
    markUnmatched();
    return true;
}

QList<MoneyChangeLine> TfOperFin::changeLines() const
{
    QList<MoneyChangeLine> lines = {{"Correct", "Коррекция"}, {"BusinessName", "Бизнес"}, {"PriceOper", "Сумма"},
        {"CurrencyOperShortName", "Валюта"}};
    if (offsetOn())
        lines += {{"SummSys", "Зачетная сумма"}, {"CurrencySysShortName", "Зачетная валюта"}};
    lines += {{"FormalDistribName", "Формальное распределение"}, {"FuncDistribName", "Функциональное распределение"},
        {"Koeff", "Суть операции", false}, {"Imp_PayBasic", "Основание платежа"},
        {"AccInv_PayAssignment", "Пл. поручение/Счет фактура"}, {"Contract", "Договор"},
        {"OpComment", "Комментарии", false}};
    return lines;
}

bool TfOperFin::distributionAllowed()
{
    if (DBEdit1->text().trimmed().isEmpty())
        return refuse(DBEdit1, QStringLiteral("Не введен счет"), QStringLiteral("Сначала выберите счет"));
    return true;
}

void TfOperFin::ChooseAccount()
{
    StoreControls();
    TSelectedObj sel;
    sel.ObjType = ObjAccount;
    sel.ObjID = record()->value(u"id_Acc");
    sel.id_business = record()->value(u"id_business");
    if (!SelectSysObjByRight(this, Right::MoneyOperations, sel, QVariant(), {ObjKind::Account}, 0))
        return;
    editRecord();
    ClientDataSet& r = *record();
    // The recipient belongs to the business it was picked in, so another business empties it. If
    // the business is unchanged, the recipient stays.
    if (sel.id_business != r.value(u"id_business")) {
        for (const char16_t* f :
            {u"id_Repr", u"id_Warehouse_Ext", u"id_Manufact_Ext", u"ReprName", u"id_Acc_Ext", u"ContrAgentName"})
            r.setValue(f, QVariant());
    }
    r.setValue(u"id_business", sel.id_business);
    r.setValue(u"BusinessName", sel.BsnName);
    r.setValue(u"id_Acc", sel.ObjID);
    r.setValue(u"SrcName", sel.ObjName);
    r.post();
    businessChosen();
    NatureChanged();
}

// Needs a type and an account first. The current recipient is preset in the picker, and nothing in
// the record is edited until the picker is accepted.
void TfOperFin::ChooseOther()
{
    if (cbOperTypeIn->currentText().trimmed().isEmpty()) {
        refuse(cbOperTypeIn, QStringLiteral("Не выбран тип операции"), QStringLiteral("Сначала выберите тип операции"));
        return;
    }
    if (DBEdit1->text().trimmed().isEmpty()) {
        refuse(DBEdit1, QStringLiteral("Не введен счет"), QStringLiteral("Сначала выберите счет"));
        return;
    }
    StoreControls();
    ClientDataSet& r = *record();
    TSelectedObj sel;
    presetObject(sel, u"id_Acc_Ext", u"id_Repr");
    // With id_Repr_Ex but no id_Repr, the preset is replaced by that representative and SelectRepr
    // is used in place of the usual picker.
    if (r.isNull(u"id_Repr") && !r.isNull(u"id_Repr_Ex")) {
        sel.ObjType = ObjRepr;
        sel.ObjID = r.value(u"id_Repr_Ex");
    }
    const bool outsideOnly = r.isNull(u"id_Repr") && !r.isNull(u"id_Repr_Ex");
    const ObjKinds kinds{ObjKind::Account, ObjKind::Repr};
    if (!(outsideOnly ? SelectRepr(window(), QVariant(), r.value(u"id_business"), QVariant(), kinds, 0, sel)
                      : SelectSysObjInBsn(this, r.asInteger(u"id_business"), sel, QVariant(), kinds, 0, -1)))
        return;
    editRecord();
    // All three ids are cleared before one is set, so the recipient is either an own account or a
    // representative and not a mix of both.
    for (const char16_t* f : {u"id_Acc_Ext", u"id_Repr", u"id_Repr_Ex"})
        r.setValue(f, QVariant());
    if (sel.ObjType == ObjAccount) {
        r.setValue(u"id_Acc_Ext", sel.ObjID);
    } else if (sel.ObjType == ObjRepr) {
        r.setValue(u"id_Repr", sel.ObjID);
        r.setValue(u"id_ContrAgent", sel.id_ContrAgent);
    } else {
        // The edit is cancelled before the throw, otherwise the record would stay in edit with its
        // recipient ids emptied.
        r.cancel();
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    }
    r.setValue(u"ReprName", sel.ObjName);
    r.setValue(u"ContrAgentName", sel.ObjType == ObjAccount ? QVariant() : sel.CAName);
    r.post();
    showInfo();
    PaintRequired();
}

// Both currencies must be chosen before the rates are asked for, and a cancelled choice of rates
// leaves both sums as they were.
void TfOperFin::ConvertSum(bool forward)
{
    if (!chosen(fCurSelector1)) {
        refuse(fCurSelector1->cbCur, QStringLiteral("Не выбрана валюта"), QString());
        return;
    }
    if (!chosen(fCurSelector2)) {
        refuse(fCurSelector2->cbCur, QStringLiteral("Не выбрана валюта"), QString());
        return;
    }
    StoreControls();
    double offsetRate = 0;
    double operRate = 0;
    if (!SelectCrnRates(record()->value(u"id_business"), fCurSelector1->GetCurID(), fCurSelector2->GetCurID(),
            offsetRate, operRate))
        return;
    ClientDataSet& r = *record();
    editRecord();
    // With an operation rate of 90 and an offset rate of 60, a PriceOper of 100 puts 150 into
    // SummSys. The reverse reads 150 from SummSys and puts 100 into PriceOper.
    if (forward)
        r.setValue(u"SummSys", ConvertOffsetSum(r.asFloat(u"PriceOper"), operRate, offsetRate, true));
    else
        r.setValue(u"PriceOper", ConvertOffsetSum(r.asFloat(u"SummSys"), operRate, offsetRate, false));
    r.post();
    showFields();
}

bool TfOperFin::CheckAmount(double& balance)
{
    const ClientDataSet& r = *record();
    // An operation that already has its visa is not checked again, and the server is not asked.
    if (r.asBoolean(u"HasViza"))
        return true;
    const bool out = cbOperTypeIn->currentIndex() == 1;
    // Type item 1 takes money from id_Acc. Item 0 brings it in, and it needs a check only when it
    // leaves another own account, whose balance is then the one to ask for.
    const bool inFromOwn = cbOperTypeIn->currentIndex() == 0 && !r.isNull(u"id_Acc_Ext");
    if (!out && !inFromOwn)
        return true;
    const QVariant acc = out ? r.value(u"id_Acc") : r.value(u"id_Acc_Ext");
    const double have
        = VarAsFloat(CallServer(QStringLiteral("UN_AccSummByCur"), {acc, QVariant(), r.value(u"Id_CurrencyOper")}));
    // The half-cent margin absorbs floating-point noise: against 100.00 a sum of 100.01 is
    // refused, while a difference of 0.001 passes. The balance is written only on refusal.
    if (r.asFloat(u"PriceOper") - have > 0.005) {
        balance = have;
        return false;
    }
    return true;
}

void TfOperFin::setFrameReadOnly(bool readOnly)
{
    TfOperMoney::setFrameReadOnly(readOnly);
    for (QWidget* w :
        {static_cast<QWidget*>(BitBtn3), static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(DBCheckBox1),
            static_cast<QWidget*>(CheckBox1), static_cast<QWidget*>(cbKoef), static_cast<QWidget*>(SpeedButton1)})
        w->setEnabled(!readOnly);
    // These two are only ever closed here. Opening them is left to OffsetToggled, because it also
    // depends on the tick.
    if (readOnly) {
        Panel5->setEnabled(false);
        fCurSelector2->setEnabled(false);
    }
}

} // namespace qrt::client
