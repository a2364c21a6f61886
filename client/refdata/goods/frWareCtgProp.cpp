#include "frWareCtgProp.h"

#include "ChangeLog.h"
#include "DialogService.h"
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

QVariant textOrNull(const QLineEdit* e)
{
    const QString t = e->text().trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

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
    DBEdit1->setMaxLength(255);
    DBEdit1->installEventFilter(this);
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setMaxLength(100);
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
}

void TfWareCtgProp::LoadWareCtgProp(const QVariant& ctgId, int business, const QVariant& parent)
{
    m_business = business;
    m_parent = (!isNullish(parent) && parent.toInt() == -13) ? QVariant() : parent;
    cbDisabled->setEnabled(!isNullish(ctgId) && ctgId.toInt() != -1);
    loadRecord(QStringLiteral("dsCtgGoodsProp"), QStringLiteral("@id_Ctg_Goods"), ctgId);
    const ClientDataSet& r = *record();
    if (!isNew())
        m_business = int(r.asInteger(u"id_business"));
    DBEdit5->setText(r.asString(u"ParentName"));
    DBEdit1->setText(r.asString(u"Name"));
    DBEdit2->setText(r.asString(u"ShortName"));
    cbDisabled->setChecked(r.asBoolean(u"Disabled"));
    DBEdit1->setFocus();
}

void TfWareCtgProp::initNew()
{
    ClientDataSet& r = *record();
    r.setValue(u"Disabled", false);
    r.setValue(u"id_business", m_business);
    r.setValue(u"id_BaseCtg_Goods", m_parent);
    if (!isNullish(m_parent))
        r.setValue(u"ParentName", DM().call(QStringLiteral("CtgByID"), {0, m_parent, QVariant()}).args.value(2));
}

void TfWareCtgProp::ChooseParent()
{
    QVariant id;
    QString name;
    if (!SelectWareCtg(m_business, id, name, true, false, recordId(), false))
        return;
    editRecord();
    record()->setValue(u"id_BaseCtg_Goods", id);
    record()->setValue(u"ParentName", isNullish(id) ? QVariant() : QVariant(name));
    record()->post();
    DBEdit5->setText(name);
}

bool TfWareCtgProp::refuse(QWidget* control, const QString& caption, const QString& text)
{
    DialogService::error(caption, text, this);
    control->setFocus();
    return false;
}

bool TfWareCtgProp::checkInput()
{
    const QString name = DBEdit1->text();
    if (name.trimmed().isEmpty())
        return inputMissing(DBEdit1, QStringLiteral("Не выбрано наименование"));
    if (const int slash = name.indexOf(u'/'); slash >= 0) {
        refuse(DBEdit1, kNameError, CategorySlashMessage());
        DBEdit1->setSelection(slash, 1);
        return false;
    }
    const QVariant result = DM().call(QStringLiteral("UN_Check_Ctg_Ware"),
                                    {1, m_business, record()->value(u"id_BaseCtg_Goods"), name, recordId()})
                                .result;
    if (result.toInt() == -1)
        return refuse(DBEdit1, QStringLiteral("Такое название категории уже существует"),
            QStringLiteral("Такое название категории уже существует. Измените его"));
    return true;
}

void TfWareCtgProp::updateRecord()
{
    ClientDataSet& r = *record();
    r.setValue(u"Name", textOrNull(DBEdit1));
    r.setValue(u"ShortName", textOrNull(DBEdit2));
    r.setValue(u"Disabled", cbDisabled->isChecked());
}

void TfWareCtgProp::describeChanges(QStringList& lines)
{
    const ClientDataSet& r = *record();
    LogFieldChange(r, QStringLiteral("Name"), QStringLiteral("Название"), lines, true);
    LogFieldChange(r, QStringLiteral("ShortName"), QStringLiteral("Короткое название"), lines, true);
    LogFieldChange(r, QStringLiteral("Disabled"), QStringLiteral("Заблокировать"), lines, false);
}

QVariant TfWareCtgProp::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariantList values{
        r.value(u"id_BaseCtg_Goods"), r.value(u"Name"), r.value(u"ShortName"), r.asBoolean(u"Disabled")};
    const QString failure = QStringLiteral("Ошибка при сохранении свойств");
    if (isNew()) {
        const QVariant id = DM().call(QStringLiteral("Ctg_GoodsAdd"), QVariantList{m_business} + values).result;
        if (id.toInt() == -1)
            throw UserError(failure);
        return id;
    }
    const QVariant id = recordId();
    if (DM().call(QStringLiteral("Ctg_GoodsEdit"), QVariantList{id, m_business} + values).result.toInt() != 1)
        throw UserError(failure);
    return id;
}

bool TfWareCtgProp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBEdit1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->text() == QStringLiteral("/")) {
        QApplication::beep();
        DialogService::error(kNameError, CategorySlashMessage(), this);
        return true;
    }
    return TCardFrame::eventFilter(watched, event);
}

} // namespace qrt::client
