/*
 * Puts a filter bar above the reservation list and, on request, a journal of the current
 * reservation's operations below it. The pick and clear buttons store ids in members, filter
 * gathers them with the dates and ticks, and aXXXRExecute passes the result to the list. The
 * list's refresh comes back to aXXXRExecute, so it follows the filter as it stands then, and each
 * cursor move leads to ShowChildOpers. ShowArc201 opens the window and loads it before showing it,
 * while the constructor and destructor restore and store the layout and ticks.
 */
#include "uArc201.h"

#include "frRepRez.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "Clock.h"
#include "ListWindow.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "WindowHost.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// Also part of the settings path and the name by which an open window is found, so another value
// would leave the stored settings behind.
const char kWindowName[] = "TArc201";
TArc201* s_arc201 = nullptr;

// "..." and "X" after a read-only edit.
QLineEdit* addObjectEdit(QHBoxLayout* row, QWidget* owner, std::function<void()> pick, std::function<void()> clear)
{
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    row->addWidget(edit, 1);
    auto* dots = new QPushButton(QStringLiteral("..."), owner);
    auto* cross = new QPushButton(QStringLiteral("X"), owner);
    for (QPushButton* b : {dots, cross}) {
        b->setFixedWidth(24);
        row->addWidget(b);
    }
    // The owner is the connection's context, so the copied callbacks are not run once it is
    // destroyed.
    QObject::connect(dots, &QPushButton::clicked, owner, [pick] { ActionGuard::run(pick); });
    QObject::connect(cross, &QPushButton::clicked, owner, [clear] { ActionGuard::run(clear); });
    return edit;
}

} // namespace

TArc201::TArc201(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QString::fromLatin1(kWindowName));

    auto* top = new QHBoxLayout;
    fBsnSelector1 = new TfBsnSelector(this);
    fBsnSelector1->AllowDetach = false;
    fBsnSelector1->SetUID(Right::ViewOperations);
    top->addWidget(fBsnSelector1);
    top->addWidget(new QLabel(QStringLiteral("Дата с"), this));
    // The default period reaches from ten days ago to today: opened on the 15th, it starts on the
    // 5th.
    dtFrom = new QDateEdit(Clock::today().addDays(-10), this);
    dtFrom->setCalendarPopup(true);
    top->addWidget(dtFrom);
    top->addWidget(new QLabel(QStringLiteral("по"), this));
    dtTo = new QDateEdit(Clock::today(), this);
    dtTo->setCalendarPopup(true);
    top->addWidget(dtTo);
    pmOperFilter = new QMenu(this);
    miNoDept = pmOperFilter->addAction(QStringLiteral("Полностью отгруженные"));
    miNoDept->setObjectName(QStringLiteral("miNoDept"));
    miDept = pmOperFilter->addAction(QStringLiteral("Недоотгруденные"));
    miDept->setObjectName(QStringLiteral("miDept"));
    for (QAction* item : {miNoDept, miDept}) {
        item->setCheckable(true);
        item->setChecked(true);
        // triggered comes from the user's click and not from setChecked, which is why loadSettings
        // calls miDeptClick itself.
        connect(item, &QAction::triggered, this, [this, item] { miDeptClick(item); });
    }
    btnOperFilter = new QToolButton(this);
    btnOperFilter->setText(QStringLiteral("Тип операций"));
    btnOperFilter->setMenu(pmOperFilter);
    btnOperFilter->setPopupMode(QToolButton::InstantPopup);
    top->addWidget(btnOperFilter);
    cbShowOper = new QCheckBox(QStringLiteral("Показывать операции"), this);
    connect(cbShowOper, &QCheckBox::clicked, this, [this] { ActionGuard::run([this] { cbShowOperClick(); }); });
    top->addWidget(cbShowOper);
    top->addStretch();

    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("Склад:"), this));
    edWH = addObjectEdit(
        second, this, [this] { pickWarehouse(); }, [this] { setWarehouse({}, {}); });
    cbType = new QComboBox(this);
    cbType->addItems({QStringLiteral("Представитель"), QStringLiteral("Контрагент")});
    second->addWidget(cbType);
    edCA = addObjectEdit(
        second, this, [this] { pickCounterparty(); }, [this] { setCounterpartyOrRepr(ObjKind::None, {}, {}); });
    second->addWidget(new QLabel(QStringLiteral("Товар:"), this));
    edGoods = addObjectEdit(
        second, this, [this] { pickGoods(); }, [this] { setGoods({}, {}); });

    fRepRez1 = new TfRepRez(this);
    fRepRez1->setSendedTitle(QStringLiteral("Кол-во|Отгружено"));
    // Without this the list would repeat its last parameters and miss filter changes made since.
    fRepRez1->FOnRefresh = [this] { aXXXRExecute(); };
    // Keeps the journal on the reservation under the cursor.
    connect(fRepRez1->dataSet(), &ClientDataSet::cursorMoved, this,
        [this] { ActionGuard::run([this] { ShowChildOpers(); }); });
    GroupBox1 = new QGroupBox(QStringLiteral("Операции по резервированию"), this);
    new QVBoxLayout(GroupBox1);
    GroupBox1->hide();
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->addWidget(fRepRez1);
    m_splitter->addWidget(GroupBox1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addWidget(m_splitter, 1);
    s_arc201 = this;
    // Comes last because it touches the ticks, the splitter and the group box, which must all
    // exist by then.
    loadSettings();
}

TArc201::~TArc201()
{
    // The child widgets still exist at this point, so their state can be read. The guard keeps a
    // failed write from throwing out of the destructor.
    ActionGuard::run([this] { saveSettings(); });
    // A newer window may have taken the pointer, and its entry must not be cleared.
    if (s_arc201 == this)
        s_arc201 = nullptr;
}

TArc201* TArc201::instance()
{
    return s_arc201;
}

QString TArc201::settingsKey() const
{
    return QString::fromLatin1(kRegRoot) + QString::fromLatin1(kWindowName) + QStringLiteral("\\pmOperFilter");
}

// Without a stored key the constructor's defaults stay, and a value missing from the key leaves
// just its own control alone.
void TArc201::loadSettings()
{
    RegKey key(settingsKey());
    if (!key.exists())
        return;
    if (key.hasValue(QStringLiteral("cbShowOperChecked")))
        cbShowOper->setChecked(key.value(QStringLiteral("cbShowOperChecked")).toInt() != 0);
    // setChecked does not emit clicked, so the journal is embedded and the box shown or hidden by
    // this direct call.
    cbShowOperClick();
    // The list keeps at least 100: with a height of 600 and a stored 200 the sizes are 400 and
    // 200, with a height of 250 they are 100 and 200.
    if (key.hasValue(QStringLiteral("GroupBox1Height")))
        m_splitter->setSizes({std::max(height() - key.value(QStringLiteral("GroupBox1Height")).toInt(), 100),
            key.value(QStringLiteral("GroupBox1Height")).toInt()});
    for (QAction* item : {miNoDept, miDept})
        if (key.hasValue(item->objectName()))
            item->setChecked(key.value(item->objectName()).toInt() != 0);
    miDeptClick(nullptr);
}

void TArc201::saveSettings() const
{
    RegKey key(settingsKey());
    key.setInteger(QStringLiteral("cbShowOperChecked"), cbShowOper->isChecked() ? 1 : 0);
    key.setInteger(QStringLiteral("GroupBox1Height"), GroupBox1->height());
    for (QAction* item : {miNoDept, miDept})
        key.setInteger(item->objectName(), item->isChecked() ? 1 : 0);
}

// An unchosen business is passed as -1, and cleared objects as Null. With both ticks set, HasDept
// keeps the value from InitParamz201; with neither set it becomes false, the same as "Полностью
// отгруженные" alone.
TParamz201 TArc201::filter() const
{
    TParamz201 p;
    InitParamz201(p);
    const QVariant business = fBsnSelector1->GetBsnID();
    p.id_business = isNullish(business) ? QVariant(-1) : business;
    p.id_Goods = m_goods;
    p.id_Warehouse = m_warehouse;
    p.id_ContrAgent = m_contrAgent;
    p.id_Repr = m_repr;
    p.DateFrom = QDateTime(dtFrom->date(), QTime(0, 0));
    // The end of the day is used so that operations entered during the last day are included.
    p.DateTo = QDateTime(dtTo->date(), QTime(23, 59, 59, 999));
    // Both ticked: all; "Недоотгруденные" alone: still to ship; without it: fully shipped.
    if (!(miDept->isChecked() && miNoDept->isChecked()))
        p.HasDept = miDept->isChecked();
    return p;
}

// The journal is first set to -1, the value for no reservation, so it does not keep the old row's
// operations during the read. Afterwards it is given the row that is current in the new result.
void TArc201::aXXXRExecute()
{
    if (childJournal.showChildren)
        childJournal.showChildren(-1);
    fRepRez1->RefreshRez(filter());
    ShowChildOpers();
}

// The id is read before the reload, which ends on the first row. On a first load there is no id,
// toInt gives 0 and the first row stays current.
void TArc201::loadKeepingPosition()
{
    const QVariant id = fRepRez1->currentValue(u"id_Oper");
    aXXXRExecute();
    if (id.toInt() > 0)
        fRepRez1->dataSet()->locate(QStringLiteral("id_Oper"), id);
}

// Only colours the button red as a sign that a tick is missing; the list changes at the next
// refresh. The argument is not used, so a null pointer is fine.
void TArc201::miDeptClick(QAction*)
{
    const bool allTicked = miNoDept->isChecked() && miDept->isChecked();
    QPalette palette = btnOperFilter->palette();
    palette.setColor(QPalette::ButtonText, allTicked ? QColor() : QColor(Qt::red));
    if (allTicked)
        palette = QPalette();
    btnOperFilter->setPalette(palette);
}

void TArc201::setShowOperations(bool on)
{
    cbShowOper->setChecked(on);
    // Needed because setChecked alone does not emit clicked.
    cbShowOperClick();
}

// The journal is embedded at the first tick and then kept, so later clicks only show or hide it.
// If the catalogue offers no journal, the method leaves before the box is shown.
void TArc201::cbShowOperClick()
{
    if (cbShowOper->isChecked() && !childJournal.frame) {
        const auto& embed = Catalogue().services.embedJournal;
        if (!embed)
            return;
        childJournal = embed(GroupBox1, QString::fromLatin1(kWindowName), EmbeddedJournalUse::Children);
        GroupBox1->layout()->addWidget(childJournal.frame);
    }
    // Visibility comes first because ShowChildOpers does nothing for a hidden box.
    GroupBox1->setVisible(cbShowOper->isChecked());
    ShowChildOpers();
}

void TArc201::ShowChildOpers()
{
    if (!childJournal.showChildren || !GroupBox1->isVisible())
        return;
    ClientDataSet& rows = *fRepRez1->dataSet();
    // A closed or empty list gives -1, which clears the journal of a former reservation.
    const int parent = rows.isActive() && !rows.isEmpty() ? rows.value(u"id_Oper").toInt() : -1;
    childJournal.showChildren(parent);
}

void TArc201::setWarehouse(const QVariant& id, const QString& name)
{
    m_warehouse = id;
    edWH->setText(name);
}

// At most one of the two ids is set: a representative 12 gives m_repr 12 and a Null m_contrAgent.
// ObjKind::None clears both ids and the text.
void TArc201::setCounterpartyOrRepr(ObjKind kind, const QVariant& id, const QString& name)
{
    m_contrAgent = kind == ObjKind::ContrAgent ? id : QVariant();
    m_repr = kind == ObjKind::Repr ? id : QVariant();
    edCA->setText(kind == ObjKind::None ? QString() : name);
}

void TArc201::setGoods(const QVariant& id, const QString& name)
{
    m_goods = id;
    edGoods->setText(name);
}

void TArc201::pickWarehouse()
{
    QVariant id = m_warehouse;
    QString name;
    // The picker works on local copies, so a cancelled choice leaves the filter as it was.
    if (Catalogue().pick(ObjKind::Warehouse, this, fBsnSelector1->GetBsnID(), id, name))
        setWarehouse(id, name);
}

void TArc201::pickCounterparty()
{
    // Index 0 is "Представитель", so this test depends on the order in which the constructor fills
    // cbType. If the type was switched since the last choice, the id for the new kind is Null and
    // the picker starts without one.
    const ObjKind kind = cbType->currentIndex() == 0 ? ObjKind::Repr : ObjKind::ContrAgent;
    QVariant id = kind == ObjKind::Repr ? m_repr : m_contrAgent;
    QString name;
    if (Catalogue().pick(kind, this, fBsnSelector1->GetBsnID(), id, name))
        setCounterpartyOrRepr(kind, id, name);
}

void TArc201::pickGoods()
{
    QVariant id = m_goods;
    QString name;
    if (Catalogue().pick(ObjKind::Goods, this, fBsnSelector1->GetBsnID(), id, name))
        setGoods(id, name);
}

void ShowArc201()
{
    const QString name = QString::fromLatin1(kWindowName);
    // An open window is reused, so the business is asked only for a new one.
    if (TListWindow::bringForward(name))
        return;
    QVariant business = -1;
    QString businessName;
    // A cancelled choice returns before anything is built.
    if (!SelectBusiness(business, businessName, Right::ViewOperations, WindowHost::mainWindow(), false, true))
        return;
    auto* arc = new TArc201;
    auto* window = new TListWindow(name, QStringLiteral("Резервирования"), arc);
    // Must come before loading, because filter reads the business from the selector.
    arc->fBsnSelector1->SetBsnID(business);
    // Loading before showChild means that a failed read leaves no half-filled window on the
    // screen.
    try {
        arc->loadKeepingPosition();
    } catch (...) {
        delete window; // the caller's action guard shows the error
        throw;
    }
    window->showChild();
}

} // namespace qrt::client
