#include "GoodsTreeFrame.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "Clock.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "SharedHelpers.h"
#include "WareFinderSelect.h"
#include "WindowCatalogue.h"

#include <QDateEdit>

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString gtHeightName = QStringLiteral("dxDBTreeList1Height");

} // namespace

TGoodsTreeFrame::TGoodsTreeFrame(QWidget* parent, const QString& className, ClientDataSet* ds, const QString& nodeField,
    const QString& parentField, const QString& goodsField)
    : QWidget(parent)
    , m_ds(ds)
    , m_className(className)
    , m_nodeField(nodeField)
    , m_parentField(parentField)
    , m_goodsField(goodsField)
{
    setObjectName(className.mid(1) + QStringLiteral("1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ToolBar1 = new QToolBar(this);
    aPreview = ToolBar1->addAction(QStringLiteral("Просмотр"));
    aExcel = ToolBar1->addAction(QStringLiteral("В Excel"));
    aPreview->setObjectName(QStringLiteral("aPreview"));
    aExcel->setObjectName(QStringLiteral("aExcel"));
    layout->addWidget(ToolBar1);

    auto* row = new QHBoxLayout;
    const QDateTime now = Clock::now();
    dtFrom = new QDateEdit(now.date().addDays(-1), this);
    dtTo = new QDateEdit(now.date(), this);
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo->setObjectName(QStringLiteral("dtTo"));
    BitBtn2 = new QPushButton(QStringLiteral("Обновить"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setText(QStringLiteral("Поиск"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    row->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    row->addWidget(dtFrom);
    row->addWidget(new QLabel(QStringLiteral("по"), this));
    row->addWidget(dtTo);
    row->addWidget(BitBtn2);
    row->addWidget(SpeedButton2);
    m_controls = new QHBoxLayout;
    row->addLayout(m_controls);
    row->addStretch();
    layout->addLayout(row);
    lbInfo = new QLabel(this);
    lbInfo->hide();

    dxDBTreeList1 = new TDataTree(this);
    dxDBTreeList1->setObjectName(QStringLiteral("dxDBTreeList1"));
    dxDBTreeList1->bind(ds, nodeField, parentField, goodsField);
    dxDBTreeList1->enableHeaderSort();
    dxDBTreeList1->rowImage = [goodsField](const RecordRef& r, bool) { return isNullish(r.value(goodsField)) ? 3 : 0; };
    aReVal = new QAction(QStringLiteral("Переоценить"), this);
    aReVal->setObjectName(QStringLiteral("aReVal"));
    dxDBTreeList1->addMenuActions({aReVal});
    connect(dxDBTreeList1->popupMenu(), &QMenu::aboutToShow, this, [this] {
        const QModelIndex node = dxDBTreeList1->current();
        aReVal->setEnabled(node.isValid() && !dxDBTreeList1->hasChildren(node));
    });
    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->addWidget(dxDBTreeList1);
    layout->addWidget(Splitter1, 1);

    connect(aExcel, &QAction::triggered, this, [this] { ActionGuard::run([this] { dxDBTreeList1->exportAll({}); }); });
    connect(aPreview, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            dxDBTreeList1->preview(window()->windowTitle() + QStringLiteral("\r\n") + lbInfo->text(), printLandscape());
        });
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { SpeedButton2Click(); }); });
    connect(aReVal, &QAction::triggered, this, [this] { ActionGuard::run([this] { revalue(); }); });
}

TGoodsTreeFrame::~TGoodsTreeFrame()
{
    const QString key = heightKey();
    if (!key.isEmpty() && Splitter1->count() > 1)
        SaveRegValue(qint64(Splitter1->sizes().value(0)), key, gtHeightName);
}

void TGoodsTreeFrame::addBelowTree(QWidget* below)
{
    Splitter1->addWidget(below);
    const QString key = heightKey();
    const QVariant height = key.isEmpty() ? QVariant() : LoadRegValue(key, gtHeightName);
    if (!isNullish(height))
        Splitter1->setSizes({int(height.toLongLong()), std::max(100, 600 - int(height.toLongLong()))});
}

QString TGoodsTreeFrame::heightKey() const
{
    const QWidget* host = parentWidget() ? parentWidget()->window() : nullptr;
    if (!host || host->objectName().isEmpty())
        return {};
    return QString::fromLatin1(kRegRoot) + host->objectName() + u'\\' + m_className;
}

void TGoodsTreeFrame::keepTreeLayout(const QString& key)
{
    dxDBTreeList1->keepLayout(key);
}

void TGoodsTreeFrame::setTreeDataSet(ClientDataSet* ds)
{
    m_ds = ds;
    dxDBTreeList1->bind(ds, m_nodeField, m_parentField, m_goodsField);
}

void TGoodsTreeFrame::setRevaluation(bool on)
{
    m_revaluation = on;
    aReVal->setVisible(on);
}

QVariant TGoodsTreeFrame::dateFrom() const
{
    return DayBound(dtFrom->date().startOfDay(), false);
}

QVariant TGoodsTreeFrame::dateTo() const
{
    return DayBound(dtTo->date().startOfDay(), true);
}

TreeSpot TGoodsTreeFrame::focusedSelection() const
{
    return dxDBTreeList1->spot(m_goodsField, m_nodeField);
}

void TGoodsTreeFrame::LocateNode(qint64 goods, qint64 nodeKey)
{
    dxDBTreeList1->locate({goods, nodeKey}, m_goodsField, m_nodeField);
}

void TGoodsTreeFrame::SpeedButton2Click()
{
    QPointer<TGoodsTreeFrame> self(this);
    FindGoods(window(), m_business, [self](const QVariant& goods, const QString&) {
        if (self && !isNullish(goods))
            self->LocateNode(valueAsInteger(goods), -13);
    });
}

void TGoodsTreeFrame::revalue()
{
    const QVariant goods = dxDBTreeList1->currentValue(m_goodsField);
    if (!m_revaluation || isNullish(goods) || !Catalogue().services.showReValWizard)
        return;
    Catalogue().services.showReValWizard(window(), m_warehouse, goods);
}

} // namespace qrt::client
