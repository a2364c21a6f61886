#pragma once

// The picker "Выбор организации" of an organisation's banks: the bank page
// of the card whose additions, changes and deletions are stored on the
// server at once, outside any transaction (a bank added here stays even when
// the document that asked for it is cancelled); OK while the list has rows,
// a double click chooses.

#include "ClientDataSet.h"
#include "PickerDialog.h"
#include "uBankData.h"

#include <QVariant>

namespace qrt::client {

class TDetailPage;

class TSelectorDocOrgBank : public TPickerDialog {
    Q_OBJECT

public:
    explicit TSelectorDocOrgBank(QWidget* owner = nullptr);

    TDetailPage* pgBank = nullptr;
    ClientDataSet cdsBank;

    // Opens the organisation's banks.
    void LoadBanks(const QVariant& org);
    // The chosen row's values.
    TDocBank chosen() const;

private:
    // Stores the list's changes and reads it again, standing on the same row.
    void storeBanks();
    void updateOk();

    QVariant m_org;
};

// Opens the picker over the active window; true on OK with the chosen bank.
bool SelectDocOrgBank(const QVariant& org, TDocBank& bank);

} // namespace qrt::client
