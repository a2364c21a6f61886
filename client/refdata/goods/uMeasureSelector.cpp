#include "uMeasureSelector.h"

#include "DataGrid.h"
#include "ListFrame.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

std::function<int(TMeasureSelector&)> g_execHook;

} // namespace

TMeasureSelector::TMeasureSelector(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("MeasureSelector"));
    setWindowTitle(QStringLiteral("Выбор единицы измерения"));
    m_grid = new DataGrid(this);
    m_grid->setReadOnly(true);
    m_grid->setMultiSelect(false);
    m_grid->setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 160),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое наименование"), 120)});
    m_grid->setDataSet(&m_cds);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (m_ok->isEnabled())
            accept();
    });
    connect(&m_cds, &ClientDataSet::dataSetChanged, this, [this] { m_ok->setEnabled(!m_cds.isEmpty()); });
}

void TMeasureSelector::OpenMeasureList(const QVariant& measureId, const QVariant& business)
{
    m_cds.close();
    m_cds.setSource(&DM().caSource());
    m_cds.setProviderName(QStringLiteral("dsMeasureGetList"));
    m_cds.setParam(u"@id_Business", business);
    m_cds.open();
    if (!isNullish(measureId))
        m_cds.locate(QStringLiteral("id_Measure"), measureId);
    m_ok->setEnabled(!m_cds.isEmpty());
}

int TMeasureSelector::GetSelMeasureID() const
{
    return m_cds.isActive() && !m_cds.isEmpty() ? int(m_cds.asInteger(u"id_Measure")) : -1;
}

QString TMeasureSelector::GetSelMeasureName() const
{
    return m_cds.isActive() && !m_cds.isEmpty() ? m_cds.asString(u"Name") : QString();
}

int TMeasureSelector::run()
{
    return g_execHook ? g_execHook(*this) : exec();
}

void TMeasureSelector::setExecHook(std::function<int(TMeasureSelector&)> hook)
{
    g_execHook = std::move(hook);
}

bool SelectMeasure(int business, QVariant& measureId, QString& measureName)
{
    TMeasureSelector picker(WindowHost::mainWindow());
    picker.OpenMeasureList(measureId, business);
    if (picker.run() != QDialog::Accepted || picker.GetSelMeasureID() == -1)
        return false;
    measureId = picker.GetSelMeasureID();
    measureName = picker.GetSelMeasureName();
    return true;
}

} // namespace qrt::client
