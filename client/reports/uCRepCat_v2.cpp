/*
 * Edits one cost-report section in a form, keeping the picked parent, account and counterparty as
 * ids in members while the edits show only their names. The constructor fills the dictionaries,
 * then loads the section's row or presets the parent of a new one. The pick buttons change an id
 * and its text together, and OK merely checks the name. EditCustRepCat_v2 calls Save after the
 * dialog closes; it either adds a section through a server call or updates the loaded row, and
 * returns the id.
 */
#include "uCRepCat_v2.h"

#include "ActionGuard.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uCRepCtgSelector.h"
#include "uCustReport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

// A read-only text with its "..." button, as one row of the form.
QWidget* pickRow(QWidget* parent, QLineEdit*& text, QToolButton*& button, const char* name)
{
    // The line edit and button are handed back through the reference parameters, and the name
    // makes their object names: "Acc" gives edAcc and btnAcc.
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    text = new QLineEdit(row);
    text->setReadOnly(true);
    text->setObjectName(QStringLiteral("ed") + QString::fromLatin1(name));
    button = new QToolButton(row);
    button->setText(QStringLiteral("..."));
    button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name));
    h->addWidget(text, 1);
    h->addWidget(button);
    return row;
}

// Builds a sign box and a dictionary box side by side. The order of the signs matters: showDistrib
// and storedDistrib take index 0 as "=" and index 1 as "<>".
QWidget* distribRow(QWidget* parent, QComboBox*& sign, QComboBox*& lookup, const char* name)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    sign = new QComboBox(row);
    sign->addItems({QStringLiteral("="), QStringLiteral("<>")});
    sign->setObjectName(QStringLiteral("cb") + QString::fromLatin1(name) + QStringLiteral("Sign"));
    lookup = new QComboBox(row);
    lookup->setObjectName(QStringLiteral("lc") + QString::fromLatin1(name));
    h->addWidget(sign);
    h->addWidget(lookup, 1);
    return row;
}

// Loads a dictionary for the business into the combo, with the id as each item's data. The blank
// entry with null data must stay first: showDistrib selects index 0 for "no distribution", and
// storedDistrib turns its null back into null.
void fillLookup(ClientDataSet& ds, const char* provider, const char* idField, QComboBox* combo, int business)
{
    ds.setSource(ServerProviders());
    ds.setProviderName(QString::fromLatin1(provider));
    ds.setParamIfExists(u"@id_Bsn", business);
    ds.open();
    combo->addItem(QString(), QVariant());
    const QString field = QString::fromLatin1(idField);
    ds.forEachRow([combo, &field](const RecordRef& r) { combo->addItem(r.asString(u"Name"), r.value(field)); });
}

// Looks the name up through a dataset of its own, so that the row being edited in cdsCCP is not
// disturbed. A section that is not found gives an empty text.
QString sectionName(const QVariant& id, int reportId)
{
    ClientDataSet ds;
    ds.setSource(ServerProviders());
    ds.setProviderName(QStringLiteral("dsCCP"));
    ds.setParamIfExists(u"@id_Cat", id);
    ds.setParamIfExists(u"@id_Rep", reportId);
    ds.open();
    return ds.isEmpty() ? QString() : ds.asString(u"Name");
}

} // namespace

TCRepCat_v2::TCRepCat_v2(int sectionId, int reportId, bool isCat, int parentId, QWidget* owner)
    : QDialog(owner)
    , m_id(sectionId)
    , m_report(reportId)
    , m_isCat(isCat)
    , m_business(CustReportBusiness())
{
    setObjectName(QStringLiteral("CRepCat_v2"));
    setWindowTitle(QStringLiteral("Раздел"));
    resize(460, 320);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Родительский раздел"), pickRow(this, edParent, btnParent, "Parent"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    form->addRow(QStringLiteral("Название"), edName);
    edExtStr = new QLineEdit(this);
    edExtStr->setObjectName(QStringLiteral("edExtStr"));
    edExtStr->setMaxLength(255);
    form->addRow(QStringLiteral("Среднемес. затрата"), edExtStr);
    form->addRow(QStringLiteral("Свой объект"), pickRow(this, edAcc, btnAcc, "Acc"));
    form->addRow(QStringLiteral("Контрагент"), pickRow(this, edCA, btnCA, "CA"));
    form->addRow(QStringLiteral("Форм. распр."), distribRow(this, cbFormalSign, lcFormal, "Formal"));
    form->addRow(QStringLiteral("Функц. распр."), distribRow(this, cbFuncSign, lcFunc, "Func"));
    edPlan = new QDoubleSpinBox(this);
    edPlan->setObjectName(QStringLiteral("edPlan"));
    edPlan->setDecimals(2);
    // A QDoubleSpinBox allows 0 to 99.99 by default and clamps what it is given, so the range must
    // be widened before the plan is loaded. Negative plans are accepted.
    edPlan->setRange(-1e13, 1e13);
    edPlan->setGroupSeparatorShown(false);
    form->addRow(QStringLiteral("План"), edPlan);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(MakeOkCancelBox(this, [this] { okClicked(); }).box);

    // The dictionaries have to be in the combos before showDistrib searches them for the stored
    // ids.
    fillLookup(cdsFormal, "dsFormal", "id_FormalDistrib", lcFormal, m_business);
    fillLookup(cdsFunc, "dsFunc", "id_FuncDistrib", lcFunc, m_business);
    cdsCCP.setSource(ServerProviders());
    cdsCCP.setProviderName(QStringLiteral("dsCCP"));
    cdsCCP.setParamIfExists(u"@id_Cat", sectionId);
    // A new section starts with no rows: no report for -1.
    if (sectionId != -1)
        cdsCCP.setParamIfExists(u"@id_Rep", reportId);
    cdsCCP.open();
    if (sectionId != -1 && !cdsCCP.isEmpty()) {
        edName->setText(cdsCCP.asString(u"Name"));
        edExtStr->setText(cdsCCP.asString(u"ExtStr"));
        edPlan->setValue(cdsCCP.asFloat(u"APlan"));
        showDistrib(cbFormalSign, lcFormal, cdsCCP.value(u"id_FormalDistrib"));
        showDistrib(cbFuncSign, lcFunc, cdsCCP.value(u"id_FuncDistrib"));
        // The counterparty is kept as text in this field, so it is parsed here and turned back
        // into text in Save. An empty text leaves m_ca null.
        const QString ca = cdsCCP.asString(u"F_id_ContrAgent").trimmed();
        if (!ca.isEmpty()) {
            m_ca = ca.toInt();
            edCA->setText(valueAsString(CallServer(QStringLiteral("GetCAName"), {m_ca})));
        }
        // Zero and null both mean no account; m_acc then stays null and its text empty.
        if (cdsCCP.asInteger(u"id_Acc") > 0) {
            m_acc = cdsCCP.value(u"id_Acc");
            edAcc->setText(valueAsString(CallServer(QStringLiteral("GetAccName"), {m_acc})));
        }
        if (cdsCCP.asInteger(u"PID") > 0) {
            m_pid = cdsCCP.value(u"PID");
            edParent->setText(sectionName(m_pid, m_report));
        }
    } else if (sectionId == -1 && parentId > 0) {
        // parentId counts only for a new section; an existing one takes its parent from its own
        // row.
        m_pid = parentId;
        edParent->setText(sectionName(parentId, m_report));
    }

    connect(btnParent, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickParent(); }); });
    connect(btnAcc, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickObject(true); }); });
    connect(btnCA, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickObject(false); }); });
}

// Splits a signed id into the two boxes: -7 shows "<>" and the entry with id 7, 7 shows "=" and
// the same entry. Null or 0 gives "=" and the blank entry, which is also the fallback for an id
// absent from the dictionary.
void TCRepCat_v2::showDistrib(QComboBox* sign, QComboBox* lookup, const QVariant& stored)
{
    const qint64 id = isNullish(stored) ? 0 : valueAsInteger(stored);
    sign->setCurrentIndex(id < 0 ? 1 : 0);
    const int at = id == 0 ? 0 : lookup->findData(int(std::llabs(id)));
    lookup->setCurrentIndex(at < 0 ? 0 : at);
}

// The reverse of showDistrib: "<>" with entry 7 gives -7. With the blank entry the result is null
// whatever the sign, since a sign alone has nothing to negate.
QVariant TCRepCat_v2::storedDistrib(const QComboBox* sign, const QComboBox* lookup)
{
    const QVariant id = lookup->currentData();
    if (isNullish(id) || valueAsInteger(id) == 0)
        return QVariant();
    return sign->currentIndex() == 1 ? -valueAsInteger(id) : valueAsInteger(id);
}

void TCRepCat_v2::pickParent()
{
    // The picker works on copies, so a cancelled choice leaves the id and the text as they were.
    // After "Отцепить" the copies come back null and empty, which clears the parent.
    QVariant id = m_pid;
    QString name = edParent->text();
    // An existing section passes its own id as the one to exclude, so that it cannot end up below
    // itself; a new one has nothing to exclude.
    if (!SelectCRepCtg(m_report, id, name, m_id == -1 ? QVariant() : QVariant(m_id)))
        return;
    m_pid = id;
    edParent->setText(name);
}

void TCRepCat_v2::pickObject(bool account)
{
    // The current object is offered as the starting choice; a missing counterparty is passed as
    // -1, a missing account as null.
    QVariant id = account ? m_acc : (isNullish(m_ca) ? QVariant(-1) : m_ca);
    QString name;
    if (!Catalogue().pick(account ? ObjKind::Account : ObjKind::ContrAgent, this, m_business, id, name))
        return;
    (account ? m_acc : m_ca) = id;
    (account ? edAcc : edCA)->setText(name);
}

void TCRepCat_v2::okClicked()
{
    // Only the name is required. As accept() comes next unconditionally, the check depends on
    // FailMissingInput throwing.
    if (edName->text().trimmed().isEmpty())
        FailMissingInput(QStringLiteral("Не введено название"), edName);
    accept();
}

int TCRepCat_v2::Save()
{
    const QVariant formal = storedDistrib(cbFormalSign, lcFormal);
    const QVariant func = storedDistrib(cbFuncSign, lcFunc);
    const QVariant plan = edPlan->value();
    const QVariant ca = isNullish(m_ca) ? QVariant() : QVariant(QString::number(valueAsInteger(m_ca)));
    // A value of spaces alone is stored as null; any other text is kept as typed, outer spaces
    // included.
    const QVariant ext = edExtStr->text().trimmed().isEmpty() ? QVariant() : QVariant(edExtStr->text());
    // The arguments are positional, so their order must match the server method. A missing account
    // goes as 0, which the constructor reads back as none. m_isCat is sent only here: updating a
    // section does not change it.
    if (m_id == -1)
        return CallServer(QStringLiteral("CustRep_CatAdd"),
            {m_report, edName->text(), m_pid, ext, formal, func, isNullish(m_acc) ? 0 : valueAsInteger(m_acc), m_isCat,
                plan, ca})
            .toInt();
    // An existing section is changed in the row loaded by the constructor and then applied under
    // its report.
    cdsCCP.edit();
    cdsCCP.setValue(u"Name", edName->text());
    cdsCCP.setValue(u"PID", m_pid);
    cdsCCP.setValue(u"ExtStr", ext);
    cdsCCP.setValue(u"id_FormalDistrib", formal);
    cdsCCP.setValue(u"id_FuncDistrib", func);
    cdsCCP.setValue(u"id_Acc", m_acc);
    cdsCCP.setValue(u"F_id_ContrAgent", ca);
    cdsCCP.setValue(u"APlan", plan);
    cdsCCP.post();
    QString reason;
    if (!ApplyDetailCDS(cdsCCP, QStringLiteral("id_Rep"), m_report, false, &reason))
        throw UserError(
            QStringLiteral("Ошибка при сохранении") + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
    return m_id;
}

bool EditCustRepCat_v2(int& sectionId, int reportId, bool isCat, int parentId)
{
    TCRepCat_v2 dialog(sectionId, reportId, isCat, parentId, QApplication::activeWindow());
    if (ExecModal(dialog) != QDialog::Accepted)
        return false;
    WaitCursor wait;
    // Assigned only once Save has returned, so an exception leaves the caller's id unchanged.
    sectionId = dialog.Save();
    return true;
}

} // namespace qrt::client
