/*
 * Runs the yearly item frame in a modal dialog: the rights are settled before the dialog exists,
 * the frame then loads the item, and an accepted dialog hands the frame's item id back through id.
 */
#include "uBJItemProp_v2.h"

#include "ExecModal.h"
#include "OkCancelBox.h"
#include "ServerAccess.h"
#include "frBJItemProp_v2.h"
#include "uDM.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qrt::client {

TBJItemProp_v2::TBJItemProp_v2(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TBJItemProp_v2"));
    setWindowTitle(QStringLiteral("Категория"));
    frame = new TfBJItemProp_v2(this);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        if (frame->save())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons.box);
    resize(560, 560);
}

bool EditBJItem_v2(int& id, int business, int kind, int section, bool side)
{
    bool r102 = true;
    bool r103 = false;
    if (id == -1) {
        DM().CheckRight(102, business);
    } else {
        // A user holding 103 is checked on 103 and one without it on 102, so holding neither ends
        // in the check on 102; both flags then go on to the frame.
        r103 = Server().hasRight(103, business);
        r102 = Server().hasRight(102, business);
        DM().CheckRight(r103 ? 103 : 102, business);
    }
    TBJItemProp_v2 dlg(QApplication::activeWindow());
    dlg.frame->open(id, business, kind, section, side);
    dlg.frame->applyRights(r102, r103);
    dlg.setWindowTitle(dlg.frame->caption());
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    id = dlg.frame->item;
    return true;
}

} // namespace qrt::client
