/*
 * Shows the shipments of one business as a tree with a fixed band and a band per month, read from
 * the provider the derived window names. Each read goes through LoadShipments, which binds the
 * object lists to the business, rebuilds the columns for the period, reads cdsData and rebuilds
 * the tree from it. Button1Click wraps that path to find the current row again. A switch in pmSett
 * only rebuilds the columns and a newly chosen business only rebinds the lists; neither reads
 * rows.
 */
#include "ShipmentsReport.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "MonthBands.h"
#include "ObjListFace.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "uDM.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qrt::client {

// The order here is the order of the menu items and of the columns inside each month band. A
// suffix makes a field name together with the month's number: month 3 and "_Amount" give
// "M3_Amount".
const MonthFigure kMonthFigures[6]
    = {{"_Amount", "Кол-во", "miAmount", "Количество"}, {"_MSName", "Ед. изм", "miMS", "Единица измерения"},
        {"_CRN_OperSum", "Сумма", "miSumm", "Сумма"}, {"_InvSumm", "Себестоимость", "miInv", "Себестоимость"},
        {"_WareProff", "Прибыль", "miProff", "Прибыль"}, {"_Rent", "Рентабельность", "miRent", "Рентабельность"}};

namespace {

constexpr int shMaxObjects = 40;

} // namespace

TShipmentsReport::TShipmentsReport(
    const QString& className, const QString& caption, const QString& provider, const Keys& keys)
    : TReportWindow(className, caption)
    , m_provider(provider)
    , m_keys(keys)
{
    setObjectName(className.mid(1));
    cdsData.setSource(ServerProviders());
    cdsData.setProviderName(provider);
    // The total runs over all kReportMonths months, whatever the switches show, so hiding "Сумма"
    // doesn't change it.
    cdsData.addCalculatedField({QStringLiteral("SSS"), FieldType::Float}, [](const RecordRef& r) {
        double sum = 0;
        for (int n = 1; n <= kReportMonths; ++n)
            sum += r.asFloat(QStringLiteral("M%1_CRN_OperSum").arg(n));
        return QVariant(sum);
    });
    const QDate today = dtTo->date();
    dtFrom->setDate(today.addDays(-30));

    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1);
    top->addWidget(makePeriodRow(QStringLiteral("Дата c"), QStringLiteral("по")));
    btnSett = new QToolButton(this);
    btnSett->setObjectName(QStringLiteral("btnSett"));
    btnSett->setText(QStringLiteral("Настройки"));
    btnSett->setPopupMode(QToolButton::InstantPopup);
    pmSett = new QMenu(btnSett);
    // The object name is the key by which buildMonthColumns finds the switch again. The slot hangs
    // on triggered, which setChecked doesn't emit, so setting a check in code builds no columns;
    // that matters in this constructor, where the pure virtual fixedColumns() can't be called yet.
    for (const MonthFigure& f : kMonthFigures) {
        QAction* a = pmSett->addAction(QString::fromUtf8(f.itemCaption));
        a->setObjectName(QString::fromLatin1(f.item));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this] { ActionGuard::run([this] { buildMonthColumns(); }); });
    }
    btnSett->setMenu(pmSett);
    top->addWidget(btnSett);
    m_options = new QHBoxLayout;
    top->addLayout(m_options);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    top->addWidget(Button1);
    top->addStretch();
    mainLayout()->addLayout(top);
    // Hidden and checked here, yet LoadShipments still sends its state as "@OnlyNotZerro".
    cbOnlyNotZerro = new QCheckBox(QStringLiteral("Только ненулевые"), this);
    cbOnlyNotZerro->setObjectName(QStringLiteral("cbOnlyNotZerro"));
    cbOnlyNotZerro->setChecked(true);
    cbOnlyNotZerro->hide();

    auto* split = new QSplitter(Qt::Vertical, this);
    m_lists = new QSplitter(Qt::Horizontal, split);
    fObjListWare = MakeObjList(m_lists);
    fObjListWare->frame()->setObjectName(QStringLiteral("fObjListWare"));
    static_cast<QSplitter*>(m_lists)->addWidget(fObjListWare->frame());
    split->addWidget(m_lists);
    dxDBTreeList1 = new TDataTree(split);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->bind(&cdsData, keys.node, keys.parent, QString());
    split->addWidget(dxDBTreeList1);
    split->setStretchFactor(1, 3);
    mainLayout()->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    btnPreview = new QPushButton(QStringLiteral("Просмотр"), this);
    btnPreview->setObjectName(QStringLiteral("btnPreview"));
    btnExcel = new QPushButton(QStringLiteral("В Excel"), this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    bottom->addWidget(btnPreview);
    bottom->addWidget(btnExcel);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);

    // Comes after the switches were added and checked, so that the stored states replace these
    // defaults.
    LoadMenuChecks(pmSett, regKey(QStringLiteral("pmSett")));
    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    connect(btnExcel, &QPushButton::clicked, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportAll(fBsnSelector1->GetBsnName()); }); });
    // Drops the tree's own handler so that a branch is exported once, under the business name. It
    // has to stand before the connect below, which it would otherwise undo as well.
    disconnect(dxDBTreeList1->aExportBranch, &QAction::triggered, nullptr, nullptr);
    connect(dxDBTreeList1->aExportBranch, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { dxDBTreeList1->exportBranch(fBsnSelector1->GetBsnName()); }); });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            dxDBTreeList1->preview(windowTitle() + u' ' + fBsnSelector1->GetBsnName() + u'('
                    + formatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), dtTo->date().startOfDay()) + u')',
                true);
        });
    });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant& id) { ActionGuard::run([this, id] { bindLists(id); }); });
}

TShipmentsReport::~TShipmentsReport() = default;

// Sets the lists up for a business once. The chooser's signal and each LoadShipments call come
// here, and the comparison keeps a re-read for the same business from initialising the lists
// again.
void TShipmentsReport::bindLists(const QVariant& business)
{
    if (business == m_boundBusiness)
        return;
    m_boundBusiness = business;
    fObjListWare->InitObjList({ObjKind::Goods, ObjKind::GoodsCategory}, business, shMaxObjects, true);
    fObjListWare->LoadObjList();
    bindOwnLists(business);
}

void TShipmentsReport::buildMonthColumns()
{
    LockRedraw(dxDBTreeList1);
    // Releases the redraw lock on every way out, an exception included.
    struct Unlock {
        QWidget* w;
        ~Unlock() { UnlockRedraw(w); }
    } unlock{dxDBTreeList1};
    // Band 0, without a caption, holds the fixed columns, so month n gets band n, which is
    // bands.size() - 1 once its band is appended.
    QList<TreeBand> bands{{QString()}};
    QList<DataTreeColumn> columns = fixedColumns();
    const QList<MonthBand> months = MonthBands(dtFrom->date(), dtTo->date());
    for (int n = 1; n <= months.size(); ++n) {
        const MonthBand& m = months[n - 1];
        bands.append({formatDateTime(QStringLiteral("mm.yyyy"), m.month.startOfDay()), m.visible});
        for (const MonthFigure& f : kMonthFigures) {
            const QString field = QStringLiteral("M%1").arg(n) + QString::fromLatin1(f.suffix);
            const QAction* sw = pmSett->findChild<QAction*>(QString::fromLatin1(f.item));
            // Fields can be checked only while the set is open; with a closed set the switches
            // alone decide.
            if ((cdsData.isActive() && !cdsData.hasField(field)) || !sw || !sw->isChecked())
                continue;
            // QByteArray makes this a comparison of the characters; two const char pointers would
            // compare addresses. The unit name is text and takes no number format.
            const bool text = QByteArray(f.suffix) == "_MSName";
            columns.append({field, QString::fromUtf8(f.caption), int(bands.size() - 1), m.visible,
                text ? QString() : QStringLiteral("0.00")});
        }
    }
    dxDBTreeList1->setDataColumns(bands, columns);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field.endsWith(QStringLiteral("_MSName")))
            dxDBTreeList1->view()->setColumnWidth(c, 55);
    dxDBTreeList1->rebuild();
}

// A failed read leaves the tree empty, not showing rows of the closed set, and the exception goes
// on to the caller.
void TShipmentsReport::LoadShipments(const QVariant& business)
{
    fBsnSelector1->SetBsnID(business);
    // Binding must precede the parameters below, since the goods and category lists are taken from
    // fObjListWare.
    bindLists(fBsnSelector1->GetBsnID());
    buildMonthColumns();
    WaitCursor wait;
    try {
        cdsData.close();
        cdsData.setParamIfExists(u"@id_User", TDM::instance() ? QVariant(TDM::instance()->userId()) : QVariant());
        cdsData.setParam(u"@IDGoodsList", fObjListWare->GetObjIDList(int(ObjKind::Goods)));
        cdsData.setParam(u"@IDGoodsGroupList", fObjListWare->GetObjIDList(int(ObjKind::GoodsCategory)));
        // The parameters set after this call overwrite what a derived window gave under the same
        // names; the two goods lists set before it can be replaced.
        setOwnParams();
        cdsData.setParam(u"@id_business", business);
        cdsData.setParam(u"@DateFrom", DayBound(dtFrom->date().startOfDay(), false));
        cdsData.setParam(u"@DateTo", DayBound(dtTo->date().startOfDay(), true));
        cdsData.setParam(u"@id_Oper", QVariant());
        cdsData.setParam(u"@OnlyNotZerro", cbOnlyNotZerro->isChecked());
        // For Null or -1 the set stays closed after close(), so the rebuild below empties the
        // tree.
        if (!isNullish(business) && valueAsInteger(business) != -1)
            cdsData.open();
    } catch (...) {
        dxDBTreeList1->rebuild();
        throw;
    }
    dxDBTreeList1->rebuild();
    if (dxDBTreeList1->topLevelCount() > 0)
        dxDBTreeList1->collapseToFirst(true);
}

// The spot is taken first because LoadShipments rebuilds the tree and loses the current row. It is
// looked for by the object keys, not the node keys, and on failure too, before the exception goes
// on.
void TShipmentsReport::Button1Click()
{
    const TreeSpot spot = dxDBTreeList1->spot(m_keys.object, m_keys.objectParent);
    const auto relocate = [this, spot] { dxDBTreeList1->locate(spot, m_keys.object, m_keys.objectParent); };
    try {
        LoadShipments(fBsnSelector1->GetBsnID());
    } catch (...) {
        relocate();
        throw;
    }
    relocate();
}

} // namespace qrt::client
