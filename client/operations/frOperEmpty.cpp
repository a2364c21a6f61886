/*
 * Shows and edits one operation through the record and bound controls of the base card. Open loads
 * the row, turns it into a new one when a copy is asked for, and then fills the unbound creator
 * and date edits and the list of operations made from it. On the way back, updateRecord adds what
 * no bound control supplies, checkInput refuses a missing business or description, and
 * writeToServer sends the record through an add or an edit call. The operation id is held twice,
 * in m_params and in the base card, and Open and Save keep the two in step; -1 stands for an
 * operation not yet stored.
 */
#include "frOperEmpty.h"

#include "BsnSelector.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "UserError.h"
#include "uDM.h"
#include "uFormApi_Oper.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QLineEdit* textEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // QLineEdit cuts typed, pasted or set text at this length.
    e->setMaxLength(1000);
    return e;
}

// The server call gets one form of "no business": Null and -1 both become Null, while an id such
// as 7 passes unchanged.
QVariant nullWhenNone(const QVariant& business)
{
    return isNullish(business) || business.toInt() == -1 ? QVariant() : business;
}

} // namespace

TfOperEmpty::TfOperEmpty(QWidget* parent)
    : TCardFrame(parent)
{
    setObjectName(QStringLiteral("fOperEmpty1"));
    InitOperParamz(m_params);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));

    auto* source = new QWidget(PageControl);
    source->setObjectName(QStringLiteral("tsSource"));
    fBsnSelector1 = new TfBsnSelector(source);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    auto* description = new QGroupBox(QStringLiteral("Описание операции: "), source);
    DBMemo1 = new QPlainTextEdit(description);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    (new QVBoxLayout(description))->addWidget(DBMemo1);
    edCreatorFIO = readOnlyEdit(source, "edCreatorFIO");
    edDateLocal = readOnlyEdit(source, "edDateLocal");
    auto* document = new QGroupBox(QStringLiteral(" Документ: "), source);
    edImp_PayBasic = textEdit(document, "edImp_PayBasic");
    edAccInv_PayAssignment = textEdit(document, "edAccInv_PayAssignment");
    edContract = textEdit(document, "edContract");
    auto* docForm = new QFormLayout(document);
    docForm->addRow(QStringLiteral("Осн. платежа/накладная"), edImp_PayBasic);
    docForm->addRow(QStringLiteral("Пл. поручение/Счет фактура"), edAccInv_PayAssignment);
    docForm->addRow(QStringLiteral("Договор"), edContract);
    auto* info = new QFormLayout;
    info->addRow(QStringLiteral("Ввел сотрудник"), edCreatorFIO);
    info->addRow(QStringLiteral("Дата ввода"), edDateLocal);
    auto* sourceLayout = new QVBoxLayout(source);
    sourceLayout->addWidget(fBsnSelector1);
    sourceLayout->addWidget(description, 1);
    sourceLayout->addLayout(info);
    sourceLayout->addWidget(document);
    PageControl->addTab(source, QStringLiteral("Исходные данные"));

    m_childrenPage = new QWidget(PageControl);
    m_childrenPage->setObjectName(QStringLiteral("tsChildren"));
    new QVBoxLayout(m_childrenPage);
    PageControl->addTab(m_childrenPage, QStringLiteral("Созданные по ней операции"));
    (new QVBoxLayout(this))->addWidget(PageControl);

    // The change lines in their order: business, documents, then the description.
    logField(QStringLiteral("BusinessName"), QStringLiteral("Бизнес"));
    bindField(QStringLiteral("Imp_PayBasic"), edImp_PayBasic, FieldAs::Plain)
        .logged(QStringLiteral("Основание платежа"));
    bindField(QStringLiteral("AccInv_PayAssignment"), edAccInv_PayAssignment, FieldAs::Plain)
        .logged(QStringLiteral("Пл. поручение/Счет фактура"));
    bindField(QStringLiteral("Contract"), edContract, FieldAs::Plain).logged(QStringLiteral("Договор"));
    bindField(QStringLiteral("OpComment"), DBMemo1, FieldAs::Plain).logged(QStringLiteral("Описание"), false);
}

// Name and id are set together, so the creator shown by showInfo is the one whose id writeToServer
// sends. Without a TDM instance the record stays as it is.
void TfOperEmpty::takeAsCurrentUser()
{
    if (TDM* dm = TDM::instance()) {
        record()->setValue(u"CreatorFIO", dm->FIO);
        record()->setValue(u"id_UserCreator", dm->userId());
    }
}

void TfOperEmpty::initNew()
{
    takeAsCurrentUser();
}

// An id that finds no row ends here with an error, before the page, the selector or the child list
// is touched. Copying operation 42 loads row 42 first, then sets the id to -1, so the fields are
// those of 42 but the children are queried for -1.
void TfOperEmpty::Open(const TOperParamz& params)
{
    m_params = params;
    loadRecord(QStringLiteral("dsEOp"), QStringLiteral("@id_Oper"), m_params.id_Oper);
    if (m_params.id_Oper != -1 && record()->isEmpty())
        throw UserError(QStringLiteral("Операция %1 не найдена").arg(m_params.id_Oper));
    DBMemo1->setReadOnly(false);
    // A new operation starts at the description; a stored one starts on the page of operations
    // created from it.
    if (m_params.id_Oper == -1) {
        PageControl->setCurrentIndex(0);
        DBMemo1->setFocus();
    } else {
        PageControl->setCurrentIndex(1);
        if (!record()->isNull(u"id_business"))
            fBsnSelector1->SetBsnID(record()->value(u"id_business"));
    }
    if (m_params.IsCopy) {
        // A copy keeps business, description and documents and is the user's own.
        editRecord();
        // Both ids must change: openChildren and GetID read m_params, while Save later takes its
        // id from the base card.
        m_params.id_Oper = -1;
        setRecordId(-1);
        takeAsCurrentUser();
        // The copy does not inherit the check date of its source.
        record()->setValue(u"CheckDate", QVariant());
        record()->post();
        PageControl->setCurrentIndex(0);
    }
    // These two run after the copy step, so the creator shown is already the current user and the
    // child query uses the final id.
    showInfo();
    openChildren();
}

void TfOperEmpty::showInfo()
{
    edCreatorFIO->setText(record()->asString(u"CreatorFIO"));
    edDateLocal->setText(record()->displayText(u"DateLocal"));
}

// The embedded frame is given the address of cdsEOpArc and is built once. A later Open only
// reopens that same data set with the new parent id, so the data set must live as long as the
// frame.
void TfOperEmpty::openChildren()
{
    cdsEOpArc.close();
    cdsEOpArc.setSource(ServerProviders());
    cdsEOpArc.setProviderName(QStringLiteral("dsEOpArc"));
    cdsEOpArc.setParam(u"@id_OperParent", m_params.id_Oper);
    cdsEOpArc.open();
    if (fArc1)
        return;
    fArc1 = EmbedChildOperations(m_childrenPage, &cdsEOpArc, m_params.id_Oper);
}

void TfOperEmpty::updateRecord()
{
    TCardFrame::updateRecord();
    record()->setValue(u"OperTypeIn", true);
    // No control is bound to BusinessName, so its logged change depends on copying the selector's
    // name here.
    record()->setValue(u"BusinessName", fBsnSelector1->GetBsnName());
}

void TfOperEmpty::StoreControls()
{
    postRecord();
}

// The record is posted first, then the controls themselves are tested. Text of blanks only counts
// as missing, and the business is reported before the description, one at a time.
bool TfOperEmpty::checkInput()
{
    StoreControls();
    if (fBsnSelector1->edName->text().trimmed().isEmpty())
        return inputMissing(fBsnSelector1->edName, QStringLiteral("Не выбран бизнес"));
    if (DBMemo1->toPlainText().trimmed().isEmpty())
        return inputMissing(DBMemo1, QStringLiteral("Не введено описание"));
    return true;
}

// Gives outside callers the protected check that the base card declares.
bool TfOperEmpty::CheckInput()
{
    return checkInput();
}

bool TfOperEmpty::CheckAndConfirm()
{
    return confirmCard();
}

// The general line follows the base card's lines and is added for a change to the record in
// whatever field.
void TfOperEmpty::describeChanges(QStringList& lines)
{
    TCardFrame::describeChanges(lines);
    if (record()->hasChanges())
        lines << QStringLiteral("изменены комментарии");
}

// Arguments are matched by position. The two lists differ only in the first two places (creator
// and true for the add, id and creator for the edit); from the Null in third place on they run
// alike, so a new field has to go into both.
QVariant TfOperEmpty::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant business = nullWhenNone(fBsnSelector1->GetBsnID());
    // The server takes the creator from the login; the id travels for the call's shape.
    const QVariant creator = r.value(u"id_UserCreator");
    if (isNew()) {
        const QVariant id = CallServer(QStringLiteral("OP_EmptyAdd"),
            {creator, true, QVariant(), r.value(u"Contract"), r.value(u"OpComment"), business, r.value(u"Imp_PayBasic"),
                r.value(u"AccInv_PayAssignment")});
        // The add call answers with the new id: 57 is returned as 57, while Null, 0 or a negative
        // number raises the error.
        if (isNullish(id) || id.toInt() <= 0)
            throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
        return id.toInt();
    }
    const QVariant answer = CallServer(QStringLiteral("OP_EmptyEdit"),
        {m_params.id_Oper, creator, QVariant(), r.value(u"Contract"), r.value(u"OpComment"), business,
            r.value(u"Imp_PayBasic"), r.value(u"AccInv_PayAssignment")});
    // The edit call answers with a success code instead of an id, so only 1 passes and the id
    // already known is returned.
    if (isNullish(answer) || answer.toInt() != 1)
        throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    return m_params.id_Oper;
}

// Makes the saved values the new base state, so they no longer count as changes.
void TfOperEmpty::savedToServer()
{
    record()->mergeChangeLog();
}

// After an add the base card holds the id from the server; copying it lets GetID answer with it. A
// failed write is thrown by writeToServer, not reported as false.
bool TfOperEmpty::Save()
{
    writeCard();
    m_params.id_Oper = recordId().toInt();
    return true;
}

// Open makes the description editable again, so a read-only frame needs this call after Open. The
// creator and date edits are left out because they are read-only from construction.
void TfOperEmpty::setFrameReadOnly(bool readOnly)
{
    DBMemo1->setReadOnly(readOnly);
    for (QLineEdit* e : {edImp_PayBasic, edAccInv_PayAssignment, edContract})
        e->setReadOnly(readOnly);
    fBsnSelector1->setEnabled(!readOnly);
}

} // namespace qrt::client
