/*
 * Asks for the two numbers of a linear quantity formula and hands them back to the caller.
 * EditWareAmount fills the fields, runs the dialog modally and copies k and b out after
 * acceptance; confirm() stands between the OK button and acceptance and is what turns the field
 * text into those two numbers.
 */
#include "uWareAmount.h"

#include "APCommon.h"
#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "QrtValue.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qrt::client {

TWareAmount::TWareAmount()
    : QDialog(nullptr)
{
    setObjectName(QStringLiteral("TWareAmount"));
    setWindowTitle(QStringLiteral("Количесто товара"));
    edK = new QLineEdit(this);
    edK->setObjectName(QStringLiteral("edK"));
    edB = new QLineEdit(this);
    edB->setObjectName(QStringLiteral("edB"));
    auto* formula = new QHBoxLayout;
    formula->addWidget(new QLabel(QStringLiteral("Кол-во"), this));
    formula->addWidget(new QLabel(QStringLiteral("*"), this));
    formula->addWidget(edK);
    formula->addWidget(new QLabel(QStringLiteral("+"), this));
    formula->addWidget(edB);
    auto* box = new QDialogButtonBox(this);
    box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    box->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        // ok starts false, so the dialog stays open unless confirm() has returned true.
        bool ok = false;
        ActionGuard::run([&] { ok = confirm(); });
        if (ok)
            accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Количество × K + B"), this));
    layout->addLayout(formula);
    layout->addWidget(box);
    setFixedSize(sizeHint());
}

bool TWareAmount::confirm()
{
    const QVariant kv = APNumberFromText(edK->text());
    const QVariant bv = APNumberFromText(edB->text());
    // A field without a number counts as 0: K = 2 with an empty B is accepted as 2 and 0, while
    // two empty fields or two zeros are refused.
    k = isNullish(kv) ? 0.0 : kv.toDouble();
    b = isNullish(bv) ? 0.0 : bv.toDouble();
    if (k == 0 && b == 0) {
        edK->setFocus();
        DialogService::error(QString(), QStringLiteral("Не введено значение"), this);
        return false;
    }
    return true;
}

bool EditWareAmount(QVariant& k, QVariant& b, QString& sign)
{
    TWareAmount dlg;
    // Fixed notation with six decimals: 1.5 is shown as 1.500000, and a null leaves its field
    // empty.
    const auto text
        = [](const QVariant& v) { return isNullish(v) ? QString() : QString::number(v.toDouble(), 'f', 6); };
    dlg.edK->setText(text(k));
    dlg.edB->setText(text(b));
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // Written only after acceptance, so a cancelled dialog leaves the caller's values as they
    // were.
    k = dlg.k;
    b = dlg.b;
    sign = QStringLiteral("*");
    return true;
}

} // namespace qrt::client
