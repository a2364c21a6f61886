/*
 * Shows one goods item as an editable card, checks the input and saves it through server calls.
 * LoadWareProp comes first, since it fills the record, business and category the other methods
 * work on. Text edits are described by one table and bound to record fields, while category and
 * measure are changed through selectors that write to the record themselves. The category is also
 * held in m_ctg, and that copy is what checkInput and writeToServer send, so the two must change
 * together.
 */
#include "frWareProp.h"

#include "DialogService.h"
#include "ServerAccess.h"
#include "uDM.h"
#include "uMeasureSelector.h"
#include "uWareCtgSelector.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace qrt::client {

// A text field of the card: its edit, record field, label, length and
// whether simple mode disables it.
struct TfWareProp::TextField {
    // A pointer to member rather than to a widget, so one static table serves every card; edit()
    // resolves it for a given instance.
    QLineEdit* TfWareProp::*edit;
    const char* field;
    const char* label;
    int maxLength;
    bool simpleDisabled;
};

namespace {

QToolButton* ellipsis(QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    return b;
}

QHBoxLayout* withButton(QWidget* edit, QWidget* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// Pads the id to at least five digits and never cuts it: business number "12" with id 345 gives
// "12-1-00345", with id 1234567 "12-1-1234567".
QString GoodsCode(const QString& businessNumber, int goodsId)
{
    return businessNumber + QStringLiteral("-1-") + QStringLiteral("%1").arg(goodsId, 5, 10, QLatin1Char('0'));
}

// Built once, on the first call. The order here does not set the order of the form rows; the
// addText calls in the constructor do.
const QList<TfWareProp::TextField>& TfWareProp::textFields()
{
    static const QList<TextField> fields = {
        {&TfWareProp::edName, "Name", "Название", 255, false},
        {&TfWareProp::DBEdit2, "ShortName", "Короткое название", 100, true},
        {&TfWareProp::edBarCode, "BarCode", "Код", 20, true},
        {&TfWareProp::DBEdit1, "GTD", "ГТД", 50, true},
        {&TfWareProp::DBEdit3, "Country", "Страна", 255, true},
        {&TfWareProp::DBEdit5, "DocNomCode", "Код товара/ работ, услуг", 50, true},
        {&TfWareProp::DBEdit6, "DocPriceCode", "Номер прейскуранта", 50, true},
        {&TfWareProp::DBEdit7, "DocArt", "Артикул", 50, true},
        {&TfWareProp::DBEdit8, "DocNumber", "№ по складской картотеке", 50, true},
    };
    return fields;
}

QLineEdit* TfWareProp::edit(const TextField& f) const
{
    return this->*(f.edit);
}

TfWareProp::TfWareProp(QWidget* parent)
    : TCardFrame(parent)
{
    setObjectName(QStringLiteral("fWareProp"));
    auto* form = new QFormLayout(this);
    const bool simple = Switches().FIsSimple;
    // All table edits are created before any row is added, so the rows below can be placed in
    // another order with price, category and measure between them.
    for (const TextField& f : textFields()) {
        auto* e = new QLineEdit(this);
        e->setMaxLength(f.maxLength);
        this->*(f.edit) = e;
    }
    edUsePrice = new QLineEdit(this);
    edCatName = new QLineEdit(this);
    edCatName->setReadOnly(true);
    btnCat = ellipsis(this);
    DBEdit4 = new QLineEdit(this);
    DBEdit4->setReadOnly(true);
    btnMeasure = ellipsis(this);
    cbDisabled = new QCheckBox(QStringLiteral("Заблокировано"), this);
    // Hidden and given no form row, yet still bound to the Disabled field below.
    cbDisabled->setVisible(false);

    // Adds the row for the table entry whose member matches; a member missing from the table adds
    // nothing. In simple mode the label is greyed along with its edit.
    auto addText = [&](QLineEdit* TfWareProp::*member) {
        for (const TextField& f : textFields()) {
            if (f.edit != member)
                continue;
            form->addRow(QString::fromUtf8(f.label), edit(f));
            if (simple && f.simpleDisabled) {
                edit(f)->setEnabled(false);
                form->labelForField(edit(f))->setEnabled(false);
            }
        }
    };
    addText(&TfWareProp::edName);
    addText(&TfWareProp::DBEdit2);
    addText(&TfWareProp::edBarCode);
    form->addRow(QStringLiteral("Цена"), edUsePrice);
    // The label can be looked up only after addRow. It is hidden with the edit, or a bare caption
    // would remain. The edit exists even when prices are off, but is bound to Price only when they
    // are on.
    form->labelForField(edUsePrice)->setVisible(Switches().FUsePrice);
    edUsePrice->setVisible(Switches().FUsePrice);
    form->addRow(QStringLiteral("Категория"), withButton(edCatName, btnCat));
    form->addRow(QStringLiteral("Единица измерения"), withButton(DBEdit4, btnMeasure));
    for (auto member : {&TfWareProp::DBEdit1, &TfWareProp::DBEdit3, &TfWareProp::DBEdit5, &TfWareProp::DBEdit6,
             &TfWareProp::DBEdit7, &TfWareProp::DBEdit8})
        addText(member);

    connect(btnMeasure, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { ChooseMeasure(); }); });
    connect(btnCat, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { ChooseCategory(); }); });

    // The category and measure edits are not bound: the record holds their ids, and the code sets
    // the shown names by hand. That is why a missing measure is caught in checkInput and not by
    // required() here.
    bindField("Name", edName).keepShown().required("Не выбрано наименование").logged("Название");
    bindField("ShortName", DBEdit2).keepShown().logged("Короткое название");
    bindField("BarCode", edBarCode).keepShown().logged("Код");
    bindField("Disabled", cbDisabled, FieldAs::Check).logged("Заблокировано");
    bindField("Country", DBEdit3).keepShown().logged("Страна");
    bindField("GTD", DBEdit1).keepShown().logged("ГТД");
    bindField("DocNomCode", DBEdit5).keepShown().logged("Код продукции");
    bindField("DocPriceCode", DBEdit6).keepShown().logged("Номер прейскуранта");
    bindField("DocArt", DBEdit7).keepShown().logged("Артикул");
    bindField("DocNumber", DBEdit8).keepShown().logged("№ по складской картотеке");
    if (Switches().FUsePrice)
        bindField("Price", edUsePrice, FieldAs::Number).format(QStringLiteral("0.##"));
}

void TfWareProp::LoadWareProp(const QVariant& ctgId, const QVariant& goodsId, int business)
{
    m_business = business;
    // An id of -13 counts as no category and becomes Null. This has to be settled before initNew
    // runs, which copies m_ctg into the record.
    m_ctg = (!isNullish(ctgId) && ctgId.toInt() == -13) ? QVariant() : ctgId;
    loadRecord(QStringLiteral("dsGoodsProp"), QStringLiteral("@id_Goods"), goodsId);
    const ClientDataSet& r = *record();
    // For an existing item the category stored in its record replaces the one passed in.
    if (!isNew())
        m_ctg = r.value(u"id_Ctg_Goods");
    cbDisabled->setEnabled(!isNew());
    DBEdit4->setText(r.asString(u"MeasureName"));
    showCategoryName();
    edName->setFocus();
}

// The name is looked up by id on the server, which returns it in the third argument, index 2. A
// Null, zero or negative id shows an empty name without a call.
void TfWareProp::showCategoryName()
{
    QString name;
    if (!isNullish(m_ctg) && m_ctg.toInt() > 0)
        name = CallServerFull(QStringLiteral("CtgByID"), {0, m_ctg, QVariant()}).args.value(2).toString();
    edCatName->setText(name);
}

void TfWareProp::initNew()
{
    record()->setValue(u"Disabled", false);
    record()->setValue(u"id_Ctg_Goods", m_ctg);
}

// Needs an item that already has an id, because the code is made from it. The business is asked
// from the server for that item rather than taken from m_business.
void TfWareProp::GenerateBarCode()
{
    const int id = recordId().toInt();
    const QVariant business = CallServer(QStringLiteral("UNSel_PL_GoodsInf"), {id});
    const QString code = GoodsCode(DM().GetBsnNum(business), id);
    editRecord();
    record()->setValue(u"BarCode", code);
    record()->post();
    edBarCode->setText(code);
}

// The selector takes the current id and name and replaces both. When it returns false nothing is
// written. Of the two, only the id is sent on saving; the name is for display.
void TfWareProp::ChooseMeasure()
{
    QVariant id = record()->value(u"id_Measure");
    QString name = DBEdit4->text();
    if (!SelectMeasure(m_business, id, name))
        return;
    editRecord();
    record()->setValue(u"id_Measure", id);
    record()->setValue(u"MeasureName", name);
    record()->post();
    DBEdit4->setText(name);
}

void TfWareProp::ChooseCategory()
{
    QVariant id = m_ctg;
    QString name = edCatName->text();
    if (!SelectWareCtg(m_business, id, name, false, true, QVariant(), false))
        return;
    // Both copies are needed: m_ctg supplies the value sent to the server, and the record edit
    // marks the card as changed, without which writeToServer would skip an existing item.
    m_ctg = id;
    edCatName->setText(name);
    editRecord();
    record()->setValue(u"id_Ctg_Goods", id);
    record()->post();
}

// Always returns false, so a failed check can report, set the focus and leave in one statement.
bool TfWareProp::refuse(QWidget* control, const QString& caption, const QString& text)
{
    DialogService::error(caption, text, this);
    control->setFocus();
    return false;
}

bool TfWareProp::checkInput()
{
    if (!TCardFrame::checkInput())
        return false;
    // The item's own id goes along with the name and category; a result of -1 means the name is
    // taken.
    const QVariant free = CallServer(QStringLiteral("UN_Check_Ware"), {1, m_ctg, edName->text(), recordId()});
    if (free.toInt() == -1)
        return refuse(edName, QStringLiteral("Такое название уже существует"),
            QStringLiteral("Такое название уже существует. Измените его"));
    // A blank code is allowed and not checked. Otherwise -1 means nobody holds the code, and the
    // item itself may hold it: item 57 saving its unchanged code gets 57 back and passes, while a
    // holder of 58 is refused.
    if (const QString code = edBarCode->text().trimmed(); !code.isEmpty()) {
        const int holder = CallServer(QStringLiteral("CheckGoods"), {code}).toInt();
        if (holder != -1 && holder != recordId().toInt())
            return refuse(edBarCode, QStringLiteral("Код должен быть уникальным"),
                QStringLiteral("Код ") + edBarCode->text()
                    + QStringLiteral(" уже используется! Введите уникальный код."));
    }
    if (DBEdit4->isEnabled() && DBEdit4->text().trimmed().isEmpty())
        return inputMissing(DBEdit4, QStringLiteral("Не выбрана единица измерения"));
    return true;
}

// Returns the id of the saved item, which for a new one is the id the server gave. An existing
// item without changes returns at once with no server call; a new one is always sent.
QVariant TfWareProp::writeToServer()
{
    const ClientDataSet& r = *record();
    const QVariant id = recordId();
    if (!isNew() && !r.hasChanges())
        return id;
    // The server calls take these by position, and all three share the list, so its order must
    // match each of them.
    const QVariantList values{m_ctg, r.value(u"Name"), r.value(u"ShortName"), r.value(u"BarCode"),
        r.asBoolean(u"Disabled"), r.value(u"id_Measure"), r.value(u"GTD"), r.value(u"Country"), r.value(u"DocNomCode"),
        r.value(u"DocPriceCode"), r.value(u"DocArt"), r.value(u"DocNumber")};
    const QString failure = QStringLiteral("Ошибка при сохранении свойств");
    // With prices on, one call both adds and edits: the id goes first and the price last.
    if (Switches().FUsePrice) {
        const QVariant result
            = CallServer(QStringLiteral("WareUnEdit"), QVariantList{id} + values + QVariantList{r.asFloat(u"Price")});
        if (result.toInt() == -1)
            throw UserError(failure);
        return isNew() ? result : id;
    }
    if (isNew()) {
        const QVariant newId = CallServer(QStringLiteral("WareAdd"), QVariantList{0} + values);
        if (newId.toInt() == -1)
            throw UserError(failure);
        return newId;
    }
    // Success is tested differently here: an edit must return 1, while the other two calls fail
    // only on -1.
    if (CallServer(QStringLiteral("WareEdit"), QVariantList{0, id} + values).toInt() != 1)
        throw UserError(failure);
    return id;
}

} // namespace qrt::client
