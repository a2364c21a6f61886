/*
 * Shows the operations behind one balance figure between two days. Load copies the record's dates
 * into the date fields and reads through fArcLite1; Reread goes the other way, putting the
 * controls into the record and passing it back to Load.
 */
#include "uBlnDetail.h"

#include "BsnSelector.h"
#include "ClientDataSet.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace qrt::client {

TBlnDetail::TBlnDetail()
    : TBlnDetailWindow(QStringLiteral("BlnDetail"), QStringLiteral("Детализация баланса"))
{
    const auto dateEdit = [this](const QString& caption) {
        controlsRow()->addWidget(new QLabel(caption, this));
        auto* d = new QDateEdit(this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        controlsRow()->addWidget(d);
        return d;
    };
    dtFrom = dateEdit(QStringLiteral("Дата с"));
    dtTo = dateEdit(QStringLiteral("Дата по"));
    controlsRow()->addWidget(Button1);
    controlsRow()->addStretch(1);
}

void TBlnDetail::Load(const TBlnDetailData& data)
{
    takeData(data);
    dtFrom->setDate(data.DateFrom.toDateTime().date());
    dtTo->setDate(data.DateTo.toDateTime().date());
    const QString figure = figureCaption(data);
    setWindowTitle(figure.isEmpty() ? QStringLiteral("Детализация баланса") : figure);
    busyLoad([&] {
        // Null converts to 0, so a missing business, zero and negative ids all end here without a
        // read or a total.
        if (selectedBusiness().toInt() <= 0)
            return;
        fArcLite1->LoadBlnDetail(this->data());
        showTotal(QStringLiteral("### ### ### ##0.00"), true);
    });
}

void TBlnDetail::Reread()
{
    // Starts from the stored record, so the criteria that have no control on the window survive
    // the reread.
    TBlnDetailData d = data();
    d.id_business = selectedBusiness();
    // Both ends become midnight of the chosen day; a time of day in the original record does not
    // survive a reread.
    d.DateFrom = QDateTime(dtFrom->date(), QTime(0, 0));
    d.DateTo = QDateTime(dtTo->date(), QTime(0, 0));
    Load(d);
}

void ShowBlnDetail(const TBlnDetailData& data)
{
    ShowBlnDetailWindow<TBlnDetail>(data);
}

} // namespace qrt::client
