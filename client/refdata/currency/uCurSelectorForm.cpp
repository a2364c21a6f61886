#include "uCurSelectorForm.h"

#include "DataGrid.h"
#include "ListFrame.h"
#include "WindowHost.h"
#include "uDM.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

std::function<int(TCurSelectorForm&)> g_execHook;

QString ratePerUnitText(const RecordRef& r, int)
{
    const qint64 units = r.asInteger(u"Value");
    return units == 0 ? QString() : formatNumber(QStringLiteral("0.##"), r.asFloat(u"Rate") / double(units));
}

} // namespace

TCurSelectorForm::TCurSelectorForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CurSelectorForm"));
    setWindowTitle(QStringLiteral("Выбор валюты"));
    m_grid = new DataGrid(this);
    m_grid->setReadOnly(true);
    m_grid->setMultiSelect(false);
    GridColumn rate = ListColumn(QStringLiteral("Rate"), QStringLiteral("Курс"));
    rate.text = ratePerUnitText;
    m_grid->setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование")),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое наименование")),
        ListColumn(QStringLiteral("ISOCode"), QStringLiteral("ISO-код")),
        ListColumn(QStringLiteral("NumberCode"), QStringLiteral("Код"), 39), rate});
    m_grid->setDataSet(&m_cds);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    m_clear = buttons->addButton(QStringLiteral("Очистить"), QDialogButtonBox::ResetRole);
    m_ok->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_clear, &QPushButton::clicked, this, [this] { done(Cleared); });
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (m_ok->isEnabled())
            accept();
    });
    connect(&m_cds, &ClientDataSet::dataSetChanged, this, [this] { m_ok->setEnabled(!m_cds.isEmpty()); });
}

void TCurSelectorForm::Load(const QVariant& business, const QVariant& currencyId)
{
    m_cds.setSource(&DM().caSource());
    m_cds.setProviderName(QStringLiteral("dsCur2"));
    m_cds.setParam(u"@FastAccess", QVariant());
    m_cds.setParam(u"@AvForPay", true);
    m_cds.setParam(u"@id_Bsn", business);
    m_cds.open();
    if (!isNullish(currencyId))
        m_cds.locate(QStringLiteral("Id_Currency"), currencyId);
    m_ok->setEnabled(!m_cds.isEmpty());
}

int TCurSelectorForm::run()
{
    return g_execHook ? g_execHook(*this) : exec();
}

void TCurSelectorForm::setExecHook(std::function<int(TCurSelectorForm&)> hook)
{
    g_execHook = std::move(hook);
}

bool SelectCurrency(QVariant& currencyId, QVariant& currencyName, bool shortNames, const QVariant& business)
{
    TCurSelectorForm picker(WindowHost::mainWindow());
    picker.Load(business, currencyId);
    if (picker.run() != QDialog::Accepted || picker.dataSet()->isEmpty())
        return false;
    currencyId = picker.dataSet()->value(u"Id_Currency");
    currencyName = picker.dataSet()->asString(shortNames ? u"ShortName" : u"Name").trimmed();
    return true;
}

} // namespace qrt::client
