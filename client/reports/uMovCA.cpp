/*
 * Shows the goods movement of one counterparty by putting a picker above a shared movement frame.
 * The selection record is the state that ties the parts together: Initialize fills it from the
 * caller's record, the picker changes it, the advanced window receives it and the destructor
 * stores its ids. The frame gets its counterparty through a supplier function, which is set up
 * when the user confirms a pick.
 */
#include "uMovCA.h"

#include "ActionGuard.h"
#include "CASelect.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "frMov_WareUn.h"
#include "uMovCA_Adv.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QString mcStateKey()
{
    return QString::fromLatin1(kRegRoot) + QStringLiteral("MovCA");
}

} // namespace

TMovCA::TMovCA()
    : TReportWindow(QStringLiteral("TMovCA"), QStringLiteral("Движение товаров по контрагентам"))
{
    setObjectName(QStringLiteral("MovCA"));
    // The window's own period editors are not used in this layout.
    dtFrom->hide();
    dtTo->hide();
    selection.ObjType = ObjContrAgent;
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Контрагент"), this));
    edCA = new QLineEdit(this);
    edCA->setObjectName(QStringLiteral("edCA"));
    edCA->setReadOnly(true);
    btnCA = new QToolButton(this);
    btnCA->setObjectName(QStringLiteral("btnCA"));
    btnCA->setText(QStringLiteral("..."));
    btnAdv = new QPushButton(QStringLiteral("Расширенный вариант"), this);
    btnAdv->setObjectName(QStringLiteral("btnAdv"));
    top->addWidget(edCA, 1);
    top->addWidget(btnCA);
    top->addWidget(btnAdv);
    mainLayout()->addLayout(top);
    // The frame receives the class name of this window, as it is also used by other windows.
    fMov_WareUn1 = new TfMov_WareUn(this, className());
    // Only what moved: the opening and closing states are hidden.
    fMov_WareUn1->dxDBTreeList1->setBands(
        {{QStringLiteral("Название")}, {QStringLiteral(" ")}, {QStringLiteral("Входящее состояние"), false},
            {QStringLiteral("Расход")}, {QStringLiteral("Приход")}, {QStringLiteral("Исходящее состояние"), false}});
    for (const char* f : {"TotalAmountOld", "TotalSumOld", "TotalAmount", "TotalSum", "AvgPrice"})
        fMov_WareUn1->dxDBTreeList1->setColumnVisible(
            fMov_WareUn1->dxDBTreeList1->columnOf(QString::fromLatin1(f)), false);
    mainLayout()->addWidget(fMov_WareUn1, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    mainLayout()->addLayout(bottom);
    connect(btnCA, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseCounterparty(); }); });
    connect(btnAdv, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { showAdvanced(); }); });
}

TMovCA::~TMovCA()
{
    // The ids are written under a key of this window when it closes, whatever way they were
    // chosen.
    SaveRegValue(selection.ObjID, mcStateKey(), QStringLiteral("ID_CA"));
    SaveRegValue(selection.id_business, mcStateKey(), QStringLiteral("IDBsn2"));
}

void TMovCA::Initialize(int, const TParamBlnc& filter)
{
    if (!isNullish(filter.id_ContrAgent)) {
        selection.ObjID = filter.id_ContrAgent;
        edCA->setText(CallServer(QStringLiteral("GetCAName"), {filter.id_ContrAgent}).toString());
    } else {
        selection.ObjID = QVariant();
    }
    // A record without a business leaves the one already held in place.
    if (!isNullish(filter.id_business))
        selection.id_business = filter.id_business;
}

void TMovCA::chooseCounterparty()
{
    // The selection goes in as the starting point and comes back with the result, so its kind is
    // set again before each pick.
    selection.ObjType = ObjContrAgent;
    if (SelectContrAgent(this, selection, 0, QVariant(), Right::Reports)) {
        edCA->setText(selection.ObjName);
        // Copied so that the supplier keeps the confirmed counterparty even if the selection
        // changes later. For the same reason each new pick has to initialize the frame again.
        const QVariant ca = selection.ObjID;
        MovSuppliers s;
        // The frame takes a list as text, here with a single id: counterparty 57 becomes "57".
        // Null stays null.
        s.counterparties = [ca] { return isNullish(ca) ? QVariant() : QVariant(QString::number(valueAsInteger(ca))); };
        fMov_WareUn1->Initialize(201, selection.id_business, s);
    }
    // Runs after a cancelled pick as well, so the refresh button always matches the id held, and
    // only an id above 0 enables it.
    fMov_WareUn1->BitBtn2->setEnabled(!isNullish(selection.ObjID) && valueAsInteger(selection.ObjID) > 0);
}

void TMovCA::showAdvanced()
{
    TParamBlnc p;
    // Prepares the whole record first, since only two of its members are filled below.
    InitParamBlnc(p);
    p.id_ContrAgent = selection.ObjID;
    p.id_business = selection.id_business;
    ShowMovCA_Adv(0, p);
}

void ShowMovCA(int, const TParamBlnc& filter)
{
    TReportWindow::Open<TMovCA>(Right::Reports, filter);
}

} // namespace qrt::client
