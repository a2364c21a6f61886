#include "uCASelector.h"

#include "DataGrid.h"
#include "RegistrySettings.h"
#include "SelectedObj.h"
#include "WindowHost.h"
#include "frCaNavigator.h"
#include "frCntrAgentList.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

TCASelector::TCASelector(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("CASelector"));
    setWindowTitle(QStringLiteral("Выбор контрагента"));
    auto* layout = new QVBoxLayout(this);
    lbPrompt = new QLabel(this);
    lbChosen = new QLabel(this);
    layout->addWidget(lbPrompt);
    layout->addWidget(lbChosen);
    fCaNavigator1 = new TfCaNavigator(this);
    fCaNavigator1->loadState(objectName());
    layout->addWidget(fCaNavigator1, 1);
    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnCancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(fCaNavigator1, &TfCaNavigator::caRowChanged, this, [this] { caRowChanged(); });
    fCaNavigator1->fCntrAgentList1->grid()->view()->viewport()->installEventFilter(this);
    resize(760, 520);
    LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

TCASelector::~TCASelector()
{
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

// A double click on a counterparty picks it instead of opening its card.
bool TCASelector::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (btnOk->isEnabled())
            btnOk->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TCASelector::caRowChanged()
{
    const QString name = fCaNavigator1->GetCAName();
    const bool any = !isNullish(fCaNavigator1->GetCAID());
    btnOk->setEnabled(any);
    lbChosen->setText(any ? QStringLiteral("Выбран контрагент ") + name : QString());
}

bool SelectContrAgent(
    QWidget* owner, TSelectedObj& sel, const QVariant& disabled, const QVariant& business, int rightId)
{
    TCASelector dlg(owner ? owner : WindowHost::mainWindow());
    dlg.lbPrompt->setText(QStringLiteral("Выберите контрагента"));
    const QVariant bsn = isNullish(business) ? QVariant(-13) : business;
    const bool preset = !isNullish(sel.ObjID);
    dlg.fCaNavigator1->InitNavigator(
        sel.ObjID, preset ? QVariant() : bsn, disabled, QVariant(), false, true, rightId, false);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    sel.ObjID = dlg.fCaNavigator1->GetCAID();
    sel.ObjName = dlg.fCaNavigator1->GetCAName();
    sel.id_business = dlg.fCaNavigator1->GetBusinessID();
    sel.ObjType = ObjContrAgent;
    return true;
}

} // namespace qrt::client
