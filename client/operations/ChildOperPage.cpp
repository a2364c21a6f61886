/*
 * Each press of the button runs one query for the children of the current operation. The journal
 * widget and its data set cdsOpers are bound together once, on the first press; later presses only
 * close the set, renew its parameters and open it again, so the same journal shows the new rows.
 */
#include "ChildOperPage.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "DataSetHelpers.h"
#include "ServerAccess.h"
#include "uFormApi_Oper.h"

#include <QDateTime>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

constexpr int kDaysEitherSide = 3650;

} // namespace

TChildOperPage::TChildOperPage(QWidget* parent, const char* buttonName, const QString& caption, QStringList kindFlags)
    : QWidget(parent)
    , m_kindFlags(std::move(kindFlags))
{
    button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setAutoDefault(false);
    (new QVBoxLayout(this))->addWidget(button, 0, Qt::AlignLeft);
    connect(button, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { ShowOperations(); }); });
}

void TChildOperPage::ShowOperations()
{
    WaitCursor wait;
    // Without a parent function the query runs with -1 as the parent id.
    const int parent = m_parent ? m_parent() : -1;
    if (!fArc1) {
        cdsOpers.setSource(ServerProviders());
        cdsOpers.setProviderName(QStringLiteral("dsArc2"));
        fArc1 = EmbedChildOperations(this, &cdsOpers, parent, m_onOperChanged);
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The set is closed before its parameters change, so that open() runs the query again with the
    // new values.
    cdsOpers.close();
    SetDSParamIfExists(cdsOpers, QStringLiteral("@DateFrom"), now.addDays(-kDaysEitherSide));
    SetDSParamIfExists(cdsOpers, QStringLiteral("@DateTo"), now.addDays(kDaysEitherSide));
    SetDSParamIfExists(cdsOpers, QStringLiteral("@id_OperParent"), parent);
    for (const QString& flag : m_kindFlags)
        SetDSParamIfExists(cdsOpers, flag, true);
    // With no business source the user parameter is left as it was.
    if (BusinessSource* user = GetBusinessSource())
        SetDSParamIfExists(cdsOpers, QStringLiteral("@id_user"), user->userId());
    cdsOpers.open();
}

} // namespace qrt::client
