/*
 * Edits an opening balance of one warehouse: a header record with its warehouse, currency and
 * comment, and the goods lines in cdsOperWare. Open loads both sets, the pickers change them in
 * place, and showHeader copies the record back to edits that are not bound to it. Before a check,
 * StoreControls has to post what is still being edited, because the checks and the save look at
 * the data sets. The id in m_params is shared by all of this: -1 stands for an operation not yet
 * saved, and savedToServer replaces it with the id the save gave.
 */
#include "frOperWare_FFF.h"

#include "DataGrid.h"
#include "DialogService.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WareHeader.h"
#include "WareLinesGrid.h"
#include "frCurSelector.h"
#include "frOperOldData.h"
#include "uDM.h"
#include "uUnivOper_v2.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

// Goes into OperVid of a new operation only; a loaded or copied one keeps the value of its own
// record.
constexpr int kOpeningBalance = 101;
constexpr int kOpeningRight = 1;

} // namespace

TfOperWare_FFF::TfOperWare_FFF(QWidget* parent)
    : TCardFrame(parent)
{
    setObjectName(QStringLiteral("fOperWare1"));
    InitOperParamz(m_params);
    TWareLinesGrid::prepareLineSet(cdsOperWare);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl1"));
    fOperOldData1 = new TfOperOldData(PageControl);
    fOperOldData1->setObjectName(QStringLiteral("fOperOldData1"));
    // The order of the tabs matters: Open brings the data page to the front by its index, 1.
    PageControl->addTab(fOperOldData1, QStringLiteral("Исходные данные"));
    PageControl->addTab(buildData(), QStringLiteral("Данные"));
    PageControl->addTab(buildInfo(), QStringLiteral("Доп. информация"));
    (new QVBoxLayout(this))->addWidget(PageControl);
    // DBMemo1 is created by buildData, so the binding has to come after the pages are built.
    bindField(QStringLiteral("OpComment"), DBMemo1, FieldAs::Plain);
}

QWidget* TfOperWare_FFF::buildData()
{
    auto* page = new QWidget(PageControl);
    page->setObjectName(QStringLiteral("tsData"));
    auto* layout = new QVBoxLayout(page);
    P1 = new QWidget(page);
    P1->setObjectName(QStringLiteral("P1"));
    cbOperTypeIn = new QComboBox(P1);
    cbOperTypeIn->setObjectName(QStringLiteral("cbOperTypeIn"));
    // The order of the items is a rule: index 0 means OperTypeIn is true, index 1 false. Open and
    // updateRecord both translate by position, not by text.
    cbOperTypeIn->addItems({QStringLiteral("Приходная операция"), QStringLiteral("Расходная операция")});
    // The user cannot change the type here; Open sets it, and updateRecord reads it back from the
    // index.
    cbOperTypeIn->setEnabled(false);
    lbWarehouse = new QLabel(QStringLiteral("Склад"), P1);
    edReprName = ReadOnlyEdit(P1, "edReprName");
    BitBtn4 = PickerButton(P1, "BitBtn4");
    DBEdit12 = ReadOnlyEdit(P1, "DBEdit12");
    DBEdit13 = ReadOnlyEdit(P1, "DBEdit13");
    DBEdit8 = ReadOnlyEdit(P1, "DBEdit8");
    auto* warehouse = new QHBoxLayout;
    warehouse->addWidget(edReprName);
    warehouse->addWidget(BitBtn4);
    auto* form = new QFormLayout(P1);
    form->addRow(QStringLiteral("Тип операции"), cbOperTypeIn);
    form->addRow(lbWarehouse, warehouse);
    form->addRow(QStringLiteral("Контрагент"), DBEdit12);
    form->addRow(QStringLiteral("Коррекционная"), DBEdit13);
    form->addRow(QStringLiteral("Бизнес"), DBEdit8);
    layout->addWidget(P1);
    connect(BitBtn4, &QPushButton::clicked, this, [this] { pickWarehouse(); });

    P4 = new QWidget(page);
    P4->setObjectName(QStringLiteral("P4"));
    fCurSelector1 = new TfCurSelector(P4);
    fCurSelector1->setObjectName(QStringLiteral("fCurSelector1"));
    (new QHBoxLayout(P4))->addWidget(fCurSelector1);
    layout->addWidget(P4);
    // Keeps the required mark of the currency current while the user chooses; until the first
    // check PaintRequired returns at once.
    connect(fCurSelector1->cbCur, &QComboBox::currentIndexChanged, this, [this] { PaintRequired(); });

    auto* comment = new QGroupBox(QStringLiteral("Комментарий"), page);
    DBMemo1 = new QPlainTextEdit(comment);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    (new QVBoxLayout(comment))->addWidget(DBMemo1);
    layout->addWidget(comment);

    gbWare = new TWareLinesGrid(page);
    connect(gbWare, &TWareLinesGrid::addGoodsRequested, this, [this] { SelectGoods(); });
    // The finder needs the business of the record, which comes with the chosen warehouse, hence
    // the header check first. Its picks pass through addGoodsLine, so goods already in the lines
    // are refused here as well.
    connect(gbWare, &TWareLinesGrid::findGoodsRequested, this, [this] {
        if (requireHeader(true) && !m_readOnly)
            gbWare->findGoods(record()->value(u"id_business"),
                [this](const QVariant& goods, const QString& name) { addGoodsLine(goods, name); });
    });
    connect(gbWare, &TWareLinesGrid::measureCellActivated, this, [this] { ChangeMeasure(); });
    layout->addWidget(gbWare, 1);
    return page;
}

QWidget* TfOperWare_FFF::buildInfo()
{
    auto* info = new QWidget(PageControl);
    info->setObjectName(QStringLiteral("tsInfo"));
    edCreatorFIO = ReadOnlyEdit(info, "edCreatorFIO");
    edDateLocal = ReadOnlyEdit(info, "edDateLocal");
    edCheckerFIO = ReadOnlyEdit(info, "edCheckerFIO");
    edCheckDate = ReadOnlyEdit(info, "edCheckDate");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ввел сотрудник"), edCreatorFIO);
    form->addRow(QStringLiteral("Дата ввода"), edDateLocal);
    form->addRow(QStringLiteral("Завизировал"), edCheckerFIO);
    form->addRow(QStringLiteral("Дата визирования"), edCheckDate);
    auto* layout = new QVBoxLayout(info);
    layout->addLayout(form);
    layout->addStretch(1);
    return info;
}

// --- opening --------------------------------------------------------------

void TfOperWare_FFF::Open(const TOperParamz& params)
{
    // The header is loaded before the lines, and a copy is turned into a new operation only after
    // both have been read under the source id. The controls are filled last, from the finished
    // record.
    m_params = params;
    setRecordParam(QStringLiteral("@is_Mirr"), false);
    loadRecord(QStringLiteral("dsOperProp_v2"), QStringLiteral("@id_Oper"), m_params.id_Oper);
    ClientDataSet& r = *record();
    // An empty record is normal for id -1, where the defaults are written below. For any other id
    // it means there is nothing to edit, and the lines are not opened.
    if (m_params.id_Oper != -1 && r.isEmpty())
        throw UserError(QStringLiteral("Операция %1 не найдена").arg(m_params.id_Oper));
    if (m_params.id_Oper == -1) {
        cbOperTypeIn->setCurrentIndex(0);
        editRecord();
        r.setValue(u"Correct", false);
        SetCreatorToUser(r);
        r.setValue(u"id_OperParent", m_params.id_OperParent);
        r.setValue(u"OperVid", kOpeningBalance);
        postRecord();
    } else {
        // Loads the currency list of the record's business, so it has to run before SelectCur
        // picks the record's currency from that list.
        reopenForBusiness();
        fCurSelector1->SelectCur(r.value(u"Id_CurrencyOper"));
        cbOperTypeIn->setCurrentIndex(r.asBoolean(u"OperTypeIn") ? 0 : 1);
    }
    cdsOperWare.close();
    cdsOperWare.setProviderName(QStringLiteral("dsOperWare"));
    cdsOperWare.setParam(u"@id_Oper", m_params.id_Oper);
    cdsOperWare.open();
    gbWare->showLines(&cdsOperWare);
    // A frame that is itself the top-level window gets no remembered layout. Otherwise the owner's
    // object name is part of the key, so differently named windows keep separate grid layouts.
    if (QWidget* owner = window(); owner != this)
        gbWare->rememberLayout(
            QStringLiteral("\\SOFTWARE\\QJ\\Vxlr_QRT\\") + owner->objectName() + QStringLiteral("\\TfOperWare_FFF"));
    // A copy or correction of operation 500 has read its header and lines with 500 by now; from
    // here on its id is -1. HasChanges is therefore true at once, and the save is given -1 instead
    // of the source's id.
    if (m_params.IsCorrect || m_params.IsCopy) {
        m_params.id_Oper = -1;
        setRecordId(-1);
        DuplicateOperWareRows(cdsOperWare);
        editRecord();
        ResetCopiedHeader(r, m_params, int(r.asInteger(u"OperVid")));
        // Posted as it is: the controls still show the source operation.
        r.post();
    }
    PageControl->setCurrentIndex(1);
    // The id is tested after the copy step, so a fresh copy is not marked here; checkInput marks
    // it later.
    if (m_params.id_Oper != -1)
        MarkUnmatched();
    // Set before showHeader, because PaintRequired, called at its end, skips a read-only frame.
    setFrameReadOnly(m_params.ReadOnly);
    showFields();
    showHeader();
}

void TfOperWare_FFF::reopenForBusiness()
{
    // Reads the business from the record, so a caller that changes it must post the record first.
    // Without a business both distribution sets stay closed and the currencies are loaded for -1.
    const QVariant business = record()->value(u"id_business");
    for (auto [ds, provider] : {std::pair{&cdsFormal, "dsFormal"}, std::pair{&cdsFunc, "dsFunc"}}) {
        ds->close();
        if (isNullish(business))
            continue;
        ds->setSource(ServerProviders());
        ds->setProviderName(QString::fromLatin1(provider));
        ds->setParam(u"@id_Bsn", business);
        ds->open();
    }
    fCurSelector1->LoadCurrencies(isNullish(business) ? QVariant(-1) : business, true, false);
}

void TfOperWare_FFF::showHeader()
{
    // Must be called after every change of the header made in code, since these edits hold plain
    // copies of the fields.
    const ClientDataSet& r = *record();
    edReprName->setText(r.asString(u"SrcName"));
    DBEdit12->setText(r.asString(u"ContrAgentName"));
    DBEdit13->setText(r.asBoolean(u"Correct") ? QStringLiteral("Да") : QStringLiteral("Нет"));
    DBEdit8->setText(r.asString(u"BusinessName"));
    edCreatorFIO->setText(r.asString(u"CreatorFIO"));
    edDateLocal->setText(r.displayText(u"DateLocal"));
    edCheckerFIO->setText(r.asString(u"CheckerFIO"));
    edCheckDate->setText(r.displayText(u"CheckDate"));
    gbWare->updateActions();
    PaintRequired();
}

void TfOperWare_FFF::PaintRequired()
{
    // m_paintRequired is set by the first checkInput, so a form just opened shows no missing
    // fields.
    if (!m_paintRequired || m_readOnly)
        return;
    const ClientDataSet& r = *record();
    PaintRequiredInput(cbOperTypeIn, !cbOperTypeIn->currentText().trimmed().isEmpty());
    // A name on the screen is not enough: with id_Repr_Ex filled and id_Repr null the field is
    // still painted as missing. hasField guards against a record that lacks the column.
    const bool outsideOnly = r.hasField(u"id_Repr_Ex") && !r.isNull(u"id_Repr_Ex") && r.isNull(u"id_Repr");
    PaintRequiredInput(edReprName, !edReprName->text().trimmed().isEmpty() && !outsideOnly);
    PaintRequiredInput(fCurSelector1->cbCur, !isNullish(fCurSelector1->GetCurID()));
}

void TfOperWare_FFF::MarkUnmatched()
{
    if (record()->hasField(u"SrcID_Main") && record()->isNull(u"SrcID_Main"))
        MarkUnmatchedLabel(lbWarehouse);
}

void TfOperWare_FFF::setFrameReadOnly(bool readOnly)
{
    // Kept as a flag too, because SelectGoods, the goods finder, PaintRequired and writeToServer
    // ask for it.
    m_readOnly = readOnly;
    P1->setEnabled(!readOnly);
    P4->setEnabled(!readOnly);
    DBMemo1->setReadOnly(readOnly);
    // Read-only means no line changes either.
    gbWare->setLinesReadOnly(readOnly);
}

// --- the warehouse and the lines ------------------------------------------

bool TfOperWare_FFF::requireHeader(bool forGoods)
{
    // The type is checked first, then the warehouse if goods are to be chosen, as goods are looked
    // up in the business the warehouse brings. pickWarehouse passes false, since the warehouse is
    // just what it is about to choose.
    if (cbOperTypeIn->currentText().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Сначала выберите тип операции"), WareCheckText(WareCheck::Type), this);
        cbOperTypeIn->setFocus();
        return false;
    }
    if (forGoods && edReprName->text().trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Сначала выберите получателя"), WareCheckText(WareCheck::Other), this);
        edReprName->setFocus();
        return false;
    }
    return true;
}

void TfOperWare_FFF::pickWarehouse()
{
    if (!requireHeader(false))
        return;
    TSelectedObj sel;
    if (!record()->isNull(u"id_Warehouse")) {
        sel.ObjID = record()->value(u"id_Warehouse");
        sel.ObjType = ObjWarehouse;
    }
    // The id from before the dialog. Choosing the same warehouse again changes nothing, so the
    // lines and the currency stay as they are.
    const QVariant preset = sel.ObjID;
    if (SelectSysObjByRight(this, kOpeningRight, sel, QVariant(), ObjKinds{ObjKind::Warehouse}, 0)
        && sel.ObjID != preset)
        applyWarehouse(sel);
}

void TfOperWare_FFF::applyWarehouse(const TSelectedObj& sel)
{
    // Tested before editRecord, so a wrong kind of object leaves the header untouched.
    if (sel.ObjType != ObjWarehouse)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    ClientDataSet& r = *record();
    editRecord();
    // The warehouse becomes the only other object of the header: ids left from another kind of
    // object are cleared before it is set.
    for (const char16_t* f : {u"id_Repr", u"id_Warehouse_Ext", u"id_Manufact_Ext", u"id_Repr_Ex"})
        r.setValue(QStringView(f), QVariant());
    r.setValue(u"id_Warehouse", sel.ObjID);
    // Has to be compared before id_business is overwritten below. Going from business 3 to 5
    // empties the lines; another warehouse of business 3 keeps them.
    const bool otherBusiness = r.value(u"id_business") != sel.id_business;
    if (otherBusiness) {
        for (const char16_t* f : {u"id_Repr", u"ReprName", u"ContrAgentName", u"Id_CurrencyInv"})
            r.setValue(QStringView(f), QVariant());
        // The lines belong to the business left behind.
        cdsOperWare.close();
        // Reopened for -1, the id of an unsaved operation, so that the set is empty yet active and
        // can take new lines.
        cdsOperWare.setParam(u"@id_Oper", -1);
        cdsOperWare.open();
    }
    r.setValue(u"id_business", sel.id_business);
    r.setValue(u"BusinessName", sel.BsnName);
    r.setValue(u"ContrAgentName", sel.CAName);
    r.setValue(u"SrcName", sel.ObjName);
    postRecord();
    // Only now does the record hold the new business, which decides the distributions and the
    // currency list.
    reopenForBusiness();
    showHeader();
}

void TfOperWare_FFF::SelectGoods()
{
    if (!requireHeader(true) || m_readOnly)
        return;
    TSelectedObj sel;
    // The goods of the current line are preselected in the picker; hasLines comes first so that no
    // field is read from an empty set.
    if (gbWare->hasLines() && !cdsOperWare.isNull(u"id_Goods")) {
        sel.ObjID = cdsOperWare.value(u"id_Goods");
        sel.ObjType = ObjGoods;
    }
    if (SelectSysObjInBsn(
            this, int(record()->asInteger(u"id_business")), sel, QVariant(), ObjKinds{ObjKind::Goods}, 0, -1)
        && sel.ObjType == ObjGoods)
        addGoodsLine(sel.ObjID, sel.ObjName);
}

void TfOperWare_FFF::addGoodsLine(const QVariant& goods, const QString& name)
{
    // Goods may stand in one line only. Row 0 is a valid hit, hence the test for >= 0; if the
    // goods are in row 2, the cursor goes there and no line is added.
    if (const int row = gbWare->rowOfGoods(goods); row >= 0) {
        DialogService::warning(QStringLiteral("Этот товар уже выбран"),
            QStringLiteral("Этот товар уже выбран. Вы можете изменить его количество"), this);
        gbWare->focusLineColumn(row, QStringLiteral("WareName"));
        return;
    }
    gbWare->putGoods(goods, name, false);
    cdsOperWare.post();
    gbWare->focusLineColumn(cdsOperWare.currentRow(), QStringLiteral("WareName"));
    gbWare->updateActions();
}

void TfOperWare_FFF::ChangeMeasure()
{
    // Empty when no measure was chosen; the line then stays as it was.
    const auto choice = gbWare->pickMeasure();
    if (!choice)
        return;
    ClientDataSet& ds = cdsOperWare;
    // Both prices are taken before applyMeasure touches the line, as the ratio applies to the old
    // values.
    const QVariant price = ds.value(u"PriceOper");
    const QVariant cost = ds.value(u"PriceInv");
    // Asked whenever a line has a price, even when the coefficient stayed;
    // before the line is written, as the grid may post it meanwhile.
    const bool reprice = (!isNullish(price) || !isNullish(cost))
        && DialogService::confirm(QStringLiteral("Изменена единица измерения"),
            QStringLiteral("Вы изменили единицу измерения. Пересчитать \"Цену за единицу\" и \"Себестоимость "
                           "единицы\"?"),
            true, QMessageBox::Question, this);
    if (!gbWare->applyMeasure(*choice))
        return;
    if (reprice) {
        // With a ratio of 12 a price of 10 becomes 120. A missing price stays null instead of
        // turning into 0, so a line with only one of the two prices keeps the other empty.
        ds.setValue(u"PriceOper", isNullish(price) ? QVariant() : QVariant(price.toDouble() * choice->ratio));
        ds.setValue(u"PriceInv", isNullish(cost) ? QVariant() : QVariant(cost.toDouble() * choice->ratio));
    }
    // Reached without repricing too: the new measure is then posted with the old prices.
    ds.post();
}

// --- storing, checks and saving ---------------------------------------------

void TfOperWare_FFF::updateRecord()
{
    TCardFrame::updateRecord();
    ClientDataSet& r = *record();
    r.setValue(u"Id_CurrencyOper", fCurSelector1->GetCurID());
    r.setValue(u"CurrencyOperShortName", fCurSelector1->GetCurName());
    // This kind of operation has no offset and no distribution, so these fields are cleared on
    // every store, whatever a loaded or copied record brought along.
    for (const char16_t* f :
        {u"Id_CurrencySys", u"CurrencySysShortName", u"SummSys", u"RateSys", u"id_FormalDistrib", u"id_FuncDistrib"})
        r.setValue(QStringView(f), QVariant());
    r.setValue(u"Koeff", 0);
    const bool typeIn = cbOperTypeIn->currentIndex() == 0;
    // Written only when it differs or is null, so an untouched type does not by itself count as a
    // change.
    if (r.isNull(u"OperTypeIn") || r.asBoolean(u"OperTypeIn") != typeIn)
        r.setValue(u"OperTypeIn", typeIn);
}

void TfOperWare_FFF::StoreControls()
{
    // A line still in edit or insert state is posted first; otherwise its last input would be
    // missing from the check and the save.
    if (cdsOperWare.isActive() && cdsOperWare.state() != DataSetState::Browse)
        cdsOperWare.post();
    postRecord();
}

void TfOperWare_FFF::focusCheck(WareCheck check)
{
    switch (check) {
    case WareCheck::Type:
        cbOperTypeIn->setFocus();
        break;
    case WareCheck::Other:
        edReprName->setFocus();
        break;
    case WareCheck::Currency:
        fCurSelector1->cbCur->setFocus();
        break;
    // A failure without a control of its own, such as one about the lines, puts the focus on the
    // frame.
    default:
        setFocus();
        break;
    }
}

bool TfOperWare_FFF::checkInput()
{
    // From the first check on, missing fields are painted, also by later calls of PaintRequired.
    m_paintRequired = true;
    MarkUnmatched();
    // Must precede the reading below, so that a line still being typed is counted.
    StoreControls();
    PaintRequired();
    WareInput in;
    in.typeText = cbOperTypeIn->currentText();
    in.otherText = edReprName->text();
    // One blank entry per row: three rows give three default entries. The check learns how many
    // lines there are, not what is in them.
    cdsOperWare.forEachRow([&](const RecordRef&) { in.lines << WareLineInput{}; });
    in.hasCurrency = !isNullish(fCurSelector1->GetCurID());
    const WareCheck failure = FirstWareOpeningFailure(in);
    if (failure == WareCheck::None) {
        MarkUnmatched();
        return true;
    }
    DialogService::error(WareCheckCaption(failure), WareCheckText(failure), this);
    focusCheck(failure);
    return false;
}

bool TfOperWare_FFF::CheckInput()
{
    return checkInput();
}

bool TfOperWare_FFF::CheckAndConfirm()
{
    if (!checkInput())
        return false;
    // When the frame sits in a window that is not shown, the input check alone decides and no
    // confirmation is asked.
    if (auto* w = window(); w && w != this && !w->isVisible())
        return true;
    return confirmCard();
}

void TfOperWare_FFF::describeChanges(QStringList& lines)
{
    DescribeWareChanges(*record(), cdsOperWare.hasChanges(), true, lines);
}

bool TfOperWare_FFF::HasChanges()
{
    // An unsaved operation counts as changed even if nothing was typed, so a copy can be saved as
    // it is. The line set is asked only while it is open.
    return m_params.id_Oper == -1 || record()->hasChanges() || (cdsOperWare.isActive() && cdsOperWare.hasChanges());
}

QVariant TfOperWare_FFF::writeToServer()
{
    int id = m_params.id_Oper;
    // A read-only frame passes no lines, so only the header is handed over. The id is returned
    // after the call, not before, so a value set by SaveOperation gets through.
    SaveOperation(id, *record(), m_readOnly ? nullptr : &cdsOperWare, nullptr, nullptr, false);
    return id;
}

void TfOperWare_FFF::savedToServer()
{
    // Merging makes the saved state the new baseline; without it HasChanges would go on reporting
    // the edits already written.
    record()->mergeChangeLog();
    cdsOperWare.mergeChangeLog();
    // Replaces the -1 of a new operation, so the next save addresses the stored one.
    m_params.id_Oper = recordId().toInt();
}

bool TfOperWare_FFF::Save()
{
    // False means there was nothing to write, not that the save failed.
    if (!HasChanges())
        return false;
    writeCard();
    return true;
}

} // namespace qrt::client
