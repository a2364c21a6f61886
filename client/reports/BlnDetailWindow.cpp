/*
 * Provides the common window for detail figures: a business selector above, the data grid in the
 * middle and a total below. The button and a newly chosen business both lead to Reread(), run
 * under ActionGuard. takeData() has to come before restorePlace(), because the key for the
 * window's saved place is built from the flags in m_data. busyLoad() wraps a load, and showTotal()
 * sums what the grid's data set then holds.
 */
#include "BlnDetailWindow.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "UserError.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString switchText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TBlnDetailWindow::TBlnDetailWindow(const QString& name, const QString& caption)
    : QWidget(nullptr)
    , m_name(name)
{
    setObjectName(name);
    // The window deletes itself on closing, so it must be created with new, and pointers to it end
    // with the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    setWindowTitle(caption);
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    m_controls = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    m_controls->addWidget(fBsnSelector1);
    Button1 = new QPushButton(QStringLiteral("Перечитать"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    layout->addLayout(m_controls);
    fArcLite1 = NewArcLite(this);
    fArcLite1->toolBar2()->setVisible(true);
    layout->addWidget(fArcLite1, 1);
    auto* bottom = new QHBoxLayout;
    lbSum = new QLabel(QStringLiteral("Итого:"), this);
    bottom->addWidget(lbSum);
    edSum = new QLineEdit(this);
    edSum->setObjectName(QStringLiteral("edSum"));
    edSum->setReadOnly(true);
    bottom->addWidget(edSum);
    bottom->addStretch(1);
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Reread(); }); });
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this, [this] { ActionGuard::run([this] { Reread(); }); });
}

TBlnDetailWindow::~TBlnDetailWindow()
{
    // Saved only if restorePlace() ran; otherwise a window that never took up its stored place
    // would overwrite it.
    if (m_placed)
        SaveFormPos(this, placeKey());
}

QString TBlnDetailWindow::placeKey() const
{
    if (!m_placeKey.isEmpty())
        return m_placeKey;
    // Each combination of flags keeps its own place: with isUp alone the name is followed by
    // "000100". Reordering the flags would detach places already stored.
    return QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\") + m_name + switchText(m_data.isRawZ)
        + switchText(m_data.isNotRawZ) + switchText(m_data.isCRN) + switchText(m_data.isUp) + switchText(m_data.isDown)
        + switchText(m_data.isInFromManuf);
}

void TBlnDetailWindow::restorePlace()
{
    LoadFormPos(this, placeKey());
    m_placed = true;
}

void TBlnDetailWindow::takeData(const TBlnDetailData& data)
{
    // Done before m_data is replaced, so that if this call throws, the window still describes its
    // old figures.
    fArcLite1->LoadExtDataColumns(data.id_business);
    m_data = data;
    if (fBsnSelector1->GetBsnID() != data.id_business)
        fBsnSelector1->SetBsnID(data.id_business);
}

// The first flag that is set decides. isInFromManuf is tested before isDown, so with both set the
// caption is "Приход с производства"; with no flag it is empty.
QString TBlnDetailWindow::figureCaption(const TBlnDetailData& d)
{
    if (d.isRawZ)
        return QStringLiteral("Сырьевые затраты");
    if (d.isNotRawZ)
        return QStringLiteral("Несырьевые затраты");
    if (d.isCRN)
        return QStringLiteral("Курсовые изменения");
    if (d.isUp)
        return QStringLiteral("Прибыль");
    if (d.isInFromManuf)
        return QStringLiteral("Приход с производства");
    if (d.isDown)
        return QStringLiteral("Убыток");
    return {};
}

QVariant TBlnDetailWindow::selectedBusiness() const
{
    const QVariant id = fBsnSelector1->GetBsnID();
    // No selection is passed on as -1 rather than as a null value.
    return isNullish(id) ? QVariant(-1) : id;
}

void TBlnDetailWindow::showTotal(const QString& format, bool dropBlanks)
{
    ClientDataSet* ds = fArcLite1->dataSet();
    // Kopecks added exactly, never floats.
    Int128 kopecks = 0;
    // Each row is rounded to two decimals before adding: 0.1 and 0.2 give 10 + 20 = 30 units,
    // shown as 0.30. A closed data set or a missing field gives a total of zero.
    if (ds->isActive() && ds->hasField(u"WorkSum"))
        for (int r = 0; r < ds->recordCount(); ++r)
            kopecks += Decimal::fromDouble(valueAsFloat(ds->recordAt(r).value(u"WorkSum")), 2).units();
    QString text = formatNumber(format, Decimal(kopecks, 2));
    // Removes ordinary and no-break spaces, so a grouped "1 234" becomes "1234".
    if (dropBlanks)
        text.remove(u' ').remove(QChar(0xA0));
    edSum->setText(text);
}

void TBlnDetailWindow::busyLoad(const std::function<void()>& load)
{
    WaitCursor wait;
    fArcLite1->grid()->setUpdatesEnabled(false);
    // The guard turns repainting back on even when load() throws; without it the grid would stay
    // frozen.
    const auto restore = qScopeGuard([this] { fArcLite1->grid()->setUpdatesEnabled(true); });
    load();
}

} // namespace qrt::client
