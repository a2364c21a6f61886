/*
 * Edits one operation template. LoadTemplate reads it into m_t and opens the lookup datasets, and
 * RefreshGrid rebuilds the parameter grid from m_t. The grid's callbacks decide what a cell takes,
 * write the answer to m_t and rebuild the grid again. Goods lines live apart in m_goods and are
 * shown for kind 1 only. CheckInput applies the rules of CheckTemplateInput and points at the
 * failing row; SaveTemplate writes everything inside RunAPTrans without calling CheckInput, which
 * is left to the caller. m_id is -1 for a new template or a copy until it is saved.
 */
#include "frAPOper.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DataGrid.h"
#include "DataSetHelpers.h"
#include "DialogService.h"
#include "ListFrame.h"
#include "QrtValue.h"
#include "RpcConnection.h"
#include "SelectedObj.h"
#include "ServerAccess.h"
#include "SysObjSelect.h"
#include "UserError.h"
#include "uAPObjSelector.h"
#include "uInputSumm.h"
#include "uWareAmount.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

using Items = APItems;

// Currency rows choose between the operation's and the system currency where other rows offer "as
// source"; both lists also have the empty and the fixed mode.
Items modeItems(bool currency)
{
    if (currency)
        return {{APModeCaption(ModeEmpty), int(ModeEmpty)}, {APModeCaption(ModeOperCurrency), int(ModeOperCurrency)},
            {APModeCaption(ModeSysCurrency), int(ModeSysCurrency)}, {APModeCaption(ModeFixed), int(ModeFixed)}};
    return {{APModeCaption(ModeEmpty), int(ModeEmpty)}, {APModeCaption(ModeAsSource), int(ModeAsSource)},
        {APModeCaption(ModeFixed), int(ModeFixed)}};
}

// A missing mode counts as not fixed, so a value cell gets no editor until the user has picked the
// fixed mode.
bool isFixed(const QVariant& mode)
{
    return !isNullish(mode) && mode.toInt() == ModeFixed;
}

// "0.####" and "#.####".
QString shortNumber(double v)
{
    // Four decimals are written, then trailing zeros and a bare point are cut: 2.5000 gives "2.5"
    // and 100.0000 gives "100". The test for a point ends the loop once the point is gone,
    // otherwise "100" would shrink to "1".
    QString s = QString::number(v, 'f', 4);
    while (s.contains(u'.') && (s.endsWith(u'0') || s.endsWith(u'.')))
        s.chop(1);
    return s;
}

} // namespace

// Builds the amount text of a goods line from its sign, factor and addend. With "*", 2 and -3 it
// gives "Количество*2-3". Without a sign the result is empty whatever the numbers are, a null
// factor is left out, and an addend of null or 0 adds nothing.
QString WareAmountText(const QVariant& sign, const QVariant& k, const QVariant& b)
{
    if (isNullish(sign) || sign.toString().trimmed().isEmpty())
        return {};
    QString text = QStringLiteral("Количество") + sign.toString().trimmed();
    if (!isNullish(k))
        text += shortNumber(k.toDouble());
    const double addend = isNullish(b) ? 0.0 : b.toDouble();
    if (addend > 0)
        text += u'+' + shortNumber(addend);
    else if (addend < 0)
        text += u'-' + shortNumber(std::fabs(addend));
    return text;
}

// Returns the first rule the template breaks, as a message and the grid row to go to; an empty
// message means it passed. The order of the tests decides which problem the user sees first. The
// template is not const because a warehouse template may have its group modes switched to fixed
// here. goodsSigns holds the sign of each goods line, or is null when goods are not to be checked.
APCheckResult CheckTemplateInput(TParamAPTemplate& t, const QList<QVariant>* goodsSigns)
{
    using C = TfAPOper::Code;
    const int kind = isNullish(t.kind) ? 0 : t.kind.toInt();
    // Gives -1 for a parameter that is absent or has no mode, which keeps it apart from ModeEmpty,
    // a mode the user chose.
    const auto mode = [&t](int key) {
        const TVal_Oper* p = t.find(key);
        return p && !isNullish(p->mode) ? p->mode.toInt() : -1;
    };
    // One filled key of the side is enough, since pickObject clears the group before it stores a
    // choice.
    const auto groupHasObject = [&t](bool own) {
        const auto& keys = own ? QList<int>{1, 2, 6} : QList<int>{7, 8, 9, 3};
        for (int k : keys) {
            const TVal_Oper* p = t.find(k);
            if (p && !isNullish(p->value))
                return true;
        }
        return false;
    };
    if (kind == 0)
        return {QStringLiteral("Не выбран вид операции"), C::cKind};
    if (isNullish(t.typeIn))
        return {QStringLiteral("Не выбран тип операции"), C::cTypeIn};
    const int own = isNullish(t.groupMode(true)) ? -1 : t.groupMode(true).toInt();
    // A fixed side needs an object and any other mode must be "as source", so a side with no mode
    // (-1) fails as well. Kind 4 has no own side and skips the test.
    if (kind != 4 && (own == ModeFixed ? !groupHasObject(true) : own != ModeAsSource))
        return {QStringLiteral("Не введен свой объект"), C::cOwn};
    if (kind == 1 && own != ModeFixed) {
        // The mode is corrected, but the check still fails so that the user sees the change. On
        // the next check the side is fixed, and the test above then asks for an object.
        t.setGroupMode(true, int(ModeFixed));
        return {QStringLiteral("Для складских операций нужно указывать свой объект"), C::cOwn};
    }
    const int other = isNullish(t.groupMode(false)) ? -1 : t.groupMode(false).toInt();
    // Same rule as for the own side, but it holds for every kind; for kind 4 the message speaks of
    // a representative, as that row is labelled so.
    if (other == ModeFixed ? !groupHasObject(false) : other != ModeAsSource)
        return {kind == 4 ? QStringLiteral("Не введен представитель") : QStringLiteral("Не введен чужой объект"),
            C::cOther};
    if (kind == 1 && other != ModeFixed) {
        t.setGroupMode(false, int(ModeFixed));
        return {QStringLiteral("Для складских операций нужно указывать чужой объект"), C::cOther};
    }
    // True only when the mode is fixed and no value is stored; the other modes need no value.
    const auto fixedEmpty = [&t, &mode](int key) {
        const TVal_Oper* p = t.find(key);
        return mode(key) == ModeFixed && (!p || isNullish(p->value));
    };
    // RefreshGrid shows no nature row for kind 4, so a missing nature is not reported there.
    if (kind != 4 && (mode(APKey::Koeff) == ModeEmpty || fixedEmpty(APKey::Koeff)))
        return {QStringLiteral("Не введена суть операции"), C::cKoeff};
    if (fixedEmpty(APKey::Formal))
        return {QStringLiteral("Не введено формальное распределение"), C::cFormal};
    if (fixedEmpty(APKey::Func))
        return {QStringLiteral("Не введено функциональное распределение"), C::cFunc};
    const auto modeOf = [](const QVariant& m) { return isNullish(m) ? -1 : m.toInt(); };
    // Kind 1 has no sum rows in the grid, so neither the sum nor its currency is required. For the
    // others a mode must be chosen, and a fixed one needs its content too: a formula kind other
    // than 0 for the sum, a currency id for the currency.
    if (kind != 1) {
        const int m = modeOf(t.sum.mode);
        if (m == -1 || m == ModeEmpty || (m == ModeFixed && t.sum.formula.kind == 0))
            return {QStringLiteral("Не введена сумма"), C::cSum};
        const int c = modeOf(t.sum.currencyMode);
        if (c == -1 || c == ModeEmpty || (c == ModeFixed && isNullish(t.sum.currency)))
            return {QStringLiteral("Не введена валюта"), C::cCurOper};
    }
    if (kind != 4) {
        const int m = modeOf(t.sysSum.mode);
        const int c = modeOf(t.sysSum.currencyMode);
        if (m == -1 || (m == ModeFixed && t.sysSum.formula.kind == 0) || (m == ModeEmpty && c != ModeEmpty))
            return {QStringLiteral("Не введена сумма зачета"), C::cSumSys};
        if (c == -1 || (isNullish(t.sysSum.currency) && (c == ModeFixed || m == ModeAsSource || m == ModeFixed)))
            return {QStringLiteral("Не введена валюта зачета"), C::cCurSys};
    }
    // One line without a sign fails the whole template. Row -1 tells CheckInput to go to the goods
    // grid instead of a parameter row. An empty list passes.
    if (goodsSigns)
        for (const QVariant& sign : *goodsSigns)
            if (isNullish(sign) || sign.toString().trimmed().isEmpty())
                return {QStringLiteral("Не введено количество товара"), -1};
    return {};
}

TfAPOper::TfAPOper(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfAPOper"));
    edName = new QLineEdit(this);
    edName->setObjectName(QStringLiteral("edName"));
    edName->setMaxLength(255);
    edRule = new QLineEdit(this);
    edRule->setObjectName(QStringLiteral("edRule"));
    edRule->setReadOnly(true);
    btnRule = new QToolButton(this);
    btnRule->setText(QStringLiteral("..."));
    // Handlers run inside ActionGuard because the methods they call can throw, for instance the
    // UserError in pickObject.
    connect(btnRule, &QToolButton::clicked, this, [this] { ActionGuard::run([this] { pickRule(); }); });

    grid = new TAPGrid(
        {QString(), QStringLiteral("Параметр"), QStringLiteral("Значение"), QStringLiteral("Значение")}, this);
    grid->setObjectName(QStringLiteral("sgParam"));
    grid->setColumnWidth(2, 120);
    grid->setColumnWidth(3, 220);
    // The callbacks count value columns only: their column 0 is grid column 2 (the mode, or the
    // single value of the top rows) and 1 is grid column 3 (the value).
    grid->editorOf = [this](int code, int column) { return editorOf(code, column); };
    grid->commit = [this](int code, int column, const QVariant& value) {
        ActionGuard::run([&] { commitCell(code, column, value); });
    };
    grid->button = [this](int code, int) {
        ActionGuard::run([&] {
            // Sum rows open the formula dialog. All other button cells go to pickObject, which
            // ignores every row except the two object sides.
            if (code == cSum || code == cSumSys)
                editSum(code);
            else
                pickObject(code);
        });
    };

    pnGoods = new QWidget(this);
    pnGoods->setObjectName(QStringLiteral("pnGoods"));
    gridGoods = new DataGrid(pnGoods);
    gridGoods->setObjectName(QStringLiteral("gridGoods"));
    gridGoods->setReadOnly(true);
    gridGoods->setMultiSelect(true);
    auto* tools = new QToolBar(pnGoods);
    tools->setOrientation(Qt::Vertical);
    aAddWare = tools->addAction(QStringLiteral("Добавить товар"));
    aDelWare = tools->addAction(QStringLiteral("Убрать товар"));
    aClearWares = tools->addAction(QStringLiteral("Очистить"));
    connect(aAddWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { AddWare(); }); });
    connect(aDelWare, &QAction::triggered, this, [this] { ActionGuard::run([this] { removeWares(); }); });
    connect(aClearWares, &QAction::triggered, this, [this] { ActionGuard::run([this] { clearWares(); }); });
    // The goods grid is read-only, so activating a row is the way to change its amount.
    connect(gridGoods, &DataGrid::rowActivated, this, [this] { ActionGuard::run([this] { editWareAmount(); }); });
    auto* goodsLayout = new QHBoxLayout(pnGoods);
    goodsLayout->setContentsMargins(0, 0, 0, 0);
    auto* goodsTitle = new QVBoxLayout;
    goodsTitle->addWidget(new QLabel(QStringLiteral("Товары"), pnGoods));
    goodsTitle->addWidget(gridGoods, 1);
    goodsLayout->addLayout(goodsTitle, 1);
    goodsLayout->addWidget(tools);
    // Stays hidden until RefreshGrid finds kind 1.
    pnGoods->hide();

    // The number is computed from the row's position, so the first line shows 1 and the numbers
    // close up again after a deletion.
    m_goods.addCalculatedField(FieldDef{QStringLiteral("Numb"), FieldType::Integer},
        [](const RecordRef& r) -> QVariant { return r.dataSet().rowOfBookmark(r.bookmark()) + 1; });
    // The text is derived from the three amount fields, so editWareAmount only has to store those.
    m_goods.addCalculatedField(
        FieldDef{QStringLiteral("AmountStr"), FieldType::String, 100}, [](const RecordRef& r) -> QVariant {
            return WareAmountText(r.value(u"Amount_Znak"), r.value(u"Amount_Koeff"), r.value(u"Amount_B"));
        });
    m_goods.addCalculatedField(
        FieldDef{QStringLiteral("PriceStr"), FieldType::String, 100}, [](const RecordRef&) -> QVariant { return {}; });

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("Название"), this));
    header->addWidget(edName, 2);
    header->addWidget(new QLabel(QStringLiteral("Условие"), this));
    header->addWidget(edRule, 1);
    header->addWidget(btnRule);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->addWidget(grid);
    splitter->addWidget(pnGoods);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(splitter, 1);
}

// 0 stands for "not chosen yet"; the checks and pickObject rely on it.
int TfAPOper::kind() const
{
    return isNullish(m_t.kind) ? 0 : m_t.kind.toInt();
}

// Turns a grid row code into the key of its stored parameter. Negative codes belong to the
// additional parameters and are already keys, so they pass unchanged. Rows kept elsewhere in the
// template, such as sums and sides, give 0.
int TfAPOper::paramKey(int code) const
{
    switch (code) {
    case cContrAgent:
        return APKey::ContrAgent;
    case cKoeff:
        return APKey::Koeff;
    case cFormal:
        return APKey::Formal;
    case cFunc:
        return APKey::Func;
    case cPayBasic:
        return APKey::PayBasic;
    case cPayAssignment:
        return APKey::PayAssignment;
    case cContract:
        return APKey::Contract;
    case cComment:
        return APKey::Comment;
    default:
        return code < 0 ? code : 0;
    }
}

// Reads the mode from where the row keeps it: the object group, one of the two sums, or the
// parameter itself. setModeOf writes to the same places, so a new row code has to be handled in
// both.
QVariant TfAPOper::modeOf(int code) const
{
    switch (code) {
    case cOwn:
        return m_t.groupMode(true);
    case cOther:
        return m_t.groupMode(false);
    case cSum:
        return m_t.sum.mode;
    case cSumSys:
        return m_t.sysSum.mode;
    case cCurOper:
        return m_t.sum.currencyMode;
    case cCurSys:
        return m_t.sysSum.currencyMode;
    default: {
        const TVal_Oper* p = m_t.find(paramKey(code));
        return p ? p->mode : QVariant();
    }
    }
}

void TfAPOper::setModeOf(int code, const QVariant& mode)
{
    switch (code) {
    case cOwn:
        m_t.setGroupMode(true, mode);
        break;
    case cOther:
        m_t.setGroupMode(false, mode);
        break;
    case cSum:
        m_t.sum.mode = mode;
        break;
    case cSumSys:
        m_t.sysSum.mode = mode;
        break;
    case cCurOper:
        m_t.sum.currencyMode = mode;
        break;
    case cCurSys:
        m_t.sysSum.currencyMode = mode;
        break;
    default:
        // A row without a key gives 0 and is ignored, so nothing is stored under key 0.
        if (const int key = paramKey(code); key != 0)
            m_t.GetVal(key).mode = mode;
        break;
    }
}

// Gives the text of the value column. Objects and currencies use names cached in m_t, which must
// be updated along with their ids; distributions are looked up by id in the datasets opened by
// LoadTemplate, and the other parameters are formatted from the stored value.
QString TfAPOper::valueTextOf(int code) const
{
    const auto value = [this](int key) {
        const TVal_Oper* p = m_t.find(key);
        return p ? p->value : QVariant();
    };
    switch (code) {
    case cOwn:
        return m_t.ownName;
    case cOther:
        return m_t.otherName;
    case cContrAgent:
        return m_t.contrAgentName;
    case cKoeff:
        return APCaptionOf(APKoeffItems(false), value(APKey::Koeff));
    case cFormal:
        return APLookup(m_formal, u"id_FormalDistrib", value(APKey::Formal));
    case cFunc:
        return APLookup(m_func, u"id_FuncDistrib", value(APKey::Func));
    case cSum:
        return m_t.sum.GetText();
    case cSumSys:
        return m_t.sysSum.GetText();
    case cCurOper:
        return m_t.sum.currencyName;
    case cCurSys:
        return m_t.sysSum.currencyName;
    default:
        return APValueText(value(paramKey(code)));
    }
}

// Rebuilds all rows from m_t, because the kind decides which of them exist. Call it after any
// change to m_t that should show.
void TfAPOper::RefreshGrid()
{
    // Stops a nested call: a commit raised by the grid during the rebuild would end in RefreshGrid
    // again.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const int k = kind();
    grid->beginRebuild();
    grid->addRow(cBusiness, QStringLiteral("Бизнес"), {m_t.businessName});
    grid->addRow(cKind, QStringLiteral("Вид операции"), {APCaptionOf(APKindItems(), m_t.kind)});
    grid->addRow(cTypeIn, QStringLiteral("Приход/расход"), {APCaptionOf(APTypeItems(), m_t.typeIn)});
    grid->addRow(cCorrect, QStringLiteral("Коррекционная"), {APCaptionOf(APYesNoItems(), m_t.correct)});
    const auto row = [this](int code, const QString& label, bool currency = false) {
        const QVariant mode = modeOf(code);
        const QString modeText = isNullish(mode) ? QString() : APModeCaption(mode.toInt());
        Q_UNUSED(currency);
        // The flags belong to the mode and value columns. The value is flagged unless the mode is
        // fixed; the counterparty row is exempt, as its name follows from the chosen
        // representative and it is not edited here.
        grid->addRow(code, label, {modeText, valueTextOf(code)}, false, {false, code != cContrAgent && !isFixed(mode)});
    };
    // Kind 4 leaves out the own side and the nature; further down, kind 1 leaves out both sums and
    // kind 4 the offset sum.
    if (k != 4)
        row(cOwn, QStringLiteral("Свой объект"));
    row(cOther, k == 4 ? QStringLiteral("Представитель") : QStringLiteral("Чужой объект"));
    row(cContrAgent, QStringLiteral("Контрагент"));
    if (k != 4)
        row(cKoeff, QStringLiteral("Суть операции"));
    row(cFormal, QStringLiteral("Формальное распределение"));
    row(cFunc, QStringLiteral("Функциональное распределение"));
    row(cPayBasic, QStringLiteral("Осн. платежа/накладная"));
    row(cPayAssignment, QStringLiteral("Пл. поручение/Счет фактура"));
    row(cContract, QStringLiteral("Договор"));
    row(cComment, QStringLiteral("Комментарий"));
    if (k != 1) {
        row(cSum, QStringLiteral("Сумма операции"));
        row(cCurOper, QStringLiteral("Валюта операции"), true);
    }
    if (k != 1 && k != 4) {
        row(cSumSys, QStringLiteral("Сумма зачета"));
        row(cCurSys, QStringLiteral("Валюта зачета"), true);
    }
    // Code 0 marks a heading; editorOf gives it no editor.
    grid->addRow(0, QStringLiteral("Дополнительные параметры"), {});
    if (m_extData.isActive())
        m_extData.forEachRow([&](const RecordRef& r) {
            // Type and number are packed into one negative code that doubles as the parameter key.
            // Type 2 with number 5 gives -(512 + 5) = -517, which commitCell recognises by its
            // range. Being negative, the codes cannot clash with those of the fixed rows.
            row(-(256 * int(r.asInteger(u"Type")) + int(r.asInteger(u"NumPrm"))), r.asString(u"ParName"));
        });
    grid->endRebuild();
    pnGoods->setVisible(k == 1);
    // Goods are read the first time kind 1 is shown; later rebuilds keep the open dataset and the
    // user's unsaved lines.
    if (k == 1 && !m_goods.isActive())
        openGoods();
    m_refreshing = false;
}

// Decides how a cell is edited. Returning e as constructed means that no list, button or text
// entry is offered. The first switch settles rows that have no mode to choose; for the rest column
// 0 picks the mode and column 1 takes a value only while that mode is fixed.
APCellEditor TfAPOper::editorOf(int code, int column) const
{
    APCellEditor e;
    const auto list = [&e](const Items& items, const QVariant& current) {
        e.kind = APCellEditor::List;
        e.items = items;
        e.current = current;
        return e;
    };
    switch (code) {
    case cBusiness:
    case 0:
        return e;
    case cKind:
        return column == 0 ? list(APKindItems(), m_t.kind) : e;
    case cTypeIn:
        return column == 0 ? list(APTypeItems(), m_t.typeIn) : e;
    case cCorrect:
        return column == 0 ? list(APYesNoItems(), m_t.correct) : e;
    case cContrAgent:
        return e;
    default:
        break;
    }
    const bool currencyRow = code == cCurOper || code == cCurSys;
    if (column == 0)
        return list(modeItems(currencyRow), modeOf(code));
    if (!isFixed(modeOf(code)))
        return e;
    const auto value = [this](int key) {
        const TVal_Oper* p = m_t.find(key);
        return p ? p->value : QVariant();
    };
    switch (code) {
    case cOwn:
    case cOther:
    case cSum:
    case cSumSys:
        e.kind = APCellEditor::Button;
        return e;
    case cKoeff:
        return list(APKoeffItems(false), value(APKey::Koeff));
    case cFormal:
    case cFunc: {
        // A nature of 0 takes the editor away from both distributions. A nature not chosen yet
        // does not block them.
        const QVariant nature = value(APKey::Koeff);
        if (!isNullish(nature) && nature.toInt() == 0)
            return e;
        return code == cFormal ? list(APListItems(m_formal, u"id_FormalDistrib"), value(APKey::Formal))
                               : list(APListItems(m_func, u"id_FuncDistrib"), value(APKey::Func));
    }
    case cCurOper:
        return list(APListItems(m_currencies, u"Id_Currency"), m_t.sum.currency);
    case cCurSys:
        return list(APListItems(m_currencies, u"Id_Currency"), m_t.sysSum.currency);
    default:
        // Codes below -768 come from types 3 and up: type 3 with number 1 gives -769. They get no
        // editor even in the fixed mode.
        if (code < -768) // date parameters
            return e;
        e.kind = APCellEditor::Text;
        return e;
    }
}

// Stores an edited cell in m_t and rebuilds the grid. Kind, income/expense and correction are
// tested before the column, because their value sits in column 0, where other rows keep the mode.
void TfAPOper::commitCell(int code, int column, const QVariant& value)
{
    if (code == cKind) {
        m_t.kind = value;
        if (value.toInt() == 4) {
            const TVal_Oper* repr = m_t.find(APKey::Repr);
            // Kind 4 works with a representative on the other side, so an account, warehouse or
            // other object left from another kind is cleared. A representative already chosen is
            // kept.
            if (!repr || isNullish(repr->value))
                m_t.clearGroup(false);
        }
    } else if (code == cTypeIn) {
        m_t.typeIn = value;
    } else if (code == cCorrect) {
        m_t.correct = value;
    } else if (column == 0) {
        setModeOf(code, value);
    } else if (code == cCurOper || code == cCurSys) {
        TVal_Sum& s = code == cCurOper ? m_t.sum : m_t.sysSum;
        s.currency = value;
        // The name is stored with the id, since the grid shows the cached name and does not look
        // it up.
        s.currencyName = APLookup(m_currencies, u"Id_Currency", value);
    } else if (code == cKoeff || code == cFormal || code == cFunc) {
        m_t.GetVal(paramKey(code)).value = value;
    } else if (code >= cPayBasic && code <= cComment) {
        // Emptied text is stored as null, so the checks and texts that test for null see the value
        // as missing.
        m_t.GetVal(paramKey(code)).value = value.toString().isEmpty() ? QVariant() : value;
    } else if (code <= -257 && code >= -271) {
        // Type 1, numbers 1 to 15 (-257 to -271): the text is turned into a number.
        m_t.GetVal(code).value = APNumberFromText(value.toString());
    } else if (code <= -513 && code >= -527) {
        // Type 2, numbers 1 to 15 (-513 to -527): kept as text, with empty text stored as null.
        m_t.GetVal(code).value = value.toString().isEmpty() ? QVariant() : value;
    }
    RefreshGrid();
}

// Lets the user choose the object of one side. The kind limits what may be chosen, so it must be
// set first. The answer's type then decides which key of the side receives the id.
void TfAPOper::pickObject(int code)
{
    if (code != cOwn && code != cOther)
        return;
    const int k = kind();
    if (k == 0) {
        grid->setCurrentCell(grid->rowOf(cKind), 2);
        DialogService::error(
            QStringLiteral("Сначала выберите вид операции"), QStringLiteral("Не выбран вид операции"), this);
        return;
    }
    const bool own = code == cOwn;
    ObjKinds kinds;
    if (k == 1)
        kinds = own ? ObjKinds{ObjKind::Warehouse, ObjKind::Manufact}
                    : ObjKinds{ObjKind::Warehouse, ObjKind::Manufact, ObjKind::Repr};
    else if (k == 2)
        kinds = own ? ObjKinds{ObjKind::Account} : ObjKinds{ObjKind::Account, ObjKind::Repr};
    else
        kinds = ObjKinds{ObjKind::Repr};
    TSelectedObj sel;
    sel.id_business = m_t.business;
    const QList<std::pair<int, int>> keys = own
        ? QList<std::pair<int, int>>{{APKey::OwnAcc, ObjAccount}, {APKey::OwnWarehouse, ObjWarehouse},
            {APKey::OwnManufact, ObjManufact}}
        : QList<std::pair<int, int>>{{APKey::OtherAcc, ObjAccount}, {APKey::OtherWarehouse, ObjWarehouse},
            {APKey::OtherManufact, ObjManufact}, {APKey::Repr, ObjRepr}};
    // Starts the dialog on the object already stored for this side.
    for (const auto& [key, type] : keys)
        if (const TVal_Oper* p = m_t.find(key); p && !isNullish(p->value)) {
            sel.ObjID = p->value;
            sel.ObjType = quint8(type);
        }
    if (!SelectSysObjInBsn(this, m_t.business.toInt(), sel, QVariant(0), kinds, 1, -1))
        return;
    int key = 0;
    // A representative picked inside a counterparty comes back with a type of its own and is
    // stored under the same key as a plain one.
    for (const auto& [k2, type] : keys)
        if (type == sel.ObjType || (type == ObjRepr && sel.ObjType == ObjReprInCA))
            key = k2;
    // Refused before the group is cleared, so the earlier object survives.
    if (key == 0)
        throw UserError(QStringLiteral("Неверный тип возвращаемого значения"));
    // The whole side is cleared first. Changing from an account to a warehouse would otherwise
    // leave two keys filled for one side.
    m_t.clearGroup(own);
    m_t.GetVal(key).value = sel.ObjID;
    if (own) {
        m_t.ownName = sel.ObjName;
    } else {
        m_t.otherName = sel.ObjName;
        // Only a representative brings a counterparty; for other objects the old name is wiped so
        // that it does not stay beside the new choice.
        m_t.contrAgentName = key == APKey::Repr && !isNullish(sel.CAName) ? sel.CAName.toString() : QString();
    }
    RefreshGrid();
}

void TfAPOper::editSum(int code)
{
    const bool sys = code == cSumSys;
    TVal_Sum& s = sys ? m_t.sysSum : m_t.sum;
    // The dialog works on a copy, so cancelling leaves the stored formula untouched.
    TSummData data = s.formula;
    data.business = m_t.business.toInt();
    if (!EditSummData(sys ? QStringLiteral("Сумма зачета") : QStringLiteral("Сумма операции"), data, sys))
        return;
    s.formula = data;
    // The constant's name is fetched only for a positive id; the formula itself holds just the id.
    if (!isNullish(data.idCnst) && data.idCnst.toInt() > 0)
        s.cnstName = CnstItemName(data.idCnst);
    RefreshGrid();
}

// Moves the template to another rule of the same business. Only m_rule and the caption change
// here; the server learns of it in SaveTemplate.
void TfAPOper::pickRule()
{
    QVariant id = m_rule;
    QString name;
    if (!SelectAPObj(id, name, m_t.business.toInt()))
        return;
    m_rule = id.toInt();
    edRule->setText(name);
}

// Reads the goods lines of the template in m_id, so m_id must still be the source's id when a copy
// is being loaded.
void TfAPOper::openGoods()
{
    OpenAPList(m_goods, QStringLiteral("dsAPGoods"), {{u"@id_ObjItem", m_id}});
    gridGoods->setDataSet(&m_goods);
    gridGoods->setColumns({ListColumn(QStringLiteral("Numb"), QStringLiteral("№№"), 30),
        ListColumn(QStringLiteral("WareName"), QStringLiteral("Наименование"), 200),
        ListColumn(QStringLiteral("MeasureName"), QStringLiteral("Ед. изм"), 60),
        ListColumn(QStringLiteral("AmountStr"), QStringLiteral("Кол-во"), 150),
        ListColumn(QStringLiteral("PriceStr"), QStringLiteral("Цена"), 60)});
    updateGoodsActions();
}

void TfAPOper::updateGoodsActions()
{
    const bool lines = m_goods.isActive() && !m_goods.isEmpty();
    aDelWare->setEnabled(lines);
    aClearWares->setEnabled(lines);
}

// Adds a goods line without an amount. CheckInput reports such a line until editWareAmount has
// given it a sign.
void TfAPOper::AddWare()
{
    if (!m_goods.isActive())
        openGoods();
    TSelectedObj sel;
    sel.id_business = m_t.business;
    // The dialog starts on the goods of the current line, if there is one.
    if (!m_goods.isEmpty()) {
        sel.ObjID = m_goods.value(u"id_Goods");
        sel.ObjType = ObjGoods;
    }
    if (!SelectSysObjInBsn(this, m_t.business.toInt(), sel, QVariant(0), ObjKinds{ObjKind::Goods}, 1, -1))
        return;
    // Each goods id may appear once; a second choice is refused, and the user is sent to the grid
    // to change the amount instead.
    if (m_goods.findRow({QStringLiteral("id_Goods")}, {sel.ObjID}) >= 0) {
        DialogService::warning(QStringLiteral("Этот товар уже выбран"),
            QStringLiteral("Этот товар уже выбран. Нельзя добавить его повторно, можно его количество."), this);
        gridGoods->setFocus();
        return;
    }
    m_goods.append();
    m_goods.setValue(u"id_Goods", sel.ObjID);
    m_goods.setValue(u"WareName", sel.ObjName);
    const RpcCallResult measure
        = CallServerFull(QStringLiteral("PL_WareMeasureGet"), {sel.ObjID, QVariant(), QVariant()});
    // The server hands back the measure's id and name through arguments 1 and 2. With any answer
    // other than 1 the line is still added, just without a measure.
    if (APResult(measure.result) == 1) {
        m_goods.setValue(u"id_Measure", measure.args.value(1));
        m_goods.setValue(u"MeasureName", measure.args.value(2));
    }
    m_goods.post();
    updateGoodsActions();
    gridGoods->setFocus();
}

void TfAPOper::removeWares()
{
    if (!m_goods.isActive() || m_goods.isEmpty())
        return;
    // With nothing marked, the current line is meant and the question names it; otherwise the
    // question gives the number of marked lines.
    const int marked = gridGoods->markedCount();
    const QString text = marked == 0 ? QStringLiteral("Удалить товар \"%1\"?").arg(m_goods.asString(u"WareName"))
                                     : QStringLiteral("Удалить %1 товаров?").arg(marked);
    if (!DialogService::confirm(QStringLiteral("Подтвердите удаление"), text, true, QMessageBox::Question, this))
        return;
    gridGoods->forEachMarkedOrCurrent([this] { m_goods.deleteRecord(); });
    gridGoods->clearMarks();
    updateGoodsActions();
}

// Deletes all lines but leaves the dataset open, so SaveTemplate still passes it to
// ApplyDetailCDS. With ask set, a refusal leaves every line in place.
void TfAPOper::clearWares(bool ask)
{
    if (!m_goods.isActive() || m_goods.isEmpty())
        return;
    if (ask
        && !DialogService::confirm(QStringLiteral("Подтвердите очистку"), QStringLiteral("Очистить перечень товаров?"),
            false, QMessageBox::Warning, this))
        return;
    while (!m_goods.isEmpty()) {
        m_goods.first();
        m_goods.deleteRecord();
    }
    updateGoodsActions();
}

void TfAPOper::editWareAmount()
{
    if (!m_goods.isActive() || m_goods.isEmpty() || m_goods.isNull(u"id_Goods"))
        return;
    // Edited as local copies: the record is opened only after the dialog is accepted, and the
    // three fields are posted together.
    QVariant k = m_goods.value(u"Amount_Koeff");
    QVariant b = m_goods.value(u"Amount_B");
    QString sign;
    if (!EditWareAmount(k, b, sign))
        return;
    m_goods.edit();
    m_goods.setValue(u"Amount_Koeff", k);
    m_goods.setValue(u"Amount_B", b);
    m_goods.setValue(u"Amount_Znak", sign);
    m_goods.post();
}

// Fills the cached names from the loaded ids. It does not reset the object names, so it relies on
// the fresh m_t made by LoadTemplate, and it needs m_currencies to be open already.
void TfAPOper::setNames()
{
    m_t.businessName = APBusinessName(m_t.business);
    m_t.sum.currencyName = APLookup(m_currencies, u"Id_Currency", m_t.sum.currency);
    m_t.sysSum.currencyName = APLookup(m_currencies, u"Id_Currency", m_t.sysSum.currency);
    // An unset key gives an empty name without asking the server, and the loops below skip empty
    // names, so the key that is filled names the side.
    const auto named = [this](int key, const QString& member) -> QString {
        const TVal_Oper* p = m_t.find(key);
        return p && !isNullish(p->value) ? APObjectName(member, p->value) : QString();
    };
    for (const auto& [key, member] :
        {std::pair{APKey::OwnAcc, "GetAccName"}, {APKey::OwnWarehouse, "GetWHName"}, {APKey::OwnManufact, "GetMNName"}})
        if (const QString n = named(key, QString::fromLatin1(member)); !n.isEmpty())
            m_t.ownName = n;
    for (const auto& [key, member] : {std::pair{APKey::OtherAcc, "GetAccName"}, {APKey::OtherWarehouse, "GetWHName"},
             {APKey::OtherManufact, "GetMNName"}, {APKey::Repr, "GetReprName"}})
        if (const QString n = named(key, QString::fromLatin1(member)); !n.isEmpty())
            m_t.otherName = n;
    // The template stores only the representative; its counterparty is asked from the server and
    // comes back in argument 3.
    if (const TVal_Oper* repr = m_t.find(APKey::Repr); repr && !isNullish(repr->value)) {
        const RpcCallResult owner
            = CallServerFull(QStringLiteral("UNSel_ReprBsn"), {repr->value.toInt(), false, QVariant(), QVariant()});
        m_t.contrAgentName = APObjectName(QStringLiteral("GetCAName"), owner.args.value(3));
    }
}

// Loads a template, prepares a new one (templateId of -1) or makes a copy. The order matters:
// lookups are opened before names are resolved, and a copy drops its ids only after all data of
// its source has been read.
void TfAPOper::LoadTemplate(int templateId, int ruleId, bool copy, int business)
{
    // Starts from an empty template, so no value or cached name of an earlier one remains.
    m_t = TParamAPTemplate();
    m_id = templateId;
    m_rule = ruleId;
    m_t.business = business;
    edRule->clear();
    edName->clear();
    if (ruleId > 0) {
        ClientDataSet rule;
        OpenAPList(rule, QStringLiteral("dsAPObj"), {{u"@id_AP_Obj", ruleId}});
        if (!rule.isEmpty())
            edRule->setText(rule.asString(u"Name"));
    }
    OpenAPList(m_formal, QStringLiteral("dsFormal"), {{u"@id_Bsn", business}});
    OpenAPList(m_func, QStringLiteral("dsFunc"), {{u"@id_Bsn", business}});
    OpenAPList(m_extData, QStringLiteral("dsExtData_v2"), {{u"@id_Oper", QVariant()}, {u"@id_business", business}});
    OpenAPList(m_currencies, QStringLiteral("dsCur2"),
        {{u"@FastAccess", QVariant()}, {u"@AvForPay", true}, {u"@id_Bsn", business}});
    if (templateId > 0) {
        ClientDataSet head;
        OpenAPList(head, QStringLiteral("dsAPOI"), {{u"@id_ObjItem", templateId}});
        if (!head.isEmpty()) {
            m_t.kind = head.value(u"OperVid");
            m_t.typeIn = head.value(u"OperTypeIn");
            m_t.correct = head.value(u"Correct");
            edName->setText(head.asString(u"OpName"));
        }
        ClientDataSet sums;
        OpenAPList(sums, QStringLiteral("dsAPSumm"), {{u"@id_ObjItem", templateId}});
        sums.forEachRow([this](const RecordRef& r) {
            // A template has up to two sums, and isSys tells the offset sum from the operation's
            // own.
            TVal_Sum& s = r.asBoolean(u"isSys") ? m_t.sysSum : m_t.sum;
            s.mode = r.value(u"Summ_Type");
            s.currencyMode = r.value(u"Currency_Type");
            s.currency = r.value(u"id_Currency");
            s.id = r.value(u"id_ObjItemSumm");
            TSummData& f = s.formula;
            f.kind = int(r.asInteger(u"Summ_FormType"));
            f.formulas = r.value(u"Summ_Formulas");
            f.k = r.value(u"Summ_Koeff");
            f.znak1 = r.value(u"Summ_Znak");
            f.b = r.value(u"Summ_B");
            f.k2 = r.value(u"Summ_Koeff2");
            f.znak2 = r.value(u"Summ_Znak2");
            f.k3 = r.value(u"Summ_Koeff3");
            f.znak3 = r.value(u"Summ_Znak3");
            f.inPercent = r.asBoolean(u"inPercent");
            f.useSys = r.asBoolean(u"Summ_UseSys");
            f.idCnst = r.value(u"id_CnstItem");
            f.znakCnst = r.value(u"ZnakCnstItem");
            f.kCnst = r.value(u"K_CnstItem");
            if (!isNullish(f.idCnst) && f.idCnst.toInt() > 0)
                s.cnstName = CnstItemName(f.idCnst);
        });
        ClientDataSet params;
        OpenAPList(params, QStringLiteral("dsAP"), {{u"@id_ObjItem", templateId}});
        params.forEachRow([this](const RecordRef& r) {
            LoadParamRow(m_t, int(r.asInteger(u"ExtID")), r.value(u"ParamType"), r.value(u"V_Str"), r.value(u"V1"));
        });
    }
    setNames();
    // Must come before m_id is reset below, otherwise a copy would ask for the goods of template
    // -1 and lose the source's lines.
    if (kind() == 1)
        openGoods();
    if (copy) {
        // From here the copy is a new template. Null sum ids make saveSum send -1 instead of the
        // ids of the source's sums.
        m_id = -1;
        edName->setText(QStringLiteral("новое"));
        m_t.sum.id = QVariant();
        m_t.sysSum.id = QVariant();
        if (m_goods.isActive())
            ReappendCDSRows(m_goods, QStringLiteral("id_ObjItem"), QStringLiteral("id_AP_Goods"));
    }
    RefreshGrid();
}

// Returns true when the template can be saved. On a failure it shows the message and moves the
// focus to the place to fix.
bool TfAPOper::CheckInput()
{
    QList<QVariant> signs;
    const bool goodsOpen = m_goods.isActive();
    if (goodsOpen)
        m_goods.forEachRow([&signs](const RecordRef& r) { signs << r.value(u"Amount_Znak"); });
    // Goods count only for kind 1; lines left over after a change of kind are not checked.
    const APCheckResult failed = CheckTemplateInput(m_t, goodsOpen && kind() == 1 ? &signs : nullptr);
    if (failed.message.isEmpty())
        return true;
    // The check may have switched a side's mode to fixed, so the grid is rebuilt before the cell
    // is selected.
    RefreshGrid();
    if (failed.row == -1)
        gridGoods->setFocus();
    else if (const int row = grid->rowOf(failed.row); row >= 0)
        grid->setCurrentCell(row, 3);
    DialogService::error(QStringLiteral("Введены не все данные"), failed.message, this);
    return false;
}

// Writes one of the two sums and returns the server's answer, where -1 means failure. It uses
// m_id, so a new template's header must be saved first.
int TfAPOper::saveSum(TVal_Sum& s, bool sys)
{
    PrepareSumForSave(s);
    // With neither mode set there is nothing to write; 1 is returned because the caller takes only
    // -1 as an error.
    if (isNullish(s.mode) && isNullish(s.currencyMode))
        return 1;
    const TSummData& f = s.formula;
    return APResult(CallServer(QStringLiteral("AP_ObjItemSummAdd"),
        {isNullish(s.id) ? -1 : s.id.toInt(), m_id, sys, s.mode, f.kind, f.k, f.b, f.znak1, f.k2, f.znak2, f.k3,
            f.znak3, f.inPercent, s.currency, isNullish(s.currencyMode) ? 0 : s.currencyMode.toInt(), f.formulas,
            f.useSys, f.idCnst, f.znakCnst, f.kCnst}));
}

// Writes header, sums, parameters and goods in that order, since all later steps need the template
// id from the first. Any failure is raised as an exception; true is the only value returned.
bool TfAPOper::SaveTemplate()
{
    // Done before the transaction, so the sums and parameters below are written from the adjusted
    // template.
    if (kind() == 4)
        NormaliseOffsetTemplate(m_t);
    // Kept to tell a new template (-1) from an existing one and to put m_id back after a failure.
    const int remembered = m_id;
    WaitCursor wait;
    try {
        RunAPTrans([this, remembered] {
            const int answer = APResult(CallServer(
                QStringLiteral("AP_ObjItemEdit"), {m_id, m_rule, m_t.kind, m_t.typeIn, m_t.correct, edName->text()}));
            if (answer == -1)
                throw UserError(kSaveError);
            // Only a new template takes its id from the answer; an existing one keeps its own.
            if (remembered == -1)
                m_id = answer;
            if (saveSum(m_t.sum, false) == -1 || saveSum(m_t.sysSum, true) == -1)
                throw UserError(kSaveError);
            // Parameters are rewritten as a whole: the stored set is cleared, then each row from
            // ParamRowsToWrite is added. Clearing after the loop would remove what was just
            // written.
            if (APResult(CallServer(QStringLiteral("AP_OperClear"), {m_id})) == -1)
                throw UserError(kSaveError);
            for (const TAPParamRow& row : ParamRowsToWrite(m_t))
                if (APResult(
                        CallServer(QStringLiteral("AP_OperAdd"), {row.extId, m_id, row.mode, row.vStr, QVariant()}))
                    == -1)
                    throw UserError(kSaveError);
            if (m_goods.isActive()) {
                if (kind() != 1)
                    clearWares(true);
                QString error;
                // m_id is the server's id by now, also for a new template, so the lines are linked
                // to the right owner. Any error text is added to the message.
                if (!ApplyDetailCDS(m_goods, QStringLiteral("id_ObjItem"), m_id, false, &error))
                    throw UserError(QStringLiteral("Ошибка при сохранении перечня товаров")
                        + (error.isEmpty() ? QString() : QStringLiteral("\r\n") + error));
            }
        });
    } catch (...) {
        // Without this a failed first save would leave the id of a template that was not kept, and
        // the next attempt would edit it instead of adding a new one.
        m_id = remembered;
        throw;
    }
    return true;
}

} // namespace qrt::client
