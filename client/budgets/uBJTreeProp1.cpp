/*
 * Wraps the section frame in a dialog with OK and Cancel. The frame does the reading, checking and
 * saving, while EditBJTree checks the right, opens the frame on the section and takes the id from
 * it after OK.
 */
#include "uBJTreeProp1.h"

#include "ExecModal.h"
#include "OkCancelBox.h"
#include "frBJTreeProp.h"
#include "uDM.h"

#include <QApplication>
#include <QVBoxLayout>

namespace qrt::client {

TBJTreeProp1::TBJTreeProp1(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("TBJTreeProp1"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    frame = new TfBJTreeProp(this);
    const OkCancelBox buttons = MakeOkCancelBox(this, [this] {
        // The dialog closes only on a successful save, so an accepted result means the section is
        // stored.
        if (frame->save())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(buttons.box);
    resize(480, sizeHint().height());
}

bool EditBJTree(int& id, int budget, const QVariant& parentId, bool side, int business)
{
    DM().CheckRight(102, business);
    TBJTreeProp1 dlg(QApplication::activeWindow());
    dlg.frame->open(id, budget, parentId, side, business);
    // The caption is asked of the frame after open, when it knows which section it shows.
    dlg.setWindowTitle(dlg.frame->caption());
    dlg.frame->edName->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    id = dlg.frame->section;
    return true;
}

} // namespace qrt::client
