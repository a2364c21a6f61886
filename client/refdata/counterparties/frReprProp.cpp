/*
 * Edits one representative as a card over a single record, with contacts and comments as detail
 * sets. LoadRepr fills the record, the controls and the details; for a new representative
 * setNewOwner then supplies the counterparty or the business. When saving, updateRecord moves the
 * controls into the record, writeToServer sends the record and after it the details, and
 * savedToServer merges the details' changes. The type box decides which names count: the single
 * name for a legal entity, the three personal names for an individual.
 */
#include "frReprProp.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "WindowCatalogue.h"
#include "frCntrAgentProp.h"
#include "uDM.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Drops every key but the digits and Backspace with the information beep.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text, such as the arrows, pass as well. isDigit also accepts digits of
        // other scripts; the validator set in lineEdit narrows the input to 0-9.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || (text.size() == 1 && text[0].isDigit()))
            return false;
        // A shortcut that yields a control character, as Ctrl+V commonly does, is not printable
        // and passes, so pasting from the keyboard still works.
        if (text[0].isPrint()) {
            QApplication::beep();
            return true;
        }
        return false;
    }
};

QLineEdit* lineEdit(QWidget* parent, int maxLength, QObject* digitsFilter = nullptr)
{
    auto* e = new QLineEdit(parent);
    e->setMaxLength(maxLength);
    if (digitsFilter) {
        e->installEventFilter(digitsFilter);
        // The event filter sees keystrokes only, so the validator is what covers pasted text. The
        // star in the pattern lets the field be empty.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    }
    return e;
}

} // namespace

TfReprProp::TfReprProp(QWidget* parent)
    : TCardFrame(parent)
{
    pcMain = new QTabWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pcMain);

    auto* props = new QWidget(pcMain);
    // One filter object, owned by the card, serves all the digit-only edits below.
    auto* digits = new DigitsOnly(this);
    auto* form = new QFormLayout(props);
    edCAName = lineEdit(props, 255);
    edCAName->setReadOnly(true);
    btnCA = new QToolButton(props);
    btnCA->setText(QStringLiteral("..."));
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(edCAName, 1);
    caRow->addWidget(btnCA);
    form->addRow(QStringLiteral("Контрагент"), caRow);
    cbType = new QComboBox(props);
    // The order matters: index 0 is the legal entity and 1 the individual, and setJur,
    // checkedName, checkInput and updateRecord test these positions.
    cbType->addItems({QStringLiteral("Юридическое лицо"), QStringLiteral("Физическое лицо")});
    form->addRow(QStringLiteral("Тип"), cbType);
    edName = lineEdit(props, 255);
    btnInsert = new QToolButton(props);
    btnInsert->setText(QStringLiteral("<--"));
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(edName, 1);
    nameRow->addWidget(btnInsert);
    form->addRow(QStringLiteral("Название"), nameRow);
    edLastName = lineEdit(props, 30);
    edFirstName = lineEdit(props, 30);
    edMiddleName = lineEdit(props, 30);
    form->addRow(QStringLiteral("Фамилия"), edLastName);
    form->addRow(QStringLiteral("Имя"), edFirstName);
    form->addRow(QStringLiteral("Отчество"), edMiddleName);
    cbNeedSend = new QCheckBox(QStringLiteral("Передавать в удаленные базы"), props);
    form->addRow(cbNeedSend);
    mmAddr = LimitedTextEdit(props, 2000);
    mmDescr = LimitedTextEdit(props, 2000);
    form->addRow(QStringLiteral("Адрес"), mmAddr);
    form->addRow(QStringLiteral("Описание"), mmDescr);
    edBIK = lineEdit(props, 9, digits);
    edBank = lineEdit(props, 255);
    edAccName = lineEdit(props, 255, digits);
    edOKPO = lineEdit(props, 50, digits);
    edCorAccName = lineEdit(props, 255, digits);
    edINN = lineEdit(props, 12, digits);
    edKPP = lineEdit(props, 10, digits);
    auto* bank = new QGridLayout;
    struct Code {
        const char* caption;
        const char* field;
        QLineEdit* edit;
    };
    // The table is used twice, for the layout here and for the field bindings at the end of the
    // constructor. The field names must match the record's spelling, CorAccNAme included, which
    // writeToServer reads too.
    const Code codes[] = {{"БИК", "BIK", edBIK}, {"Банк", "Bank", edBank}, {"Рас. счет", "AccName", edAccName},
        {"ОКПО", "OKPO", edOKPO}, {"Кор. счет", "CorAccNAme", edCorAccName}, {"ИНН", "INN", edINN},
        {"КПП", "KPP", edKPP}};
    int i = 0;
    for (const Code& code : codes) {
        // Two pairs of caption and edit share a row: item 3 lands in row 1, with its caption in
        // column 2 and its edit in column 3.
        bank->addWidget(new QLabel(QString::fromUtf8(code.caption), props), i / 2, (i % 2) * 2);
        bank->addWidget(code.edit, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    form->addRow(bank);
    pcMain->addTab(props, QStringLiteral("Свойства"));

    // The details come before the pages, which are given pointers to the data sets inside them.
    m_details = std::make_unique<TCardDetails>();
    pgContact = MakeContactPage(&m_details->contacts, pcMain);
    pgComment = MakeCommentPage(&m_details->comments, pcMain);
    pcMain->addTab(pgContact, QStringLiteral("Контакты"));
    pcMain->addTab(pgComment, QStringLiteral("Комментарии"));
    // Index 1 is the contacts tab because it was added second; inserting a tab before it would
    // hide the wrong page.
    if (TDM::instance() && DM().IsSimpleMode())
        pcMain->setTabVisible(1, false);

    connect(cbType, &QComboBox::currentIndexChanged, this, [this](int index) { setJur(index == 0); });
    connect(btnCA, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { chooseContrAgent(); }); });
    connect(btnInsert, &QToolButton::clicked, this, [this] {
        ActionGuard::run(
            [this] { ShowInsertMenu(btnInsert, insertTexts(), [this](const QString& t) { edName->setText(t); }); });
    });

    // The name edits, the type and the counterparty are not bound to fields: which names are
    // stored depends on the type, so showRecord and updateRecord move them by hand.
    logField("Name", "Наименование");
    logField("Disabled", "Заблокировать", false);
    bindField("NeedSend", cbNeedSend, FieldAs::Check);
    bindField("Addr", mmAddr, FieldAs::Memo).logged("адрес", false);
    bindField("Descr", mmDescr, FieldAs::Memo).logged("описание", false);
    for (const Code& code : codes)
        bindField(code.field, code.edit).asTyped();
}

// Defined here because deleting through the unique_ptr needs the complete TCardDetails, which the
// header only declares.
TfReprProp::~TfReprProp() = default;

// The set lives inside m_details, so the pointer must not outlive the card.
ClientDataSet* TfReprProp::cdsReprContact()
{
    return &m_details->contacts;
}

ClientDataSet* TfReprProp::cdsReprComment()
{
    return &m_details->comments;
}

void TfReprProp::LoadRepr(const QVariant& id)
{
    pcMain->setCurrentIndex(0);
    loadRecord(QStringLiteral("dsReprProp"), QStringLiteral("@id_Repr"), id);
    // Each load overwrites the business, so setNewOwner has to be called after LoadRepr, not
    // before.
    m_business = record()->value(u"id_Bsn");
    showRecord();
    m_details->open(
        QStringLiteral("dsReprComment"), QStringLiteral("dsReprContact"), QStringLiteral("@id_Repr"), recordId());
}

void TfReprProp::setNewOwner(const QVariant& contrAgent, const QVariant& business)
{
    m_contrAgent = contrAgent;
    // Without a counterparty the record stays untouched; the business is only remembered until
    // writeToServer passes it to the insert.
    if (isNullish(contrAgent)) {
        m_business = business;
        return;
    }
    // The two Null arguments hold places for values that come back; the counterparty's name is
    // read at index 1, and a missing one becomes an empty text.
    const RpcCallResult r = CallServerFull(QStringLiteral("CA_CAGetProp"), {contrAgent, QVariant(), QVariant()});
    ClientDataSet& rec = *record();
    editRecord();
    rec.setValue(u"id_ContrAgent", contrAgent);
    rec.setValue(u"CAName", r.args.value(1).toString());
    rec.post();
    // edCAName is not bound to the record, so the name has to be set in both places.
    edCAName->setText(r.args.value(1).toString());
}

// Built from the record, so text typed since the last updateRecord does not show in it yet.
QString TfReprProp::title()
{
    const ClientDataSet& r = *record();
    if (r.asBoolean(u"isJur"))
        return r.asString(u"Name");
    return r.asString(u"LastName") + QLatin1Char(' ') + r.asString(u"FirstName") + QLatin1Char(' ')
        + r.asString(u"MiddleName") + QLatin1Char(' ');
}

QStringList TfReprProp::insertTexts() const
{
    QStringList texts{edCAName->text()};
    if (const QClipboard* clip = QApplication::clipboard())
        texts.append(clip->text());
    return texts;
}

void TfReprProp::chooseContrAgent()
{
    // The present counterparty goes in as the starting value. On Cancel the method leaves before
    // the record or the edit is touched.
    QVariant id = record()->value(u"id_ContrAgent");
    QString name;
    if (!Catalogue().pick(ObjKind::ContrAgent, this, m_business, id, name))
        return;
    editRecord();
    record()->setValue(u"id_ContrAgent", id);
    record()->setValue(u"CAName", name);
    record()->post();
    edCAName->setText(name);
}

void TfReprProp::setJur(bool jur)
{
    // Setting the index fires currentIndexChanged, which calls setJur again. Loading an individual
    // while the box stands at 0 sets it to 1, and the nested setJur(false) finds 1 already there,
    // so the recursion ends after one level.
    if (cbType->currentIndex() != (jur ? 0 : 1))
        cbType->setCurrentIndex(jur ? 0 : 1);
    edName->setEnabled(jur);
    btnInsert->setEnabled(jur);
    // The names of the other type are disabled but not cleared, so switching the type back and
    // forth before saving loses no text.
    for (QLineEdit* e : {edLastName, edFirstName, edMiddleName})
        e->setEnabled(!jur);
}

// Gives the name that checkInput sends for the duplicate check, from the controls and not the
// record. Personal names are joined as first, middle, last, while title() starts with the last
// name.
QString TfReprProp::checkedName() const
{
    if (cbType->currentIndex() == 0)
        return edName->text();
    QString name = edFirstName->text();
    for (const QString& part : {edMiddleName->text(), edLastName->text()}) {
        // A blank is added only once the name has begun: an empty first name with "Б" and "В"
        // gives "Б В", with no blank in front.
        if (!name.isEmpty())
            name += QLatin1Char(' ');
        name += part;
    }
    return name.trimmed();
}

bool TfReprProp::checkInput()
{
    const bool jur = cbType->currentIndex() == 0;
    if (edCAName->text().trimmed().isEmpty())
        return inputMissing(btnCA, QStringLiteral("Не введено название контрагента."));
    if (jur && edName->text().trimmed().isEmpty())
        return inputMissing(edName, QStringLiteral("Не введено наименование"));
    // The three texts joined are blank only when each of them is, so a single filled one is
    // enough.
    if (!jur && (edLastName->text() + edFirstName->text() + edMiddleName->text()).trimmed().isEmpty())
        return inputMissing(
            edLastName, QStringLiteral("Не введены фамилия, имя и отчество. Заполните хотя бы одно из этих полей."));
    const QVariant ca = record()->value(u"id_ContrAgent");
    // The local checks come first, so incomplete input costs no server call. A Null counterparty
    // is sent as -1; a result of -1 is a different matter and means that the name is taken.
    const QVariantList args{isNullish(ca) ? -1 : ca.toInt(), checkedName(), recordId()};
    if (CallServer(QStringLiteral("UN_Check_CA_Repr"), args).toInt() == -1) {
        DialogService::error(QStringLiteral("Такое название категории уже существует"),
            QStringLiteral("Представитель с таким названием у контрагента \"%1\" уже существует. Измените его")
                .arg(edCAName->text()),
            this);
        (jur ? edName : edLastName)->setFocus();
        return false;
    }
    return true;
}

void TfReprProp::initNew()
{
    // The card has no control for Disabled, so a new record keeps the false set here.
    record()->setValue(u"Disabled", false);
    record()->setValue(u"isJur", true);
    record()->setValue(u"NeedSend", true);
}

void TfReprProp::updateRecord()
{
    ClientDataSet& r = *record();
    const bool jur = cbType->currentIndex() == 0;
    r.setValue(u"isJur", jur);
    // The names of the type not chosen are stored as Null, so a representative whose type was
    // changed does not keep its former names.
    r.setValue(u"Name", jur ? TextOrNull(edName->text()) : QVariant());
    r.setValue(u"LastName", jur ? QVariant() : TextOrNull(edLastName->text()));
    r.setValue(u"FirstName", jur ? QVariant() : TextOrNull(edFirstName->text()));
    r.setValue(u"MiddleName", jur ? QVariant() : TextOrNull(edMiddleName->text()));
    TCardFrame::updateRecord();
}

void TfReprProp::describeChanges(QStringList& lines)
{
    TCardFrame::describeChanges(lines);
    m_details->describeChanges(lines);
}

QVariant TfReprProp::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant ca = r.value(u"id_ContrAgent");
    // The arguments go by position, so their order is part of the contract with both procedures.
    // They are split in two because ReprAdd takes the business between the halves, while ReprEdit
    // takes the id in front and no business.
    const QVariantList head{ca, r.asBoolean(u"isJur"), r.value(u"Name"), r.value(u"FirstName"), r.value(u"MiddleName"),
        r.value(u"LastName"), r.value(u"Id_Currency"), r.asBoolean(u"Disabled"), r.value(u"Addr"), r.value(u"Descr")};
    const QVariantList tail{r.asBoolean(u"NeedSend") ? 1 : 0, r.value(u"BIK"), r.value(u"Bank"), r.value(u"AccName"),
        r.value(u"CorAccNAme"), r.value(u"OKPO"), r.value(u"INN"), r.value(u"KPP")};
    QVariant id = recordId();
    if (isNew()) {
        // The business is passed only for a representative without a counterparty; with one it
        // goes as Null.
        const QVariant bsnEx = isNullish(ca) ? m_business : QVariant();
        id = CallServer(QStringLiteral("ReprAdd"), head + QVariantList{bsnEx} + tail);
        // The procedures report differently: ReprAdd returns the new id or -1, ReprEdit returns 1
        // on success. Either failure throws before the details are written.
        if (id.toInt() == -1)
            throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    } else if (CallServer(QStringLiteral("ReprEdit"), QVariantList{id.toInt()} + head + tail).toInt() != 1) {
        throw UserError(QStringLiteral("Ошибка при сохранении свойств"));
    }
    // The details come last because a new representative's id, which they need, is known only
    // after the insert.
    m_details->apply(QStringLiteral("id_Repr"), id);
    return id;
}

void TfReprProp::savedToServer()
{
    // The merge is kept apart from apply, so the details' changes remain pending until the save is
    // through.
    m_details->merge();
}

void TfReprProp::showRecord()
{
    const ClientDataSet& r = *record();
    edCAName->setText(r.asString(u"CAName"));
    setJur(r.asBoolean(u"isJur"));
    edName->setText(r.asString(u"Name"));
    edLastName->setText(r.asString(u"LastName"));
    edFirstName->setText(r.asString(u"FirstName"));
    edMiddleName->setText(r.asString(u"MiddleName"));
}

} // namespace qrt::client
