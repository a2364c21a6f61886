#include "uBlnDetail_2.h"

#include "MomentPickers.h"
#include "ServerAccess.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace qrt::client {

TBlnDetail_2::TBlnDetail_2()
    : TBlnDetailWindow(QStringLiteral("BlnDetail_2"), QStringLiteral("Детализация баланса"))
{
    pickTo = new TMomentPickers(QStringLiteral("Дата"), true, true, this);
    pickTo->setDateChecked(false);
    controlsRow()->addWidget(pickTo);
    controlsRow()->addWidget(Button1);
    controlsRow()->addStretch(1);
    cdsDet.setSource(ServerProviders());
    cdsDet.setProviderName(QStringLiteral("dsBlnDet2"));
    fArcLite1->setDataSet(&cdsDet);
}

void TBlnDetail_2::Load(const TBlnDetailData& data)
{
    takeData(data);
    pickTo->setMoment(data.DateTo);
    const QString figure = figureCaption(data);
    setWindowTitle(figure.isEmpty() ? QStringLiteral("Детализация баланса") : figure);
    busyLoad([this] {
        if (selectedBusiness().toInt() <= 0)
            return;
        const TBlnDetailData& d = this->data();
        cdsDet.close();
        cdsDet.setParamIfExists(u"@id_business", selectedBusiness());
        cdsDet.setParamIfExists(u"@Date", pickTo->moment());
        cdsDet.setParamIfExists(u"@isRawZ", d.isRawZ);
        cdsDet.setParamIfExists(u"@isNotRawZ", d.isNotRawZ);
        cdsDet.setParamIfExists(u"@isCRN", d.isCRN);
        cdsDet.setParamIfExists(u"@isUp", d.isUp);
        cdsDet.setParamIfExists(u"@isDown", d.isDown);
        cdsDet.setParamIfExists(u"@isInFromManuf", d.isInFromManuf);
        cdsDet.setParamIfExists(u"@id_Manufact", d.id_Manufact);
        cdsDet.open();
        showTotal(QStringLiteral("#0.00"), false);
    });
}

void TBlnDetail_2::Reread()
{
    TBlnDetailData d = data();
    d.id_business = selectedBusiness();
    d.DateFrom = QVariant();
    d.DateTo = pickTo->moment();
    Load(d);
}

void ShowBlnDetail_2(const TBlnDetailData& data)
{
    ShowBlnDetailWindow<TBlnDetail_2>(data);
}

} // namespace qrt::client
