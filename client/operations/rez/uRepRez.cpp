/*
 * Builds a top-level window with a read-only goods name above a reservation list and fills both
 * for one pair of goods and warehouse. ShowRepRez creates the window, lets Initialize read the
 * server data and only then shows it, so a failed read puts nothing on screen. The saved position
 * is applied at the first show and written back at each close.
 */
#include "uRepRez.h"

#include "ClientDataSet.h"
#include "OperRecords.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "frRepRez.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace qrt::client {

namespace {

const QString kPositionKey = QString::fromLatin1(kRegRoot) + QStringLiteral("TRepRez");

} // namespace

TRepRez::TRepRez()
    : QWidget(nullptr)
{
    setWindowFlag(Qt::Window);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TRepRez"));
    setWindowTitle(QStringLiteral("Резервы товара"));
    edGoods = new QLineEdit(this);
    edGoods->setObjectName(QStringLiteral("edGoods"));
    edGoods->setReadOnly(true);
    fRepRez1 = new TfRepRez(this);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Товар"), edGoods);
    layout->addLayout(top);
    layout->addWidget(fRepRez1, 1);
}

void TRepRez::Initialize(const QVariant& goods, const QVariant& warehouse)
{
    ClientDataSet cdsGoodsProp;
    cdsGoodsProp.setSource(ServerProviders());
    cdsGoodsProp.setProviderName(QStringLiteral("dsGoodsProp"));
    cdsGoodsProp.setParam(u"@id_Goods", goods);
    cdsGoodsProp.open();
    const QString name = cdsGoodsProp.isEmpty() ? QString() : cdsGoodsProp.asString(u"Name");
    edGoods->setText(name);
    setWindowTitle(QStringLiteral("Резерв товара ") + name);
    TParamz201 filter;
    InitParamz201(filter);
    filter.id_Goods = goods;
    filter.id_Warehouse = warehouse;
    filter.HasDept = true;
    fRepRez1->RefreshRez(filter);
}

void TRepRez::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window that is hidden and shown again gets another show event; the flag keeps it where the
    // user has moved it since.
    if (!m_positioned)
        LoadFormPos(this, kPositionKey);
    m_positioned = true;
}

void TRepRez::closeEvent(QCloseEvent* event)
{
    SaveFormPos(this, kPositionKey);
    event->accept();
}

void ShowRepRez(const QVariant& goods, const QVariant& warehouse)
{
    auto window = std::make_unique<TRepRez>();
    try {
        window->Initialize(goods, warehouse);
    } catch (...) {
        return;
    }
    // WA_DeleteOnClose frees the window from here on, so the unique_ptr must let go; until this
    // line an exception destroys it.
    window.release()->show();
}

} // namespace qrt::client
