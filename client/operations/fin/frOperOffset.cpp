/*
 * Edits an offset operation on top of the shared money frame, adding a representative picker and a
 * button that derives the sum from the counterparty's debt. Both buttons first store the controls
 * into the current record, then write their result to that record and post it, so the record is
 * what the checks and later steps read. Direction lives in two places that must agree: the
 * record's OperTypeIn flag and the combo box, where index 0 is income and index 1 is expense. The
 * picker supplies the counterparty that the debt button needs, so a representative has to be
 * chosen first.
 */
#include "frOperOffset.h"

#include "BudgetLinks.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "SysObjSelect.h"
#include "frCurSelector.h"
#include "frExtDataVal.h"
#include "uDM.h"
#include "uRepSelector.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

// The sign of the balance decides which direction may settle it, and the result is turned
// positive. A balance of 150 gives 150 for an expense and no value for an income; a balance of -80
// gives 80 for an income and no value for an expense.
std::optional<double> OffsetSumFromDebt(double balance, bool income)
{
    if (balance > 0)
        return income ? std::nullopt : std::optional(balance);
    return income ? std::optional(-balance) : std::nullopt;
}

TfOperOffset::TfOperOffset(QWidget* parent)
    : TfOperMoney(4, Parts{}, parent)
{
    setObjectName(QStringLiteral("fOperOffset1"));
    QWidget* data = PageControl->widget(0);
    lbRepr = new QLabel(QStringLiteral("Представитель"), data);
    edReprName = new QLineEdit(data);
    edReprName->setObjectName(QStringLiteral("edReprName"));
    edReprName->setReadOnly(true);
    BitBtn4 = new QPushButton(QStringLiteral("..."), data);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    // In a dialog an auto-default button can be pressed by Enter in a field, which would open the
    // picker unasked.
    BitBtn4->setAutoDefault(false);
    auto* repr = new QHBoxLayout;
    repr->addWidget(edReprName, 1);
    repr->addWidget(BitBtn4);
    headerForm()->addRow(lbRepr, repr);
    headerForm()->addRow(QStringLiteral("Контрагент"), edContrAgent);
    headerForm()->addRow(QStringLiteral("Коррекционная"), edCorrect);
    headerForm()->addRow(QStringLiteral("Бизнес"), edBusiness);
    sbConvert = new QPushButton(QStringLiteral("="), data);
    sbConvert->setObjectName(QStringLiteral("sbConvert"));
    sbConvert->setToolTip(QStringLiteral("Рассчитать сумму зачета в выбранной валюте"));
    sbConvert->setAutoDefault(false);
    dataLayout()->insertWidget(2, sbConvert, 0, Qt::AlignRight);
    // A new frame starts as an expense, index 1.
    cbOperTypeIn->setCurrentIndex(1);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ChooseRepr(); });
    connect(sbConvert, &QPushButton::clicked, this, [this] { SumFromDebt(); });
}

void TfOperOffset::openKind()
{
    // The budget block may be absent, hence the null test. Without a data module instance the
    // right can't be confirmed, so the block is hidden.
    if (fBJByOper1)
        fBJByOper1->setVisible(TDM::instance() && TDM::instance()->HasRight(Right::Budgets));
}

// Turns a copied record into the opposite entry when the copy is made for the source's day; an
// ordinary copy is left as it is. An expense (OperTypeIn false) becomes an income (true), which
// the combo shows as index 0. The account is cleared and Koeff set to 0, so neither is carried
// over from the source.
void TfOperOffset::copyKind()
{
    if (!m_params.IsReDate)
        return;
    ClientDataSet& r = *record();
    r.setValue(u"OperTypeIn", !r.asBoolean(u"OperTypeIn"));
    // The day travels with this editor's parameters to the follow-up.
    m_params.ReDateDay = r.value(u"DateCreate");
    r.setValue(u"id_Acc", QVariant());
    r.setValue(u"Koeff", 0);
    // Set from the flag after it was flipped; SumFromDebt reads the combo and not the record, so a
    // stale index would test the debt in the wrong direction.
    cbOperTypeIn->setCurrentIndex(r.asBoolean(u"OperTypeIn") ? 0 : 1);
}

void TfOperOffset::storeKind()
{
    // Koeff is forced to 0 on storing, whatever the record held before, in line with copyKind.
    record()->setValue(u"Koeff", 0);
}

void TfOperOffset::showInfo()
{
    // The base fills its own fields; the representative's name belongs to this frame and has to be
    // copied from the record separately.
    TfOperMoney::showInfo();
    edReprName->setText(record()->asString(u"ReprName"));
}

QList<std::pair<QWidget*, bool>> TfOperOffset::requiredKind() const
{
    // A name of blanks counts as empty, the same test that checkInput and the two guards below
    // use.
    return {{edReprName, !edReprName->text().trimmed().isEmpty()}};
}

void TfOperOffset::markUnmatched()
{
    markLabel(lbRepr, unmatched(u"ReprName", u"ReprID_Main", true));
}

// Stores the controls before anything is read, because the later tests look at the record and not
// at the widgets. The checks then run one by one and the first failure ends the method, so the
// user gets one complaint at a time.
bool TfOperOffset::checkInput()
{
    markUnmatched();
    StoreControls();
    PaintRequired();
    const ClientDataSet& r = *record();
    if (!checkType())
        return false;
    if (edReprName->text().trimmed().isEmpty())
        return inputMissing(edReprName, QStringLiteral("Не введен представитель"));
    // The counterparty is demanded when the record holds either representative id. A name without
    // an id passes this test.
    if (r.asString(u"ContrAgentName").isEmpty() && (!r.isNull(u"id_Repr") || !r.isNull(u"id_Repr_Ex")))
        return inputMissing(edReprName, QStringLiteral("Не определен контрагент у представителя"));
    return checkSum(DBEdit2) && checkCurrency(fCurSelector1);
}

QList<MoneyChangeLine> TfOperOffset::changeLines() const
{
    return {{"Correct", "Коррекция"}, {"SrcName", "Счет"}, {"ReprName", "Получатель"}, {"BusinessName", "Бизнес"},
        {"PriceOper", "Сумма"}, {"CurrencyOperShortName", "Валюта"}, {"CurrencyInvName", "Валюта себестоимости"},
        {"FormalDistribName", "Формальное распределение"}, {"FuncDistribName", "Функциональное распределение"},
        {"Koeff", "Суть операции", false}, {"Imp_PayBasic", "Основание платежа"},
        {"AccInv_PayAssignment", "Пл. поручение/Счет фактура"}, {"Contract", "Договор"},
        {"OpComment", "Комментарии", false}};
}

bool TfOperOffset::distributionAllowed()
{
    if (edReprName->text().trimmed().isEmpty())
        return refuse(
            edReprName, QStringLiteral("Не введен представитель"), QStringLiteral("Сначала выберите представителя"));
    return true;
}

// Takes one of two pickers and copies the whole choice into the record. The representative,
// business and counterparty are written together so that they can't come from different choices; a
// cancelled picker returns before the record is put into edit.
void TfOperOffset::ChooseRepr()
{
    StoreControls();
    ClientDataSet& r = *record();
    TSelectedObj sel;
    sel.ObjType = ObjRepr;
    sel.ObjID = r.isNull(u"id_Repr") ? r.value(u"id_Repr_Ex") : r.value(u"id_Repr");
    sel.id_business = r.value(u"id_business");
    // A record that has just id_Repr_Ex goes to SelectRepr, limited by the record's business. In
    // the other cases, including a record with neither id, the choice is made under the offset
    // right.
    if (!(r.isNull(u"id_Repr") && !r.isNull(u"id_Repr_Ex")
                ? SelectRepr(window(), QVariant(), r.value(u"id_business"), QVariant(), {ObjKind::Repr}, 0, sel)
                : SelectSysObjByRight(this, Right::OffsetOperations, sel, QVariant(), {ObjKind::Repr}, 0)))
        return;
    editRecord();
    // The choice is stored as id_Repr, so the other id is cleared; left in place, it would still
    // name the former representative.
    r.setValue(u"id_Repr_Ex", QVariant());
    r.setValue(u"id_business", sel.id_business);
    r.setValue(u"BusinessName", sel.BsnName);
    r.setValue(u"id_Repr", sel.ObjID);
    r.setValue(u"id_ContrAgent", sel.id_ContrAgent);
    r.setValue(u"ContrAgentName", sel.CAName);
    r.setValue(u"ReprName", sel.ObjName);
    r.post();
    // Called after the post, so the follow-up to the new business sees the finished record.
    businessChosen();
}

// Checks representative, currency and counterparty in turn, asks the server for the balance of
// that currency and counterparty, and puts the resulting sum into the record. Any refusal leaves
// PriceOper as it was.
void TfOperOffset::SumFromDebt()
{
    if (edReprName->text().trimmed().isEmpty()) {
        inputMissing(edReprName, QStringLiteral("Не введен представитель"));
        return;
    }
    const QVariant cur = fCurSelector1->GetCurID();
    // An id of 0 or below counts as no currency, just like null.
    if (isNullish(cur) || cur.toInt() <= 0) {
        refuse(fCurSelector1->cbCur, QStringLiteral("Не выбрана валюта"), QString());
        return;
    }
    StoreControls();
    // Without the representative's counterparty there is no debt to read.
    if (isNullish(record()->value(u"id_ContrAgent"))) {
        inputMissing(edReprName, QStringLiteral("Не определен контрагент у представителя"));
        return;
    }
    const double balance
        = VarAsFloat(CallServer(QStringLiteral("GetCASumm"), {cur, record()->value(u"id_ContrAgent")}));
    const bool income = cbOperTypeIn->currentIndex() == 0;
    const std::optional<double> sum = OffsetSumFromDebt(balance, income);
    if (!sum) {
        // With no sum, a positive balance means that an income was asked for, and any other
        // balance means an expense; each gets its own wording.
        const QString text = balance > 0 ? QStringLiteral("Пред контрагентом нет долгов в валюте ")
                                         : QStringLiteral("Нет долгов в валюте ");
        refuse(fCurSelector1->cbCur, text + fCurSelector1->GetCurName().toString(), QString());
        return;
    }
    editRecord();
    record()->setValue(u"PriceOper", *sum);
    record()->post();
    // PriceOper was set in the record behind the controls, so they have to be refilled to show it.
    showFields();
}

void TfOperOffset::setFrameReadOnly(bool readOnly)
{
    // The base doesn't know the two buttons created here, so they are switched separately.
    TfOperMoney::setFrameReadOnly(readOnly);
    BitBtn4->setEnabled(!readOnly);
    sbConvert->setEnabled(!readOnly);
}

} // namespace qrt::client
