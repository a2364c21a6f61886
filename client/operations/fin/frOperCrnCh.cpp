/*
 * Narrows the money editor to a record whose amounts nobody types. Open loads through the base and
 * then the extra data values, showInfo renames the counterparty row when the record has an
 * account, and updateRecord carries back the comment. setFrameReadOnly closes the amount controls
 * in both modes.
 */
#include "frOperCrnCh.h"

#include "frCurSelector.h"
#include "frExtDataVal.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qrt::client {

TfOperCrnCh::TfOperCrnCh(QWidget* parent)
    : TfOperMoney(-1, Parts{false, false, true}, parent)
{
    setObjectName(QStringLiteral("fOperCrnCh1"));
    lbContrAgent = new QLabel(QStringLiteral("Контрагент"), PageControl->widget(0));
    headerForm()->addRow(lbContrAgent, edContrAgent);
    headerForm()->addRow(QStringLiteral("Бизнес"), edBusiness);
}

void TfOperCrnCh::Open(const TOperParamz& params)
{
    TOperParamz p = params;
    // The caller's parameters are const, so the mirror flag is cleared in a copy before the base
    // sees it.
    p.is_Mirr = false;
    TfOperMoney::Open(p);
    if (fExtDataVal1)
        fExtDataVal1->Open(m_params.id_Oper, QVariant());
}

void TfOperCrnCh::showInfo()
{
    TfOperMoney::showInfo();
    // A difference on an account names the account.
    if (!record()->isNull(u"id_Acc")) {
        lbContrAgent->setText(QStringLiteral("Счет"));
        edContrAgent->setText(record()->asString(u"SrcName"));
    }
}

void TfOperCrnCh::setFrameReadOnly(bool readOnly)
{
    // The base goes first so that the locks below have the last word even when readOnly is false.
    TfOperMoney::setFrameReadOnly(readOnly);
    // The amounts are the system's own: never typed.
    cbOperTypeIn->setEnabled(false);
    DBEdit2->setReadOnly(true);
    BitBtn1->setEnabled(false);
    RxSpeedButton1->setEnabled(false);
    fCurSelector1->SetCurEnabled(false);
}

bool TfOperCrnCh::checkInput()
{
    // Nothing here can refuse the input: the controls are stored and the answer is true.
    StoreControls();
    return true;
}

void TfOperCrnCh::updateRecord()
{
    // Only the comment is the user's.
    const QString comment = DBMemo1->toPlainText();
    // A comment of blanks becomes null; any other text is kept untrimmed.
    record()->setValue(u"OpComment", comment.trimmed().isEmpty() ? QVariant() : QVariant(comment));
}

QList<MoneyChangeLine> TfOperCrnCh::changeLines() const
{
    return {{"Correct", "Коррекция"}, {"SrcName", "Счет"}, {"ReprName", "Получатель"}, {"BusinessName", "Бизнес"},
        {"WareName", "Товар"}, {"MeasureName", "Единица измерения"}, {"PriceOper", "Сумма"},
        {"CurrencyOperShortName", "Валюта"}, {"PriceInv", "Себестоисомть"}, {"CurrencyInvName", "Валюта себестоимости"},
        {"FormalDistribName", "Формальное распределение"}, {"FuncDistribName", "Функциональное распределение"},
        {"Koeff", "Суть операции", false}, {"OpComment", "Комментарии", false}};
}

} // namespace qrt::client
