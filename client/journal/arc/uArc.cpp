/*
 * Puts a business selector and an object filter above the operations journal and turns what they
 * hold into the filter record the journal reads by. ApplyFilter rebuilds that record from the
 * selector, the picked object and the journal's own dates, and ApplyOperFilter then reads the
 * rows. The combo's kind and the picked object are kept apart: an object counts only after a
 * successful pick, and a change of business or kind drops it. The business chosen last is kept
 * under the window's settings key. ShowArc opens the window or reuses the open one.
 */
#include "uArc.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "ClientConfig.h"
#include "JournalRights.h"
#include "ListWindow.h"
#include "ObjKind.h"
#include "RegistrySettings.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "frArc.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QPointer<TArc> s_arc;

// The same text is the object name, the settings key, the journal frame's host name and the list
// window's name. A changed value would lose the settings already kept.
constexpr const char* kWindowName = "TArc";
// Where the business chosen last is kept: the window's key, value "ID_Bsn".
const QString kBusinessValue = QStringLiteral("ID_Bsn");

QString windowKey()
{
    return QString::fromLatin1(kRegRoot) + QString::fromLatin1(kWindowName);
}

// The kind combo's items: caption and object kind.
const QList<std::pair<QString, ObjKind>>& kindItems()
{
    static const QList<std::pair<QString, ObjKind>> items{{QStringLiteral("Все..."), ObjKind::None},
        {QStringLiteral("Счет"), ObjKind::Account}, {QStringLiteral("Склад"), ObjKind::Warehouse},
        {QStringLiteral("Производство"), ObjKind::Manufact},
        {QStringLiteral("Группа контрагентов"), ObjKind::ContrAgentGroup},
        {QStringLiteral("Контрагент"), ObjKind::ContrAgent}, {QStringLiteral("Представитель"), ObjKind::ReprInCA}};
    return items;
}

// The member of the filter record that carries the chosen object's id, by kind.
const std::pair<ObjKind, QVariant TParamBlnc::*> kObjMembers[]
    = {{ObjKind::Account, &TParamBlnc::id_Acc}, {ObjKind::Warehouse, &TParamBlnc::id_Warehouse},
        {ObjKind::Manufact, &TParamBlnc::id_Manufact}, {ObjKind::ContrAgent, &TParamBlnc::id_ContrAgent},
        {ObjKind::ContrAgentGroup, &TParamBlnc::id_CAGroup}, {ObjKind::ReprInCA, &TParamBlnc::id_Repr}};

} // namespace

TArc::TArc(QWidget* parent)
    : QWidget(parent)
{
    s_arc = this;
    setObjectName(QString::fromLatin1(kWindowName));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnDate = new QWidget(this);
    auto* top = new QHBoxLayout(pnDate);
    top->setContentsMargins(2, 2, 2, 2);
    fBsnSelector1 = new TfBsnSelector(pnDate);
    fBsnSelector1->AllowDetach = false;
    fBsnSelector1->SetUID(Right::ViewOperations);
    top->addWidget(fBsnSelector1, 1);
    top->addWidget(new QLabel(QStringLiteral("Объект"), pnDate));
    cbType = new QComboBox(pnDate);
    for (const auto& [caption, kind] : kindItems())
        cbType->addItem(caption, int(kind));
    // No item is current at first, which GetObjKind answers as 0, the same as for "Все...".
    cbType->setCurrentIndex(-1);
    top->addWidget(cbType);
    edObjName = new QLineEdit(pnDate);
    edObjName->setReadOnly(true);
    top->addWidget(edObjName, 1);
    BitBtn1 = new QPushButton(QStringLiteral("..."), pnDate);
    BitBtn1->setMaximumWidth(30);
    top->addWidget(BitBtn1);
    Button1 = new QPushButton(QStringLiteral("Фильтровать"), pnDate);
    Button1->hide();
    top->addWidget(Button1);
    layout->addWidget(pnDate);

    fArc1 = new TfArc(this, QString::fromLatin1(kWindowName));
    fArc1->StatusBar1->hide();
    fArc1->FCanCopyArcLayout = false;
    layout->addWidget(fArc1, 1);

    // The activated signal comes only from the user's choice, so setCurrentIndex(-1) here and in
    // businessChosen starts no second read.
    connect(cbType, &QComboBox::activated, this, [this] { ActionGuard::run([this] { cbTypeChange(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { pickObject(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        ActionGuard::run([this] {
            WaitCursor wait;
            setEnabled(false);
            // The guard enables the window again on every way out, also when the read throws.
            const auto restore = qScopeGuard([this] { setEnabled(true); });
            ApplyFilterAndRead();
        });
    });
    // The journal's FBusiness still holds the business before the choice, so the handler can tell
    // a real change from the same one chosen again.
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this,
        [this](const QVariant&) { ActionGuard::run([this] { businessChosen(fArc1->FBusiness); }); });
    ApplySimpleMode();
}

TArc::~TArc()
{
    // A newer archive may have taken the pointer over, and the older one's end must not clear it.
    if (s_arc == this)
        s_arc = nullptr;
}

TArc* TArc::instance()
{
    return s_arc;
}

int TArc::GetObjKind() const
{
    return cbType->currentIndex() < 0 ? 0 : cbType->currentData().toInt();
}

void TArc::dropObject()
{
    m_objKind = 0;
    m_objId = QVariant();
    edObjName->clear();
}

void TArc::ApplySimpleMode()
{
    // Hides the whole top panel, the business selector included; the business then comes from
    // SetParams.
    if (Switches().FIsSimple)
        pnDate->hide();
}

void TArc::SetParams(const TParamBlnc& p)
{
    // The selector answers null or -1 when no business is chosen.
    const auto chosen = [this] {
        const QVariant business = fBsnSelector1->GetBsnID();
        return !isNullish(business) && business.toInt() != -1;
    };
    // The record's business wins, then the one already in the selector, and the kept one is read
    // only when both are absent.
    if (!isNullish(p.id_business)) {
        fBsnSelector1->SetBsnID(p.id_business);
    } else if (!chosen()) {
        // A business no longer the user's is dropped by the selector.
        const QVariant kept = RegKey(windowKey()).value(kBusinessValue);
        if (!isNullish(kept))
            fBsnSelector1->SetBsnID(kept);
    }
    // Remembered only when a business is chosen: rememberBusiness would otherwise delete the kept
    // value.
    if (chosen())
        rememberBusiness();
    // The visa state goes to the journal's menu and not to the filter record. A null HasViza
    // leaves the menu as it stands.
    if (!isNullish(p.HasViza))
        fArc1->menuItem(p.HasViza.toBool() ? QStringLiteral("miViza") : QStringLiteral("miNonViza"))->setChecked(true);
    ApplyFilter();
    fArc1->action(QStringLiteral("aBuffAdd"))->setVisible(true);
}

void TArc::ApplyFilter()
{
    // The record is rebuilt from its initial state, so the id of an object dropped since the last
    // call can't stay in it.
    InitParamBlnc(FParamBlnc);
    const QVariant business = fBsnSelector1->GetBsnID();
    FParamBlnc.id_business = isNullish(business) ? QVariant(-1) : business;
    // At most one member is set. With m_objKind 0 no entry matches and the rows are not narrowed
    // by object; a kind added to the combo needs its entry in kObjMembers too, or its pick has no
    // effect.
    for (const auto& [kind, member] : kObjMembers)
        if (int(kind) == m_objKind)
            FParamBlnc.*member = m_objId;
    FParamBlnc.DateFrom = fArc1->dtFrom->date();
    FParamBlnc.DateTo = fArc1->dtTo->date();
    fArc1->SetParams(FParamBlnc);
}

void TArc::ApplyFilterAndRead()
{
    ApplyFilter();
    fArc1->ApplyOperFilter(-1);
}

void TArc::rememberBusiness()
{
    const QVariant business = fBsnSelector1->GetBsnID();
    RegKey key(windowKey());
    if (isNullish(business) || business.toInt() == -1)
        key.remove(kBusinessValue);
    else
        key.setInteger(kBusinessValue, business.toLongLong());
}

void TArc::cbTypeChange()
{
    // Compares with the picked object's kind, not the combo's previous item. With an account
    // picked, choosing "Счет" again keeps it, while choosing "Склад" drops it and reads the
    // journal without an object.
    if (GetObjKind() == m_objKind)
        return;
    dropObject();
    ApplyFilterAndRead();
}

void TArc::pickObject()
{
    const int kind = GetObjKind();
    if (kind == 0)
        return;
    // The present object is handed to the picker only if it is of the same kind; an id of another
    // kind would mean a different record.
    QVariant id = m_objKind == kind ? m_objId : QVariant();
    QString name;
    if (!Catalogue().pick(ObjKind(kind), this, fBsnSelector1->GetBsnID(), id, name))
        return;
    // Kind and id are set together and only after a successful pick, so a cancelled one leaves the
    // filter and the shown name as they were.
    m_objKind = kind;
    m_objId = id;
    edObjName->setText(name);
    ApplyFilterAndRead();
}

void TArc::businessChosen(const QVariant& before)
{
    if (fBsnSelector1->GetBsnID() == before)
        return;
    // The object was picked within the former business, so it is dropped before ApplyFilter can
    // put its id beside the new one.
    cbType->setCurrentIndex(-1);
    dropObject();
    rememberBusiness();
    // The new business's layout first, then its rows; a failure is shown
    // (by the caller's guard) and leaves the journal closed.
    fArc1->dataSet()->close();
    fArc1->SetBusiness(fBsnSelector1->GetBsnID());
    ApplyFilterAndRead();
}

TArc* ShowArc(const TParamBlnc& p)
{
    // With an archive already open, the record is applied to it and its rows are read again; the
    // result is null if no archive exists here.
    if (TListWindow::checkRightAndBringForward(QString::fromLatin1(kWindowName), Right::ViewOperations)) {
        if (TArc* open = TArc::instance()) {
            open->SetParams(p);
            open->fArc1->ApplyOperFilter(-1);
        }
        return TArc::instance();
    }
    auto* arc = new TArc;
    (new TListWindow(QString::fromLatin1(kWindowName), QStringLiteral("Архив операций"), arc))->showChild();
    // SetParams only hands the filter over, so the read has to follow it.
    arc->SetParams(p);
    arc->fArc1->ApplyOperFilter(-1);
    return arc;
}

} // namespace qrt::client
