/*
 * Shows the operations behind a cost figure in a window of its own. ShowInvDet creates the window,
 * shows it and calls load, which prepares the grid columns before it opens the data set with the
 * order, unit and mode. The window frees itself on closing, except when load fails: then
 * ShowInvDet deletes it.
 */
#include "uInvDet.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "JournalBalances.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "UserError.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kDetKey = QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\TInvDet");

// The footer sums the same field in the same two-decimal format as the cells.
GridColumn sumColumn(const char* field, const char* title)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = QString::fromUtf8(title);
    c.displayFormat = QStringLiteral("0.00");
    c.footers = {FooterCell::aggregate(FooterKind::Sum, c.field, QStringLiteral("0.00"))};
    return c;
}

} // namespace

TInvDet::TInvDet()
    : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("TInvDet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Детализация себестоимости"));
    resize(900, 500);
    fArcLite = NewArcLite(this);
    cdsDet = new ClientDataSet(this);
    cdsDet->setSource(ServerProviders());
    cdsDet->setProviderName(QStringLiteral("dsInvWare"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btClose"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fArcLite, 1);
    layout->addLayout(bottom);
    LoadFormPos(this, kDetKey);
}

TInvDet::~TInvDet()
{
    // Runs on closing and also after a failed load, so the position is stored either way.
    SaveFormPos(this, kDetKey);
}

void TInvDet::load(int orderId, int unit, int business)
{
    fArcLite->LoadExtDataColumns(business);
    fArcLite->toolBar2()->setVisible(true);
    WaitCursor wait;
    fArcLite->setDataSet(cdsDet);
    DataGrid* grid = fArcLite->grid();
    // Taken after the frame has loaded its columns, since the list is extended and set back whole.
    QList<GridColumn> columns = grid->model()->columns();
    columns.prepend(sumColumn("SummOper126", "Сумма для расчета"));
    // Prepended last, so the quantity stands before the sum.
    columns.prepend(sumColumn("AmountOper126", "Кол-во для расчета"));
    grid->setColumns(columns);
    grid->setFooterVisible(true);
    cdsDet->close();
    cdsDet->setParam(u"@id_Project", qAbs(orderId));
    cdsDet->setParam(u"@PrjNum", QVariant());
    // Unit 7 sends 7 with mode 126, unit 0 sends Null with 126, and -1 sends Null with -126.
    cdsDet->setParam(u"@id_Manufact", unit > 0 ? QVariant(unit) : QVariant());
    cdsDet->setParam(u"@Mode", unit >= 0 ? 126 : -126);
    cdsDet->open();
}

void ShowInvDet(int orderId, int unit, const QString& caption, int business)
{
    if (orderId < 1)
        throw UserError(QStringLiteral("Детализация доступна после сохранения заказа"));
    auto* w = new TInvDet;
    if (!caption.isEmpty())
        w->setWindowTitle(caption);
    w->show();
    try {
        w->load(orderId, unit, business);
    } catch (const std::exception& e) {
        // The text is copied before the window goes, and a new error carries it to the caller.
        const QString text = ActionGuard::errorText(e);
        delete w;
        throw UserError(text);
    }
}

} // namespace qrt::client
