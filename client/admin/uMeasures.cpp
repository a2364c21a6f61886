/*
 * Lists the units of measure of one business and edits a single unit in a card, with reads going
 * through named providers and writes through CallServer. ShowMeasures opens the list as a standing
 * window or as a modal pick that returns the chosen id and name. Adding and editing from the list
 * go through EditMeasureDetails, which loads the card, runs it in a dialog and hands back the
 * saved id so that the list can return to that row. Both functions check the same right before
 * they build any widget.
 */
#include "uMeasures.h"

#include "AdminCommon.h"
#include "BsnSelector.h"
#include "DataGrid.h"
#include "ListWindow.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uDM.h"

#include <QFormLayout>
#include <QLineEdit>

namespace qrt::client {

namespace {

const QString kMeasuresName = QStringLiteral("TMeasuresForm");
constexpr int kRightMeasures = 10;
// A null, zero or negative business is turned into this one value, which also fails the m_business
// > 0 test of aAdd.
constexpr int kNoBusiness = -333;

} // namespace

// --- the list ---------------------------------------------------------------

TMeasuresFrame::TMeasuresFrame(QWidget* parent)
    : TListFrame(parent, FilterStrip::LeftOut)
{
    setProvider(QStringLiteral("dsMeasures"), QStringLiteral("id_Measure"));
    setColumns({ListColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), 200),
        ListColumn(QStringLiteral("ShortName"), QStringLiteral("Краткое наименование"), 150)});
    addBusinessSelector(kRightMeasures);
    addNameFilter(QStringLiteral("Name"));
    StrikeOutRows(grid(), QStringLiteral("Disabled"));
    // The isActive test comes first, so isEmpty is not asked of a closed data set; OpenMeasures
    // closes it before every reopening.
    const auto hasRows = [this] { return dataSet()->isActive() && !dataSet()->isEmpty(); };
    // The id -1 asks the card for a new unit. A positive business is required because the new unit
    // is saved under it.
    addListAction(
        QStringLiteral("aAdd"), QStringLiteral("Добавить"), [this] { editMeasure(-1); },
        [this] { return !m_readOnly && m_business > 0; });
    addListAction(
        QStringLiteral("aEdit"), QStringLiteral("Редактировать"), [this] { editMeasure(currentValue(u"id_Measure")); },
        [this, hasRows] { return !m_readOnly && hasRows(); }, true);
    addListAction(
        QStringLiteral("aDelete"), QStringLiteral("Удалить"), [this] { deleteMeasure(); },
        [this, hasRows] { return !m_readOnly && hasRows(); });
    addListAction(QStringLiteral("aRefresh"), QStringLiteral("Обновить"), [this] { refreshKeepPos(); });
    connect(grid(), &DataGrid::currentRowChanged, this, [this] { updateActions(); });
}

void TMeasuresFrame::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateActions();
}

void TMeasuresFrame::OpenMeasures(const QVariant& business, const QVariant& stand)
{
    // Null, 0 and -5 all become -333, while 7 stays 7. The member is set before updateActions
    // below, since the condition of aAdd reads it.
    m_business = isNullish(business) || business.toInt() <= 0 ? kNoBusiness : business.toInt();
    dataSet()->close();
    dataSet()->setParam(u"@Id_Business", m_business);
    dataSet()->setParam(u"@Id_Base", -1);
    openOn(stand);
    updateActions();
}

// Passes no row to stand on, because the current unit need not occur in the list of another
// business.
void TMeasuresFrame::businessChosen(const QVariant& business)
{
    OpenMeasures(business);
}

void TMeasuresFrame::editMeasure(const QVariant& id)
{
    // The copy is overwritten with the saved id, so after adding, -1 becomes the id of the new
    // unit and the list moves to it. A cancelled card refreshes the list too, with the id it was
    // opened for.
    QVariant measure = id;
    if (EditMeasureDetails(measure, m_readOnly, -1, QString(), m_business))
        refreshKeepPos(measure);
    else
        refreshKeepPos(id);
}

void TMeasuresFrame::deleteMeasure()
{
    if (!AskDeleteRecord(this))
        return;
    const QVariant n;
    // The leading 2 means delete, where the card's writeToServer sends 0 to insert and 1 to
    // update. The nulls fill the positions of the field values, which a delete does not supply.
    CallServer(QStringLiteral("SetMeasureDetail"), {2, currentValue(u"id_Measure"), n, n, n, n, n, n, n});
    refreshKeepPos();
}

bool ShowMeasures(const QVariant& business, QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal)
{
    DM().CheckRight(kRightMeasures);
    // When a standing window is already there, it is brought forward and the business, id and
    // read-only arguments of this call are not applied to it.
    if (!modal && TListWindow::bringForward(kMeasuresName))
        return false;
    auto* frame = new TMeasuresFrame;
    if (!modal) {
        (new TListWindow(kMeasuresName, QStringLiteral("Единицы измерения"), frame))->showChild();
        frame->setReadOnly(readOnly);
        frame->setToolBarVisible(showToolbar);
        frame->OpenMeasures(business, id);
        return false;
    }
    TListPick dialog(QStringLiteral("Единицы измерения"), frame);
    frame->setReadOnly(readOnly);
    frame->setToolBarVisible(showToolbar);
    frame->OpenMeasures(business, id);
    // An accepted pick from an empty list still counts as no choice, since there is no row to take
    // an id from; id and name then keep the caller's values.
    if (ExecModal(dialog) != QDialog::Accepted || frame->dataSet()->isEmpty())
        return false;
    id = frame->currentValue(u"id_Measure");
    name = frame->dataSet()->asString(u"Name");
    return true;
}

// --- the card ---------------------------------------------------------------

TMeasureDetailForm::TMeasureDetailForm(QWidget* parent)
    : TCardFrame(parent)
{
    edName = new QLineEdit(this);
    edName->setMaxLength(50);
    edShortName = new QLineEdit(this);
    edShortName->setMaxLength(10);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Наименование:"), edName);
    form->addRow(QStringLiteral("Кратк. наименование:"), edShortName);
    bindField(QStringLiteral("Name"), edName).logged(QStringLiteral("наименование"));
    bindField(QStringLiteral("ShortName"), edShortName).logged(QStringLiteral("краткое наименование"));
}

void TMeasureDetailForm::LoadMeasure(const QVariant& id, int baseMeasure, const QString& baseName, int business)
{
    // These members are filled before loadRecord so that initNew finds the base unit and its name
    // in place.
    m_business = business;
    m_baseMeasure = baseMeasure;
    m_baseName = baseName;
    setRecordParam(QStringLiteral("@CallType"), 1);
    loadRecord(QStringLiteral("dsGetMeasure"), QStringLiteral("@Id"), id);
    const ClientDataSet& r = *record();
    if (!isNew() && r.isEmpty())
        throw UserError(QStringLiteral("Единица измерения не найдена"));
    // The business stored in the record wins over the opener's. Opened from business 5, a unit
    // stored with 8 is saved with 8, and one stored with Null or 0 is saved with 5.
    if (!isNew() && !r.isNull(u"id_Business") && r.asInteger(u"id_Business") != 0)
        m_business = int(r.asInteger(u"id_Business"));
}

void TMeasureDetailForm::initNew()
{
    // The hidden values of a new unit: the opener's base unit, coefficient 0,
    // not blocked, no code.
    ClientDataSet& r = *record();
    // -1 stands for "no base unit" only in memory; the record holds Null for it.
    r.setValue(u"id_BaseMeasure", m_baseMeasure == -1 ? QVariant() : QVariant(m_baseMeasure));
    r.setValue(u"BaseName", m_baseName);
    r.setValue(u"Koef", 0.0);
    r.setValue(u"Disabled", false);
    r.setValue(u"OKEI", QString());
}

// Only the full name is mandatory; the short name may stay blank.
bool TMeasureDetailForm::checkInput()
{
    return MissingFieldsCheck({{QStringLiteral("Наименование"), edName}}, Qt::red, this);
}

// The base unit, coefficient, blocked flag and code go back as loaded.
QVariant TMeasureDetailForm::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant id = isNew() ? QVariant(-1) : recordId();
    const QVariant answer = CallServer(QStringLiteral("SetMeasureDetail"),
        {isNew() ? 0 : 1, id, r.value(u"Name"), r.value(u"ShortName"), r.value(u"id_BaseMeasure"), m_business,
            r.asFloat(u"Koef"), r.asBoolean(u"Disabled"), r.isNull(u"OKEI") ? QVariant(QString()) : r.value(u"OKEI")});
    // An insert answers with the new id, while an update goes on with the id it already has.
    const QVariant saved = isNew() ? answer : id;
    // A Null answer converts to 0 and so counts as a failure too. Throwing here keeps
    // SetMeasureBusiness from running for a unit that has no id.
    if (saved.toInt() <= 0)
        throw UserError(QStringLiteral("Сервер не сохранил единицу измерения"));
    // The businesses are sent as a comma-terminated list, so business 5 goes as "5,".
    CallServer(QStringLiteral("SetMeasureBusiness"), {saved, QString::number(m_business) + QLatin1Char(',')});
    return saved;
}

// id is both input and result: -1 asks for a new unit, and the saved id replaces it only when the
// dialog is accepted.
bool EditMeasureDetails(QVariant& id, bool readOnly, int baseMeasure, const QString& baseName, int business)
{
    DM().CheckRight(kRightMeasures);
    auto* card = new TMeasureDetailForm;
    TCardDialog dialog(card, AdminDialogOwner());
    dialog.setWindowTitle(id.toInt() == -1 ? QStringLiteral("Добавление новой единицы измерения")
                                           : QStringLiteral("Редактирование единицы измерения"));
    card->LoadMeasure(id, baseMeasure, baseName, business);
    // Set after the card is loaded and before the dialog runs; a read-only caller can still view
    // the unit but not confirm it.
    dialog.okButton()->setEnabled(!readOnly);
    if (!dialog.run())
        return false;
    id = card->recordId();
    return true;
}

} // namespace qrt::client
