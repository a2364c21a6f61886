/*
 * Lets the user pick one unit of measure from a business's list and, where the measure card is
 * available, add or edit units on the way. OpenMeasureList stores the business as well as loading
 * the rows, so it has to run before the card is opened or the list reloaded. SelectMeasure wraps
 * the whole exchange: it runs the picker modally and writes to the caller's variables only after
 * an accepted choice.
 */
#include "uMeasureSelector.h"

#include "ActionGuard.h"
#include "ExecModal.h"
#include "ListFrame.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "WindowHost.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace qrt::client {

TMeasureSelector::TMeasureSelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор единицы измерения"), owner)
{
    setObjectName(QStringLiteral("MeasureSelector"));
    addGrid(&m_cds,
        {ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 160),
            ListColumn(QStringLiteral("ShortName"), QStringLiteral("Короткое наименование"), 120)});
    auto* toolBar = new QToolBar(this);
    aAdd = toolBar->addAction(QStringLiteral("Добавить"));
    aEdit = toolBar->addAction(QStringLiteral("Редактировать"));
    body()->insertWidget(0, toolBar);
    connect(aAdd, &QAction::triggered, this, [this] { ActionGuard::run([this] { editMeasure(-1); }); });
    connect(aEdit, &QAction::triggered, this, [this] {
        ActionGuard::run([this] {
            if (GetSelMeasureID() != -1)
                editMeasure(GetSelMeasureID());
        });
    });
    // The measure card is reached through a service in the catalogue; without one editMeasure has
    // nothing to call, so both actions stay disabled.
    const bool canEdit = bool(Catalogue().services.editMeasure);
    aAdd->setEnabled(canEdit);
    aEdit->setEnabled(canEdit);
}

void TMeasureSelector::editMeasure(const QVariant& measureId)
{
    QVariant id = measureId;
    if (!Catalogue().services.editMeasure(id, m_business.toInt()))
        return;
    // The list is reopened with no row to stand on, and the locate then looks for the id held
    // after the card closed.
    OpenMeasureList(QVariant(), m_business);
    m_cds.locate(QStringLiteral("id_Measure"), id, LocateCaseInsensitive);
    setChoosable(!m_cds.isEmpty());
}

void TMeasureSelector::OpenMeasureList(const QVariant& measureId, const QVariant& business)
{
    m_business = business;
    m_cds.close();
    m_cds.setSource(ServerProviders());
    m_cds.setProviderName(QStringLiteral("dsMeasureGetList"));
    m_cds.setParam(u"@id_Business", business);
    openOn(m_cds, QStringLiteral("id_Measure"), measureId);
    setChoosable(!m_cds.isEmpty());
}

int TMeasureSelector::GetSelMeasureID() const
{
    // A closed or empty list gives -1, which the edit action and SelectMeasure both treat as no
    // choice.
    return m_cds.isActive() && !m_cds.isEmpty() ? int(m_cds.asInteger(u"id_Measure")) : -1;
}

QString TMeasureSelector::GetSelMeasureName() const
{
    return m_cds.isActive() && !m_cds.isEmpty() ? m_cds.asString(u"Name") : QString();
}

bool SelectMeasure(int business, QVariant& measureId, QString& measureName)
{
    TMeasureSelector picker(WindowHost::mainWindow());
    picker.OpenMeasureList(measureId, business);
    // OK with no row selected counts as a cancel, leaving the caller's id and name as they were.
    if (ExecModal(picker) != QDialog::Accepted || picker.GetSelMeasureID() == -1)
        return false;
    measureId = picker.GetSelMeasureID();
    measureName = picker.GetSelMeasureName();
    return true;
}

} // namespace qrt::client
