/*
 * Builds and runs the common editor for one money operation, held as a single record that the
 * controls are filled from and written back to. Open() loads the record, lets the derived kind add
 * its part, optionally turns the result into an unsaved copy, and then fills the controls.
 * CheckAndConfirm() validates, posts the controls into the record and asks about the changes;
 * Save() sends record, extra data and budget links together. An id of -1 in m_params means a new
 * operation throughout, and optional controls stay null when their part is not built, so code
 * using them tests the pointer first.
 */
#include "frOperMoney.h"

#include "ActionGuard.h"
#include "BudgetLinks.h"
#include "ChangeLog.h"
#include "DataSetFilter.h"
#include "DialogService.h"
#include "InputDialogs.h"
#include "OperDistrib.h"
#include "QrtValue.h"
#include "RegistrySettings.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "SharedHelpers.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "frCurSelector.h"
#include "frExtDataVal.h"
#include "uDM.h"
#include "uUnivOper_v2.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

QLineEdit* readOnlyEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

QPushButton* smallButton(QWidget* parent, const char* name, const QString& text, const QString& hint = {})
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // An auto-default button inside a dialog can be pressed by Enter while the user types in a
    // neighbouring field; switching that off keeps Enter away from these helpers.
    b->setAutoDefault(false);
    b->setToolTip(hint);
    return b;
}

QComboBox* distributionCombo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// The blank row comes first and carries a null id, so index 0 means "no distribution" even when
// the list is closed or empty. selectData() relies on that position.
void fillDistributions(QComboBox* combo, ClientDataSet& list, QStringView idField)
{
    combo->clear();
    combo->addItem(QString(), QVariant());
    if (!list.isActive())
        return;
    for (list.first(); !list.eof(); list.next())
        combo->addItem(list.asString(u"Name"), list.value(idField));
}

// Falls back to the blank row for a null id and for an id missing from the list: findData() then
// gives -1, which is raised to 0. An id found at row 3 selects row 3.
void selectData(QComboBox* combo, const QVariant& id)
{
    const int i = isNullish(id) ? 0 : combo->findData(id);
    combo->setCurrentIndex(std::max(i, 0));
}

} // namespace

double RoundHalfEvenHundredths(double value)
{
    return std::nearbyint(value * 100) / 100;
}

// The layout has to be built before the bindings, because bindField() is handed the controls
// themselves and the tests for optional parts read the pointers set there.
TfOperMoney::TfOperMoney(int operVid, Parts parts, QWidget* parent)
    : TCardFrame(parent)
    , m_operVid(operVid)
{
    InitOperParamz(m_params);
    buildLayout(parts);
    bindField(QStringLiteral("PriceOper"), DBEdit2, FieldAs::Number);
    bindField(QStringLiteral("OpComment"), DBMemo1, FieldAs::Memo);
    // One pointer answers for all three document fields, since buildLayout() creates them together
    // or not at all. The same holds for the two distribution combos below.
    if (edImp_PayBasic) {
        bindField(QStringLiteral("Imp_PayBasic"), edImp_PayBasic, FieldAs::Text).asTyped();
        bindField(QStringLiteral("AccInv_PayAssignment"), edAccInv_PayAssignment, FieldAs::Text).asTyped();
        bindField(QStringLiteral("Contract"), edContract, FieldAs::Text).asTyped();
    }
    if (lcFormalDistrib) {
        bindField(QStringLiteral("id_FormalDistrib"), lcFormalDistrib, FieldAs::ComboData);
        bindField(QStringLiteral("id_FuncDistrib"), lcFuncDistrib, FieldAs::ComboData);
    }
    // These signals also fire while the frame is being filled; PaintRequired() returns at once
    // until painting is switched on, so an untouched new operation is not coloured by them.
    connect(cbOperTypeIn, &QComboBox::currentIndexChanged, this, [this] { PaintRequired(); });
    connect(DBEdit2, &QLineEdit::textChanged, this, [this] { PaintRequired(); });
}

void TfOperMoney::buildLayout(Parts parts)
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    auto* data = new QWidget(PageControl);
    data->setObjectName(QStringLiteral("tsData"));
    m_dataLayout = new QVBoxLayout(data);

    cbOperTypeIn = new QComboBox(data);
    cbOperTypeIn->setObjectName(QStringLiteral("cbOperTypeIn"));
    cbOperTypeIn->addItems({QStringLiteral("Приходная операция"), QStringLiteral("Расходная операция")});
    // Adding items to an empty combo selects the first one. Resetting to -1 leaves the direction
    // open, so its text is empty and checkType() can tell that nothing was chosen.
    cbOperTypeIn->setCurrentIndex(-1);
    // These three get no row in this method; only the operation type is added to the header form
    // here, and headerForm() gives a kind access to add more.
    edCorrect = readOnlyEdit(data, "edCorrect");
    edBusiness = readOnlyEdit(data, "edBusiness");
    edContrAgent = readOnlyEdit(data, "DBEdit3");
    m_headerForm = new QFormLayout;
    m_headerForm->addRow(QStringLiteral("Тип операции"), cbOperTypeIn);
    m_dataLayout->addLayout(m_headerForm);

    auto* sum = new QHBoxLayout;
    DBEdit2 = new QLineEdit(data);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    BitBtn1 = smallButton(data, "BitBtn1", QStringLiteral("..."));
    RxSpeedButton1 = smallButton(data, "RxSpeedButton1", QStringLiteral("<<--"));
    fCurSelector1 = new TfCurSelector(data);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    sum->addWidget(new QLabel(QStringLiteral("Сумма"), data));
    sum->addWidget(DBEdit2, 1);
    sum->addWidget(BitBtn1);
    sum->addWidget(RxSpeedButton1);
    sum->addWidget(fCurSelector1, 1);
    m_dataLayout->addLayout(sum);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { AskSum(); });
    connect(RxSpeedButton1, &QPushButton::clicked, this, [this] { PasteSum(); });

    if (parts.distributions) {
        lcFormalDistrib = distributionCombo(data, "lcFormalDistrib");
        lcFuncDistrib = distributionCombo(data, "lcFuncDistrib");
        sbForm = DistribAddButton(data, "sbForm", QStringLiteral("Добавить формальное распределение"));
        sbFunc = DistribAddButton(data, "sbFunc", QStringLiteral("Добавить функциональное распределение"));
        auto* dist = new QFormLayout;
        dist->addRow(QStringLiteral("Формальное распр."), DistribRow(lcFormalDistrib, sbForm));
        dist->addRow(QStringLiteral("Функциональное распр."), DistribRow(lcFuncDistrib, sbFunc));
        m_dataLayout->addLayout(dist);
        connect(sbForm, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { AddDistribution(true); }); });
        connect(sbFunc, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { AddDistribution(false); }); });
    }

    auto* comment = new QGroupBox(QStringLiteral("Комментарий"), data);
    comment->setObjectName(QStringLiteral("GroupBox4"));
    DBMemo1 = new QPlainTextEdit(comment);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    (new QVBoxLayout(comment))->addWidget(DBMemo1);
    // The splitter exists only together with the extra data. Without it m_commentSplitter stays
    // null, and no comment height is stored or restored.
    if (parts.extData) {
        auto* splitter = new QSplitter(Qt::Vertical, data);
        m_commentSplitter = splitter;
        // The comment group must be added first: the destructor and showEvent() take entry 0 of
        // the splitter's sizes as its height.
        splitter->addWidget(comment);
        fExtDataVal1 = new TfExtDataVal(splitter);
        fExtDataVal1->setObjectName(QStringLiteral("fExtDataVal1"));
        splitter->addWidget(fExtDataVal1);
        m_dataLayout->addWidget(splitter, 1);
    } else {
        m_dataLayout->addWidget(comment, 1);
    }

    if (parts.documents) {
        auto* document = new QGroupBox(QStringLiteral(" Документ: "), data);
        edImp_PayBasic = new QLineEdit(document);
        edImp_PayBasic->setObjectName(QStringLiteral("edImp_PayBasic"));
        edAccInv_PayAssignment = new QLineEdit(document);
        edAccInv_PayAssignment->setObjectName(QStringLiteral("edAccInv_PayAssignment"));
        edContract = new QLineEdit(document);
        edContract->setObjectName(QStringLiteral("edContract"));
        auto* docForm = new QFormLayout(document);
        const auto row = [&](const QString& caption, QLineEdit* edit, const QString& field) {
            edit->setMaxLength(1000);
            auto* line = new QHBoxLayout;
            line->addWidget(edit, 1);
            line->addWidget(pasteButton(edit, field));
            docForm->addRow(caption, line);
        };
        row(QStringLiteral("Осн. платежа/накладная"), edImp_PayBasic, QStringLiteral("Imp_PayBasic"));
        row(QStringLiteral("Пл. поручение/Счет фактура"), edAccInv_PayAssignment,
            QStringLiteral("AccInv_PayAssignment"));
        row(QStringLiteral("Договор"), edContract, QStringLiteral("Contract"));
        m_dataLayout->addWidget(document);
    }
    PageControl->addTab(data, QStringLiteral("Данные"));

    m_infoPage = new QWidget(PageControl);
    m_infoPage->setObjectName(QStringLiteral("tsComment"));
    edCreatorFIO = readOnlyEdit(m_infoPage, "edCreatorFIO");
    edDateLocal = readOnlyEdit(m_infoPage, "edDateLocal");
    edCheckerFIO = readOnlyEdit(m_infoPage, "edCheckerFIO");
    edCheckDate = readOnlyEdit(m_infoPage, "edCheckDate");
    auto* info = new QFormLayout(m_infoPage);
    info->addRow(QStringLiteral("Ввел сотрудник"), edCreatorFIO);
    info->addRow(QStringLiteral("Дата ввода"), edDateLocal);
    info->addRow(QStringLiteral("Завизировал"), edCheckerFIO);
    info->addRow(QStringLiteral("Дата визирования"), edCheckDate);
    // Needs both the kind's wish and a registered factory. If either is missing, fBJByOper1 stays
    // null and the budget steps are skipped.
    if (parts.budget && Catalogue().services.makeBudgetLinks) {
        fBJByOper1 = Catalogue().services.makeBudgetLinks(m_infoPage);
        info->addRow(fBJByOper1);
    }
    PageControl->addTab(m_infoPage, QStringLiteral("Доп. информация"));
    (new QVBoxLayout(this))->addWidget(PageControl);
}

namespace {

const QString kCommentHeight = QStringLiteral("GroupBox4Height5");

// Keeps what follows the last colon, so "qrt::client::TfOperFin_FFF" becomes "TfOperFin_FFF" and
// the namespace stays out of the registry key.
QString className(const QObject* o)
{
    return QString::fromLatin1(o->metaObject()->className()).section(u':', -1);
}

} // namespace

// The key was built in showEvent() because it cannot be rebuilt here: in a base destructor
// metaObject() no longer resolves to the derived class. A non-empty key also guarantees that
// m_commentSplitter exists, and child widgets are still alive at this point, being deleted later
// by QWidget's destructor.
TfOperMoney::~TfOperMoney()
{
    if (!m_heightKey.isEmpty())
        RegKey(m_heightKey).setInteger(kCommentHeight, m_commentSplitter->sizes().value(0));
}

void TfOperMoney::showEvent(QShowEvent* event)
{
    TCardFrame::showEvent(event);
    const QWidget* form = window();
    // A filled key means an earlier show already did this, so hiding and showing again does not
    // undo the user's splitter position. A frame that is its own window has no host whose class
    // could complete the key.
    if (!m_heightKey.isEmpty() || !m_commentSplitter || form == this)
        return;
    m_heightKey = QString::fromLatin1(kRegRoot) + className(this) + className(form);
    const QVariant height = LoadRegValue(m_heightKey, kCommentHeight);
    if (isNullish(height))
        return;
    // Once the window is laid out, so the splitter knows its size.
    QMetaObject::invokeMethod(
        this,
        [this, h = int(height.toLongLong())] {
            // Gives the comment the stored height and the extra data the rest. With sizes 200 and
            // 300, a stored 350 yields 350 and 150; a stored 600 yields 600 and 0, the second
            // value being kept from going negative.
            const QList<int> sizes = m_commentSplitter->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            m_commentSplitter->setSizes({h, qMax(total - h, 0)});
        },
        Qt::QueuedConnection);
}

QPushButton* TfOperMoney::pasteButton(QLineEdit* edit, const QString& field)
{
    auto* b = new QPushButton(QStringLiteral("<--"), edit->parentWidget());
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, field] { pasteText(field); });
    return b;
}

// With no data module instance the creator fields keep what they held. Used for new operations and
// copies alike, so a copy belongs to whoever makes it, not to the source's creator.
void TfOperMoney::setCurrentUser()
{
    if (TDM* dm = TDM::instance()) {
        record()->setValue(u"CreatorFIO", dm->FIO);
        record()->setValue(u"id_UserCreator", dm->userId());
    }
}

// Takes the parent id from m_params, which is why Open() stores the parameters before loading.
// initNewKind() comes last so that a kind can override the common starting values.
void TfOperMoney::initNew()
{
    ClientDataSet& r = *record();
    r.setValue(u"Correct", false);
    r.setValue(u"id_Replicator", QVariant());
    setCurrentUser();
    r.setValue(u"id_OperParent", m_params.id_OperParent);
    r.setValue(u"OperVid", m_operVid);
    initNewKind();
}

void TfOperMoney::Open(const TOperParamz& params)
{
    m_params = params;
    // Decided while the id is still the requested one: an existing operation, including the source
    // of a copy, shows its gaps at once, whereas a blank new one stays uncoloured until
    // CheckInput() has run.
    m_paint = m_params.id_Oper != -1;
    setRecordParam(QStringLiteral("@is_Mirr"), m_params.is_Mirr);
    loadRecord(QStringLiteral("dsOperProp_v2"), QStringLiteral("@id_Oper"), m_params.id_Oper);
    // An empty record is normal only for -1. For a real id the opening stops here, before lists or
    // budget rows are loaded for an operation that does not exist.
    if (m_params.id_Oper != -1 && record()->isEmpty())
        throw UserError(QStringLiteral("Операция %1 не найдена").arg(m_params.id_Oper));
    openKind();
    if (m_params.id_Oper != -1) {
        // Row 0 is incoming and row 1 outgoing, matching the test in updateRecord(). A new
        // operation skips this block, so its direction is not set here.
        cbOperTypeIn->setCurrentIndex(record()->asBoolean(u"OperTypeIn") ? 0 : 1);
        loadForBusiness();
    }
    if (fExtDataVal1)
        fExtDataVal1->Open(m_params.id_Oper, record()->value(u"id_business"));
    if (fBJByOper1) {
        fBJByOper1->OpenBJByOper(m_params.id_Oper, budgetBusiness(), -1);
        if (m_params.id_Oper == -1 && newOperOutOfBudgets())
            fBJByOper1->SetAllBJNotUse();
    }
    // Runs after extra data and budget rows were opened under the source id, because the step
    // replaces that id with -1; the fields are shown afterwards so that the controls display the
    // reset values.
    if (m_params.IsCorrect || m_params.IsCopy)
        copyStep();
    showFields();
    showInfo();
    PageControl->setCurrentIndex(0);
    markUnmatched();
    PaintRequired();
}

// Turns the loaded operation into a new one in place: the record's content stays, while identity,
// approval state, creator and links to the source are reset. The result is posted to the local
// record only; nothing reaches the server before Save().
void TfOperMoney::copyStep()
{
    // Number and id of the source are taken before they are lost: the id is set to -1 just below
    // yet is still needed to open the source's budget rows, and the number goes into a
    // correction's comment.
    const QString operNum = record()->asString(u"OperNum").trimmed();
    const int source = m_params.id_Oper;
    m_params.id_Oper = -1;
    setRecordId(-1);
    if (fBJByOper1) {
        fBJByOper1->OpenBJByOper(-1, budgetBusiness(), source);
        fBJByOper1->DuplicateRows();
    }
    editRecord();
    ClientDataSet& r = *record();
    r.setValue(u"OperVid", m_operVid);
    // The kind adjusts its fields before the common resets, so for the fields assigned below the
    // values set here win over whatever copyKind() wrote.
    copyKind();
    r.setValue(u"Correct", m_params.IsCorrect);
    r.setValue(u"id_Replicator", QVariant());
    r.setValue(u"is_Mirr", QVariant());
    r.setValue(u"id_OperParent", m_params.id_OperParent);
    r.setValue(u"Id_CurrencyInv", QVariant());
    setCurrentUser();
    r.setValue(u"DateLocal", QVariant());
    r.setValue(u"OperState", 0);
    r.setValue(u"HasViza", false);
    r.setValue(u"CheckDate", QVariant());
    r.setValue(u"CheckerFIO", QVariant());
    // A correction of operation 57 gets a comment naming 57, replacing the copied comment. A plain
    // copy, or a source without a number, keeps the comment it was copied with.
    if (m_params.IsCorrect && !operNum.isEmpty())
        r.setValue(u"OpComment", QStringLiteral("Коррекция операции №") + operNum);
    r.post();
}

// An empty business becomes 0 for the currency and distribution lists. The budget rows use -1 for
// the same case, see budgetBusiness(), so the two are not interchangeable.
QVariant TfOperMoney::businessOrZero() const
{
    const QVariant b = const_cast<TfOperMoney*>(this)->record()->value(u"id_business");
    return isNullish(b) ? QVariant(0) : b;
}

void TfOperMoney::loadForBusiness()
{
    fCurSelector1->LoadCurrencies(businessOrZero(), true, false);
    fCurSelector1->SelectCur(record()->value(u"Id_CurrencyOper"));
    reopenDistributions();
}

// Refills both combos for the header's business and selects again from the record, not from the
// previous selection. A choice made on screen therefore has to be posted first, or the refill
// discards it.
void TfOperMoney::reopenDistributions()
{
    if (!lcFormalDistrib)
        return;
    const QVariant business = businessOrZero();
    const bool hasBusiness = !record()->isNull(u"id_business");
    for (auto [list, name, combo, field] : {std::tuple{&cdsFormal, "dsFormal", lcFormalDistrib, u"id_FormalDistrib"},
             std::tuple{&cdsFunc, "dsFunc", lcFuncDistrib, u"id_FuncDistrib"}}) {
        // Source, provider and parameter are set on a closed list, then it is opened again, so the
        // rows belong to the current business and not to the one shown before.
        list->close();
        list->setSource(ServerProviders());
        list->setProviderName(QString::fromLatin1(name));
        list->setParam(u"@id_Bsn", business);
        list->open();
        fillDistributions(combo, *list, field);
        selectData(combo, record()->value(field));
    }
    // A distribution is added to a business, so the buttons stay off without one. Read-only is
    // tested here as well, because this method can run after setFrameReadOnly() and would
    // otherwise switch them back on.
    sbForm->setEnabled(hasBusiness && !m_params.ReadOnly);
    sbFunc->setEnabled(hasBusiness && !m_params.ReadOnly);
}

// Expects the record to hold the new business already. The currency and distribution lists are
// reloaded first, extra data is opened without an operation id, and budget rows restart as for a
// new operation, so earlier budget rows are not carried over by this call.
void TfOperMoney::businessChosen()
{
    const QVariant business = record()->value(u"id_business");
    loadForBusiness();
    if (fExtDataVal1)
        fExtDataVal1->Open(QVariant(), business);
    reopenBudgetsForNew();
    showInfo();
    PaintRequired();
}

void TfOperMoney::reopenBudgetsForNew()
{
    if (!fBJByOper1)
        return;
    fBJByOper1->OpenBJByOper(-1, budgetBusiness(), -1);
    if (newOperOutOfBudgets())
        fBJByOper1->SetAllBJNotUse();
}

int TfOperMoney::budgetBusiness()
{
    const QVariant business = record()->value(u"id_business");
    return isNullish(business) ? -1 : business.toInt();
}

// A kind may return nullptr to keep its budget rows out of the save. HasChanges() then ignores
// them and setFrameReadOnly() locks them, even though the rows may be visible.
IOperBudgetLinks* TfOperMoney::budgetLinks()
{
    return fBJByOper1;
}

// The representative is tested second so that it overwrites the account when both fields are
// filled. With both empty, sel is left exactly as the caller passed it.
void TfOperMoney::presetObject(TSelectedObj& sel, QStringView accField, QStringView reprField)
{
    const ClientDataSet& r = *record();
    if (!r.isNull(accField)) {
        sel.ObjType = ObjAccount;
        sel.ObjID = r.value(accField);
    }
    if (!r.isNull(reprField)) {
        sel.ObjType = ObjRepr;
        sel.ObjID = r.value(reprField);
    }
}

// These texts are copied by hand rather than bound, so they go stale after a change to the record
// until this is called again, as businessChosen() does.
void TfOperMoney::showInfo()
{
    const ClientDataSet& r = *record();
    edCorrect->setText(r.asBoolean(u"Correct") ? QStringLiteral("Да") : QStringLiteral("Нет"));
    edBusiness->setText(r.asString(u"BusinessName"));
    edContrAgent->setText(r.asString(u"ContrAgentName"));
    edCreatorFIO->setText(r.asString(u"CreatorFIO"));
    edDateLocal->setText(r.displayText(u"DateLocal"));
    edCheckerFIO->setText(r.asString(u"CheckerFIO"));
    edCheckDate->setText(r.displayText(u"CheckDate"));
}

void TfOperMoney::markLabel(QLabel* label, bool marked)
{
    if (!label)
        return;
    QFont f = label->font();
    f.setBold(true);
    // The width is measured with the bold font before the final weight is applied, and only ever
    // grows: bold text of 80 pixels reserves at least 82, whether or not the label is marked.
    label->setMinimumWidth(std::max(label->minimumWidth(), QFontMetrics(f).horizontalAdvance(label->text()) + 2));
    f.setBold(marked);
    label->setFont(f);
    label->setStyleSheet(marked ? QStringLiteral("color: red") : QString());
}

// Three conditions must hold: the operation came from elsewhere, the name is not blank, and the
// main id is null. A replicated operation naming an account with no id is unmatched; the same row
// without a replicator is not, unless otherParty is set and id_Repr_Ex is filled. hasField() comes
// first because a record may lack these columns.
bool TfOperMoney::unmatched(QStringView nameField, QStringView mainField, bool otherParty) const
{
    const ClientDataSet& r = *const_cast<TfOperMoney*>(this)->record();
    const bool replicated = r.hasField(u"id_Replicator") && !r.isNull(u"id_Replicator");
    const bool outsideRepr = otherParty && r.hasField(u"id_Repr_Ex") && !r.isNull(u"id_Repr_Ex");
    return (replicated || outsideRepr) && !r.asString(nameField).trimmed().isEmpty() && r.isNull(mainField);
}

void TfOperMoney::paint(QWidget* control, bool filled) const
{
    if (!control)
        return;
    QPalette p = control->palette();
    // Only the base colour changes. The filled colour comes from the application's palette, since
    // the control's own may still hold the required colour from an earlier pass.
    p.setColor(QPalette::Base, filled ? QApplication::palette().color(QPalette::Base) : requiredColor());
    control->setPalette(p);
}

void TfOperMoney::PaintRequired()
{
    if (!m_paint || m_params.ReadOnly)
        return;
    paint(cbOperTypeIn, !cbOperTypeIn->currentText().trimmed().isEmpty());
    // A sum that reads as 0 is coloured like an empty one, so "0" and "0,00" count as not yet
    // filled for the painting.
    paint(DBEdit2, !DBEdit2->text().trimmed().isEmpty() && TextToFloatAny(DBEdit2->text()) != 0);
    paint(fCurSelector1->cbCur, !isNullish(fCurSelector1->GetCurID()) && fCurSelector1->GetCurID().toInt() > 0);
    // A disabled combo counts as filled: the user could not act on the colour.
    for (QComboBox* c : {lcFormalDistrib, lcFuncDistrib})
        if (c)
            paint(c, !c->currentText().trimmed().isEmpty() || !c->isEnabled());
    for (const auto& [control, filled] : requiredKind())
        paint(control, filled);
}

// The base class stores the bound fields first; this adds what has no binding, namely currency,
// direction and the distribution names. storeKind() runs last and sees the common values already
// in the record.
void TfOperMoney::updateRecord()
{
    TCardFrame::updateRecord();
    ClientDataSet& r = *record();
    const QVariant cur = fCurSelector1->GetCurID();
    // Ids of 0 and below stand for "no currency" and are stored as null together with the name, so
    // the pair cannot disagree. checkCurrency() and PaintRequired() use the same limit.
    const bool chosen = !isNullish(cur) && cur.toInt() > 0;
    r.setValue(u"Id_CurrencyOper", chosen ? cur : QVariant());
    r.setValue(u"CurrencyOperShortName", chosen ? fCurSelector1->GetCurName() : QVariant());
    const bool typeIn = cbOperTypeIn->currentIndex() == 0;
    // Writes the direction only if it is null or different, so that posting an untouched frame
    // does not assign the field again.
    if (r.isNull(u"OperTypeIn") || r.asBoolean(u"OperTypeIn") != typeIn)
        r.setValue(u"OperTypeIn", typeIn);
    if (lcFormalDistrib) {
        r.setValue(u"FormalDistribName", lcFormalDistrib->currentText());
        r.setValue(u"FuncDistribName", lcFuncDistrib->currentText());
    }
    storeKind();
}

void TfOperMoney::StoreControls()
{
    postRecord();
}

// Returns false in every case, so a check can refuse and leave in one statement. Focus moves
// before the message is shown; without a control the frame itself is the message's parent.
bool TfOperMoney::refuse(QWidget* control, const QString& text, const QString& caption)
{
    if (control)
        control->setFocus();
    DialogService::error(caption, text, control ? control : this);
    return false;
}

bool TfOperMoney::checkType()
{
    if (cbOperTypeIn->currentText().trimmed().isEmpty())
        return inputMissing(cbOperTypeIn, QStringLiteral("Не выбран тип операции"));
    return true;
}

// Blank text and unreadable text get separate messages, the second quoting what was typed. This
// tests the text on screen, so it works before the controls are posted.
bool TfOperMoney::checkSum(QLineEdit* edit)
{
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return inputMissing(edit, QStringLiteral("Не введена сумма"));
    if (!parseTypedNumber(text))
        return inputMissing(edit, QStringLiteral("Неверно введена сумма: ") + text);
    return true;
}

bool TfOperMoney::checkCurrency(TfCurSelector* selector)
{
    const QVariant cur = selector->GetCurID();
    if (isNullish(cur) || cur.toInt() <= 0)
        return inputMissing(selector->cbCur, QStringLiteral("Не выбрана валюта расчета"));
    return true;
}

// Painting is switched on before the checks, so that after a failed attempt later edits recolour
// the required inputs of a new operation too.
bool TfOperMoney::CheckInput()
{
    m_paint = true;
    return checkInput();
}

bool TfOperMoney::CheckAndConfirm()
{
    if (!CheckInput())
        return false;
    // Opened only to be approved at once: nothing to confirm.
    if (!window()->isVisible())
        return true;
    // The controls must be in the record before hasChanges() is asked, or typed edits would be
    // missed and the question skipped. A new operation has no earlier values to compare with and
    // needs no confirmation.
    StoreControls();
    if (isNew() || !record()->hasChanges())
        return true;
    QStringList lines;
    describeChanges(lines);
    return ConfirmChanges(lines, this);
}

void TfOperMoney::describeChanges(QStringList& lines)
{
    for (const MoneyChangeLine& line : changeLines())
        LogFieldChange(
            *record(), QString::fromLatin1(line.field), QString::fromUtf8(line.caption), lines, line.detailed);
}

// A new operation counts as changed even if nothing was typed, which lets Save() store an unedited
// copy. For an existing one the header, extra data and budget rows are asked in turn. The controls
// are not posted here; that is left to the caller.
bool TfOperMoney::HasChanges()
{
    if (m_params.id_Oper == -1 || record()->hasChanges())
        return true;
    if (fExtDataVal1 && fExtDataVal1->cdsExtData.hasChanges())
        return true;
    return budgetLinks() && fBJByOper1->GetBJChangeCount() > 0;
}

// False means there was nothing to save, not that saving failed. The id goes through a local
// variable and is taken over only after SaveOperation() returns, so an exception leaves the frame
// with its previous id and its pending changes.
bool TfOperMoney::Save()
{
    if (!HasChanges())
        return false;
    int id = m_params.id_Oper;
    SaveOperation(id, *record(), nullptr, fExtDataVal1, budgetLinks(), true);
    m_params.id_Oper = id;
    setRecordId(id);
    // Merging the change log makes the saved values the new baseline. Without it the next
    // HasChanges() would report the same edits again and they would be sent twice.
    record()->mergeChangeLog();
    if (fExtDataVal1)
        fExtDataVal1->cdsExtData.mergeChangeLog();
    return true;
}

QVariant TfOperMoney::writeToServer()
{
    // The money editors save through the one save routine (Save).
    return m_params.id_Oper;
}

void TfOperMoney::setFrameReadOnly(bool readOnly)
{
    cbOperTypeIn->setEnabled(!readOnly);
    DBEdit2->setReadOnly(readOnly);
    BitBtn1->setEnabled(!readOnly);
    RxSpeedButton1->setEnabled(!readOnly);
    fCurSelector1->SetCurEnabled(!readOnly);
    DBMemo1->setReadOnly(readOnly);
    for (QLineEdit* e : {edImp_PayBasic, edAccInv_PayAssignment, edContract})
        if (e)
            e->setReadOnly(readOnly);
    for (QComboBox* c : {lcFormalDistrib, lcFuncDistrib})
        if (c)
            c->setEnabled(!readOnly);
    // The add buttons are only ever switched off here. Switching them on also depends on a
    // business being present, which reopenDistributions() decides.
    for (QPushButton* b : {sbForm, sbFunc})
        if (b && readOnly)
            b->setEnabled(false);
    if (fExtDataVal1)
        fExtDataVal1->setEditable(!readOnly);
    if (fBJByOper1)
        fBJByOper1->SetReadOnly(readOnly || !budgetLinks());
}

// Zero serves as the "no usable number" result, so a clipboard holding a real 0 is refused in the
// same way and the record stays untouched.
void TfOperMoney::pasteNumber(const QString& field)
{
    const double v = FloatFromClipboard();
    if (v == 0) {
        // Nothing changes, but the button says why.
        refuse(nullptr, QStringLiteral("В буфере обмена нет суммы: скопируйте число, отличное от нуля."),
            QStringLiteral("Сумма не вставлена"));
        return;
    }
    editRecord();
    record()->setValue(field, v);
    record()->post();
    showFields();
}

// The dialog works on a copy of the field's value, so cancelling leaves the record as it was.
void TfOperMoney::askNumber(const QString& field)
{
    QVariant value = record()->value(field);
    if (!InputNumber(this, QStringLiteral("Сумма"), QStringLiteral("Сумма"), value))
        return;
    editRecord();
    record()->setValue(field, value);
    record()->post();
    showFields();
}

void TfOperMoney::PasteSum()
{
    // Posting first matters because showFields() later refills the controls from the record;
    // anything typed but not stored, such as a comment, would be overwritten. AskSum() and
    // pasteText() do the same for this reason.
    StoreControls();
    pasteNumber(QStringLiteral("PriceOper"));
}

void TfOperMoney::AskSum()
{
    StoreControls();
    askNumber(QStringLiteral("PriceOper"));
}

void TfOperMoney::pasteText(const QString& field)
{
    QString text = QGuiApplication::clipboard()->text();
    if (text.trimmed().isEmpty())
        return;
    // Characters are removed, not replaced by spaces: "A&B", a line break and "C" become "ABC".
    // The blank test above ran on the raw text, so a lone "&" passes it and stores an empty
    // string.
    text.remove(QLatin1Char('&')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    StoreControls();
    editRecord();
    record()->setValue(field, text);
    record()->post();
    showFields();
}

// The kind may refuse first, before anything is stored. The controls are then posted because the
// record is passed to AddNewDistribution() and because the refill selects from it; without a new
// distribution the lists stay as they are.
void TfOperMoney::AddDistribution(bool formal)
{
    if (!distributionAllowed())
        return;
    StoreControls();
    if (!AddNewDistribution(this, formal, *record()))
        return;
    reopenDistributions();
    PaintRequired();
}

} // namespace qrt::client
