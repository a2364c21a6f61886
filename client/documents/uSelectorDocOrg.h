#pragma once

// The picker "Выбор организации" of a business's document organisations:
// the organisation list with its own actions (an organisation added or
// edited there can be chosen at once); OK while the list has rows, a double
// click chooses.

#include "PickerDialog.h"

#include <QString>
#include <QVariant>

namespace qrt::client {

class TfDocOrg;

// The requisites of a chosen organisation.
struct TDocOrgData {
    QVariant id;
    QString OrgName;
    QString Address;
    QString OKPD;
    QString OKPO;
    QString Buh;
    QString Chif;
    QString KPP;
    QString INN;
};

class TSelectorDocOrg : public TPickerDialog {
    Q_OBJECT

public:
    explicit TSelectorDocOrg(QWidget* owner = nullptr);

    TfDocOrg* fDocOrg = nullptr;

    // The chosen row's requisites.
    TDocOrgData chosen();

private:
    void updateOk();
};

// Opens the picker for the business standing on the organisation; true on OK
// with the chosen organisation in org (its id and requisites).
bool SelectDocOrg(const QVariant& business, TDocOrgData& org);

} // namespace qrt::client
