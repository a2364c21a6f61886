/*
 * Edits one goods category through the single record that the card base class holds.
 * LoadWareCtgProp fills the record and shows the parent's name, initNew seeds a new category, and
 * ChooseParent changes the parent's id and name together. On saving, checkInput refuses bad names
 * and writeToServer sends the record as an add or an edit. The business kept in m_business scopes
 * the parent picker, the name check and the save.
 */
#include "frWareCtgProp.h"

#include "DialogService.h"
#include "ServerAccess.h"
#include "uDM.h"
#include "uWareCtgSelector.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

namespace {

const QString kNameError = QStringLiteral("Ошибка в названии");

} // namespace

QString CategorySlashMessage()
{
    return QStringLiteral("В названиях категорий недопустимо использовать символ \"/\" - знак деления. Замените его на "
                          "другой символ.");
}

TfWareCtgProp::TfWareCtgProp(QWidget* parent)
    : TCardFrame(parent)
{
    setObjectName(QStringLiteral("fWareCtgProp"));
    DBEdit5 = new QLineEdit(this);
    DBEdit5->setReadOnly(true);
    BitBtn1 = new QToolButton(this);
    BitBtn1->setText(QStringLiteral("..."));
    DBEdit1 = new QLineEdit(this);
    // The filter lets the card see each key before the name box does, so that eventFilter can
    // swallow "/".
    DBEdit1->installEventFilter(this);
    DBEdit2 = new QLineEdit(this);
    cbDisabled = new QCheckBox(QStringLiteral("Заблокировать"), this);
    cbDisabled->setVisible(false);

    auto* parentRow = new QHBoxLayout;
    parentRow->addWidget(DBEdit5, 1);
    parentRow->addWidget(BitBtn1);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Родительская категория"), parentRow);
    form->addRow(QStringLiteral("Название"), DBEdit1);
    form->addRow(QStringLiteral("Короткое название"), DBEdit2);
    connect(BitBtn1, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { ChooseParent(); }); });

    bindField("Name", DBEdit1).maxLength(255).required("Не выбрано наименование").logged("Название");
    bindField("ShortName", DBEdit2).maxLength(100).logged("Короткое название");
    bindField("Disabled", cbDisabled, FieldAs::Check).logged("Заблокировать", false);
}

void TfWareCtgProp::LoadWareCtgProp(const QVariant& ctgId, int business, const QVariant& parent)
{
    m_business = business;
    // m_business and m_parent must be set before loadRecord, because initNew copies them into a
    // new record. A Null parent stands for a top-level category.
    m_parent = (!isNullish(parent) && parent.toInt() == -13) ? QVariant() : parent;
    cbDisabled->setEnabled(!isNullish(ctgId) && ctgId.toInt() != -1);
    loadRecord(QStringLiteral("dsCtgGoodsProp"), QStringLiteral("@id_Ctg_Goods"), ctgId);
    const ClientDataSet& r = *record();
    // For an existing category the business stored in the record replaces the caller's argument,
    // so later checks and saves use the stored one.
    if (!isNew())
        m_business = int(r.asInteger(u"id_business"));
    DBEdit5->setText(r.asString(u"ParentName"));
    DBEdit1->setFocus();
}

void TfWareCtgProp::initNew()
{
    ClientDataSet& r = *record();
    r.setValue(u"Disabled", false);
    r.setValue(u"id_business", m_business);
    r.setValue(u"id_BaseCtg_Goods", m_parent);
    // The empty third argument is the slot in which CtgByID hands back the name, hence index 2 of
    // the returned arguments.
    if (!isNullish(m_parent))
        r.setValue(u"ParentName", CallServerFull(QStringLiteral("CtgByID"), {0, m_parent, QVariant()}).args.value(2));
}

void TfWareCtgProp::ChooseParent()
{
    QVariant id;
    QString name;
    // A cancelled choice leaves the record untouched. An accepted choice with a Null id detaches
    // the category, and then the parent's name becomes Null too.
    if (!SelectWareCtg(m_business, id, name, true, false, recordId(), false))
        return;
    editRecord();
    record()->setValue(u"id_BaseCtg_Goods", id);
    record()->setValue(u"ParentName", isNullish(id) ? QVariant() : QVariant(name));
    record()->post();
    DBEdit5->setText(name);
}

// Returns false in every case, so checkInput can show the message and refuse in one statement.
bool TfWareCtgProp::refuse(QWidget* control, const QString& caption, const QString& text)
{
    DialogService::error(caption, text, this);
    control->setFocus();
    return false;
}

bool TfWareCtgProp::checkInput()
{
    if (!TCardFrame::checkInput())
        return false;
    const QString name = DBEdit1->text();
    // Pasted text does not pass the key filter, so the whole name is searched again here. For
    // "A/B" slash is 1, and just that character is selected for overtyping.
    if (const int slash = name.indexOf(u'/'); slash >= 0) {
        refuse(DBEdit1, kNameError, CategorySlashMessage());
        DBEdit1->setSelection(slash, 1);
        return false;
    }
    // The name is checked within its business and parent category; the record's id goes along with
    // it. An answer of -1 means the name is taken.
    const QVariant result = CallServer(
        QStringLiteral("UN_Check_Ctg_Ware"), {1, m_business, record()->value(u"id_BaseCtg_Goods"), name, recordId()});
    if (result.toInt() == -1)
        return refuse(DBEdit1, QStringLiteral("Такое название категории уже существует"),
            QStringLiteral("Такое название категории уже существует. Измените его"));
    return true;
}

QVariant TfWareCtgProp::writeToServer()
{
    const ClientDataSet& r = *record();
    // The order is fixed by position: an add puts the business in front of these values, an edit
    // puts the id and then the business.
    const QVariantList values{
        r.value(u"id_BaseCtg_Goods"), r.value(u"Name"), r.value(u"ShortName"), r.asBoolean(u"Disabled")};
    const QString failure = QStringLiteral("Ошибка при сохранении свойств");
    if (isNew()) {
        const QVariant id = CallServer(QStringLiteral("Ctg_GoodsAdd"), QVariantList{m_business} + values);
        if (id.toInt() == -1)
            throw UserError(failure);
        return id;
    }
    const QVariant id = recordId();
    // The two calls report differently: an add answers with the new id or -1, an edit succeeds
    // only with 1.
    if (CallServer(QStringLiteral("Ctg_GoodsEdit"), QVariantList{id, m_business} + values).toInt() != 1)
        throw UserError(failure);
    return id;
}

bool TfWareCtgProp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("/")) {
        QApplication::beep();
        DialogService::error(kNameError, CategorySlashMessage(), this);
        // Returning true stops the key here, so the "/" never reaches the name box.
        return true;
    }
    return TCardFrame::eventFilter(watched, event);
}

} // namespace qrt::client
