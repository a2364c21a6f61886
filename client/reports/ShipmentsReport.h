#pragma once

// What the two monthly shipment windows share: the business, the period,
// the goods list, "Настройки" choosing which of the six month figures are
// built, the tree with fixed columns and a band per month of the period
// (at most eighteen), the re-read that finds the row again, the export and
// the preview.

#include "ClientDataSet.h"
#include "DataTree.h"
#include "ReportWindow.h"
#include "SharedRecords.h"

#include <memory>

class QAction;
class QCheckBox;
class QHBoxLayout;
class QMenu;
class QPushButton;
class QToolButton;

namespace qrt::client {

class TObjListFace;
class TfBsnSelector;

// The month figures in their order: field suffix, column caption, switch
// name and the switch's caption.
struct MonthFigure {
    const char* suffix;
    const char* caption;
    const char* item;
    const char* itemCaption;
};
extern const MonthFigure kMonthFigures[6];

class TShipmentsReport : public TReportWindow {
    Q_OBJECT

public:
    struct Keys {
        QString node; // tree node key
        QString parent; // tree parent key
        QString object; // the object a re-read looks for
        QString objectParent; // and, when it is gone, its parent
    };
    TShipmentsReport(const QString& className, const QString& caption, const QString& provider, const Keys& keys);
    ~TShipmentsReport() override;

    // Reads for the business (-1 or Null: nothing).
    void LoadShipments(const QVariant& business);
    void LoadData(const TParamBlnc& filter) override { LoadShipments(filter.id_business); }
    void TakeFilter(TParamBlnc&) override { }
    // Rebuilds the month bands for the period and the switches.
    void buildMonthColumns();
    // "Перечитать": builds the bands, reads, finds the row again.
    void Button1Click();

    TfBsnSelector* fBsnSelector1 = nullptr;
    std::unique_ptr<TObjListFace> fObjListWare;
    QToolButton* btnSett = nullptr;
    QMenu* pmSett = nullptr;
    QCheckBox* cbOnlyNotZerro = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnExcel = nullptr;
    QPushButton* btnPreview = nullptr;
    TDataTree* dxDBTreeList1 = nullptr;
    ClientDataSet cdsData;

protected:
    // The first band's columns, the fixed ones.
    virtual QList<DataTreeColumn> fixedColumns() const = 0;
    // The window's own parameters and list kinds.
    virtual void setOwnParams() { }
    virtual void bindOwnLists(const QVariant&) { }
    QWidget* listsHost() const { return m_lists; }
    QHBoxLayout* optionsRow() const { return m_options; }

private:
    void bindLists(const QVariant& business);

    QString m_provider;
    Keys m_keys;
    QWidget* m_lists = nullptr;
    QHBoxLayout* m_options = nullptr;
    QVariant m_boundBusiness;
};

} // namespace qrt::client
