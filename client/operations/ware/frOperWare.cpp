/*
 * Runs the card of a goods operation: its header, lines, currencies, distributions and saving.
 * Open reads the header, chooses the line set that m_lines points to (cdsOperWare201 for a
 * reservation, otherwise cdsOperWare) and then adapts the data for a shipment, receipt, copy or
 * correction. showHeader brings the record into the controls and updateRecord takes them back, so
 * StoreControls has to run before code that relies on stored values. Which object ids the header
 * holds decides whether prices apply, and a new object is therefore followed by UpdateControls and
 * RepriceLines.
 */
#include "frOperWare.h"

#include "ActionGuard.h"
#include "ChangeLog.h"
#include "ChildOperPage.h"
#include "ClientConfig.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "InputDialogs.h"
#include "OperDistrib.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WareHeader.h"
#include "WareStock.h"
#include "frCurSelector.h"
#include "frExtDataVal.h"
#include "uDM.h"
#include "uRepSelector.h"
#include "uUnivOper_v2.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <set>

namespace qrt::client {

namespace {

// The OperVid of a reservation; the card works with kind 1 otherwise.
constexpr int kReservation = 201;
constexpr int kGoodsNameLength = 255;

QLineEdit* documentEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(1000);
    return e;
}

// A field that the record does not have counts as not set, so callers need not know which fields a
// provider delivers.
bool set(const ClientDataSet& r, QStringView field)
{
    return r.hasField(field) && !r.isNull(field);
}

// Runs fn on every line with the controls held back until it answers false;
// that line stays current, else the current line becomes current again.
void forEachLine(ClientDataSet& ds, const std::function<bool()>& fn)
{
    if (!ds.isActive() || ds.isEmpty())
        return;
    // The position is a record number, so fn must not add or delete lines; otherwise another line
    // would become current afterwards.
    const int keep = ds.recNo();
    bool stopped = false;
    ds.disableControls();
    try {
        for (ds.first(); !ds.eof(); ds.next()) {
            if (!fn()) {
                stopped = true;
                break;
            }
        }
    } catch (...) {
        // The callback may throw, as the one in ConvertSum does for a currency without a rate. The
        // controls have to come back in that case too, and the set then stays on the line that
        // failed.
        ds.enableControls();
        throw;
    }
    // The position is read while the controls are still held back and set again after they return,
    // so the set ends on the wanted line whatever the grid does when it is connected again.
    const int stop = ds.recNo();
    ds.enableControls();
    if (stopped)
        ds.setRecNo(stop);
    else if (keep > 0)
        ds.setRecNo(keep);
}

} // namespace

TfOperWare::TfOperWare(QWidget* parent)
    : TCardFrame(parent)
{
    setObjectName(QStringLiteral("fOperWare1"));
    InitOperParamz(m_params);
    prepareLineSet(cdsOperWare);
    prepareLineSet(cdsOperWare201);
    // The part of a reservation still to be issued: 10 reserved with 4 issued leave 6.
    // shipReservation reads its amounts from this field.
    cdsOperWare201.addInternalCalcField(*FieldDef::fromNotation(u"delta F"),
        [](const RecordRef& r) { return r.asFloat(u"AmountOper") - r.asFloat(u"AmountOperBaseMS_1"); });

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    auto* data = new QWidget(PageControl);
    data->setObjectName(QStringLiteral("tsData"));
    // The three build methods add their widgets through page->layout(), so the layout has to exist
    // before the first of them is called.
    auto* dataLayout = new QVBoxLayout(data);
    buildHeader(data);
    buildLines(data);
    buildBottom(data);
    Q_UNUSED(dataLayout);
    PageControl->addTab(data, QStringLiteral("Данные"));

    auto* info = new QWidget(PageControl);
    info->setObjectName(QStringLiteral("tsInfo"));
    auto* document = new QGroupBox(QStringLiteral(" Документ: "), info);
    edImp_PayBasic = documentEdit(document, "edImp_PayBasic");
    edAccInv_PayAssignment = documentEdit(document, "edAccInv_PayAssignment");
    edContract = documentEdit(document, "edContract");
    auto* docForm = new QFormLayout(document);
    docForm->addRow(QStringLiteral("Осн. платежа/накладная"), edImp_PayBasic);
    docForm->addRow(QStringLiteral("Пл. поручение/Счет фактура"), edAccInv_PayAssignment);
    docForm->addRow(QStringLiteral("Договор"), edContract);
    edCreatorFIO = ReadOnlyEdit(info, "edCreatorFIO");
    edDateLocal = ReadOnlyEdit(info, "edDateLocal");
    edCheckerFIO = ReadOnlyEdit(info, "edCheckerFIO");
    edCheckDate = ReadOnlyEdit(info, "edCheckDate");
    auto* infoForm = new QFormLayout;
    infoForm->addRow(QStringLiteral("Ввел сотрудник"), edCreatorFIO);
    infoForm->addRow(QStringLiteral("Дата ввода"), edDateLocal);
    infoForm->addRow(QStringLiteral("Завизировал"), edCheckerFIO);
    infoForm->addRow(QStringLiteral("Дата визирования"), edCheckDate);
    auto* infoLayout = new QVBoxLayout(info);
    infoLayout->addWidget(document);
    infoLayout->addLayout(infoForm);
    infoLayout->addStretch(1);
    PageControl->addTab(info, QStringLiteral("Доп. информация"));
    buildOperLists();
    (new QVBoxLayout(this))->addWidget(PageControl);

    // The fields are bound last, because DBMemo1 and the document edits have to exist by then.
    bindField(QStringLiteral("Imp_PayBasic"), edImp_PayBasic, FieldAs::Plain);
    bindField(QStringLiteral("AccInv_PayAssignment"), edAccInv_PayAssignment, FieldAs::Plain);
    bindField(QStringLiteral("Contract"), edContract, FieldAs::Plain);
    bindField(QStringLiteral("OpComment"), DBMemo1, FieldAs::Plain);
}

void TfOperWare::buildOperLists()
{
    tsOperList = new TChildOperPage(
        PageControl, "Button1", QStringLiteral("Операции по резервированию"), {QStringLiteral("@OperWare")});
    tsOperList_Off = new TChildOperPage(PageControl, "btnShowOper", QStringLiteral("Показать операции"),
        {QStringLiteral("@OperFin"), QStringLiteral("@OperOffset")});
    tsOperList->setObjectName(QStringLiteral("tsOperList"));
    tsOperList_Off->setObjectName(QStringLiteral("tsOperList_Off"));
    for (TChildOperPage* page : {tsOperList, tsOperList_Off}) {
        // The id is asked for through a callback and not handed over once, because a new operation
        // gets its id only when it is saved.
        page->setParentOper([this] { return GetID(); });
        // Operations made under a reservation can change its issued amounts, so the lines are read
        // again whichever operation changed.
        page->setOnOperChanged([this](int) { RereadReservationLines(); });
    }
    PageControl->addTab(tsOperList, QStringLiteral("Операции"));
    PageControl->addTab(tsOperList_Off, QStringLiteral("Сгенерированные операции"));
}

void TfOperWare::RereadReservationLines()
{
    // What the user typed into the lines is never thrown away.
    if (m_lines != &cdsOperWare201 || !cdsOperWare201.isActive() || cdsOperWare201.hasChanges())
        return;
    cdsOperWare201.close();
    cdsOperWare201.open();
}

void TfOperWare::prepareLineSet(ClientDataSet& ds)
{
    TWareLinesGrid::prepareLineSet(ds);
    // GetLinesSum and GetLinesSysSum read these two totals by name.
    ds.addAggregate(QStringLiteral("SS"), QStringLiteral("SummOper2"), AggregateKind::Sum);
    ds.addAggregate(QStringLiteral("SS_SYS"), QStringLiteral("SummSys"), AggregateKind::Sum);
}

void TfOperWare::buildHeader(QWidget* page)
{
    auto* P1 = new QWidget(page);
    P1->setObjectName(QStringLiteral("P1"));
    cbOperTypeIn = new QComboBox(P1);
    cbOperTypeIn->setObjectName(QStringLiteral("cbOperTypeIn"));
    cbOperTypeIn->addItems({QStringLiteral("Приходная операция"), QStringLiteral("Расходная операция")});
    // At -1 no type is chosen. Index 0 is incoming and 1 outgoing, and the price and stock rules
    // test for these numbers, so the order of the two items must stay.
    cbOperTypeIn->setCurrentIndex(-1);
    DBEdit3 = ReadOnlyEdit(P1, "DBEdit3");
    BitBtn1 = PickerButton(P1, "BitBtn1");
    edReprName = ReadOnlyEdit(P1, "edReprName");
    BitBtn4 = PickerButton(P1, "BitBtn4");
    DBEdit12 = ReadOnlyEdit(P1, "DBEdit12");
    edCorrect = ReadOnlyEdit(P1, "edCorrect");
    DBEdit8 = ReadOnlyEdit(P1, "DBEdit8");
    DBCheckBox1 = new QCheckBox(QStringLiteral("НДС включен"), P1);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    lbOwn = new QLabel(QStringLiteral("Свой объект"), P1);
    lbOther = new QLabel(QStringLiteral("Чужой объект"), P1);
    auto* own = new QHBoxLayout;
    own->addWidget(DBEdit3);
    own->addWidget(BitBtn1);
    auto* other = new QHBoxLayout;
    other->addWidget(edReprName);
    other->addWidget(BitBtn4);
    auto* form = new QFormLayout(P1);
    form->addRow(QStringLiteral("Тип операции"), cbOperTypeIn);
    form->addRow(lbOwn, own);
    form->addRow(lbOther, other);
    form->addRow(QStringLiteral("Контрагент"), DBEdit12);
    form->addRow(QStringLiteral("Коррекционная"), edCorrect);
    form->addRow(QStringLiteral("Бизнес"), DBEdit8);
    form->addRow(DBCheckBox1);
    page->layout()->addWidget(P1);

    // activated is sent for a choice of the user and not for setCurrentIndex, so opening an
    // operation does not lead to the question about prices.
    connect(cbOperTypeIn, &QComboBox::activated, this, [this] {
        UpdateControls();
        if (m_lines->isActive() && !m_lines->isEmpty()) {
            // The lines are gone through whatever the answer is. With No the prices of a priced
            // operation stay, while PriceInv is worked out anew and an operation without prices of
            // its own gets the default ones.
            const bool withPrices = DialogService::confirm(QStringLiteral("Подтвердите пересчет"),
                QStringLiteral("Пересчитать цену товара?"), true, QMessageBox::Question, this);
            RepriceLines(withPrices);
        }
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { pickOwnObject(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { pickOtherObject(); });
}

void TfOperWare::buildLines(QWidget* page)
{
    gbWare = new TWareLinesGrid(page);
    // These members are shortcuts to the widgets and actions of the box, which creates and owns
    // them.
    ToolBar3 = gbWare->ToolBar3;
    DBGridEh1 = gbWare->DBGridEh1;
    aAddWare = gbWare->aAddWare;
    aDelWare = gbWare->aDelWare;
    aInputSum = gbWare->aInputSum;
    aClear = gbWare->aClear;
    const auto action = [this](const char* name, const QString& caption, auto fn) {
        auto* a = new QAction(caption, ToolBar3);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(caption);
        // Inserted before aClear, so that clearing stays the last button.
        ToolBar3->insertAction(aClear, a);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    // Both buttons use one method: false derives the offset sum from the operation sum, true
    // derives the price from the offset sum.
    aCalcSys = action("aCalcSys", QStringLiteral("Рассчитать сумму зачета"), [this] { ConvertSum(false); });
    aCalcOper = action("aCalcOper", QStringLiteral("Рассчитать сумму операции"), [this] { ConvertSum(true); });
    aCalcCell = action("aCalcCell", QStringLiteral("Рассчитать..."), [this] { InputCellValue(); });
    connect(gbWare, &TWareLinesGrid::currentCellChanged, this, [this] { updateActions(); });
    connect(gbWare, &TWareLinesGrid::addGoodsRequested, this, [this] { SelectGoods(false); });
    connect(gbWare, &TWareLinesGrid::findGoodsRequested, this, [this] { FindGoods(); });
    connect(gbWare, &TWareLinesGrid::goodsCellActivated, this, [this] { SelectGoods(true); });
    connect(gbWare, &TWareLinesGrid::measureCellActivated, this, [this] { ChangeMeasure(); });
    connect(gbWare, &TWareLinesGrid::linesChanged, this, [this] { updateActions(); });
    gbWare->setLineSumAllowed([this] { return isPriced(); });
    // Called by the box after its own red cells, and only for a cell that has a grid column, so
    // gridColumn needs no test here.
    gbWare->setCellRules([this](const CellInfo& cell, CellStyle& style) {
        const QString& f = cell.gridColumn->field;
        const RecordRef& r = cell.record;
        // A zero offset sum is missing input only while an offset is in force; otherwise the value
        // is unused and Save empties it.
        const bool missing = (f == u"MeasureName" && isNullish(r.value(u"id_Measure")))
            || (f == u"SummSys" && offsetInForce() && r.asFloat(u"SummSys") == 0);
        if (missing)
            style.background = QColor(255, 200, 200);
        // Does for the goods of a line what MarkUnmatched does for the two header objects, which
        // are tested by their own _Main ids.
        if (isNullish(r.value(u"WareID_Main")) && f == u"WareName") {
            QFont bold;
            bold.setBold(true);
            style.font = bold;
        }
        // Grey shows that the user does not enter these values: UpdateControls makes the columns
        // read-only and RepriceLine fills in the price.
        if (!isPriced() && (f == u"PriceOper" || f == u"SummOper2" || f == u"SummSys"))
            style.foreground = Qt::gray;
    });
    page->layout()->addWidget(gbWare);
    static_cast<QVBoxLayout*>(page->layout())->setStretchFactor(gbWare, 1);
}

void TfOperWare::buildBottom(QWidget* page)
{
    P_FF = new QWidget(page);
    P_FF->setObjectName(QStringLiteral("P_FF"));
    cbKoef = new QComboBox(P_FF);
    cbKoef->setObjectName(QStringLiteral("cbKoef"));
    // The order of the items is a code: GetKoeff and SetKoeff map the indexes 0, 1 and 2 to the
    // values 0, 1 and -1.
    cbKoef->addItems({QStringLiteral("Расчет с контрагентом"), QStringLiteral("Прибыль"), QStringLiteral("Затрата")});
    cbKoef->setCurrentIndex(0);
    lcFormalDistrib = new QComboBox(P_FF);
    lcFormalDistrib->setObjectName(QStringLiteral("lcFormalDistrib"));
    lcFuncDistrib = new QComboBox(P_FF);
    lcFuncDistrib->setObjectName(QStringLiteral("lcFuncDistrib"));
    sbForm = DistribAddButton(P_FF, "sbForm", QStringLiteral("Добавить формальное распределение"));
    sbFunc = DistribAddButton(P_FF, "sbFunc", QStringLiteral("Добавить функциональное распределение"));
    auto* ff = new QFormLayout(P_FF);
    ff->addRow(QStringLiteral("Суть операции"), cbKoef);
    ff->addRow(QStringLiteral("Формальное распределение"), DistribRow(lcFormalDistrib, sbForm));
    ff->addRow(QStringLiteral("Функциональное распределение"), DistribRow(lcFuncDistrib, sbFunc));
    connect(sbForm, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { AddDistribution(true); }); });
    connect(sbFunc, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { AddDistribution(false); }); });
    connect(cbKoef, &QComboBox::activated, this, [this] { UpdateControls(); });
    EscPicksFirst(cbKoef);

    P4 = new QWidget(page);
    P4->setObjectName(QStringLiteral("P4"));
    fCurSelector1 = new TfCurSelector(P4);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    POther = new QWidget(P4);
    POther->setObjectName(QStringLiteral("POther"));
    CheckBox1 = new QCheckBox(QStringLiteral("Зачесть в другой валюте"), POther);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    fCurSelector2 = new TfCurSelector(POther);
    fCurSelector2->setObjectName(QStringLiteral("fCurSelector2"));
    auto* other = new QHBoxLayout(POther);
    other->addWidget(CheckBox1);
    other->addWidget(fCurSelector2);
    auto* p4 = new QHBoxLayout(P4);
    p4->addWidget(fCurSelector1);
    p4->addWidget(POther);
    // toggled is also sent when the opening methods set the mark, at a time when the lines may not
    // be open yet; UpdateControls tests for that.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(fCurSelector1->cbCur, &QComboBox::currentIndexChanged, this, [this] { PaintRequired(); });

    auto* GroupBox4 = new QGroupBox(QStringLiteral("Комментарий"), page);
    DBMemo1 = new QPlainTextEdit(GroupBox4);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    (new QVBoxLayout(GroupBox4))->addWidget(DBMemo1);
    fExtDataVal1 = new TfExtDataVal(page);
    fExtDataVal1->setObjectName(QStringLiteral("fExtDataVal1"));

    page->layout()->addWidget(P_FF);
    page->layout()->addWidget(P4);
    page->layout()->addWidget(GroupBox4);
    page->layout()->addWidget(fExtDataVal1);
}

// --- opening --------------------------------------------------------------

void TfOperWare::Open(const TOperParamz& params)
{
    // The frame works on its own copy of the parameters and changes it on the way: a copy ends
    // with id_Oper -1, and a shipment gets the reservation as its parent.
    m_params = params;
    m_kind = m_params.IsRez ? kReservation : 1;
    // A new card starts without coloured empty fields; checkInput turns the colouring on at the
    // first check.
    m_paintRequired = m_params.id_Oper != -1;
    setRecordParam(QStringLiteral("@is_Mirr"), m_params.is_Mirr);
    const QVariant id = m_params.id_Oper;
    // An existing operation is read with its template; a new one starts empty.
    loadRecord(QStringLiteral("dsOperProp_v2"), QStringLiteral("@id_Oper"), id);
    if (m_params.id_Oper != -1 && record()->isEmpty())
        throw UserError(QStringLiteral("Операция %1 не найдена").arg(m_params.id_Oper));
    const int loadedVid = int(record()->asInteger(u"OperVid"));
    // The kind before any conversion. A copy or a new operation counts as the requested kind,
    // which keeps shipReservation away from it. It has to be taken here, because IsCopy may be
    // switched on further down for a shipment.
    m_startOperVid = m_params.IsCopy ? m_kind : (m_params.id_Oper == -1 ? m_kind : loadedVid);
    if (m_params.id_Oper == -1)
        openNew();
    else
        openExisting();
    if (m_params.id_Oper != -1 && loadedVid != m_kind) {
        editRecord();
        if (loadedVid == kReservation && m_kind == 1) {
            // The shipment of a reservation: a new operation under it.
            record()->setValue(u"id_OperParent", m_params.id_Oper);
            // id_Oper still names the reservation, because openLines is about to read the lines
            // through it; turnIntoNew replaces it with -1 later.
            m_params.id_OperParent = m_params.id_Oper;
            m_params.IsCopy = true;
        }
        record()->setValue(u"OperVid", m_kind);
        postRecord();
    }
    // Comes after OperVid has its final value, since openLines chooses the line set by it.
    openLines();
    if (m_startOperVid == kReservation && m_kind == 1 && !isNullish(m_params.id_OperParent))
        shipReservation();
    if (m_params.IsReceive)
        prepareReceipt();
    // The extra values are read under the id of the source operation, which is gone after
    // turnIntoNew.
    if (m_kind != kReservation)
        fExtDataVal1->Open(
            m_params.id_Oper == -1 ? QVariant() : QVariant(m_params.id_Oper), record()->value(u"id_business"));
    // Has to follow the loading of the header, lines and extra values, because it turns those
    // loaded rows into the rows of a new operation.
    if (m_params.IsCorrect || m_params.IsCopy)
        turnIntoNew();
    // A reservation is outgoing and is made on a warehouse, so the type is locked and the ids of
    // other kinds of object are emptied. A name is emptied when no id is left behind it, so the
    // header does not show an object that the record lacks.
    if (record()->asInteger(u"OperVid") == kReservation) {
        cbOperTypeIn->setCurrentIndex(1);
        cbOperTypeIn->setEnabled(false);
        editRecord();
        record()->setValue(u"id_Manufact", QVariant());
        record()->setValue(u"id_Warehouse_Ext", QVariant());
        if (!set(*record(), u"id_Warehouse"))
            record()->setValue(u"SrcName", QVariant());
        if (!set(*record(), u"id_Repr") && !set(*record(), u"id_Repr_Ex"))
            record()->setValue(u"ReprName", QVariant());
        postRecord();
    }
    // From here on a copy or correction has the id -1 as well and is treated like a new operation
    // by the tests below.
    PageControl->setCurrentIndex(0);
    // Prices are refreshed only for what is being created, never for a stored operation.
    if (m_params.id_Oper == -1 || m_params.IsReprice)
        RepriceLines(m_params.IsReprice && isNullish(record()->value(u"id_Repr")));
    if (m_params.id_Oper != -1)
        MarkUnmatched();
    P_FF->setVisible(!m_params.IsRez);
    PageControl->setTabVisible(PageControl->indexOf(tsOperList), m_params.IsRez);
    fExtDataVal1->setVisible(!m_params.IsRez);
    // The column is looked up by its field, which gives a negative index when the grid does not
    // show it.
    const int priceInvCol = DBGridEh1->model()->columnOfField(QStringLiteral("PriceInv"));
    if (priceInvCol >= 0)
        DBGridEh1->view()->setColumnHidden(priceInvCol, m_params.IsRez);
    // The read-only state comes before showHeader, which ends in UpdateControls and there takes
    // m_readOnly into account.
    setFrameReadOnly(m_params.ReadOnly);
    showFields();
    showHeader();
}

void TfOperWare::openNew()
{
    cbOperTypeIn->setCurrentIndex(-1);
    CheckBox1->setChecked(false);
    editRecord();
    ClientDataSet& r = *record();
    r.setValue(u"VatIn", Switches().FVatIn);
    r.setValue(u"Correct", m_params.IsCorrect);
    r.setValue(u"OperState", 0);
    r.setValue(u"Koeff", 0);
    SetCreatorToUser(r);
    r.setValue(u"id_OperParent", m_params.id_OperParent);
    r.setValue(u"OperVid", m_kind);
    if (Switches().ReadOneObj) {
        if (TDM* dm = TDM::instance()) {
            QVariant whName, whId, whBsnName, whBsn, mnName, mnId, mnBsnName, mnBsn;
            const bool wh = dm->GetUserSingleWH(whName, whId, whBsnName, whBsn);
            // A reservation cannot start from a manufact, so that question is not put to TDM.
            const bool mn = !m_params.IsRez && dm->GetUserSingleMN(mnName, mnId, mnBsnName, mnBsn);
            // The object is filled in when exactly one of the two lookups succeeded. With both,
            // the choice is the user's; with none, there is nothing to fill in.
            if (wh != mn) {
                r.setValue(u"id_business", wh ? whBsn : mnBsn);
                r.setValue(u"BusinessName", wh ? whBsnName : mnBsnName);
                r.setValue(wh ? u"id_Warehouse" : u"id_Manufact", wh ? whId : mnId);
                r.setValue(u"SrcName", wh ? whName : mnName);
            }
        }
    }
    postRecord();
    // The currency, the currency lists and the distributions depend on id_business, which may just
    // have been set, so they are read after the record is posted.
    readBsnCurrency();
    loadCurrencies();
    reopenDistributions();
    UpdateControls();
}

void TfOperWare::openExisting()
{
    // For a reservation the distributions are not read; Open hides their panel.
    if (m_kind != kReservation)
        reopenDistributions();
    loadCurrencies();
    // The selections follow loadCurrencies, which fills the lists they choose from.
    fCurSelector1->SelectCur(record()->value(u"Id_CurrencyOper"));
    fCurSelector2->SelectCur(record()->value(u"Id_CurrencySys"));
    // The header carries its business's currency.
    if (!set(*record(), u"Id_CurrencyBsn"))
        readBsnCurrency();
    else
        m_bsnCurrency = record()->value(u"Id_CurrencyBsn");
    // There is no stored flag for the offset. updateRecord leaves this currency null when no
    // offset is in force, so its presence restores the check mark.
    CheckBox1->setChecked(!record()->isNull(u"Id_CurrencySys"));
    cbOperTypeIn->setCurrentIndex(record()->asBoolean(u"OperTypeIn") ? 0 : 1);
    SetKoeff(int(record()->asInteger(u"Koeff")));
    // findData gives -1 for an id that is not in the list, which leaves the box without a
    // selection.
    const auto select = [](QComboBox* box, const QVariant& id) { box->setCurrentIndex(box->findData(id)); };
    select(lcFormalDistrib, record()->value(u"id_FormalDistrib"));
    select(lcFuncDistrib, record()->value(u"id_FuncDistrib"));
}

void TfOperWare::openLines()
{
    m_lines = record()->asInteger(u"OperVid") == kReservation ? &cdsOperWare201 : &cdsOperWare;
    ClientDataSet& ds = *m_lines;
    ds.close();
    ds.setProviderName(m_lines == &cdsOperWare201 ? QStringLiteral("dsOperWare201") : QStringLiteral("dsOperWare"));
    ds.setParam(u"@id_Oper", m_params.id_Oper);
    if (m_lines == &cdsOperWare201)
        ds.setParam(u"@Mode", 0);
    ds.open();
    QList<GridColumn> columns;
    // The returned reference points into the list and holds until the next column is appended, so
    // a column has to be finished in the statement that creates it.
    const auto column = [&](const char* field, const QString& title, int width, bool readOnly) -> GridColumn& {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.title = title;
        c.width = width;
        c.readOnly = readOnly;
        columns << c;
        return columns.last();
    };
    column("SummSys", QStringLiteral("Зачтено"), 80, false).footers << FooterCell::aggregate(FooterKind::Sum);
    column("PriceInv", QStringLiteral("Себест."), 80, true).look = ValueLook::Sum;
    // The amounts written out, issued and left over exist for a reservation; the names of the
    // first two come from its provider and delta from the constructor.
    if (m_lines == &cdsOperWare201) {
        column("AmountOperBaseMS_2", QStringLiteral("Выписано"), 70, true).look = ValueLook::Quantity;
        column("AmountOperBaseMS_1", QStringLiteral("Выдано"), 70, true).look = ValueLook::Quantity;
        column("delta", QStringLiteral("Остаток"), 70, true).look = ValueLook::Quantity;
    }
    gbWare->showLines(&ds, columns);
    // Without a parent the frame is its own window. There is then no owner name to build the key
    // from, and the layout is not remembered.
    if (QWidget* owner = window(); owner != this)
        gbWare->rememberLayout(
            QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\") + owner->objectName() + QStringLiteral("\\TfOperWare"));
    updateActions();
}

void TfOperWare::shipReservation()
{
    // Remaining amounts of the reservation; lines shipped in full go.
    cdsOperWare201.close();
    // The second line set serves as a helper here: the new operation's lines are in cdsOperWare,
    // and cdsOperWare201 is closed again after the amounts have been taken from it.
    cdsOperWare201.setProviderName(QStringLiteral("dsOperWare201"));
    cdsOperWare201.setParam(u"@id_Oper", m_params.id_OperParent);
    cdsOperWare201.setParam(u"@Mode", 0);
    cdsOperWare201.open();
    forEachLine(cdsOperWare, [this] {
        const int row = cdsOperWare201.findRow({QStringLiteral("id_Goods")}, {cdsOperWare.value(u"id_Goods")});
        if (row >= 0) {
            // With 10 reserved and 4 issued the line is set to 6. A remainder of zero or less
            // becomes a null amount, which marks the line for the deletion below. A line whose
            // goods are not in the reservation keeps its amount.
            const double left = cdsOperWare201.valueAt(row, cdsOperWare201.requireField(u"delta")).toDouble();
            cdsOperWare.edit();
            cdsOperWare.setValue(u"AmountOper", left > 0 ? QVariant(left) : QVariant());
            cdsOperWare.post();
        }
        return true;
    });
    cdsOperWare201.close();
    // The deletion needs a loop of its own, because forEachLine depends on an unchanged number of
    // lines. The loop goes from the last line to the first and starts at the end again after a
    // deletion, so that it does not depend on where deleteRecord leaves the position.
    for (cdsOperWare.last(); !cdsOperWare.isEmpty() && !cdsOperWare.bof();) {
        if (cdsOperWare.isNull(u"AmountOper")) {
            cdsOperWare.deleteRecord();
            if (cdsOperWare.isEmpty())
                break;
            cdsOperWare.last();
            continue;
        }
        if (cdsOperWare.recNo() == 1)
            break;
        cdsOperWare.prior();
    }
}

void TfOperWare::prepareReceipt()
{
    ClientDataSet& r = *record();
    // The goods item is named by the comment, within the length of a goods name.
    const QString name = r.asString(u"OpComment").trimmed().left(kGoodsNameLength);
    if (name.isEmpty())
        throw UserError(QStringLiteral("Чтобы принять товар на склад, у операции должен быть комментарий: "
                                       "он станет названием нового товара."));
    ClientDataSet settings;
    settings.setSource(ServerProviders());
    settings.setProviderName(QStringLiteral("dsGoodsReceipt"));
    settings.setParam(u"@id_business", r.value(u"id_business"));
    settings.open();
    if (settings.isEmpty())
        throw UserError(QStringLiteral("Для бизнеса \"%1\" не заданы склад, категория и единица измерения "
                                       "приема товара на склад.")
                            .arg(r.asString(u"BusinessName")));
    // updateRecord derives OperTypeIn from this box, so the box and the field are set to incoming
    // together.
    cbOperTypeIn->setCurrentIndex(0);
    editRecord();
    r.setValue(u"id_Warehouse", settings.value(u"id_Warehouse"));
    r.setValue(u"id_Manufact", QVariant());
    r.setValue(u"SrcName", settings.value(u"WarehouseName"));
    r.setValue(u"OperTypeIn", true);
    postRecord();
    // The goods item itself is made by the save, in its transaction.
    m_receiptCategory = settings.value(u"id_Ctg_Goods");
    // The line has no id_Goods yet, and that is how createReceiptGoods recognises it at saving.
    m_lines->append();
    m_lines->setValue(u"WareName", name);
    m_lines->setValue(u"MeasureName", settings.value(u"MeasureName"));
    m_lines->setValue(u"id_Measure", settings.value(u"id_Measure"));
    m_lines->setValue(u"RealKoef", 1.0);
    // One unit at the price of the source operation, so the line carries the whole of that price.
    m_lines->setValue(u"AmountOper", 1.0);
    m_lines->setValue(u"PriceOper", r.value(u"PriceOper"));
    m_lines->post();
}

std::optional<int> TfOperWare::createReceiptGoods()
{
    // The category doubles as the sign that a receipt is pending. writeToServer empties it after a
    // successful save, so later saves create no further goods.
    if (isNullish(m_receiptCategory) || !m_lines->isActive())
        return std::nullopt;
    const int idField = m_lines->requireField(u"id_Goods");
    // Handles the first line without a goods id and returns its row, counted from 0, so that
    // writeToServer can take the id back if the save fails.
    for (int row = 0; row < m_lines->recordCount(); ++row) {
        if (!isNullish(m_lines->valueAt(row, idField)))
            continue;
        const int keep = m_lines->recNo();
        m_lines->setRecNo(row + 1);
        const QVariant goods = CallServer(QStringLiteral("WareAdd"),
            {0, m_receiptCategory, m_lines->asString(u"WareName"), QVariant(), QVariant(), false,
                m_lines->value(u"id_Measure"), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        // An answer that is null or not positive is a failure; it is thrown before the line gets
        // an id.
        if (isNullish(goods) || goods.toInt() <= 0)
            throw UserError(QStringLiteral("Не удалось создать товар для приема на склад."));
        m_lines->edit();
        m_lines->setValue(u"id_Goods", goods);
        m_lines->post();
        m_lines->setRecNo(keep);
        return row;
    }
    return std::nullopt;
}

void TfOperWare::turnIntoNew()
{
    // The id -1 marks the operation as unsaved: HasChanges then answers true even if the user
    // edits nothing.
    m_params.id_Oper = -1;
    setRecordId(-1);
    DuplicateExtDataRows(fExtDataVal1->cdsExtData);
    DuplicateOperWareRows(*m_lines);
    editRecord();
    ResetCopiedHeader(*record(), m_params, m_kind);
    // Posted as it is: the controls still show the source operation.
    record()->post();
}

void TfOperWare::readBsnCurrency()
{
    const QVariant business = record()->value(u"id_business");
    // Without a business there is no currency and no server call. RepriceLine compares the
    // selected currency with this value before it takes over a default price.
    m_bsnCurrency = isNullish(business) ? QVariant() : CallServer(QStringLiteral("GetBsnCur"), {business});
}

void TfOperWare::loadCurrencies()
{
    // Both selectors show the quick-access currencies of the business: one reading serves them.
    const QVariant business = record()->value(u"id_business");
    // Without a business the lists are requested under the id -1.
    const QVariant bsn = isNullish(business) ? QVariant(-1) : business;
    if (!fCurSelector1->needsCurrencies(bsn) && !fCurSelector2->needsCurrencies(bsn))
        return;
    ClientDataSet currencies;
    TfCurSelector::prepareCurrencyRead(currencies, bsn, true);
    currencies.open();
    fCurSelector1->LoadCurrenciesFrom(bsn, true, currencies);
    fCurSelector2->LoadCurrenciesFrom(bsn, true, currencies);
}

void TfOperWare::reopenDistributions()
{
    const QVariant business = record()->value(u"id_business");
    const auto reopen = [&](ClientDataSet& ds, const char* provider, QComboBox* box, const char* key) {
        ds.close();
        box->clear();
        // The blank first item stands for no choice. Because of it checkInputState treats a list
        // of one item as empty.
        box->addItem(QString(), QVariant());
        if (isNullish(business))
            return;
        ds.setSource(ServerProviders());
        ds.setProviderName(QString::fromLatin1(provider));
        ds.setParam(u"@id_Bsn", business);
        ds.open();
        ds.forEachRow(
            [&](const RecordRef& r) { box->addItem(r.asString(u"Name"), r.value(QString::fromLatin1(key))); });
        // An id that the new list does not contain gives -1, which max turns into the blank item.
        box->setCurrentIndex(std::max(0, box->findData(record()->value(QString::fromLatin1(key)))));
    };
    reopen(cdsFormal, "dsFormal", lcFormalDistrib, "id_FormalDistrib");
    reopen(cdsFunc, "dsFunc", lcFuncDistrib, "id_FuncDistrib");
    // A distribution belongs to a business, so none can be added until one is known.
    for (QPushButton* b : {sbForm, sbFunc})
        b->setEnabled(!isNullish(business) && !m_readOnly);
}

void TfOperWare::AddDistribution(bool formal)
{
    if (DBEdit3->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Сначала выберите склад"), WareCheckText(WareCheck::Own), this);
        DBEdit3->setFocus();
        return;
    }
    // Brings the choices on the screen into the record, from which reopenDistributions selects
    // them again.
    StoreControls();
    if (!AddNewDistribution(this, formal, *record()))
        return;
    // The lists are read again with the new item chosen; the other keeps its choice.
    reopenDistributions();
    // The record is stored a second time so that it also takes the name of the item now shown.
    StoreControls();
    PaintRequired();
}

void TfOperWare::showHeader()
{
    const ClientDataSet& r = *record();
    DBEdit3->setText(r.asString(u"SrcName"));
    edReprName->setText(r.asString(u"ReprName"));
    DBEdit12->setText(r.asString(u"ContrAgentName"));
    edCorrect->setText(r.asBoolean(u"Correct") ? QStringLiteral("Да") : QStringLiteral("Нет"));
    DBEdit8->setText(r.asString(u"BusinessName"));
    DBCheckBox1->setChecked(r.asBoolean(u"VatIn"));
    showInfo();
    // Comes last, because it calculates from the ids in the record and colours the edits by the
    // texts just written.
    UpdateControls();
}

void TfOperWare::showInfo()
{
    edCreatorFIO->setText(record()->asString(u"CreatorFIO"));
    edDateLocal->setText(record()->displayText(u"DateLocal"));
    edCheckerFIO->setText(record()->asString(u"CheckerFIO"));
    edCheckDate->setText(record()->displayText(u"CheckDate"));
}

// --- price mode and controls ----------------------------------------------

bool TfOperWare::isOutgoing() const
{
    // False for an incoming operation and also while no type is chosen, so code that means
    // incoming tests for index 0 itself.
    return cbOperTypeIn->currentIndex() == 1;
}

bool TfOperWare::isPriced() const
{
    // Prices of its own belong to an operation with a representative, to an outgoing one from a
    // manufact to another warehouse, and to an incoming one from another manufact. In the
    // remaining cases RepriceLine sets the price. The cast is needed because record() is not
    // const; nothing is written.
    ClientDataSet& r = *const_cast<TfOperWare*>(this)->record();
    if (set(r, u"id_Repr") || set(r, u"id_Repr_Ex"))
        return true;
    if (isOutgoing() && set(r, u"id_Manufact") && set(r, u"id_Warehouse_Ext"))
        return true;
    return cbOperTypeIn->currentIndex() == 0 && set(r, u"id_Manufact_Ext");
}

bool TfOperWare::offsetInForce() const
{
    // The check mark alone is not enough: UpdateControls can disable the panel while the mark
    // stays set, and the offset must then not count.
    return CheckBox1->isChecked() && CheckBox1->isEnabled() && POther->isEnabled();
}

void TfOperWare::UpdateControls()
{
    const bool priced = isPriced();
    const ClientDataSet& r = *record();
    P4->setEnabled(priced && !m_readOnly);
    bool otherOn = priced;
    if (priced) {
        const bool repr = set(r, u"id_Repr") || set(r, u"id_Repr_Ex");
        // An offset in another currency needs a representative. It is ruled out for an outgoing
        // operation with id_Repr and for id_Repr_Ex together with an own warehouse; an incoming
        // operation with just id_Repr keeps it.
        if (!repr || (isOutgoing() && set(r, u"id_Repr")) || (set(r, u"id_Repr_Ex") && set(r, u"id_Warehouse")))
            otherOn = false;
    }
    // Set before offsetInForce is asked, since that reads the enabled state of this panel. Qt also
    // reports the panel as disabled while its parent P4 is.
    POther->setEnabled(otherOn && !m_readOnly);
    fCurSelector2->SetCurEnabled(offsetInForce());
    if (m_lines->isActive()) {
        // The flags are changed in the columns of the live model, so a new type or object takes
        // effect without building the grid again.
        auto* model = DBGridEh1->model();
        if (const int c = model->columnOfField(QStringLiteral("PriceOper")); c >= 0)
            model->column(c).readOnly = !priced;
        if (const int c = model->columnOfField(QStringLiteral("SummSys")); c >= 0)
            model->column(c).readOnly = !(priced && offsetInForce());
    }
    updateActions();
    PaintRequired();
}

void TfOperWare::updateActions()
{
    const bool has = gbWare->hasLines();
    const bool priced = isPriced();
    gbWare->updateActions();
    aCalcSys->setEnabled(has && priced && offsetInForce() && !m_readOnly);
    aCalcOper->setEnabled(aCalcSys->isEnabled());
    const QString field = currentField();
    // The action works on the current cell, so it is offered in the four columns that
    // InputCellValue can handle, and for the offset sum only while an offset is in force.
    aCalcCell->setEnabled(has && priced && !m_readOnly
        && (field == u"AmountOper" || field == u"PriceOper" || field == u"SummOper2"
            || (field == u"SummSys" && offsetInForce())));
}

void TfOperWare::PaintRequired()
{
    if (!m_paintRequired || m_readOnly)
        return;
    PaintRequiredInput(cbOperTypeIn, !cbOperTypeIn->currentText().trimmed().isEmpty());
    PaintRequiredInput(edReprName, !edReprName->text().trimmed().isEmpty());
    PaintRequiredInput(fCurSelector1->cbCur, !isNullish(fCurSelector1->GetCurID()));
    // A disabled list counts as filled, because the user could not correct it.
    PaintRequiredInput(
        lcFormalDistrib, !lcFormalDistrib->currentText().trimmed().isEmpty() || !lcFormalDistrib->isEnabled());
    PaintRequiredInput(lcFuncDistrib, !lcFuncDistrib->currentText().trimmed().isEmpty() || !lcFuncDistrib->isEnabled());
    if (offsetInForce())
        PaintRequiredInput(fCurSelector2->cbCur, !isNullish(fCurSelector2->GetCurID()));
}

void TfOperWare::MarkUnmatched()
{
    const auto mark = [this](QLabel* label, QStringView field) {
        // A null id in a field that exists marks the label; if the record has no such field
        // nothing can be said, and the label stays as it is.
        if (record()->hasField(field) && record()->isNull(field))
            MarkUnmatchedLabel(label);
    };
    mark(lbOwn, u"SrcID_Main");
    mark(lbOther, u"ReprID_Main");
}

int TfOperWare::GetKoeff() const
{
    switch (cbKoef->currentIndex()) {
    case 1:
        return 1;
    case 2:
        return -1;
    default:
        return 0;
    }
}

void TfOperWare::SetKoeff(int koeff)
{
    // The inverse of GetKoeff; a value other than 1 and -1 shows the first item.
    cbKoef->setCurrentIndex(koeff == -1 ? 2 : (koeff == 1 ? 1 : 0));
    UpdateControls();
}

void TfOperWare::setFrameReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // The type box of a reservation stays locked even when the card can be edited.
    for (QWidget* w : std::initializer_list<QWidget*>{cbOperTypeIn, BitBtn1, BitBtn4, DBCheckBox1, cbKoef, P4})
        w->setEnabled(!readOnly && (w != cbOperTypeIn || record()->asInteger(u"OperVid") != kReservation));
    for (QPushButton* b : {sbForm, sbFunc})
        b->setEnabled(!readOnly && !isNullish(record()->value(u"id_business")));
    DBMemo1->setReadOnly(readOnly);
    for (QLineEdit* e : {edImp_PayBasic, edAccInv_PayAssignment, edContract})
        e->setReadOnly(readOnly);
    gbWare->setLinesReadOnly(readOnly);
    // Nothing typed into the extra values of a read-only operation is kept.
    fExtDataVal1->setEditable(!readOnly);
    // The loop above enables the controls broadly. For an editable card UpdateControls then
    // narrows this by the price rules, above all for P4 and POther.
    if (!readOnly)
        UpdateControls();
    else
        POther->setEnabled(false);
    updateActions();
}

// --- storing and checks ---------------------------------------------------

void TfOperWare::updateRecord()
{
    TCardFrame::updateRecord();
    ClientDataSet& r = *record();
    r.setValue(u"Id_CurrencyOper", fCurSelector1->GetCurID());
    r.setValue(u"CurrencyOperShortName", fCurSelector1->GetCurName());
    // Without an offset the currency is emptied along with the sum, since openExisting would
    // otherwise set the check mark again at the next opening.
    if (offsetInForce()) {
        r.setValue(u"Id_CurrencySys", fCurSelector2->GetCurID());
        r.setValue(u"CurrencySysShortName", fCurSelector2->GetCurName());
    } else {
        r.setValue(u"Id_CurrencySys", QVariant());
        r.setValue(u"CurrencySysShortName", QVariant());
        r.setValue(u"SummSys", QVariant());
    }
    r.setValue(u"RateSys", QVariant());
    r.setValue(u"Koeff", GetKoeff());
    r.setValue(u"KoeffName", cbKoef->currentText());
    const bool typeIn = cbOperTypeIn->currentIndex() == 0;
    // Written on a real difference only. The null test is separate, because asBoolean alone would
    // not tell an empty field from a stored false.
    if (r.isNull(u"OperTypeIn") || r.asBoolean(u"OperTypeIn") != typeIn)
        r.setValue(u"OperTypeIn", typeIn);
    r.setValue(u"VatIn", DBCheckBox1->isChecked());
    const auto distribution = [&](QComboBox* box, QStringView id, QStringView name) {
        r.setValue(id, box->currentData());
        // The name is written when it differs from the text in the box, and a blank text is stored
        // as null.
        if (r.asString(name) != box->currentText())
            r.setValue(name, box->currentText().isEmpty() ? QVariant() : QVariant(box->currentText()));
    };
    distribution(lcFormalDistrib, u"id_FormalDistrib", u"FormalDistribName");
    distribution(lcFuncDistrib, u"id_FuncDistrib", u"FuncDistribName");
}

void TfOperWare::StoreControls()
{
    // The line goes first, so that the totals and checks that follow see the value typed last.
    if (m_lines->isActive() && m_lines->state() != DataSetState::Browse)
        m_lines->post();
    postRecord();
}

WareInput TfOperWare::checkInputState() const
{
    const ClientDataSet& r = *const_cast<TfOperWare*>(this)->record();
    WareInput in;
    in.typeText = cbOperTypeIn->currentText();
    in.ownText = DBEdit3->text();
    in.otherText = edReprName->text();
    in.hasRepr = set(r, u"id_Repr") || set(r, u"id_Repr_Ex");
    in.contrAgentEmpty = r.asString(u"ContrAgentName").isEmpty();
    // The checks work on this copy of plain values, so they need neither widgets nor data sets.
    // The lines keep their order, and the index of a failing one leads focusFailure back to its
    // row.
    m_lines->forEachRow([&](const RecordRef& line) {
        in.lines << WareLineInput{!isNullish(line.value(u"PriceOper")), !isNullish(line.value(u"id_Measure")),
            !isNullish(line.value(u"SummSys"))};
    });
    in.linesSum = GetLinesSum().toDouble();
    in.hasCurrency = !isNullish(fCurSelector1->GetCurID());
    in.koeff = GetKoeff();
    in.ownWarehouse = set(r, u"id_Warehouse");
    in.otherWarehouse = set(r, u"id_Warehouse_Ext");
    // One entry is the blank item that reopenDistributions puts in, so a count of 1 still means an
    // empty list.
    in.formalListEmpty = lcFormalDistrib->count() <= 1;
    in.formalBlank = lcFormalDistrib->currentText().trimmed().isEmpty();
    in.funcListEmpty = lcFuncDistrib->count() <= 1;
    in.funcBlank = lcFuncDistrib->currentText().trimmed().isEmpty();
    in.offsetInForce = offsetInForce();
    in.hasOffsetCurrency = !isNullish(fCurSelector2->GetCurID());
    return in;
}

void TfOperWare::focusLineColumn(int line, const QString& field)
{
    gbWare->focusLineColumn(line, field);
}

void TfOperWare::focusFailure(const WareCheckFailure& failure)
{
    switch (failure.check) {
    case WareCheck::Type:
        cbOperTypeIn->setFocus();
        break;
    case WareCheck::Own:
        DBEdit3->setFocus();
        break;
    // The contragent has no picker of its own; its name comes with the other object, so both
    // failures lead to the same edit.
    case WareCheck::Other:
    case WareCheck::ContrAgent:
        edReprName->setFocus();
        break;
    case WareCheck::Currency:
        fCurSelector1->cbCur->setFocus();
        break;
    case WareCheck::TransferNature:
        cbKoef->setFocus();
        break;
    case WareCheck::Formal:
        lcFormalDistrib->setFocus();
        break;
    case WareCheck::Func:
        lcFuncDistrib->setFocus();
        break;
    case WareCheck::Price:
        focusLineColumn(failure.line, QStringLiteral("PriceOper"));
        break;
    case WareCheck::Measure:
        focusLineColumn(failure.line, QStringLiteral("MeasureName"));
        break;
    case WareCheck::OffsetSum:
        focusLineColumn(failure.line, QStringLiteral("SummSys"));
        break;
    case WareCheck::OffsetCurrency:
        fCurSelector2->cbCur->setFocus();
        break;
    case WareCheck::Goods:
        setFocus();
        break;
    case WareCheck::None:
        break;
    }
}

bool TfOperWare::checkInput()
{
    // From the first check on, empty required fields are coloured for a new operation too.
    m_paintRequired = true;
    MarkUnmatched();
    // Has to run before checkInputState, which reads the record and the lines.
    StoreControls();
    // The callback puts a check that is a question to the user and reports whether the answer was
    // Yes; No is the default button.
    const WareCheckFailure failure = FirstWareFailure(checkInputState(), [this](WareCheck check) {
        return DialogService::ask({QMessageBox::Warning, QString(), WareCheckText(check),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                   this)
            == QMessageBox::Yes;
    });
    PaintRequired();
    if (failure.check == WareCheck::None) {
        MarkUnmatched();
        return true;
    }
    if (failure.check == WareCheck::TransferNature)
        cbKoef->setFocus();
    // A question the user declined has been on the screen already, so just the other failures are
    // explained in a message.
    if (!IsWareQuestion(failure.check))
        DialogService::error(WareCheckCaption(failure.check), WareCheckText(failure.check), this);
    focusFailure(failure);
    return false;
}

bool TfOperWare::CheckInput()
{
    return checkInput();
}

bool TfOperWare::CheckAndConfirm()
{
    if (!checkInput())
        return false;
    // With a hidden window the confirmation is skipped, while the input checks above still apply.
    if (auto* w = window(); w && w != this && !w->isVisible())
        return true;
    return confirmCard();
}

void TfOperWare::describeChanges(QStringList& lines)
{
    DescribeWareChanges(*record(), m_lines->hasChanges(), false, lines);
}

bool TfOperWare::HasChanges()
{
    // An operation without an id counts as changed, so a new one or an untouched copy can be
    // saved.
    return m_params.id_Oper == -1 || record()->hasChanges() || (m_lines->isActive() && m_lines->hasChanges())
        || fExtDataVal1->cdsExtData.hasChanges();
}

QVariant TfOperWare::writeToServer()
{
    int id = m_params.id_Oper;
    // A goods item received into stock exists only with the saved operation:
    // when the save fails its line waits for the next save again.
    const std::optional<int> receiptRow = createReceiptGoods();
    // New lines are recognised by an empty id_OperWare. This is noted before the save, and
    // savedToServer then reads the lines again.
    m_linesAdded = false;
    if (!m_readOnly && m_lines->isActive())
        m_lines->forEachRow(
            [this](const RecordRef& r) { m_linesAdded = m_linesAdded || isNullish(r.value(u"id_OperWare")); });
    try {
        // A read-only card passes no lines and a reservation passes no extra values, as null
        // pointers.
        SaveOperation(id, *record(), m_readOnly ? nullptr : m_lines, m_kind == kReservation ? nullptr : fExtDataVal1,
            nullptr, false);
    } catch (...) {
        // Takes back the goods id given before the save, so that the next attempt finds the line
        // without an id and creates the goods again. The row counts from 0 and the record number
        // from 1.
        if (receiptRow) {
            const int keep = m_lines->recNo();
            m_lines->setRecNo(*receiptRow + 1);
            m_lines->edit();
            m_lines->setValue(u"id_Goods", QVariant());
            m_lines->post();
            m_lines->setRecNo(keep);
        }
        throw;
    }
    if (receiptRow)
        m_receiptCategory = QVariant();
    return id;
}

void TfOperWare::savedToServer()
{
    // Merging makes the saved values the new starting point, so HasChanges does not report them
    // again.
    record()->mergeChangeLog();
    if (m_lines->isActive())
        m_lines->mergeChangeLog();
    // The id has to be stored before readSavedLines, which uses it as its parameter.
    m_params.id_Oper = recordId().toInt();
    if (m_linesAdded)
        readSavedLines();
}

void TfOperWare::readSavedLines()
{
    m_linesAdded = false;
    ClientDataSet& ds = *m_lines;
    const int row = ds.isActive() ? ds.currentRow() : -1;
    ds.close();
    ds.setParam(u"@id_Oper", m_params.id_Oper);
    if (&ds == &cdsOperWare201)
        ds.setParam(u"@Mode", 0);
    ds.open();
    // The place is kept by row and limited to the new count: from row 4 with 3 lines read, min(5,
    // 3) makes the last line current.
    if (row >= 0 && !ds.isEmpty())
        ds.setRecNo(std::min(row + 1, ds.recordCount()));
}

bool TfOperWare::Save()
{
    // updateRecord clears the offset in the header, but the lines may still hold sums from before
    // the offset was switched off.
    if (!offsetInForce())
        forEachLine(*m_lines, [this] {
            // Lines without an offset sum are left alone, so that this cleaning does not turn an
            // unchanged operation into a changed one for the test below.
            if (!m_lines->isNull(u"SummSys")) {
                m_lines->edit();
                m_lines->setValue(u"SummSys", QVariant());
                m_lines->post();
            }
            return true;
        });
    // False tells the caller that there was nothing to write.
    if (!HasChanges())
        return false;
    writeCard();
    return true;
}

// --- totals and stock -------------------------------------------------------

QVariant TfOperWare::GetLinesSum() const
{
    // Closed lines and an empty total both give 0.0, so callers can convert the result without a
    // test.
    if (!m_lines->isActive())
        return 0.0;
    const QVariant v = m_lines->aggregateValue(u"SS");
    return isNullish(v) ? QVariant(0.0) : v;
}

QVariant TfOperWare::GetLinesSysSum() const
{
    // Here -1 means that no offset is in force, while 0 is an offset without a sum.
    if (!offsetInForce() || !m_lines->isActive())
        return -1;
    const QVariant v = m_lines->aggregateValue(u"SS_SYS");
    return isNullish(v) ? QVariant(0.0) : v;
}

QVariant TfOperWare::stockWarehouse() const
{
    const ClientDataSet& r = *const_cast<TfOperWare*>(this)->record();
    // A checked operation gives no warehouse, and CheckAmount then passes it without reading any
    // stock.
    if (r.asBoolean(u"HasViza") || !r.isNull(u"CheckDate"))
        return {};
    // The warehouse that the goods leave: the own one for an outgoing operation, the other side's
    // for an incoming one. Without a type there is none.
    if (isOutgoing())
        return r.value(u"id_Warehouse");
    if (cbOperTypeIn->currentIndex() == 0)
        return r.value(u"id_Warehouse_Ext");
    return {};
}

bool TfOperWare::CheckAmount(QString* text)
{
    if (record()->asInteger(u"OperVid") == kReservation || m_lines->isEmpty())
        return true;
    const QVariant warehouse = stockWarehouse();
    if (isNullish(warehouse))
        return true;
    // Requested base units per goods item over all its lines; the stock of
    // every item in one reading.
    QHash<qint64, double> requested;
    m_lines->forEachRow([&](const RecordRef& r) {
        // Lines of the same goods are added up in base units: 2 boxes of 12 and 5 single pieces
        // ask for 29.
        requested[r.asInteger(u"id_Goods")] += r.asFloat(u"AmountOper") * LineKoef(r.value(u"RealKoef"));
    });
    const QHash<qint64, double> available = ReadGoodsStock(warehouse, requested.keys());
    // A goods item the server no longer knows has no stock to read.
    if (available.size() != requested.size()) {
        if (text)
            *text = QStringLiteral("Не удалось прочитать остаток товара на складе.");
        return false;
    }
    bool fits = true;
    // The callback answers false at the first line that does not fit, so forEachLine stops there
    // and leaves that line current for the user.
    forEachLine(*m_lines, [&] {
        const qint64 goods = m_lines->asInteger(u"id_Goods");
        // The whole request for the goods is compared and not the line's share: lines of 3 and 4
        // pieces against a stock of 5 are refused at the first of them.
        const LineStock s
            = CompareLineStock(available.value(goods), requested.value(goods), LineKoef(m_lines->value(u"RealKoef")));
        if (s.fits)
            return true;
        fits = false;
        if (text)
            *text = StockRefusalText(m_lines->asString(u"WareName"), m_lines->asString(u"MeasureName"), s);
        return false;
    });
    return fits;
}

// --- objects ----------------------------------------------------------------

bool TfOperWare::requireHeaderForGoods()
{
    // Reuses the checks of the card on an input that has just the three texts filled. A failure of
    // another kind comes from the parts left blank and is ignored, which relies on type, own and
    // other object being checked before the rest.
    WareInput in;
    in.typeText = cbOperTypeIn->currentText();
    in.ownText = DBEdit3->text();
    in.otherText = edReprName->text();
    const WareCheck first = FirstWareFailure(in, [](WareCheck) { return false; }).check;
    if (first != WareCheck::Type && first != WareCheck::Own && first != WareCheck::Other)
        return true;
    const QString caption = first == WareCheck::Type ? QStringLiteral("Сначала выберите тип операции")
        : first == WareCheck::Own                    ? QStringLiteral("Сначала выберите склад")
                                  : QStringLiteral("Сначала выберите получателя");
    DialogService::error(caption, WareCheckText(first), this);
    focusFailure({first});
    return false;
}

void TfOperWare::pickOwnObject()
{
    TSelectedObj sel;
    ClientDataSet& r = *record();
    // The present object is passed to the picker as the starting selection.
    if (set(r, u"id_Warehouse")) {
        sel.ObjID = r.value(u"id_Warehouse");
        sel.ObjType = ObjWarehouse;
    } else if (set(r, u"id_Manufact")) {
        sel.ObjID = r.value(u"id_Manufact");
        sel.ObjType = ObjManufact;
    }
    // A reservation can be made on a warehouse but not on a manufact.
    const ObjKinds kinds
        = m_params.IsRez ? ObjKinds{ObjKind::Warehouse} : ObjKinds{ObjKind::Warehouse, ObjKind::Manufact};
    if (SelectSysObjByRight(this, m_params.IsRez ? 25 : 1, sel, QVariant(), kinds, 0))
        applyOwnObject(sel);
}

void TfOperWare::applyOwnObject(const TSelectedObj& sel)
{
    ClientDataSet& r = *record();
    // Tested before anything is written, so an unexpected kind leaves the header as it was.
    if (sel.ObjType != ObjWarehouse && sel.ObjType != ObjManufact)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    StoreControls();
    editRecord();
    r.setValue(u"id_Warehouse", QVariant());
    r.setValue(u"id_Manufact", QVariant());
    // The other object, its contragent and the inventory currency belong to the old business, so
    // they go when the business changes.
    const bool otherBusiness = r.value(u"id_business") != sel.id_business;
    if (otherBusiness) {
        for (const char16_t* f : {u"id_Repr", u"id_Repr_Ex", u"id_Warehouse_Ext", u"id_Manufact_Ext", u"ReprName",
                 u"ContrAgentName", u"Id_CurrencyInv"})
            r.setValue(QStringView(f), QVariant());
    }
    r.setValue(u"id_business", sel.id_business);
    r.setValue(u"BusinessName", sel.BsnName);
    r.setValue(sel.ObjType == ObjWarehouse ? u"id_Warehouse" : u"id_Manufact", sel.ObjID);
    r.setValue(u"SrcName", sel.ObjName);
    // pickOtherObject offers warehouses just when the own object is a warehouse. The same rule is
    // applied here when the own side becomes a manufact after the other side was chosen.
    if (sel.ObjType == ObjManufact && set(r, u"id_Warehouse_Ext")) {
        r.setValue(u"id_Warehouse_Ext", QVariant());
        r.setValue(u"ReprName", QVariant());
        r.setValue(u"ContrAgentName", QVariant());
    }
    postRecord();
    if (otherBusiness) {
        // The lines belong to the business left behind.
        m_lines->close();
        // The id -1 is the one under which the lines of a new operation are opened.
        m_lines->setParam(u"@id_Oper", -1);
        m_lines->open();
        readBsnCurrency();
        loadCurrencies();
        fExtDataVal1->Open(QVariant(), sel.id_business);
        reopenDistributions();
    }
    showHeader();
    // The default price is asked for by warehouse, so a new own object can change it even when the
    // typed prices stay.
    RepriceLines(false);
}

void TfOperWare::pickOtherObject()
{
    // One of the two texts is blank here, so the call is made for its message and focus, not for
    // its result.
    if (cbOperTypeIn->currentText().trimmed().isEmpty() || DBEdit3->text().trimmed().isEmpty()) {
        requireHeaderForGoods();
        return;
    }
    ClientDataSet& r = *record();
    TSelectedObj preset;
    // The tests run from the weakest to the strongest, and a later one overwrites an earlier one:
    // id_Repr wins over the other warehouse, that over the other manufact, and id_Repr_Ex comes
    // last.
    if (set(r, u"id_Repr_Ex")) {
        preset.ObjID = r.value(u"id_Repr_Ex");
        preset.ObjType = ObjRepr;
    }
    if (set(r, u"id_Manufact_Ext")) {
        preset.ObjID = r.value(u"id_Manufact_Ext");
        preset.ObjType = ObjManufact;
    }
    if (set(r, u"id_Warehouse_Ext")) {
        preset.ObjID = r.value(u"id_Warehouse_Ext");
        preset.ObjType = ObjWarehouse;
    }
    if (set(r, u"id_Repr")) {
        preset.ObjID = r.value(u"id_Repr");
        preset.ObjType = ObjRepr;
    }
    ObjKinds kinds{ObjKind::Manufact, ObjKind::Repr, ObjKind::ReprInCA};
    if (set(r, u"id_Warehouse") && !m_params.IsRez)
        kinds = ObjKinds{ObjKind::Manufact, ObjKind::Repr, ObjKind::ReprInCA, ObjKind::Warehouse};
    TSelectedObj sel = preset;
    // A representative known only by its outside id is matched first.
    if (set(r, u"id_Repr_Ex") && !set(r, u"id_Repr")) {
        sel.ObjID = r.value(u"id_Repr_Ex");
        sel.ObjType = ObjRepr;
        if (SelectRepr(window(), QVariant(), r.value(u"id_business"), QVariant(), kinds, 0, sel))
            applyOtherObject(sel, preset);
        return;
    }
    // Choosing the same object again is no change; without this test it would still write the
    // header and reprice the lines.
    if (SelectSysObjInBsn(this, int(r.asInteger(u"id_business")), sel, QVariant(), kinds, 0, -1)
        && (sel.ObjType != preset.ObjType || sel.ObjID != preset.ObjID))
        applyOtherObject(sel, preset);
}

void TfOperWare::applyOtherObject(const TSelectedObj& sel, const TSelectedObj& preset)
{
    ClientDataSet& r = *record();
    const bool toRepr = sel.ObjType == ObjRepr || sel.ObjType == ObjReprInCA;
    if (!toRepr && sel.ObjType != ObjWarehouse && sel.ObjType != ObjManufact)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    StoreControls();
    editRecord();
    // The four ids exclude each other: they are emptied together and then one of them is written,
    // according to the kind of the selected object.
    for (const char16_t* f : {u"id_Repr", u"id_Warehouse_Ext", u"id_Manufact_Ext", u"id_Repr_Ex"})
        r.setValue(QStringView(f), QVariant());
    r.setValue(
        toRepr ? u"id_Repr" : (sel.ObjType == ObjWarehouse ? u"id_Warehouse_Ext" : u"id_Manufact_Ext"), sel.ObjID);
    r.setValue(u"ContrAgentName", sel.CAName);
    r.setValue(u"ReprName", sel.ObjName);
    postRecord();
    showHeader();
    bool withPrices = false;
    // The question makes sense when an outgoing operation with lines passes to a representative
    // from another kind of object or from none. In other cases a priced operation keeps its
    // prices.
    if (isOutgoing() && preset.ObjType != ObjRepr && toRepr && !m_lines->isEmpty())
        withPrices = DialogService::confirm(QStringLiteral("Подтвердите пересчет"),
            QStringLiteral("Пересчитать цену товара?"), true, QMessageBox::Question, this);
    RepriceLines(withPrices);
}

// --- lines ------------------------------------------------------------------

void TfOperWare::SelectGoods(bool replace)
{
    if (!requireHeaderForGoods())
        return;
    TSelectedObj sel;
    // When goods are replaced, the picker starts on the present ones; for a new line it starts
    // without a selection.
    if (replace && !m_lines->isEmpty() && !m_lines->isNull(u"id_Goods")) {
        sel.ObjID = m_lines->value(u"id_Goods");
        sel.ObjType = ObjGoods;
    }
    if (!SelectSysObjInBsn(
            this, int(record()->asInteger(u"id_business")), sel, QVariant(), ObjKinds{ObjKind::Goods}, 0, -1)
        || m_readOnly || sel.ObjType != ObjGoods)
        return;
    takeGoods(sel.ObjID, sel.ObjName, replace);
}

void TfOperWare::FindGoods()
{
    if (!requireHeaderForGoods() || m_readOnly)
        return;
    gbWare->findGoods(record()->value(u"id_business"),
        [this](const QVariant& goods, const QString& name) { takeGoods(goods, name, false); });
}

void TfOperWare::takeGoods(const QVariant& goods, const QString& name, bool replace)
{
    // Tested again here because picks from the finder arrive later, when the card may have become
    // read-only. Replacing goods by themselves would only reset the measure and the price.
    if (m_readOnly || (replace && !m_lines->isEmpty() && m_lines->value(u"id_Goods") == goods))
        return;
    // The search for a duplicate moves to the line found. This position leads back, so that a
    // replacement hits the line the user started from.
    const int keep = m_lines->recNo();
    const int row = m_lines->findRow({QStringLiteral("id_Goods")}, {goods});
    if (row >= 0) {
        m_lines->setRecNo(row + 1);
        // In a reservation goods may stand on one line only; shipReservation finds the remainder
        // by goods id alone and depends on it.
        if (record()->asInteger(u"OperVid") == kReservation) {
            DialogService::warning(QStringLiteral("Этот товар уже выбран"),
                QStringLiteral("Этот товар уже выбран. В резерв нельзя добавить его повторно, можно его количество."),
                this);
            focusLineColumn(row, QStringLiteral("AmountOper"));
            return;
        }
        if (DialogService::ask({QMessageBox::Warning, QStringLiteral("Этот товар уже выбран"),
                                   QStringLiteral("Этот товар уже выбран. Вы можете не добавлять его повторно, а "
                                                  "просто изменить его количество.\nДобавить повторно?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                this)
            != QMessageBox::Yes) {
            focusLineColumn(row, QStringLiteral("AmountOper"));
            return;
        }
        if (keep > 0)
            m_lines->setRecNo(keep);
    }
    fillGoods(goods, name, replace);
    updateActions();
    // Moving to the amount column can change what the cell calculation applies to, so the actions
    // are updated once more afterwards.
    focusLineColumn(m_lines->currentRow(), QStringLiteral("AmountOper"));
    updateActions();
}

void TfOperWare::addGoodsLine(const QVariant& goods, const QString& name)
{
    fillGoods(goods, name, false);
    updateActions();
}

void TfOperWare::fillGoods(const QVariant& goods, const QString& name, bool replace)
{
    gbWare->putGoods(goods, name, replace);
    // putGoods leaves the line in edit state, so RepriceLine writes into the same edit and the
    // line is posted once, below.
    RepriceLine(true);
    m_lines->post();
}

void TfOperWare::RemoveGoods()
{
    gbWare->RemoveGoods();
}

void TfOperWare::ChangeMeasure()
{
    // Kept from before the change, to tell an unknown old coefficient from one that gives a ratio
    // of 1.
    const QVariant oldKoef = m_lines->isEmpty() ? QVariant() : m_lines->value(u"RealKoef");
    const auto choice = gbWare->pickMeasure();
    if (!choice)
        return;
    const double ratio = choice->ratio;
    // Without a usable old coefficient there is nothing to convert by, so the measure changes and
    // the values stay.
    const bool convert = !isNullish(oldKoef) && oldKoef.toDouble() != 0;
    const QVariant price = m_lines->value(u"PriceOper");
    // Asked before the line is written: the grid may post it meanwhile.
    const bool reprice = convert && ratio != 1 && !isNullish(price)
        && DialogService::confirm(QStringLiteral("Изменена единица измерения"),
            QStringLiteral("Вы изменили единицу измерения. Пересчитать \"Цену за единицу\"?"), true,
            QMessageBox::Question, this);
    // Returns to the picked line if the question moved away from it; if that line is gone nothing
    // is converted.
    if (!gbWare->applyMeasure(*choice))
        return;
    if (convert) {
        // An amount is divided and a price multiplied. From pieces to a box of 12 the ratio is 12:
        // 24 written out become 2, and a PriceInv of 10 becomes 120. AmountOper stays as entered,
        // and PriceOper follows if the user agreed.
        if (m_lines == &cdsOperWare201 && !m_lines->isNull(u"AmountOperBaseMS_2"))
            m_lines->setValue(u"AmountOperBaseMS_2", m_lines->asFloat(u"AmountOperBaseMS_2") / ratio);
        if (!m_lines->isNull(u"PriceInv"))
            m_lines->setValue(u"PriceInv", m_lines->asFloat(u"PriceInv") * ratio);
        if (reprice)
            m_lines->setValue(u"PriceOper", price.toDouble() * ratio);
    }
    m_lines->post();
}

void TfOperWare::RepriceLines(bool withPrices)
{
    // The lines of a reservation are repriced just when new prices were asked for.
    if (m_readOnly || (!withPrices && record()->asInteger(u"OperVid") == kReservation))
        return;
    forEachLine(*m_lines, [&] {
        RepriceLine(withPrices);
        return true;
    });
}

void TfOperWare::RepriceLine(bool withPrices)
{
    ClientDataSet& ds = *m_lines;
    if (ds.isEmpty() || ds.isNull(u"id_Goods"))
        return;
    // Posts only an edit that it began itself; a line already being edited is left for the caller
    // to post.
    const bool postAfter = ds.state() == DataSetState::Browse;
    if (postAfter)
        ds.edit();
    QVariant price;
    ClientDataSet& r = *record();
    const auto def = CallServerFull(QStringLiteral("PL_GetDefPriceGoods"),
        {ds.value(u"id_Goods"), r.value(u"id_Warehouse"), QVariant(), QVariant(), QVariant()});
    // Argument 2 brings the default price back; an empty one counts as 0.
    price = isNullish(def.args.value(2)) ? QVariant(0) : def.args.value(2);
    // With the result -1 the line keeps its prices.
    if (def.result.toInt() != -1) {
        // The default price is per base unit: 10 for a piece becomes 120 for a box with
        // coefficient 12.
        const double p = price.toDouble() * LineKoef(ds.value(u"RealKoef"));
        if (withPrices) {
            // The default price is in the currency of the business, so that one is selected if
            // none is yet. If the user has chosen another, the price is emptied, because the
            // amount would be wrong in that currency.
            if (isNullish(fCurSelector1->GetCurID()))
                fCurSelector1->SelectCur(m_bsnCurrency);
            ds.setValue(u"PriceOper", fCurSelector1->GetCurID() == m_bsnCurrency ? QVariant(p) : QVariant());
        }
        // An operation without prices of its own takes the default price and the business currency
        // whatever withPrices says.
        if (!isPriced()) {
            fCurSelector1->SelectCur(m_bsnCurrency);
            ds.setValue(u"PriceOper", p);
        }
        // The inventory price is kept for a sale, that is, goods going from an own warehouse to a
        // representative. For the rest it is emptied, and its currency in the header follows the
        // same rule.
        const bool sale = isOutgoing() && set(r, u"id_Warehouse") && (set(r, u"id_Repr") || set(r, u"id_Repr_Ex"));
        ds.setValue(u"PriceInv", sale ? QVariant(p) : QVariant());
        editRecord();
        r.setValue(u"Id_CurrencyInv", sale ? m_bsnCurrency : QVariant());
        r.post();
    }
    if (postAfter)
        ds.post();
}

QString TfOperWare::currentField() const
{
    const QModelIndex index = DBGridEh1->view()->currentIndex();
    // Without a current cell, with closed lines or on a column without a field the result is an
    // empty name, which no caller's comparison matches.
    const int fi = index.isValid() && m_lines->isActive() ? DBGridEh1->model()->fieldOfColumn(index.column()) : -1;
    return fi >= 0 ? m_lines->field(fi).name() : QString();
}

void TfOperWare::InputCellValue()
{
    const QString field = currentField();
    // The sum is calculated and cannot be written, so the box turns the entered sum into a price.
    if (field == u"SummOper2") {
        gbWare->InputLineSum();
        return;
    }
    static const QHash<QString, QString> captions = {{QStringLiteral("AmountOper"), QStringLiteral("Кол-во товара")},
        {QStringLiteral("PriceOper"), QStringLiteral("Цена товара")},
        {QStringLiteral("SummSys"), QStringLiteral("Сумма зачета")}};
    // The table of captions also decides which fields can be entered here; other columns are
    // ignored.
    if (!captions.contains(field) || m_lines->isEmpty() || m_readOnly)
        return;
    const int column = DBGridEh1->model()->columnOfField(field);
    QVariant value = m_lines->value(field);
    if (!InputNumber(this, captions.value(field) + QStringLiteral(" \"%1\"").arg(m_lines->asString(u"WareName")),
            DBGridEh1->model()->column(column).title, value))
        return;
    m_lines->edit();
    m_lines->setValue(field, value);
    m_lines->post();
}

void TfOperWare::ConvertSum(bool reverse)
{
    // Both rates are needed in either direction. The focus goes to the first selector without a
    // currency.
    if (isNullish(fCurSelector1->GetCurID()) || isNullish(fCurSelector2->GetCurID())) {
        DialogService::error(QString(), QStringLiteral("Не выбрана валюта"), this);
        (isNullish(fCurSelector1->GetCurID()) ? fCurSelector1 : fCurSelector2)->cbCur->setFocus();
        return;
    }
    const double rateOper = fCurSelector1->GetCurRate();
    const double rateSys = fCurSelector2->GetCurRate();
    ClientDataSet& ds = *m_lines;
    if (ds.isEmpty())
        return;
    const auto convert = [&] {
        if (!reverse) {
            // An empty result means that the rates do not allow a conversion; it is reported
            // before the line is put into edit state.
            const auto sum = OffsetSumOf(ds.asFloat(u"SummOper2"), rateOper, rateSys);
            if (!sum)
                throw UserError(QStringLiteral("Не задан курс валюты"));
            ds.edit();
            ds.setValue(u"SummSys", *sum);
        } else {
            const auto price = PriceOfOffsetSum(ds.asFloat(u"SummSys"), ds.asFloat(u"AmountOper"), rateOper, rateSys);
            // The price is found by way of the amount, so an amount of zero is a second possible
            // cause and gets its own message.
            if (!price)
                throw UserError(ds.asFloat(u"AmountOper") == 0
                        ? QStringLiteral("Не введено количество товара \"%1\"").arg(ds.asString(u"WareName"))
                        : QStringLiteral("Не задан курс валюты"));
            ds.edit();
            ds.setValue(u"PriceOper", *price);
        }
        ds.post();
        return true;
    };
    // A single line is converted without a question. With two or more, No is the default and
    // limits the change to the current line.
    bool all = false;
    if (ds.recordCount() >= 2)
        all = DialogService::ask({QMessageBox::Question, QString(),
                                     QStringLiteral("Рассчитать сумму зачета для всех товаров (Да) или только для "
                                                    "\"%1\" (Нет)?")
                                         .arg(ds.asString(u"WareName")),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                  this)
            == QMessageBox::Yes;
    // Lines are posted one by one, so when a line fails with an error those before it keep their
    // new values and the failing one stays current.
    if (all)
        forEachLine(ds, convert);
    else
        convert();
}

} // namespace qrt::client
