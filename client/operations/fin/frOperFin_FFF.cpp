/*
 * Edits an operation with a single object, either an account or a representative, and no offset,
 * nature or distribution. ChooseObject writes the object and its business to the record, showInfo
 * displays its name, and storeKind empties the fields this kind does not use. openKind refuses an
 * existing record of another kind, so the frame does not store over it.
 */
#include "frOperFin_FFF.h"

#include "Rights.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "frCurSelector.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

// Serves twice: the constructor passes it to the base, and openKind compares an existing record
// with it.
constexpr int kFinOpeningVid = 102;

} // namespace

TfOperFin_FFF::TfOperFin_FFF(QWidget* parent)
    : TfOperMoney(kFinOpeningVid, Parts{false, false, false, false}, parent)
{
    setObjectName(QStringLiteral("fOperFin_FFF1"));
    QWidget* data = PageControl->widget(0);
    lbObject = new QLabel(QStringLiteral("Объект"), data);
    DBEdit1 = new QLineEdit(data);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setReadOnly(true);
    BitBtn3 = new QPushButton(QStringLiteral("..."), data);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    auto* object = new QHBoxLayout;
    object->addWidget(DBEdit1, 1);
    object->addWidget(BitBtn3);
    headerForm()->addRow(lbObject, object);
    headerForm()->addRow(QStringLiteral("Коррекционная"), edCorrect);
    headerForm()->addRow(QStringLiteral("Бизнес"), edBusiness);
    headerForm()->addRow(QStringLiteral("Контрагент"), edContrAgent);
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ChooseObject(); });
}

void TfOperFin_FFF::Open(const TOperParamz& params)
{
    TOperParamz p = params;
    // Cleared in a copy, because the base must see the flag off whatever the caller passed.
    p.is_Mirr = false;
    TfOperMoney::Open(p);
}

void TfOperFin_FFF::openKind()
{
    // A new operation, id -1, is let through; the kind is tested only on an existing record.
    if (m_params.id_Oper != -1 && record()->asInteger(u"OperVid") != kFinOpeningVid)
        throw UserError(QStringLiteral("Это не финансовая операция!!!"));
}

void TfOperFin_FFF::showInfo()
{
    TfOperMoney::showInfo();
    const QString repr = record()->asString(u"ReprName");
    // ChooseObject stores the name in ReprName even for an account, so that field is preferred;
    // SrcName serves records where it is empty.
    DBEdit1->setText(repr.isEmpty() ? record()->asString(u"SrcName") : repr);
}

// The fields are nulled on each store, so values carried in by a loaded record do not survive
// saving.
void TfOperFin_FFF::storeKind()
{
    ClientDataSet& r = *record();
    for (const char16_t* f :
        {u"Id_CurrencySys", u"CurrencySysShortName", u"SummSys", u"RateSys", u"id_FormalDistrib", u"id_FuncDistrib"})
        r.setValue(f, QVariant());
    r.setValue(u"Koeff", 0);
}

QList<std::pair<QWidget*, bool>> TfOperFin_FFF::requiredKind() const
{
    return {{DBEdit1, !DBEdit1->text().trimmed().isEmpty()}};
}

void TfOperFin_FFF::markUnmatched()
{
    markLabel(lbObject, unmatched(u"SrcName", u"SrcID_Main", false));
}

bool TfOperFin_FFF::checkInput()
{
    markUnmatched();
    StoreControls();
    PaintRequired();
    if (!checkType())
        return false;
    if (DBEdit1->text().trimmed().isEmpty())
        return inputMissing(DBEdit1, QStringLiteral("Не введен счет"));
    // The currency is checked only after the sum has passed, so one fault is reported at a time.
    return checkSum(DBEdit2) && checkCurrency(fCurSelector1);
}

QList<MoneyChangeLine> TfOperFin_FFF::changeLines() const
{
    return {{"Correct", "Коррекция"}, {"BusinessName", "Бизнес"}, {"PriceOper", "Сумма"},
        {"CurrencyOperShortName", "Валюта"}, {"FormalDistribName", "Формальное распределение"},
        {"FuncDistribName", "Функциональное распределение"}, {"Koeff", "Суть операции", false},
        {"Imp_PayBasic", "Основание платежа"}, {"AccInv_PayAssignment", "Пл. поручение/Счет фактура"},
        {"Contract", "Договор"}, {"OpComment", "Комментарии", false}};
}

void TfOperFin_FFF::ChooseObject()
{
    StoreControls();
    ClientDataSet& r = *record();
    TSelectedObj sel;
    presetObject(sel, u"id_Acc", u"id_Repr");
    if (!SelectSysObjByRight(this, Right::MoneyOperations, sel, QVariant(), {ObjKind::Account, ObjKind::Repr}, 0))
        return;
    // The type is tested before editRecord, so a throw here leaves the record untouched and needs
    // no cancel.
    if (sel.ObjType != ObjAccount && sel.ObjType != ObjRepr)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    editRecord();
    r.setValue(u"id_business", sel.id_business);
    r.setValue(u"BusinessName", sel.BsnName);
    // Both ids are cleared and then just one is set: choosing an account leaves id_Repr null, and
    // choosing a representative leaves id_Acc null.
    r.setValue(u"id_Repr", QVariant());
    r.setValue(u"id_Acc", QVariant());
    r.setValue(u"ContrAgentName", sel.ObjType == ObjRepr ? sel.CAName : QVariant());
    r.setValue(sel.ObjType == ObjAccount ? u"id_Acc" : u"id_Repr", sel.ObjID);
    r.setValue(u"ReprName", sel.ObjName);
    r.post();
    // Called after the post, when the record already holds the new business.
    businessChosen();
}

void TfOperFin_FFF::setFrameReadOnly(bool readOnly)
{
    TfOperMoney::setFrameReadOnly(readOnly);
    // The picker button is this frame's own control, so it is switched here after the base has
    // handled the shared ones.
    BitBtn3->setEnabled(!readOnly);
}

} // namespace qrt::client
