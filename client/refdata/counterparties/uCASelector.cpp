/*
 * Runs the counterparty navigator inside a picker dialog and hands back the chosen counterparty.
 * SelectContrAgent starts the navigator on a given counterparty or business and fills the
 * selection only on OK. Meanwhile row changes keep OK and the line with the chosen name up to
 * date.
 */
#include "uCASelector.h"

#include "CASelect.h"

#include "DataGrid.h"
#include "RegistrySettings.h"
#include "SelectedObj.h"
#include "WindowHost.h"
#include "frCaNavigator.h"
#include "frCntrAgentList.h"

#include <QEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace qrt::client {

TCASelector::TCASelector(QWidget* owner)
    : TPickerDialog(QStringLiteral("Выбор контрагента"), owner)
{
    // Set first because the name is the key for the navigator's state and, in constructor and
    // destructor alike, for the window position.
    setObjectName(QStringLiteral("CASelector"));
    lbPrompt = new QLabel(this);
    lbChosen = new QLabel(this);
    body()->addWidget(lbPrompt);
    body()->addWidget(lbChosen);
    fCaNavigator1 = new TfCaNavigator(this);
    fCaNavigator1->loadState(objectName());
    setChooser(fCaNavigator1);
    setChoosable(false);
    connect(fCaNavigator1, &TfCaNavigator::caRowChanged, this, [this] { caRowChanged(); });
    // A table view receives its mouse events on the viewport, so a filter on the view itself would
    // miss the double clicks.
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
        choose();
        return true;
    }
    return TPickerDialog::eventFilter(watched, event);
}

void TCASelector::caRowChanged()
{
    const QString name = fCaNavigator1->GetCAName();
    const bool any = !isNullish(fCaNavigator1->GetCAID());
    setChoosable(any);
    lbChosen->setText(any ? QStringLiteral("Выбран контрагент ") + name : QString());
}

bool SelectContrAgent(QWidget* owner, TSelectedObj& sel, const QVariant& disabled, const QVariant& business, int right)
{
    TCASelector dlg(owner ? owner : WindowHost::mainWindow());
    dlg.lbPrompt->setText(QStringLiteral("Выберите контрагента"));
    const QVariant bsn = isNullish(business) ? QVariant(-13) : business;
    // A counterparty already chosen takes precedence, and the business then goes in as Null.
    // Without one the given business is used, or -13 when that is Null.
    const bool preset = !isNullish(sel.ObjID);
    dlg.fCaNavigator1->InitNavigator(
        sel.ObjID, preset ? QVariant() : bsn, disabled, QVariant(), false, true, right, false);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    sel.ObjID = dlg.fCaNavigator1->GetCAID();
    sel.ObjName = dlg.fCaNavigator1->GetCAName();
    sel.id_business = dlg.fCaNavigator1->GetBusinessID();
    sel.ObjType = ObjContrAgent;
    return true;
}

} // namespace qrt::client
