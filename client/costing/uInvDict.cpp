/*
 * Edits the costing coefficients, one field per code. The constructor builds the fields from a
 * table, ReadValues fills them from the server, and OK checks all the texts before writing them
 * together in a transaction. Each field keeps the number as read beside its text, which is how an
 * untouched value escapes the rounding on screen. EditInvDict runs the whole sequence.
 */
#include "uInvDict.h"

#include "ActionGuard.h"
#include "ClientDataSet.h"
#include "ExecModal.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "ServerTrans.h"
#include "UserError.h"
#include "uDM.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace qrt::client {

namespace {

constexpr int kUpTo12 = -1;

} // namespace

// For example, "1 234,5" gives 1234.5, while "1.234,5" ends up with two points and gives none.
std::optional<double> ParseCoefficient(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(' '));
    // Digit groups may also be split by a no-break space or a narrow one, as in text pasted or
    // formatted by a locale.
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

TInvDict::TInvDict(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TInvDict"));
    setWindowTitle(QStringLiteral("Справочник"));
    m_fields = {{1, QStringLiteral("Затрата на печать"), 2}, {10, QStringLiteral("Скобы"), kUpTo12},
        {11, QStringLiteral("Ленты"), kUpTo12}, {1000, QStringLiteral("Час работы формного участка"), 2},
        {1001, QStringLiteral("Час работы участка печати"), 2},
        {1002, QStringLiteral("Час работы участка ламинирования"), 2},
        {1003, QStringLiteral("Час работы участка резки"), 2},
        {-13, QStringLiteral("Среднестатистическая наценка"), 2}};
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    // By reference, because the new edit is stored in the table entry that the other methods use.
    for (Field& f : m_fields) {
        f.edit = new QLineEdit(this);
        // A minus sign becomes M: code 10 is named ed10 and code -13 is named edM13.
        f.edit->setObjectName(
            QStringLiteral("ed%1").arg(f.code < 0 ? QStringLiteral("M%1").arg(-f.code) : QString::number(f.code)));
        f.edit->setAlignment(Qt::AlignRight);
        f.edit->setText(shown(f, 0));
        form->addRow(f.caption, f.edit);
    }
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btOk = new QPushButton(QStringLiteral("OK"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    btOk->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, [this] { ActionGuard::run([this] { okClick(); }); });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Money as ",0.00"; staples and tapes with up to 12 places and no trailing zeros.
QString TInvDict::shown(const Field& f, double value) const
{
    const QLocale ru(QLocale::Russian);
    if (f.decimals >= 0)
        return ru.toString(value, 'f', f.decimals);
    QString text = ru.toString(value, 'f', 12);
    const QString point = ru.decimalPoint();
    if (text.contains(point)) {
        // The point stops the loop, so 100 keeps its zeros: "100,000000000000" shrinks to "100,"
        // and then to "100", and 0.025 ends as "0,025".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

void TInvDict::ReadValues(const QVariant& business)
{
    for (Field& f : m_fields) {
        const QVariant v = CallServer(QStringLiteral("GetINV_Form"), {business, f.code});
        // A coefficient missing on the server shows as 0, and OK then writes that 0.
        f.value = isNullish(v) ? 0 : valueAsFloat(v);
        f.edit->setText(shown(f, f.value));
    }
}

QLineEdit* TInvDict::edit(int code) const
{
    for (const Field& f : m_fields)
        if (f.code == code)
            return f.edit;
    return nullptr;
}

QList<std::pair<int, double>> TInvDict::valuesToWrite() const
{
    QList<std::pair<int, double>> values;
    for (const Field& f : m_fields) {
        // An untouched text keeps the value read, whatever its rounding on screen.
        if (f.edit->text() == shown(f, f.value)) {
            values.append({f.code, f.value});
            continue;
        }
        const std::optional<double> typed = ParseCoefficient(f.edit->text());
        if (!typed) {
            // The cursor goes to the first bad field, and no list is returned.
            f.edit->setFocus();
            throw UserError(QStringLiteral("Значение \"%1\" должно быть числом").arg(f.caption));
        }
        values.append({f.code, *typed});
    }
    return values;
}

void TInvDict::WriteValues()
{
    // Collected before the transaction starts, so a bad text raises with nothing written.
    const QList<std::pair<int, double>> values = valuesToWrite();
    WaitCursor wait;
    RunInServerTrans([](const QString& member) { CallServer(member, {}); },
        [&values] {
            for (const auto& [code, value] : values)
                CallServer(QStringLiteral("INV_FormEdit"), {code, value});
        });
}

void TInvDict::okClick()
{
    // If this raises, accept is not reached and the dialog stays open with the typed texts.
    WriteValues();
    accept();
}

bool EditInvDict(const QVariant& business)
{
    DM().CheckRight(Right::OrderCosting);
    TInvDict dialog;
    try {
        dialog.ReadValues(business);
    } catch (const SilentAbort&) {
        // Passed on unchanged; the handler below would turn it into a visible message.
        throw;
    } catch (const std::exception& e) {
        throw UserError(QStringLiteral("Не удалось прочитать справочник: ") + ActionGuard::errorText(e));
    }
    return ExecModal(dialog) == QDialog::Accepted;
}

} // namespace qrt::client
