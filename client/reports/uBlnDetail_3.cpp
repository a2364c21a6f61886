/*
 * Shows the operations behind one row of the financial form between two moments. Load puts the
 * record's moments into the two pickers and then reads cdsDet, taking business and moments from
 * the controls and the row's keys from the stored record. Reread collects the controls into a copy
 * of that record and goes through Load again.
 */
#include "uBlnDetail_3.h"

#include "MomentPickers.h"
#include "ServerAccess.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace qrt::client {

TBlnDetail_3::TBlnDetail_3(const QString& title)
    : TBlnDetailWindow(QStringLiteral("BlnDetail_3"), title)
{
    pickFrom = new TMomentPickers(QStringLiteral("Дата c"), false, true, this);
    pickTo = new TMomentPickers(QStringLiteral("Дата"), true, true, this);
    pickTo->setDateChecked(false);
    controlsRow()->addWidget(pickFrom);
    controlsRow()->addWidget(pickTo);
    controlsRow()->addWidget(Button1);
    controlsRow()->addStretch(1);
    cdsDet.setSource(ServerProviders());
    cdsDet.setProviderName(QStringLiteral("dsBalDet"));
    fArcLite1->setDataSet(&cdsDet);
}

void TBlnDetail_3::Load(const TBlnDetailData& data)
{
    takeData(data);
    pickTo->setMoment(data.DateTo);
    pickFrom->setMoment(data.DateFrom);
    busyLoad([this] {
        // Null counts as 0 here, so without a positive business id nothing is read and the total
        // is not refreshed.
        if (selectedBusiness().toInt() <= 0)
            return;
        // Taken through this-> because the parameter of the same name is not captured by the
        // lambda.
        const TBlnDetailData& d = this->data();
        cdsDet.close();
        cdsDet.setParamIfExists(u"@id_business", selectedBusiness());
        cdsDet.setParamIfExists(u"@Date", pickTo->moment());
        // An unchecked from-date reads from the start of the balance's period.
        cdsDet.setParamIfExists(u"@DateFrom", pickFrom->moment());
        cdsDet.setParamIfExists(u"@OrdNum", d.OrdNum);
        cdsDet.setParamIfExists(u"@id_Acc", d.id_Acc);
        cdsDet.setParamIfExists(u"@id_Manufact", d.id_Manufact);
        cdsDet.setParamIfExists(u"@id_CA", d.id_CA);
        cdsDet.open();
        showTotal(QStringLiteral("#0.00"), false);
    });
}

void TBlnDetail_3::Reread()
{
    // The copy keeps OrdNum, id_Acc, id_Manufact and id_CA, which identify the balance row and
    // have no control on the window.
    TBlnDetailData d = data();
    d.id_business = selectedBusiness();
    d.DateTo = pickTo->moment();
    d.DateFrom = pickFrom->moment();
    Load(d);
}

void ShowBlnDetail_3(const QString& title, const TBlnDetailData& data)
{
    auto* w = ShowBlnDetailWindow<TBlnDetail_3>(data, title);
    // Applied after the window has been created and loaded, so the caller's title is the one that
    // remains.
    w->setWindowTitle(title);
}

} // namespace qrt::client
