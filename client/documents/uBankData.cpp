/*
 * Edits the bank details of an organisation in a small modal dialog and builds the page that lists
 * them. The page's row callback carries a row into a TDocBank, EditBankData shows the dialog over
 * it, and on OK the callback returns the new field values for the page to store. The dialog itself
 * knows nothing of the data set. Blank text is turned into null on the way back, in the page and
 * not in the dialog.
 */
#include "uBankData.h"

#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DetailPage.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "OkCancelBox.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qrt::client {

namespace {

QString positionKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("TBankData");
}

QVariant textOrNull(const QString& text)
{
    // Text of blanks alone counts as empty and gives null; other text loses the blanks at both
    // ends, so " 40702 " is stored as "40702".
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed());
}

QLineEdit* limitedEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The limit holds for setText too: a longer value loaded by setBank is cut to this length, and
    // bank() then returns the shortened text.
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(300);
    return edit;
}

} // namespace

TBankData::TBankData(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("BankData"));
    setWindowTitle(QStringLiteral("Банковские реквизиты"));
    edBank = limitedEdit(this, "edBank", 255);
    edBIK = limitedEdit(this, "edBIK", 10);
    edAcc = limitedEdit(this, "edAcc", 255);
    edCorAcc = limitedEdit(this, "edCorAcc", 255);
    cbDef = new QCheckBox(QStringLiteral("Использовать по умолчанию"), this);
    cbDef->setObjectName(QStringLiteral("cbDef"));
    const OkCancelBox box = MakeOkCancelBox(this);
    btnOk = box.ok;
    btnCancel = box.cancel;

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Банк"), edBank);
    form->addRow(QStringLiteral("БИК"), edBIK);
    form->addRow(QStringLiteral("Расч. счет"), edAcc);
    form->addRow(QStringLiteral("Корр. счет"), edCorAcc);
    form->addRow(cbDef);
    form->addRow(box.box);
    edBank->setFocus();
}

TBankData::~TBankData()
{
    // The dialog lives on the stack of EditBankData, so its place is saved after OK and Cancel
    // alike. The key must be the one showEvent loads from.
    SaveFormPos(this, positionKey());
}

void TBankData::showEvent(QShowEvent* e)
{
    // A dialog can get more than one show event. The flag lets just the first one load the saved
    // place, so that a window the user has moved does not jump back. It is set before loading, so
    // a show event during the load would not start a second one.
    if (!m_placed) {
        m_placed = true;
        LoadFormPos(this, positionKey());
    }
    QDialog::showEvent(e);
}

void TBankData::setBank(const TDocBank& bank)
{
    edBank->setText(bank.Bank);
    edBIK->setText(bank.BIK);
    edAcc->setText(bank.Acc);
    edCorAcc->setText(bank.CorAcc);
    cbDef->setChecked(bank.Def);
}

TDocBank TBankData::bank() const
{
    // The values are in the order of TDocBank's members, since they are matched by position. The
    // text is returned as typed, without trimming.
    return {edBank->text(), edBIK->text(), edAcc->text(), edCorAcc->text(), cbDef->isChecked()};
}

bool EditBankData(TDocBank& bank)
{
    TBankData dlg(QApplication::activeWindow());
    dlg.setBank(bank);
    // On Cancel the caller's bank keeps its old values.
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    bank = dlg.bank();
    return true;
}

TDetailPage* MakeBankPage(ClientDataSet* banks, QWidget* parent)
{
    auto* page = new TDetailPage(
        banks, TDetailPage::DeleteQuestion([](const ClientDataSet& rows) {
            return QStringLiteral("Удалить банк \"%1\"?").arg(rows.asString(u"Bank"));
        }),
        [](const ClientDataSet& rows, bool isNew) -> std::optional<TDetailPage::RowValues> {
            TDocBank bank;
            // A new bank starts as the default just when the list is empty: with no rows the count
            // 0 gives a ticked box, with one row or more an unticked one. The user can still
            // change it in the dialog.
            if (isNew)
                bank.Def = rows.recordCount() == 0;
            else
                bank = {rows.asString(u"Bank"), rows.asString(u"BIK"), rows.asString(u"Acc"), rows.asString(u"CorAcc"),
                    rows.asBoolean(u"DefBank")};
            // No values means that the user cancelled, as opposed to values that are all null
            // after OK with an empty form.
            if (!EditBankData(bank))
                return std::nullopt;
            return TDetailPage::RowValues{{QStringLiteral("Bank"), textOrNull(bank.Bank)},
                {QStringLiteral("BIK"), textOrNull(bank.BIK)}, {QStringLiteral("Acc"), textOrNull(bank.Acc)},
                {QStringLiteral("CorAcc"), textOrNull(bank.CorAcc)}, {QStringLiteral("DefBank"), bank.Def}};
        },
        parent);
    page->aNew->setText(QStringLiteral("Добавить"));
    page->setDeleteLook(QMessageBox::Warning, false);
    page->setDefaultField(QStringLiteral("DefBank"));
    page->grid()->setObjectName(QStringLiteral("dbgBank"));
    page->grid()->setColumns({ListColumn(QStringLiteral("Bank"), QStringLiteral("Банк"), 200),
        ListColumn(QStringLiteral("BIK"), QStringLiteral("БИК"), 90),
        ListColumn(QStringLiteral("Acc"), QStringLiteral("Рас. счет"), 160),
        ListColumn(QStringLiteral("CorAcc"), QStringLiteral("Кор. счет"), 160),
        ListColumn(QStringLiteral("DefBank"), QStringLiteral("По умолчанию"), 90)});
    return page;
}

} // namespace qrt::client
