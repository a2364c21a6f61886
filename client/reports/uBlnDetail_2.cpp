/*
 * Shows the operations behind a balance row at one moment, or, in the custom mode, those of one
 * section of a custom report. The ordinary path is Load, which reads cdsDet, with Reread feeding
 * the controls back into it. The custom path needs SetCustomMode first, which rebuilds the columns
 * and attaches cdsCRep to the grid, and then LoadCustomDetail, which fills that dataset. m_custom
 * decides which of the two datasets Reread refreshes.
 */
#include "uBlnDetail_2.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "MomentPickers.h"
#include "ServerAccess.h"
#include "uCustReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
        // A missing business converts to 0 and, like zero or a negative id, skips the read.
        if (selectedBusiness().toInt() <= 0)
            return;
        // The this-> is required: a plain data would name the parameter of Load, which the lambda
        // does not capture. The stored record is the one takeData received above.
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
    // The controls are hidden in this mode, so there is nothing to collect from them: cdsCRep
    // keeps the parameters set by LoadCustomDetail and is only closed and opened again.
    if (m_custom) {
        busyLoad([this] {
            cdsCRep.close();
            cdsCRep.open();
        });
        return;
    }
    TBlnDetailData d = data();
    d.id_business = selectedBusiness();
    // This form reads at a single moment, so the record carries no start.
    d.DateFrom = QVariant();
    d.DateTo = pickTo->moment();
    Load(d);
}

// Must run before LoadCustomDetail, since cdsCRep gets its source and provider only here. Nothing
// switches the window back to the ordinary mode.
void TBlnDetail_2::SetCustomMode()
{
    m_custom = true;
    DataGrid* grid = fArcLite1->grid();
    QList<GridColumn> cols = grid->model()->columns();
    // Collected from the last column to the first, so that taking one out does not shift those
    // still to be checked, while prepend restores their order. With WorkSum at positions 2 and 5,
    // position 5 is taken first, then 2, and sums holds them as 2, 5.
    QList<GridColumn> sums;
    // The shown sum column becomes the costs, the hidden one the compensations.
    for (int i = int(cols.size()) - 1; i >= 0; --i)
        if (cols[i].field.compare(u"WorkSum", Qt::CaseInsensitive) == 0)
            sums.prepend(cols.takeAt(i));
    if (sums.size() == 2) {
        sums[0].field = QStringLiteral("S_OUT");
        sums[0].title = QStringLiteral("Затраты");
        sums[1].field = QStringLiteral("S_in");
        sums[1].title = QStringLiteral("Компенсации");
        sums[1].visible = true;
        for (GridColumn& c : sums)
            c.footers = {FooterCell::aggregate(FooterKind::Sum)};
        // The two sums move to the front, ahead of the columns left in cols.
        cols = sums + cols;
    }
    grid->setColumns(cols);
    grid->setFooterVisible(true);
    lbSum->hide();
    edSum->hide();
    fBsnSelector1->hide();
    pickTo->hide();
    cdsCRep.setSource(ServerProviders());
    cdsCRep.setProviderName(QStringLiteral("dsCRep"));
    fArcLite1->setDataSet(&cdsCRep);
}

void TBlnDetail_2::LoadCustomDetail(const TBlnDetailData& data)
{
    // The extra columns are the custom-report business's.
    TBlnDetailData kept = data;
    kept.id_business = CustReportBusiness();
    takeData(kept);
    pickTo->setMoment(data.DateTo);
    WaitCursor wait;
    cdsCRep.close();
    // The period and the section come straight from the caller's record; only the business was
    // replaced in the kept copy.
    cdsCRep.setParamIfExists(u"@DateFrom", data.DateFrom);
    cdsCRep.setParamIfExists(u"@DateTo", data.DateTo);
    cdsCRep.setParamIfExists(u"@id_Rep", data.id_Rep);
    cdsCRep.setParamIfExists(u"@id_X", data.id_X);
    cdsCRep.setParamIfExists(u"@V", 2);
    cdsCRep.open();
}

void ShowBlnDetail_2(const TBlnDetailData& data)
{
    ShowBlnDetailWindow<TBlnDetail_2>(data);
}

void ShowBlnDetail_2Cust(const QString& title, const TBlnDetailData& data)
{
    // The window belongs to this function until the first read succeeds: an exception from any
    // step deletes it and is passed on, so no half-loaded window stays open.
    auto* w = new TBlnDetail_2;
    try {
        // The custom mode has its own key, so its window place is kept apart from the ordinary
        // one. The key must be set before restorePlace.
        w->setPlaceKey(QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TBlnDetail_2CR"));
        w->restorePlace();
        w->setWindowTitle(title);
        w->SetCustomMode();
        w->show();
        // Draws the window at once; otherwise it could stay blank while the read below holds the
        // event loop.
        w->repaint();
        w->LoadCustomDetail(data);
    } catch (...) {
        delete w;
        throw;
    }
}

} // namespace qrt::client
