/*
 * Edits a sum formula, TSummData, in a dialog where the chosen kind decides which page of inputs
 * is shown. load() spreads the data over the widgets; confirm() checks them and builds the data
 * back. OK calls confirm() on a throwaway object to test the input, and EditSummData() calls it
 * again on a copy of the caller's data once the dialog is accepted. The direct and reverse percent
 * pages have their own fields but share one chosen constant, chosenCnst.
 */
#include "uInputSumm.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "uCnstItemSelector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qrt::client {

namespace {

// Pages of the stack.
enum Page { PageNone, PageConst, PageDirect, PageReverse, PageLinear, PageQty, PageRate };

// Kinds 3 and 30 are entered on the same page; an unlisted kind, like 0 for no choice, gets the
// empty one.
int pageOf(int kind)
{
    switch (kind) {
    case 1:
        return PageConst;
    case 2:
        return PageDirect;
    case 3:
    case 30:
        return PageReverse;
    case 4:
        return PageLinear;
    case 10:
        return PageQty;
    case 20:
        return PageRate;
    default:
        return PageNone;
    }
}

QString fieldText(const QVariant& v)
{
    return isNullish(v) ? QString() : QString::number(v.toDouble(), 'g', 15);
}

// Index 1 stands for useSys in load() and confirm(), so the two entries must keep their order.
QComboBox* baseSelector(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->addItems({QStringLiteral("Операции"), QStringLiteral("Зачета")});
    return box;
}

} // namespace

TInputSumm::TInputSumm(const QString& caption, bool offsetSum)
    : QDialog(nullptr)
    , m_offset(offsetSum)
{
    setObjectName(QStringLiteral("TInputSumm"));
    setWindowTitle(caption);
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    // The kind is stored as item data and looked up by it, so the order here is free. Kind 20 is
    // offered for an offset sum alone.
    for (int kind : {2, 3, 1, 4, 10, 30})
        cbKind->addItem(FormulaKindCaption(kind), kind);
    if (offsetSum)
        cbKind->addItem(FormulaKindCaption(20), 20);
    // Adding the first item selects it; this undoes that, so the user must choose a kind.
    cbKind->setCurrentIndex(-1);
    pages = new QStackedWidget(this);
    // Pages go in by the order of the Page enum, because showKind() uses the enum value as the
    // index: this blank one is PageNone, 0, and the rate page comes last as PageRate, 6.
    pages->addWidget(new QWidget(pages));

    auto* constPage = new QWidget(pages);
    edConst = new QLineEdit(constPage);
    auto* constForm = new QFormLayout(constPage);
    constForm->addRow(QStringLiteral("Значение"), edConst);
    pages->addWidget(constPage);
    pages->addWidget(percentPage(direct, QStringLiteral("Сумма × K"), false));
    pages->addWidget(percentPage(reverse, QStringLiteral("Сумма / (100 − K) − Сумма"), true));

    auto* linear = new QWidget(pages);
    auto* linearForm = new QFormLayout(linear);
    linearForm->addRow(new QLabel(QStringLiteral("Сумма × K1 + Сумма × K2 + Сумма × K3 + B"), linear));
    chInPercent = new QCheckBox(QStringLiteral("Коэффициенты указаны в процентах"), linear);
    linearForm->addRow(chInPercent);
    cbLinearBase = baseSelector(linear);
    linearForm->addRow(QStringLiteral("Сумма"), cbLinearBase);
    for (int i = 0; i < 3; ++i) {
        cbOp[i] = new QComboBox(linear);
        cbOp[i]->addItems({QString(), QStringLiteral("*"), QStringLiteral("/")});
        edK[i] = new QLineEdit(linear);
        auto* term = new QHBoxLayout;
        term->addWidget(cbOp[i]);
        term->addWidget(edK[i], 1);
        linearForm->addRow(QStringLiteral("K%1").arg(i + 1), term);
        // Connected after addItems(), which moves the index to 0; earlier, updateTerms() would run
        // over edits that do not exist yet.
        connect(cbOp[i], &QComboBox::currentIndexChanged, this, [this] { updateTerms(); });
    }
    edB = new QLineEdit(linear);
    linearForm->addRow(QStringLiteral("B"), edB);
    pages->addWidget(linear);

    auto* qty = new QWidget(pages);
    edQtyK = new QLineEdit(qty);
    auto* qtyForm = new QFormLayout(qty);
    qtyForm->addRow(new QLabel(QStringLiteral("Кол-во × K1"), qty));
    qtyForm->addRow(QStringLiteral("Коэффициент"), edQtyK);
    pages->addWidget(qty);

    auto* rate = new QWidget(pages);
    auto* rateLayout = new QVBoxLayout(rate);
    rateLayout->addWidget(new QLabel(QStringLiteral("Зачесть по действующему курсу"), rate));
    pages->addWidget(rate);

    connect(cbKind, &QComboBox::currentIndexChanged, this, [this] { showKind(); });
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        TSummData probe;
        bool ok = false;
        ActionGuard::run([&] { ok = confirm(probe); });
        if (ok)
            accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cbKind);
    layout->addWidget(pages, 1);
    layout->addWidget(box);
    updateTerms();
}

// Builds one percent page and stores its widgets in page, which is direct or reverse. In source,
// index 0 means a coefficient typed in and index 1 a named constant with sign and addend;
// confirm() goes by that index.
QWidget* TInputSumm::percentPage(PercentPage& page, const QString& picture, bool reversePage)
{
    auto* w = new QWidget(pages);
    auto* form = new QFormLayout(w);
    form->addRow(new QLabel(picture, w));
    page.base = baseSelector(w);
    form->addRow(QStringLiteral("Сумма"), page.base);
    page.source = new QComboBox(w);
    page.source->addItems({QStringLiteral("Задать значение вручную"), QStringLiteral("Указать параметр")});
    form->addRow(page.source);
    page.k = new QLineEdit(w);
    form->addRow(QStringLiteral("Коэффициент (%)"), page.k);
    page.sign = new QComboBox(w);
    page.sign->addItems({QStringLiteral("+"), QStringLiteral("-")});
    page.addend = new QLineEdit(w);
    page.cnstName = new QLineEdit(w);
    page.cnstName->setReadOnly(true);
    auto* pick = new QToolButton(w);
    pick->setText(QStringLiteral("..."));
    connect(pick, &QToolButton::clicked, this,
        [this, reversePage] { ActionGuard::run([&] { pickConstant(reversePage); }); });
    auto* param = new QHBoxLayout;
    param->addWidget(page.cnstName, 1);
    param->addWidget(pick);
    param->addWidget(page.sign);
    param->addWidget(page.addend);
    form->addRow(QStringLiteral("Параметр"), param);
    return w;
}

void TInputSumm::showKind()
{
    const int kind = cbKind->currentIndex() < 0 ? 0 : cbKind->currentData().toInt();
    pages->setCurrentIndex(pageOf(kind));
}

// A term without an operator is unused; confirm() relies on the disabled edit to skip its check.
void TInputSumm::updateTerms()
{
    for (int i = 0; i < 3; ++i)
        edK[i]->setEnabled(cbOp[i]->currentIndex() > 0);
}

// Fills the widgets from data. A kind that the selector lacks, such as 20 when offsetSum is false,
// leaves nothing selected. The constant, its sign and addend and the base go to both percent
// pages, so they are there if the user switches between kinds 2 and 3; the coefficient goes to the
// page of the loaded kind.
void TInputSumm::load(const TSummData& data)
{
    m_business = data.business;
    const int index = data.kind > 0 ? cbKind->findData(data.kind) : -1;
    cbKind->setCurrentIndex(index);
    showKind();
    const bool byCnst = !isNullish(data.idCnst) && data.idCnst.toInt() > 0;
    chosenCnst = byCnst ? data.idCnst : QVariant();
    const QString cnstName = byCnst ? CnstItemName(data.idCnst) : QString();
    for (PercentPage* p : {&direct, &reverse}) {
        p->source->setCurrentIndex(byCnst ? 1 : 0);
        p->cnstName->setText(cnstName);
        p->base->setCurrentIndex(data.useSys ? 1 : 0);
        p->addend->setText(fieldText(data.kCnst));
        const QString sign = isNullish(data.znakCnst) ? QString() : data.znakCnst.toString().trimmed();
        p->sign->setCurrentIndex(sign == QLatin1String("-") ? 1 : 0);
    }
    cbLinearBase->setCurrentIndex(data.useSys ? 1 : 0);
    switch (data.kind) {
    case 1:
        edConst->setText(fieldText(data.b));
        break;
    case 2:
        direct.k->setText(fieldText(data.k));
        break;
    case 3:
    case 30:
        reverse.k->setText(fieldText(data.k));
        break;
    case 4: {
        chInPercent->setChecked(data.inPercent);
        const QVariant ops[] = {data.znak1, data.znak2, data.znak3};
        const QVariant ks[] = {data.k, data.k2, data.k3};
        for (int i = 0; i < 3; ++i) {
            // Null gives an empty text, found at index 0; an unknown operator gives -1, raised to
            // 0. Either way the term is unused, while "/" gives 2.
            const int op = cbOp[i]->findText(isNullish(ops[i]) ? QString() : ops[i].toString().trimmed());
            cbOp[i]->setCurrentIndex(std::max(op, 0));
            edK[i]->setText(fieldText(ks[i]));
        }
        edB->setText(fieldText(data.b));
        break;
    }
    case 10:
        edQtyK->setText(fieldText(data.k));
        break;
    default:
        break;
    }
    updateTerms();
}

// Passes -1 when there is no constant yet, so the picker does not try to stand on one. A choice
// also switches the page to the constant, or confirm() would go on taking the typed coefficient.
void TInputSumm::pickConstant(bool reversePage)
{
    QVariant id = isNullish(chosenCnst) ? QVariant(-1) : chosenCnst;
    QString name;
    double value = 0;
    if (!SelectCnstItem(m_business, id, name, value))
        return;
    chosenCnst = id;
    PercentPage& page = reversePage ? reverse : direct;
    page.cnstName->setText(name);
    page.source->setCurrentIndex(1);
}

// Checks first and writes after, so data is unchanged when it returns false. In the linear formula
// each term with an operator needs a number other than 0.
bool TInputSumm::confirm(TSummData& data)
{
    if (cbKind->currentIndex() < 0) {
        cbKind->setFocus();
        DialogService::error(QString(), QStringLiteral("Не выбран вид рассчета"), this);
        return false;
    }
    const int kind = cbKind->currentData().toInt();
    if (kind == 4)
        for (int i = 0; i < 3; ++i) {
            const QVariant k = APNumberFromText(edK[i]->text());
            if (edK[i]->isEnabled() && (isNullish(k) || k.toDouble() == 0)) {
                edK[i]->setFocus();
                DialogService::error(QString(), QStringLiteral("Не введено значение"), this);
                return false;
            }
        }
    data.kind = kind;
    data.formulas = QVariant();
    // Wipes what an earlier kind left, so that the switch fills in just the fields of the new one;
    // kind 20 needs none of them and falls to default.
    data.k = data.b = data.znak1 = data.k2 = data.znak2 = data.k3 = data.znak3 = QVariant();
    data.inPercent = false;
    data.useSys = false;
    // Either the coefficient or the constant is kept: the branch taken sets the other to null.
    const auto percent = [&](const PercentPage& p) {
        if (p.source->currentIndex() == 1) {
            data.k = QVariant();
            data.idCnst = chosenCnst;
            data.znakCnst = p.sign->currentText();
            data.kCnst = APNumberFromText(p.addend->text());
        } else {
            data.k = APNumberFromText(p.k->text());
            data.idCnst = QVariant();
        }
        data.useSys = p.base->currentIndex() == 1;
    };
    switch (kind) {
    case 1:
        data.b = APNumberFromText(edConst->text());
        break;
    case 2:
        percent(direct);
        break;
    case 3:
    case 30:
        percent(reverse);
        break;
    case 4: {
        data.inPercent = chInPercent->isChecked();
        data.useSys = cbLinearBase->currentIndex() == 1;
        QVariant* ops[] = {&data.znak1, &data.znak2, &data.znak3};
        QVariant* ks[] = {&data.k, &data.k2, &data.k3};
        // With "*" and 5, no operator, then "/" and 2, znak1 and k become * and 5, znak2 and k2
        // stay null, and znak3 and k3 become / and 2.
        for (int i = 0; i < 3; ++i)
            if (cbOp[i]->currentIndex() > 0) {
                *ops[i] = cbOp[i]->currentText();
                *ks[i] = APNumberFromText(edK[i]->text());
            }
        data.b = APNumberFromText(edB->text());
        break;
    }
    case 10:
        data.k = APNumberFromText(edQtyK->text());
        break;
    default:
        break;
    }
    NormaliseConstantAddend(data);
    return true;
}

// True means data was replaced. The result starts as a copy of data, so fields that confirm()
// leaves alone are carried over, and the caller's object is not written until both the dialog and
// confirm() have succeeded.
bool EditSummData(const QString& caption, TSummData& data, bool offsetSum)
{
    TInputSumm dlg(caption, offsetSum);
    dlg.load(data);
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    TSummData result = data;
    if (!dlg.confirm(result))
        return false;
    data = result;
    return true;
}

} // namespace qrt::client
