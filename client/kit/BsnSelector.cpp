/*
 * Lets the user pick a business, either in a modal list or through a small frame that shows the
 * current name with a button. SelectBusiness() fills the list from the provider and hands back an
 * id and a name; the frame calls it on a click, keeps the result and emits businessChosen. Both
 * get their data from one shared BusinessSource, which is the data module unless
 * SetBusinessSource() has put another in its place. The frame also keeps a saved option to start
 * from the archive's business.
 */
#include "BsnSelector.h"

#include "ActionGuard.h"
#include "DataGrid.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "RegistrySettings.h"
#include "WindowCatalogue.h"
#include "uDM.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// The data module as the source when no other is set.
class DataModuleBusinesses : public BusinessSource {
public:
    QList<TBsnObj> userBusinesses() override { return DM().bsnList(); }
    QString businessName(const QVariant& id) override { return DM().GetBsnName(id); }
    QVariant archiveBusinessId() override { return Catalogue().archiveBusiness(); }
    ProviderSource* providerSource() override { return &DM().caSource(); }
    QVariant userId() override { return DM().id_User; }
};

// Not owned: whoever sets it must keep the object alive until it is replaced or reset to null.
BusinessSource* g_source = nullptr;

GridColumn column(const QString& field, const QString& title, int width)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}
const QString kOptionName = QStringLiteral("FGetID_BsnFromArc");

// A source that was set wins. The data module is offered only while its instance exists, so
// callers must expect nullptr; requireSource() turns that into a UserError.
BusinessSource* currentSource()
{
    if (g_source)
        return g_source;
    static DataModuleBusinesses dataModule;
    return TDM::instance() ? &dataModule : nullptr;
}

BusinessSource& requireSource()
{
    BusinessSource* source = currentSource();
    if (!source)
        throw UserError(QStringLiteral("Нет соединения с сервером приложений"));
    return *source;
}

} // namespace

void SetBusinessSource(BusinessSource* source)
{
    g_source = source;
}

BusinessSource* GetBusinessSource()
{
    return currentSource();
}

// ---- the choice window ------------------------------------------------------------------

TBsnSelector::TBsnSelector(QWidget* owner, bool allowDetach)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Выберите бизнес"));
    m_grid = new DataGrid(this);
    m_grid->setMultiSelect(false);
    m_grid->setTitleButtons(true);
    m_grid->setDataSet(&m_cds);
    m_grid->setColumns({column(QStringLiteral("id_business"), QStringLiteral("Код"), 60),
        column(QStringLiteral("Name"), QStringLiteral("Название"), 250)});
    const OkCancelBox buttons = MakeOkCancelBox(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    m_detach = buttons.box->addButton(QStringLiteral("Отцепить"), QDialogButtonBox::ResetRole);
    m_detach->setVisible(allowDetach);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(buttons.box);
    resize(360, 400);

    // Detaching closes the window with a result code of its own, which SelectBusiness() reports as
    // success with a null id and an empty name.
    connect(m_detach, &QPushButton::clicked, this, [this] { done(Detached); });
    // Activating a row goes through the OK button, so it obeys the same enabled state as a click.
    connect(m_grid, &DataGrid::rowActivated, this, [this] {
        if (m_ok->isEnabled())
            m_ok->click();
    });
    connect(&m_cds, &ClientDataSet::dataSetChanged, this, [this] { updateOk(); });
    connect(&m_cds, &ClientDataSet::activeChanged, this, [this] { updateOk(); });
    updateOk();
}

TBsnSelector::~TBsnSelector() = default;

int TBsnSelector::run()
{
    updateOk();
    return ExecModal(*this);
}

void TBsnSelector::updateOk()
{
    m_ok->setEnabled(m_cds.isActive() && !m_cds.isEmpty());
}

// id and name are both input and output: they change only when true is returned, so a cancelled
// choice leaves the caller's values alone. Callers that allow detaching must accept a null id
// together with true. Throws UserError when there is no source.
bool SelectBusiness(QVariant& id, QString& name, const QVariant& uid, QObject* owner, bool allowDetach, bool takeSingle)
{
    BusinessSource& source = requireSource();
    QWidget* ownerWidget = qobject_cast<QWidget*>(owner);
    TBsnSelector dlg(ownerWidget, allowDetach);
    ClientDataSet& cds = *dlg.dataSet();
    cds.setSource(source.providerSource());
    cds.setProviderName(QStringLiteral("dsBsnByFunc"));
    cds.setParam(QStringLiteral("@UID"), isNullish(uid) ? nullValue() : uid);
    cds.setParam(QStringLiteral("@id_User"), source.userId());
    cds.open();
    // Puts the cursor on the caller's current business, so the window opens with it selected.
    if (!isNullish(id))
        cds.locate(QStringLiteral("id_business"), id);

    // With takeSingle, exactly one record is taken without showing the window; none, or two and
    // more, still bring it up.
    if (takeSingle && cds.recordCount() == 1) {
        id = cds.value(u"id_business");
        name = cds.asString(u"Name");
        return true;
    }
    const int result = dlg.run();
    if (result == QDialog::Accepted && !cds.isEmpty()) {
        id = cds.value(u"id_business");
        name = cds.asString(u"Name");
        return true;
    }
    if (result == TBsnSelector::Detached) {
        id = nullValue();
        name.clear();
        return true;
    }
    return false;
}

// ---- the frame ------------------------------------------------------------------------

TfBsnSelector::TfBsnSelector(QWidget* parent)
    : QWidget(parent)
{
    Label1 = new QLabel(QStringLiteral("Бизнес:"), this);
    edName = new QLineEdit(this);
    edName->setReadOnly(true);
    Button1 = new QToolButton(this);
    Button1->setText(QStringLiteral("..."));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Label1);
    layout->addWidget(edName, 1);
    layout->addWidget(Button1);

    popupMenu = new QMenu(this);
    miGetID_BsnFromArc
        = popupMenu->addAction(QStringLiteral("Автоматически выбирать бизнес открытый в архиве операций"));
    miGetID_BsnFromArc->setCheckable(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& p) { popupMenu->popup(mapToGlobal(p)); });
    connect(miGetID_BsnFromArc, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { miGetID_BsnFromArcClick(); }); });
    connect(Button1, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });

    // -1 stands until something is chosen. The single-business check comes after loadOption(), so
    // a user's only business replaces one taken from the archive. Errors are swallowed so that a
    // failing source doesn't prevent the frame from being built.
    BsnID = -1;
    UID = nullValue();
    loadOption();
    if (BusinessSource* source = currentSource()) {
        try {
            const QList<TBsnObj> list = source->userBusinesses();
            if (list.size() == 1)
                SetBsnID(list.first().ID);
        } catch (...) {
        }
    }
}

TfBsnSelector::~TfBsnSelector()
{
    // The key was taken while the owner form was whole: its class is gone here.
    if (!m_key.isEmpty()) {
        // An exception must not leave a destructor, so a failed save is dropped. This is the only
        // place where the option is written.
        try {
            SaveRegValue(GetID_BsnFromArc, m_key, kOptionName);
        } catch (...) {
        }
    }
}

// Called from the constructor and again from showEvent() until a key is available. The flag is set
// before the read, so a failed read isn't repeated and the option keeps its default.
void TfBsnSelector::loadOption()
{
    if (m_optionLoaded)
        return;
    m_key = CtrlValueKey(this);
    if (m_key.isEmpty())
        return;
    m_optionLoaded = true;
    try {
        const QVariant v = LoadRegValue(m_key, kOptionName);
        if (!isNullish(v)) {
            GetID_BsnFromArc = v.toBool();
            miGetID_BsnFromArc->setChecked(GetID_BsnFromArc);
        }
    } catch (...) {
    }
    if (BusinessSource* source = GetID_BsnFromArc ? currentSource() : nullptr) {
        try {
            SetBsnID(source->archiveBusinessId());
        } catch (...) {
        }
    }
}

void TfBsnSelector::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A frame created before it had its owner form reads its option now.
    if (!m_optionLoaded)
        loadOption();
}

// Callers see -1 instead of null when no business is chosen, also after detaching.
QVariant TfBsnSelector::GetBsnID() const
{
    return isNullish(BsnID) ? QVariant(-1) : BsnID;
}

QString TfBsnSelector::GetBsnName() const
{
    return edName->text();
}

// Shows the name that the source gives for the id. An id without a name isn't kept: if 7 yields an
// empty name, BsnID becomes null and GetBsnID() returns -1. businessChosen isn't emitted here,
// only after a choice by the user.
void TfBsnSelector::SetBsnID(const QVariant& id)
{
    try {
        BsnID = isNullish(id) ? nullValue() : id;
        QString name;
        BusinessSource* source = currentSource();
        if (!isNullish(BsnID) && source)
            name = source->businessName(BsnID);
        edName->setText(name);
        if (name.isEmpty())
            BsnID = nullValue();
    } catch (...) {
    }
}

void TfBsnSelector::Button1Click()
{
    // Works on copies, so cancelling changes neither the id nor the shown name. takeSingle is
    // false, so the click opens the window even for a single business.
    QVariant id = BsnID;
    QString name = edName->text();
    if (!SelectBusiness(id, name, UID, parent() ? parent() : this, AllowDetach, false))
        return;
    // Stored directly rather than through SetBsnID(), as the name has already come with the id.
    BsnID = id;
    edName->setText(name);
    emit businessChosen(GetBsnID());
}

void TfBsnSelector::miGetID_BsnFromArcClick()
{
    // The field decides and the menu's check mark follows it. setChecked() doesn't emit triggered,
    // so this handler isn't entered again. The new value takes effect on the business only when a
    // frame next loads the option.
    GetID_BsnFromArc = !GetID_BsnFromArc;
    miGetID_BsnFromArc->setChecked(GetID_BsnFromArc);
}

} // namespace qrt::client
