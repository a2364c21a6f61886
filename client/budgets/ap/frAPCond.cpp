/*
 * Edits one posting rule in a parameter grid whose content is derived from m_rule. LoadRule fills
 * m_rule from the server, RefreshGrid draws its rows, and the grid's callbacks lead to commitCell,
 * pickObject and clearObject, which change m_rule and rebuild the grid. The operation kind decides
 * which rows appear and which objects may be picked, so RefreshGrid, editorOf, pickObject and
 * NormaliseRuleByKind have to agree on it. SaveRule normalises m_rule, then writes the header
 * followed by its conditions.
 */
#include "frAPCond.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "QrtValue.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "WindowCatalogue.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qrt::client {

namespace {

using Items = APItems;

// An emptied cell becomes null, which ConditionRowsToWrite leaves out for the text parameters.
QVariant textValue(const QVariant& typed)
{
    const QString t = typed.toString();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Row codes of this grid, unrelated to the stored condition keys: the operation sum is row 17 here
// but condition 5 in the rule. The additional parameters use their negative condition keys as row
// codes, and 0 is the heading above them, so new rows need other positive numbers.
enum Code {
    cBusiness = 1,
    cTypeIn = 2,
    cKind = 3,
    cCorrect = 4,
    cOwn = 5,
    cOther = 6,
    cContrAgent = 7,
    cKoeff = 8,
    cFormal = 9,
    cFunc = 10,
    cPayBasic = 11,
    cPayAssignment = 12,
    cContract = 13,
    cComment = 14,
    cCurOper = 15,
    cCurSys = 16,
    cSum = 17,
    cSumSys = 18,
    cAutoGen = 19,
    cGoods = 20,
};

} // namespace

TfAPCond::TfAPCond(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfAPCond"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(50);
    grid = new TAPGrid({QString(), QStringLiteral("Параметр"), QStringLiteral("Значение"), QString(), QString()}, this);
    grid->setObjectName(QStringLiteral("sgParam"));
    grid->setColumnWidth(2, 75);
    grid->setColumnWidth(3, 80);
    grid->setColumnWidth(4, 80);
    grid->editorOf = [this](int code, int column) { return editorOf(code, column); };
    grid->commit = [this](int code, int column, const QVariant& value) {
        // Commits and button clicks run inside ActionGuard::run, so an exception such as the
        // UserError in pickObject reaches it before the grid's own code.
        ActionGuard::run([&] { commitCell(code, column, value); });
    };
    grid->button = [this](int code, int) { ActionGuard::run([&] { pickObject(code); }); };
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* clear = new QAction(QStringLiteral("Очистить"), grid);
    clear->setObjectName(QStringLiteral("aClear"));
    grid->addAction(clear);
    connect(clear, &QAction::triggered, this,
        [this] { ActionGuard::run([this] { clearObject(grid->codeAt(grid->currentRow())); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Название"), this));
    top->addWidget(edName, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
}

// 0 stands for no kind chosen yet; pickObject relies on it to refuse a choice of place.
int TfAPCond::kind() const
{
    return isNullish(m_rule.kind) ? 0 : m_rule.kind.toInt();
}

// Loads in a fixed order: reference lists, rule header, conditions, then the captions looked up
// from those lists. A ruleId of zero or below skips the stored data and leaves a blank rule that
// has just its business.
void TfAPCond::LoadRule(int ruleId, int business, bool copy)
{
    // Starting from a fresh rule is essential, because LoadConditionRow skips empty values and
    // would leave those of the previous rule in their slots.
    m_rule = TParamAPOper();
    m_rule.business = business;
    m_ruleId = ruleId;
    // The lists depend on the business and must be open before the APLookup calls below; editorOf
    // and RefreshGrid go on using them afterwards.
    OpenAPList(m_formal, QStringLiteral("dsFormal"), {{u"@id_Bsn", business}});
    OpenAPList(m_func, QStringLiteral("dsFunc"), {{u"@id_Bsn", business}});
    OpenAPList(m_extData, QStringLiteral("dsExtData_v2"), {{u"@id_Oper", QVariant()}, {u"@id_business", business}});
    OpenAPList(m_currencies, QStringLiteral("dsCur2"),
        {{u"@FastAccess", QVariant()}, {u"@AvForPay", true}, {u"@id_Bsn", business}});
    edName->clear();
    if (ruleId > 0) {
        ClientDataSet obj;
        OpenAPList(obj, QStringLiteral("dsAPObj"), {{u"@id_AP_Obj", ruleId}});
        if (!obj.isEmpty()) {
            TParamAPOper& r = m_rule;
            r.kind = obj.value(u"OperVid");
            r.typeIn = obj.value(u"OperTypeIn");
            r.correct = obj.value(u"Correct");
            r.userId = obj.value(u"id_User");
            r.autoGen = obj.value(u"AutoGen");
            r.currencyOper = obj.value(u"Id_CurrencyOper");
            r.currencySys = obj.value(u"Id_CurrencySys");
            r.own.acc = obj.value(u"id_Acc");
            r.own.warehouse = obj.value(u"id_Warehouse");
            r.own.manufact = obj.value(u"id_Manufact");
            r.other.acc = obj.value(u"id_Acc_Ext");
            r.other.warehouse = obj.value(u"id_Warehouse_Ext");
            r.other.manufact = obj.value(u"id_Manufact_Ext");
            r.other.repr = obj.value(u"id_Repr");
            r.contrAgent = obj.value(u"id_ContrAgent");
            r.koeff = obj.value(u"Koeff");
            r.formal = obj.value(u"id_FormalDistrib");
            r.func = obj.value(u"id_FuncDistrib");
            r.comment = obj.value(u"OpComment");
            r.payBasic = obj.value(u"Imp_PayBasic");
            r.payAssignment = obj.value(u"AccInv_PayAssignment");
            r.contract = obj.value(u"Contract");
            r.goods = obj.value(u"id_Goods");
            edName->setText(obj.asString(u"Name"));
        }
        ClientDataSet conds;
        OpenAPList(conds, QStringLiteral("dsAPCond"), {{u"@id_AP_Obj", ruleId}});
        // Each row goes to the slot of its ExtID; a row whose key has no slot is ignored and will
        // not be written back by a save.
        conds.forEachRow([this](const RecordRef& row) {
            LoadConditionRow(m_rule,
                TAPCondRow{int(row.asInteger(u"ExtID")), int(row.asInteger(u"APCond")), row.value(u"V_Str"),
                    row.value(u"V_Str2")});
        });
    }
    // The shown texts are not stored, so they are derived here for new and loaded rules alike;
    // commitCell has to repeat the same lookup whenever it changes a value.
    m_rule.kindCaption = APCaptionOf(APKindItems(), m_rule.kind);
    m_rule.typeInCaption = APCaptionOf(APTypeItems(), m_rule.typeIn);
    m_rule.correctCaption = APCaptionOf(APYesNoItems(), m_rule.correct);
    m_rule.autoGenCaption = APCaptionOf(APYesNoItems(), m_rule.autoGen);
    m_rule.businessName = APBusinessName(business);
    m_rule.koeffCaption = APCaptionOf(APKoeffItems(true), m_rule.koeff);
    m_rule.formalName = APLookup(m_formal, u"id_FormalDistrib", m_rule.formal);
    m_rule.funcName = APLookup(m_func, u"id_FuncDistrib", m_rule.func);
    m_rule.currencyOperName = APLookup(m_currencies, u"Id_Currency", m_rule.currencyOper);
    m_rule.currencySysName = APLookup(m_currencies, u"Id_Currency", m_rule.currencySys);
    if (!isNullish(m_rule.goods)) {
        ClientDataSet goods;
        OpenAPList(goods, QStringLiteral("dsGoodsProp"), {{u"@id_Goods", m_rule.goods}});
        m_rule.goodsName = goods.isEmpty() ? QString() : goods.asString(u"Name");
    }
    setObjectNames();
    // Done last, so that everything above is read under the source's id. With -1 as the id,
    // SaveRule takes the new one from the server's answer and the source rule stays as it was.
    if (copy) {
        m_ruleId = -1;
        edName->setText(QStringLiteral("новое"));
    }
    RefreshGrid();
}

// Fills the names of the places from their ids. The own ids share one name and so do the other
// party's, so if several were set the last call below would win; a null id leaves the name alone.
void TfAPCond::setObjectNames()
{
    const auto name = [](const QString& member, const QVariant& id, QString& target) {
        if (!isNullish(id))
            target = APObjectName(member, id);
    };
    name(QStringLiteral("GetAccName"), m_rule.own.acc, m_rule.own.name);
    name(QStringLiteral("GetAccName"), m_rule.other.acc, m_rule.other.name);
    name(QStringLiteral("GetWHName"), m_rule.own.warehouse, m_rule.own.name);
    name(QStringLiteral("GetWHName"), m_rule.other.warehouse, m_rule.other.name);
    name(QStringLiteral("GetMNName"), m_rule.own.manufact, m_rule.own.name);
    name(QStringLiteral("GetMNName"), m_rule.other.manufact, m_rule.other.name);
    name(QStringLiteral("GetReprName"), m_rule.other.repr, m_rule.other.name);
    name(QStringLiteral("GetCAName"), m_rule.contrAgent, m_rule.contrAgentName);
}

// Rebuilds all rows from m_rule, so a change made to the rule shows up without touching single
// cells. The rows differ by kind: kind 4 has no own place, nature or offset sum, kind 1 has goods
// but no sums.
void TfAPCond::RefreshGrid()
{
    // A call that arrives while rows are being added returns at once, which keeps a rebuild from
    // starting inside another.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const int k = kind();
    grid->beginRebuild();
    const auto row
        = [this](int code, const QString& label, const QString& value) { grid->addRow(code, label, {value}); };
    row(cBusiness, QStringLiteral("Бизнес"), m_rule.businessName);
    row(cKind, QStringLiteral("Вид операции"), m_rule.kindCaption);
    row(cTypeIn, QStringLiteral("Приход/расход"), m_rule.typeInCaption);
    row(cCorrect, QStringLiteral("Коррекционная"), m_rule.correctCaption);
    row(cAutoGen, QStringLiteral("Автоматическая"), m_rule.autoGenCaption);
    if (k != 4)
        row(cOwn, QStringLiteral("Свой объект"), m_rule.own.name);
    row(cOther, k == 4 ? QStringLiteral("Представитель") : QStringLiteral("Чужой объект"), m_rule.other.name);
    row(cContrAgent, QStringLiteral("Контрагент"), m_rule.contrAgentName);
    if (k == 1)
        row(cGoods, QStringLiteral("Товар"), m_rule.goodsName);
    if (k != 4)
        row(cKoeff, QStringLiteral("Суть операции"), m_rule.koeffCaption);
    row(cFormal, QStringLiteral("Формальное распределение"), m_rule.formalName);
    row(cFunc, QStringLiteral("Функциональное распределение"), m_rule.funcName);
    row(cPayBasic, QStringLiteral("Осн. платежа/накладная"), APValueText(m_rule.payBasic));
    row(cPayAssignment, QStringLiteral("Пл. поручение/Счет фактура"), APValueText(m_rule.payAssignment));
    row(cContract, QStringLiteral("Договор"), APValueText(m_rule.contract));
    row(cComment, QStringLiteral("Комментарий"), APValueText(m_rule.comment));
    const auto sumRow = [this](int code, const QString& label, const TSumCond& c) {
        // The third cell, the second value, is greyed unless the operator is 6 ("между"); editorOf
        // applies the same test, and the two must stay in step.
        grid->addRow(code, label, {c.opCaption, APValueText(c.first.value), APValueText(c.second.value)}, false,
            {false, false, c.op != 6});
    };
    if (k != 1) {
        sumRow(cSum, QStringLiteral("Сумма операции"), m_rule.sum);
        row(cCurOper, QStringLiteral("Валюта операции"), m_rule.currencyOperName);
    }
    if (k != 1 && k != 4) {
        sumRow(cSumSys, QStringLiteral("Сумма зачета"), m_rule.sumSys);
        row(cCurSys, QStringLiteral("Валюта зачета"), m_rule.currencySysName);
    }
    // Code 0 makes a plain heading: editorOf falls through to its default case and gives it no
    // editor.
    row(0, QStringLiteral("Дополнительные параметры"), QString());
    // The list is opened by LoadRule, so a refresh before that shows no additional parameters.
    if (m_extData.isActive())
        m_extData.forEachRow([&](const RecordRef& r) {
            const int type = int(r.asInteger(u"Type"));
            const int n = int(r.asInteger(u"NumPrm"));
            // The row code equals the condition key. Type 1 with number 3 gives -259, which is
            // dig[2]; type 2 with number 3 gives -515, which is str[2].
            const int code = -(256 * type + n);
            // A parameter without a slot still gets its row, with an empty value.
            TVal_obj* slot = m_rule.ConditionSlot(code, 0);
            row(code, r.asString(u"ParName"), slot ? APValueText(slot->value) : QString());
        });
    grid->endRebuild();
    m_refreshing = false;
}

// Decides from the current state of m_rule, so the answer for a cell can change after each commit.
// Returning the untouched e means that the cell has no editor.
APCellEditor TfAPCond::editorOf(int code, int column) const
{
    APCellEditor e;
    const auto list = [&e](const Items& items, const QVariant& current) {
        e.kind = APCellEditor::List;
        e.items = items;
        e.current = current;
        return e;
    };
    if (code == cSum || code == cSumSys) {
        const TSumCond& c = code == cSum ? m_rule.sum : m_rule.sumSys;
        // The sum rows are the ones with three separate cells: operator, first value, second
        // value.
        if (column == 0) {
            Items ops;
            for (int op : CondOperatorsOffered())
                ops.append({CondOperatorCaption(op), op});
            return list(ops, int(c.op));
        }
        if (column == 2 && c.op != 6)
            return e;
        e.kind = APCellEditor::Text;
        return e;
    }
    // Ordinary rows answer for their first value column alone; the object rows pass on because
    // they also accept column 1 and make their own check below.
    if (column != 0 && code != cOwn && code != cOther && code != cContrAgent && code != cGoods)
        return e;
    switch (code) {
    case cKind:
        return list(APKindItems(), m_rule.kind);
    case cTypeIn:
        return list(APTypeItems(), m_rule.typeIn);
    case cCorrect:
        return list(APYesNoItems(), m_rule.correct);
    case cAutoGen:
        return list(APYesNoItems(), m_rule.autoGen);
    case cKoeff:
        return list(APKoeffItems(true), m_rule.koeff);
    case cFormal:
        // Neither distribution can be chosen until the nature of the operation is set.
        if (isNullish(m_rule.koeff))
            return e;
        return list(APListItems(m_formal, u"id_FormalDistrib"), m_rule.formal);
    case cFunc:
        if (isNullish(m_rule.koeff))
            return e;
        return list(APListItems(m_func, u"id_FuncDistrib"), m_rule.func);
    case cCurOper:
        return list(APListItems(m_currencies, u"Id_Currency"), m_rule.currencyOper);
    case cCurSys:
        return list(APListItems(m_currencies, u"Id_Currency"), m_rule.currencySys);
    case cOwn:
        if (kind() == 4 || column > 1)
            return e;
        e.kind = APCellEditor::Button;
        return e;
    case cOther:
    case cContrAgent:
    case cGoods:
        if (column > 1)
            return e;
        e.kind = APCellEditor::Button;
        return e;
    case cPayBasic:
    case cPayAssignment:
    case cContract:
    case cComment:
        e.kind = APCellEditor::Text;
        return e;
    default:
        // The bound is -768, so type 3 with number 1, code -769, gets no editor, while the number
        // and text parameters from -257 to -527 are edited as text.
        if (code < -256 - 256 * 2) // date parameters
            return e;
        if (code < 0)
            e.kind = APCellEditor::Text;
        return e;
    }
}

// Stores a confirmed value together with its caption, then redraws, since one change can alter
// other rows: a new kind changes the row set, a new operator frees or greys the second value.
void TfAPCond::commitCell(int code, int column, const QVariant& value)
{
    TParamAPOper& r = m_rule;
    switch (code) {
    case cKind:
        r.kind = value;
        r.kindCaption = APCaptionOf(APKindItems(), value);
        // Kind 4 accepts just a representative as the other party, so a place of another sort is
        // dropped at once. The own place is merely hidden and survives a switch back;
        // NormaliseRuleByKind clears it on save.
        if (value.toInt() == 4 && isNullish(r.other.repr))
            r.other.Clear();
        break;
    case cTypeIn:
        r.typeIn = value;
        r.typeInCaption = APCaptionOf(APTypeItems(), value);
        break;
    case cCorrect:
        r.correct = value;
        r.correctCaption = APCaptionOf(APYesNoItems(), value);
        break;
    case cAutoGen:
        r.autoGen = value;
        r.autoGenCaption = APCaptionOf(APYesNoItems(), value);
        break;
    case cKoeff:
        r.koeff = value;
        r.koeffCaption = APCaptionOf(APKoeffItems(true), value);
        break;
    case cFormal:
        r.formal = value;
        r.formalName = APLookup(m_formal, u"id_FormalDistrib", value);
        break;
    case cFunc:
        r.func = value;
        r.funcName = APLookup(m_func, u"id_FuncDistrib", value);
        break;
    case cCurOper:
        r.currencyOper = value;
        r.currencyOperName = APLookup(m_currencies, u"Id_Currency", value);
        break;
    case cCurSys:
        r.currencySys = value;
        r.currencySysName = APLookup(m_currencies, u"Id_Currency", value);
        break;
    case cPayBasic:
        r.payBasic = textValue(value);
        break;
    case cPayAssignment:
        r.payAssignment = textValue(value);
        break;
    case cContract:
        r.contract = textValue(value);
        break;
    case cComment:
        r.comment = textValue(value);
        break;
    case cSum:
    case cSumSys: {
        TSumCond& c = code == cSum ? r.sum : r.sumSys;
        if (column == 0) {
            // No choice keeps the operator.
            if (isNullish(value))
                break;
            // The second value is kept when the operator changes from 6, so choosing 6 again
            // brings it back; ConditionRowsToWrite leaves it out in the meantime.
            c.op = quint8(value.toInt());
            c.opCaption = CondOperatorCaption(c.op);
        } else if (column == 1) {
            c.first.value = APNumberFromText(value.toString());
        } else {
            c.second.value = APNumberFromText(value.toString());
        }
        break;
    }
    default:
        // The range test comes before the dereference because ConditionSlot returns null for keys
        // outside the parameter ranges.
        if (code <= -257 && code >= -271)
            r.ConditionSlot(code, 0)->value = APNumberFromText(value.toString());
        else if (code <= -513 && code >= -527)
            r.ConditionSlot(code, 0)->value = textValue(value);
        break;
    }
    RefreshGrid();
}

// Serves the "..." buttons of the object rows. Each branch asks the user first and changes the
// rule after a confirmed choice, so cancelling leaves everything as it was.
void TfAPCond::pickObject(int code)
{
    if (code == cContrAgent) {
        QVariant id = m_rule.contrAgent;
        QString name;
        if (!Catalogue().pick(ObjKind::ContrAgent, this, m_rule.business, id, name))
            return;
        // Choosing a counterparty directly drops the other party's place, while choosing that
        // place further down sets the counterparty from the selection. The two fields are thus
        // replaced together.
        m_rule.other.Clear();
        m_rule.contrAgent = id;
        m_rule.contrAgentName = name;
        RefreshGrid();
        return;
    }
    TSelectedObj sel;
    sel.id_business = m_rule.business;
    if (code == cGoods) {
        // -1 is passed as the current object when no goods are set yet.
        sel.ObjID = isNullish(m_rule.goods) ? QVariant(-1) : m_rule.goods;
        sel.ObjType = ObjGoods;
        if (!SelectSysObjInBsn(this, m_rule.business.toInt(), sel, QVariant(0), ObjKinds{ObjKind::Goods}, 1, -1))
            return;
        m_rule.goods = sel.ObjID;
        m_rule.goodsName = sel.ObjName;
        RefreshGrid();
        return;
    }
    if (code != cOwn && code != cOther)
        return;
    const int k = kind();
    // The kinds of object on offer depend on the operation kind, so without one the cursor is
    // moved to the kind's value cell and the user is told to choose it first.
    if (k == 0) {
        grid->setCurrentCell(grid->rowOf(cKind), 2);
        DialogService::error(
            QStringLiteral("Сначала выберите вид операции"), QStringLiteral("Не выбран вид операции"), this);
        return;
    }
    const bool own = code == cOwn;
    // The cast gives both branches the common base type. Clear is virtual, so clearing through
    // this reference also empties repr when the place is the other party's.
    TPlaceACS& place = own ? static_cast<TPlaceACS&>(m_rule.own) : m_rule.other;
    ObjKinds kinds;
    if (own)
        kinds = k == 1 ? ObjKinds{ObjKind::Warehouse, ObjKind::Manufact} : ObjKinds{ObjKind::Account};
    else if (k == 1)
        kinds = ObjKinds{ObjKind::Manufact, ObjKind::Repr};
    else if (k == 2)
        kinds = ObjKinds{ObjKind::Account, ObjKind::Repr};
    else
        kinds = ObjKinds{ObjKind::Repr};
    // Passes the present object to the selection. A place holds one object at a time, so the first
    // id found is the current one.
    if (!isNullish(place.acc)) {
        sel.ObjID = place.acc;
        sel.ObjType = ObjAccount;
    } else if (!isNullish(place.warehouse)) {
        sel.ObjID = place.warehouse;
        sel.ObjType = ObjWarehouse;
    } else if (!isNullish(place.manufact)) {
        sel.ObjID = place.manufact;
        sel.ObjType = ObjManufact;
    } else if (!own && !isNullish(m_rule.other.repr)) {
        sel.ObjID = m_rule.other.repr;
        sel.ObjType = ObjRepr;
    }
    if (!SelectSysObjInBsn(this, m_rule.business.toInt(), sel, QVariant(0), kinds, 1, -1))
        return;
    // Clearing all ids before setting one keeps the place to a single object, even when the new
    // one is of a different sort.
    place.Clear();
    place.name = sel.ObjName;
    switch (sel.ObjType) {
    case ObjAccount:
        place.acc = sel.ObjID;
        break;
    case ObjWarehouse:
        place.warehouse = sel.ObjID;
        break;
    case ObjManufact:
        place.manufact = sel.ObjID;
        break;
    case ObjRepr:
    case ObjReprInCA:
        // A representative is valid for the other party alone; for the own place it falls through
        // to the error.
        if (!own) {
            m_rule.other.repr = sel.ObjID;
            break;
        }
        [[fallthrough]];
    default:
        RefreshGrid();
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    }
    if (!own) {
        m_rule.contrAgent = sel.id_ContrAgent;
        m_rule.contrAgentName = isNullish(sel.CAName) ? QString() : sel.CAName.toString();
    }
    RefreshGrid();
}

// Handles the "Очистить" action for the current row. Rows that hold no object are left alone, and
// clearing the other party's place does not clear the counterparty.
void TfAPCond::clearObject(int code)
{
    switch (code) {
    case cOwn:
        m_rule.own.Clear();
        break;
    case cOther:
        m_rule.other.Clear();
        break;
    case cContrAgent:
        m_rule.contrAgent = QVariant();
        m_rule.contrAgentName.clear();
        break;
    case cGoods:
        m_rule.goods = QVariant();
        m_rule.goodsName.clear();
        break;
    default:
        return;
    }
    RefreshGrid();
}

// Reports failure by exception and returns true otherwise. The header must be written first,
// because a new rule has no id for its conditions until the server answers.
bool TfAPCond::SaveRule()
{
    // This changes the rule being edited, not a copy, so the cleared fields stay cleared even if
    // the save then fails.
    NormaliseRuleByKind(m_rule);
    const int remembered = m_ruleId;
    WaitCursor wait;
    try {
        RunAPTrans([this, remembered] {
            const TParamAPOper& r = m_rule;
            // The arguments go by position. The user sent is the current one from APUserId, not
            // the userId loaded with the rule.
            const int answer = APResult(CallServer(QStringLiteral("AP_ObjEdit"),
                {m_ruleId, r.business.toInt(), r.kind, r.typeIn, r.correct, edName->text(), APUserId(), r.autoGen,
                    r.currencyOper, r.currencySys, r.own.acc, r.own.warehouse, r.own.manufact, r.other.acc,
                    r.other.warehouse, r.other.manufact, r.other.repr, r.contrAgent, r.koeff, r.formal, r.func,
                    r.comment, r.payBasic, r.payAssignment, r.contract, r.goods}));
            if (answer == -1)
                throw UserError(kSaveError);
            // The new id has to be in place before the condition calls below, which pass m_ruleId.
            if (remembered == -1)
                m_ruleId = answer;
            // Conditions are replaced as a whole: the old ones are cleared first, then the filled
            // ones are added, so a value emptied in the grid disappears from the stored rule.
            if (APResult(CallServer(QStringLiteral("AP_CondClear"), {m_ruleId})) == -1)
                throw UserError(kSaveError);
            for (const TAPCondRow& row : ConditionRowsToWrite(m_rule))
                if (APResult(
                        CallServer(QStringLiteral("AP_CondAdd"), {m_ruleId, row.extId, row.op, row.first, row.second}))
                    == -1)
                    throw UserError(kSaveError);
        });
    } catch (...) {
        // If a new rule got its id but a later step failed, the id goes back to -1, and the next
        // attempt is again sent as a new rule.
        m_ruleId = remembered;
        throw;
    }
    return true;
}

} // namespace qrt::client
