// Vexlor_QRT: the desktop client.

#include "ClientInfo.h"
#include "GuardedApplication.h"
#include "ProcessMemory.h"
#include "Shell.h"
#include "uDM.h"
#include "uMain.h"

#include <QApplication>
#include <QPointer>

#include <memory>

int main(int argc, char** argv)
{
    qrt::keepFreedMemory();
    qrt::client::GuardedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Vexlor_QRT"));
    app.setApplicationDisplayName(qrt::client::applicationTitle());
    app.setQuitOnLastWindowClosed(false);

    qrt::client::SetupShell();

    // The data module outlives the form, which keeps a reference to it: the form is deleted before
    // main returns, dm only on return.
    auto dm = std::make_unique<qrt::client::TDM>();
    dm->DataModuleCreate();
    if (dm->loginFailed())
        return 1;

    QPointer<qrt::client::TMainForm> form = new qrt::client::TMainForm(*dm);
    // Quitting on the last closed window is off, so the form's destruction is what ends exec();
    // WA_DeleteOnClose below turns closing into destruction.
    QObject::connect(form, &QObject::destroyed, &app, &QCoreApplication::quit);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    form->show();
    form->raise();
    form->activateWindow();
    const int rc = app.exec();
    // Deletes a form that survived exec(); after a normal close the QPointer is null and delete
    // does nothing.
    delete form.data(); // closed forms are gone already
    return rc;
}
