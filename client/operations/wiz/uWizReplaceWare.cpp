/*
 * Moves the stock of goods from one warehouse to another warehouse, a representative or a
 * manufacture, as a single approved operation. The goods are either those gathered in cdsChosen or
 * the whole goods list of the business, depending on the combo box cbG. OK first goes through
 * CheckAndConfirm, then CreateReplaceWareOper reads the stock and writes the operation with its
 * lines in one RunWizTrans call. The current business is kept in m_business and read again from
 * the selector before picking and creating. Changes to the chosen list are followed by
 * updateActions, which decides what buttons can be pressed.
 */
#include "uWizReplaceWare.h"

#include "ActionGuard.h"
#include "BsnSelector.h"
#include "CatalogueList.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "Numerals.h"
#include "PrgForm.h"
#include "QrtValue.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WareStock.h"
#include "WindowCatalogue.h"
#include "WizOpers.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

const QString kMissing = QStringLiteral("Введены не все данные");

// A plain button that mirrors an action: a click triggers it, and the changed signal copies its
// enabled state, so updateActions need only deal with the actions. The first state is copied by
// hand because no signal has fired yet.
QPushButton* actionButton(QAction* action, QWidget* parent)
{
    auto* b = new QPushButton(action->text(), parent);
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    b->setEnabled(action->isEnabled());
    return b;
}

// A representative can come back from the picker under either kind, depending on how it was
// reached, and both are treated alike.
bool isRepr(int kind)
{
    return kind == ObjReprInCA || kind == ObjRepr;
}

} // namespace

// At most one field of the result is filled. Any other kind leaves all of them Null, and the
// operation header later takes the three fields as they are.
TransferDestination DestinationOf(const TSelectedObj& sel)
{
    TransferDestination d;
    if (sel.ObjType == ObjWarehouse)
        d.warehouse = sel.ObjID;
    else if (isRepr(sel.ObjType))
        d.repr = sel.ObjID;
    else if (sel.ObjType == ObjManufact)
        d.manufact = sel.ObjID;
    return d;
}

TWizReplaceWare::TWizReplaceWare()
    : TWizWindow(QStringLiteral("TWizReplaceWare"), QStringLiteral("Перевод остатков на другой склад"), QSize(600, 400),
        OperOwner())
{
    // Created before makeRight binds the grid to it. AddChosenWare appends its values in this
    // field order.
    cdsChosen.createDataSet({{QStringLiteral("ID"), FieldType::Integer},
        {QStringLiteral("Name"), FieldType::String, 255}, {QStringLiteral("id_Measure"), FieldType::Integer}});
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(makeLeft(), 3);
    row->addWidget(makeMiddle());
    row->addWidget(makeRight(), 2);
    // The last callback, which the simpler wizards leave empty, tells whether any goods have been
    // chosen.
    setFrame(content,
        {[this] { return CheckAndConfirm(); }, [this] { return CreateReplaceWareOper(); },
            [this] { return m_createdId; }, [this] { return !cdsChosen.isEmpty(); }});
    btnOk->setEnabled(false);
    // The window starts on "Только выбранные". This has to wait until all three panes exist,
    // because cbGChange touches the goods list, GroupBox2 and Panel9.
    cbG->setCurrentIndex(1);
    cbGChange();
    loadGoods();
    fBsnSelector1->SetUID(QVariant());
}

TWizReplaceWare::~TWizReplaceWare()
{
    // Runs before the base class destructor, so the list object goes while the child widgets of
    // the window still exist.
    delete fWare1;
}

QWidget* TWizReplaceWare::makeLeft()
{
    auto* box = new QGroupBox(QStringLiteral("Склады и товары"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QVBoxLayout(box);
    fBsnSelector1 = new TfBsnSelector(box);
    fBsnSelector1->setObjectName(QStringLiteral("fBsnSelector1"));
    connect(fBsnSelector1, &TfBsnSelector::businessChosen, this, [this](const QVariant& id) {
        // Choosing the same business again does not reload the goods; loadGoods itself updates
        // m_business.
        if (id != m_business)
            ActionGuard::run([this] { loadGoods(); });
    });
    cbG = new QComboBox(box);
    cbG->setObjectName(QStringLiteral("cbG"));
    cbG->addItems({QStringLiteral("Все товары"), QStringLiteral("Только выбранные")});
    // Connected after addItems on purpose: filling an empty combo box moves its index to 0 and
    // emits this signal, while GroupBox2 and Panel9 are not made until later.
    connect(cbG, &QComboBox::currentIndexChanged, this, [this] { cbGChange(); });
    auto* top = new QHBoxLayout;
    top->addWidget(fBsnSelector1, 1);
    top->addWidget(new QLabel(QStringLiteral("Товары"), box));
    top->addWidget(cbG);
    layout->addLayout(top);
    auto* form = new QFormLayout;
    // Builds one read-only field with its "..." button; the pointers come in by reference so that
    // the members themselves are set.
    const auto pickRow = [&](QLineEdit*& edit, QPushButton*& button, const char* editName, const char* buttonName,
                             const QString& label) {
        edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setReadOnly(true);
        button = new QPushButton(QStringLiteral("..."), box);
        button->setObjectName(QString::fromLatin1(buttonName));
        auto* line = new QHBoxLayout;
        line->addWidget(edit, 1);
        line->addWidget(button);
        form->addRow(label, line);
    };
    pickRow(edName, Button1, "edName", "Button1", QStringLiteral("Откуда списать:"));
    pickRow(edName2, Button2, "edName2", "Button2", QStringLiteral("Куда списать:"));
    connect(Button1, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { Button2Click(); }); });
    layout->addLayout(form);
    // Without a registered goods list fWare1 stays null. The window still works for all goods,
    // which is why the other methods test the pointer first.
    if (const CatalogueListFactory make = Catalogue().catalogueList(ObjKind::Goods)) {
        fWare1 = make(box);
        layout->addWidget(fWare1->widget(), 1);
        for (QWidget* grid : fWare1->pickGrids())
            if (auto* view = qobject_cast<QAbstractItemView*>(grid))
                connect(
                    view, &QAbstractItemView::doubleClicked, this, [this] { ActionGuard::run([this] { AddOne(); }); });
    } else {
        layout->addStretch(1);
    }
    return box;
}

QWidget* TWizReplaceWare::makeMiddle()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel9"));
    auto* layout = new QVBoxLayout(panel);
    // Actions start disabled, and updateActions enables them once there is a business or a chosen
    // row to work on.
    const auto action = [this](QAction*& a, const char* name, const QString& text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setEnabled(false);
    };
    action(aAddOne, "aAddOne", QStringLiteral(">"));
    action(aDelOne, "aDelOne", QStringLiteral("<"));
    action(aAddAll, "aAddAll", QStringLiteral(">>"));
    action(aDelAll, "aDelAll", QStringLiteral("<<"));
    connect(aAddOne, &QAction::triggered, this, [this] { ActionGuard::run([this] { AddOne(); }); });
    connect(aAddAll, &QAction::triggered, this, [this] { ActionGuard::run([this] { AddAll(); }); });
    connect(aDelOne, &QAction::triggered, this, [this] {
        // Activating a row in the chosen grid triggers this action as well, so the handler checks
        // for an empty list itself.
        if (!cdsChosen.isEmpty())
            cdsChosen.deleteRecord();
        updateActions();
    });
    connect(aDelAll, &QAction::triggered, this, [this] {
        cdsChosen.emptyDataSet();
        updateActions();
    });
    layout->addStretch();
    for (QAction* a : {aAddOne, aDelOne, aAddAll, aDelAll})
        layout->addWidget(actionButton(a, panel));
    layout->addStretch();
    return panel;
}

QWidget* TWizReplaceWare::makeRight()
{
    GroupBox2 = new QGroupBox(QStringLiteral("Выбранные товары"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* layout = new QVBoxLayout(GroupBox2);
    grdCA = new DataGrid(GroupBox2);
    grdCA->setObjectName(QStringLiteral("grdCA"));
    grdCA->setReadOnly(true);
    grdCA->setDataSet(&cdsChosen);
    GridColumn name;
    name.field = QStringLiteral("Name");
    name.title = QStringLiteral("Название");
    name.width = 250;
    grdCA->setColumns({name});
    connect(grdCA, &DataGrid::rowActivated, this, [this] { aDelOne->trigger(); });
    layout->addWidget(grdCA);
    return GroupBox2;
}

// m_business is taken over even when it is Null or not positive; the list then keeps its contents,
// but updateActions turns the adding off.
void TWizReplaceWare::loadGoods()
{
    m_business = fBsnSelector1->GetBsnID();
    if (fWare1 && !isNullish(m_business) && m_business.toInt() > 0)
        fWare1->loadList(m_business, QVariant(), QVariant());
    updateActions();
}

bool TWizReplaceWare::onlyChosen() const
{
    return cbG->currentIndex() == 1;
}

// Choosing all goods greys out the three panes but does not empty cdsChosen, so switching back
// restores the earlier selection.
void TWizReplaceWare::cbGChange()
{
    const bool chosen = onlyChosen();
    if (fWare1)
        fWare1->widget()->setEnabled(chosen);
    GroupBox2->setEnabled(chosen);
    findChild<QWidget*>(QStringLiteral("Panel9"))->setEnabled(chosen);
    updateActions();
}

void TWizReplaceWare::updateActions()
{
    const bool goods = fWare1 && !isNullish(m_business) && m_business.toInt() > 0;
    aAddOne->setEnabled(goods);
    aAddAll->setEnabled(goods);
    aDelOne->setEnabled(!cdsChosen.isEmpty());
    aDelAll->setEnabled(!cdsChosen.isEmpty());
    // OK is blocked only when chosen goods are wanted and there are none: an empty list is fine
    // with "Все товары".
    btnOk->setEnabled(!(onlyChosen() && cdsChosen.isEmpty()));
}

// A Null id or one already in the list is silently ignored, so adding goods 5 and then a category
// holding 5 and 6 leaves two rows. Every way of adding goods ends here, which keeps the ids
// unique.
void TWizReplaceWare::AddChosenWare(const QVariant& goods, const QString& name)
{
    if (isNullish(goods) || cdsChosen.findRow({QStringLiteral("ID")}, {goods}) >= 0)
        return;
    cdsChosen.appendRecord({goods, name, QVariant()});
    updateActions();
}

void TWizReplaceWare::AddCategoryWares(const QVariant& category)
{
    ClientDataSet goods;
    {
        // The wait cursor covers only the server read, not the adding of rows.
        WaitCursor wait;
        goods.setSource(ServerProviders());
        goods.setProviderName(QStringLiteral("dsCtg_GetGoods"));
        goods.setParam(u"@ID", category);
        goods.open();
    }
    goods.forEachRow([this](const RecordRef& r) { AddChosenWare(r.value(u"Id"), r.asString(u"Name")); });
}

// Adds the current goods item if there is one. Otherwise the current category is offered as a
// whole, after a question whose default is No, since a double click could otherwise add a long
// list.
void TWizReplaceWare::AddOne()
{
    if (!fWare1)
        return;
    const QVariant goods = fWare1->currentId();
    if (!isNullish(goods)) {
        AddChosenWare(goods, fWare1->currentName());
        return;
    }
    const int category = fWare1->currentCategory();
    if (category < 1)
        return;
    ClientDataSet prop;
    prop.setSource(ServerProviders());
    prop.setProviderName(QStringLiteral("dsCtgGoodsProp"));
    prop.setParam(u"@id_Ctg_Goods", category);
    prop.open();
    const QString text = QStringLiteral("Добавить все товары из категории %1?").arg(prop.asString(u"Name"));
    if (DialogService::ask(
            {QMessageBox::Warning, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}, this)
        == QMessageBox::Yes)
        AddCategoryWares(category);
}

// Takes the whole current category without asking, even when a single goods item is current.
void TWizReplaceWare::AddAll()
{
    if (fWare1 && fWare1->currentCategory() > 0)
        AddCategoryWares(fWare1->currentCategory());
}

// Refreshes m_business as well as testing it, so the pickers can use the field straight after a
// true result.
bool TWizReplaceWare::requireBusiness()
{
    m_business = fBsnSelector1->GetBsnID();
    if (!isNullish(m_business) && m_business.toInt() > 0)
        return true;
    DialogService::error(QStringLiteral("Сначала выберите бизнес"), QStringLiteral("Не выбран бизнес"), this);
    fBsnSelector1->setFocus();
    return false;
}

void TWizReplaceWare::Button1Click()
{
    if (!requireBusiness())
        return;
    TSelectedObj sel;
    sel.id_business = m_business;
    if (SelectSysObjInBsn(this, m_business.toInt(), sel, QVariant(0), ObjKinds{ObjKind::Warehouse}, 1,
            isNullish(m_source) ? -1 : m_source.toInt()))
        setSource(sel);
}

void TWizReplaceWare::Button2Click()
{
    if (!requireBusiness())
        return;
    TSelectedObj sel;
    sel.id_business = m_business;
    // Since DestinationOf fills at most one id, this chain finds the one that is set, or Null,
    // which is passed on as -1.
    const QVariant current
        = isNullish(m_dest.warehouse) ? (isNullish(m_dest.repr) ? m_dest.manufact : m_dest.repr) : m_dest.warehouse;
    if (SelectSysObjInBsn(this, m_business.toInt(), sel, QVariant(0),
            ObjKinds{ObjKind::Warehouse, ObjKind::ReprInCA, ObjKind::Manufact}, 1,
            isNullish(current) ? -1 : current.toInt()))
        setDestination(sel);
}

void TWizReplaceWare::setSource(const TSelectedObj& sel)
{
    m_source = sel.ObjID;
    edName->setText(sel.ObjName);
}

void TWizReplaceWare::setDestination(const TSelectedObj& sel)
{
    m_dest = DestinationOf(sel);
    edName2->setText(sel.ObjName);
}

// Stops at the first failure, shows it and moves the focus to the field concerned. Whether a
// source and a destination were picked is judged by the names shown, not by the ids.
bool TWizReplaceWare::CheckReplaceWare()
{
    const auto missing = [this](const QString& caption, const QString& text, QWidget* focus) {
        DialogService::error(caption, text, this);
        focus->setFocus();
        return false;
    };
    if (edName->text().trimmed().isEmpty())
        return missing(kMissing, QStringLiteral("Не выбрано откуда списать"), edName);
    if (edName2->text().trimmed().isEmpty())
        return missing(kMissing, QStringLiteral("Не выбрано куда списать"), edName2);
    // Ids are compared only for a warehouse destination: a representative with id 3 is no conflict
    // with source warehouse 3.
    if (!isNullish(m_dest.warehouse) && m_dest.warehouse == m_source)
        return missing(QStringLiteral("Ошибка"), QStringLiteral("Нужно указать разные склады"), edName2);
    if (onlyChosen() && cdsChosen.isEmpty())
        return missing(kMissing, QStringLiteral("Не выбраны товары"), grdCA);
    return true;
}

// The question gives the number of goods, or the business name when everything is to be moved, and
// defaults to No. Only an explicit Yes lets the creation go on.
bool TWizReplaceWare::CheckAndConfirm()
{
    if (!CheckReplaceWare())
        return false;
    const QString text = onlyChosen()
        ? NumeralText(cdsChosen.recordCount(), QStringLiteral("Сгенерировать операции по %1 товару?"),
            QStringLiteral("Сгенерировать операции по %1 товарам?"),
            QStringLiteral("Сгенерировать операции по %1 товарам?"))
        : QStringLiteral("Сгенерировать операции по всем товарам бизнеса %1?").arg(fBsnSelector1->GetBsnName());
    return DialogService::ask(
               {QMessageBox::Warning, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No}, this)
        == QMessageBox::Yes;
}

// Returns the goods to move with their full quantity, in the order in which they were listed. The
// stock of all ids is read with one call instead of one per item.
QList<std::pair<QVariant, double>> TWizReplaceWare::goodsInStock()
{
    QVariantList ids;
    if (onlyChosen()) {
        cdsChosen.forEachRow([&](const RecordRef& r) { ids << r.value(u"ID"); });
    } else {
        ClientDataSet cdsGoods;
        cdsGoods.setSource(ServerProviders());
        cdsGoods.setProviderName(QStringLiteral("dsGoods"));
        cdsGoods.setParam(u"@id_Ctg_Goods", QVariant());
        cdsGoods.setParam(u"@Disabled", false);
        cdsGoods.setParam(u"@id_business", m_business);
        cdsGoods.open();
        cdsGoods.forEachRow([&](const RecordRef& r) { ids << r.value(u"id_Goods"); });
    }
    QList<qint64> keys;
    for (const QVariant& id : std::as_const(ids))
        keys << id.toLongLong();
    const QHash<qint64, double> stock = ReadGoodsStock(m_source, keys);
    QList<std::pair<QVariant, double>> result;
    for (const QVariant& id : std::as_const(ids))
        if (const double qty = stock.value(id.toLongLong()); qty > 0)
            result.append({id, qty});
    return result;
}

// With nothing in stock no operation is created, yet the method still reports zero goods moved and
// returns true. Server errors leave it as exceptions, not as false.
bool TWizReplaceWare::CreateReplaceWareOper()
{
    m_business = fBsnSelector1->GetBsnID();
    m_createdId = -1;
    const QList<std::pair<QVariant, double>> goods = goodsInStock();
    if (!goods.isEmpty()) {
        WizOperHeader h;
        h.business = m_business;
        h.currencyOper = CallServer(QStringLiteral("GetBsnCur"), {m_business});
        h.warehouse = m_source;
        h.warehouseExt = m_dest.warehouse;
        h.repr = m_dest.repr;
        h.manufactExt = m_dest.manufact;
        h.comment = QStringLiteral("Автоматический перевод товара");
        ProgressScope progress(this, QStringLiteral("Перевод товара..."));
        try {
            // Header, lines and approval share one transaction. The lines need the id returned by
            // the header, and approval comes last, when all of them are in place.
            RunWizTrans([&] {
                m_createdId = CreateWizOper(h, QStringLiteral("Ошибка при создании операции"));
                for (qsizetype i = 0; i < goods.size(); ++i) {
                    ShowProgress(this, int(i) + 1, int(goods.size()), QStringLiteral("Перевод товара..."));
                    // In base units, valued at the average cost by the server.
                    AddWizLine(m_createdId, goods[i].first, QVariant(), goods[i].second, QVariant(), QVariant(), true,
                        QStringLiteral("Ошибка при создании возвратной операции - товары"));
                }
                ApproveWizOper(m_createdId, QStringLiteral("Ошибка при визировании операции"));
            });
        } catch (...) {
            // The id may already be set when a later line or the approval fails; resetting it
            // keeps the created-id callback from reporting an operation that did not go through.
            m_createdId = -1;
            throw;
        }
    }
    // Shown after the transaction has ended, so it is not held open while the user reads the
    // message.
    DialogService::information(QString(),
        NumeralText(goods.size(), QStringLiteral("Переведен %1 товар"), QStringLiteral("Переведено %1 товара"),
            QStringLiteral("Переведено %1 товаров")),
        this);
    // The refresh hook is optional, and the id is still -1 when there was nothing to move.
    if (m_createdId > 0 && Catalogue().services.refreshArcOper)
        Catalogue().services.refreshArcOper(m_createdId);
    return true;
}

void ShowReplaceWareWizard(const TParamBlnc& params)
{
    Q_UNUSED(params);
    // The constructor already loads everything the window needs, so the initialising step is
    // empty.
    ShowWizard(new TWizReplaceWare, [] {});
}

} // namespace qrt::client
