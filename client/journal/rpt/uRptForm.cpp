/*
 * Builds the window around the control-list frame and carries the chosen business from one session
 * to the next. The constructor restores it and the destructor stores it, both under a registry key
 * made from the object name. No rows are read during construction, because RefreshData belongs to
 * the derived class; reading starts with reload, from the button or from the opener.
 */
#include "uRptForm.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "frRptFrame.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace qrt::client {

TRptForm::TRptForm(const QString& componentName, const QString& className)
{
    // Comes first because businessKey reads the object name: "OperList_Corr" gives the registry
    // root followed by "OperList_Corr".
    setObjectName(componentName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    resize(900, 600);

    auto* layout = new QVBoxLayout(this);
    fRptFrame1 = new TfRptFrame(this, className);
    layout->addWidget(fRptFrame1, 1);
    auto* bottom = new QHBoxLayout;
    btnCancel = new QPushButton(QStringLiteral("Закрыть"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    layout->addLayout(bottom);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(fRptFrame1->SpeedButton1, &QPushButton::clicked, this, [this] { fRptFrame1SpeedButton1Click(); });

    if (const QVariant stored = LoadRegValue(businessKey(), QStringLiteral("id_Bsn")); !isNullish(stored))
        fRptFrame1->fBsnSelector1->SetBsnID(stored);
}

TRptForm::~TRptForm()
{
    // An exception leaving a destructor would end the program, so a failed save is dropped and the
    // window still closes.
    try {
        SaveRegValue(fRptFrame1->businessId(), businessKey(), QStringLiteral("id_Bsn"));
    } catch (...) {
    }
}

QString TRptForm::businessKey() const
{
    return QString::fromLatin1(kRegRoot) + objectName();
}

void TRptForm::reload()
{
    WaitCursor wait;
    fRptFrame1->SpeedButton1->setEnabled(false);
    // Runs on every way out, so the button works again even when RefreshData throws.
    const auto enable = qScopeGuard([this] { fRptFrame1->SpeedButton1->setEnabled(true); });
    RefreshData();
}

void TRptForm::fRptFrame1SpeedButton1Click()
{
    ActionGuard::run([this] {
        if (fRptFrame1->SpeedButton1Click())
            reload();
    });
}

} // namespace qrt::client
