/*
 * Runs one pass per question: an Input function builds its dialog on the stack, fills in the start
 * value, opens it with ExecModal and copies the result out after OK. OK leads to the dialog's
 * btnOkClick, which calls accept when its check passes; a refusal shows a message, puts the focus
 * back in the editor and leaves the dialog open. Numbers are read by readNumber and shown by
 * numberText, so both must agree on the separator. In the keypad dialog the buttons, the filtered
 * keys and OK all go through TKeypadCalculator::press, which keeps the pending operation beside
 * the display's text.
 */
#include "InputDialogs.h"

#include "ActionGuard.h"
#include "DialogService.h"
#include "ExecModal.h"
#include "OkCancelBox.h"
#include "QrtValue.h"
#include "RegistrySettings.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <cmath>
#include <functional>
#include <limits>

namespace qrt::client {

namespace {

const QString kNoData = QStringLiteral("Не введены данные");

// Brings typed text to the C locale's form first: "1 234,5" loses its space, gets a point and
// reads as 1234.5. Empty text sets ok to false.
double readNumber(QString text, bool* ok)
{
    text = text.trimmed();
    text.remove(QLatin1Char(' '));
    text.remove(QChar(0x00A0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return QLocale::c().toDouble(text, ok);
}

// Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0,3. No group
// separators are written.
QString numberText(double v)
{
    QString s = QString::number(v, 'g', 15);
    s.replace(QLatin1Char('.'), QLocale(QLocale::Russian).decimalPoint());
    return s;
}

// The shared OK/Отмена box, its OK running the dialog's check; the buttons
// keep the names tests and callers know.
void makeButtons(QDialog* dlg, QPushButton*& ok, QPushButton*& cancel, std::function<void()> onOk)
{
    const OkCancelBox box = MakeOkCancelBox(dlg, std::move(onOk));
    ok = box.ok;
    ok->setObjectName(QStringLiteral("btnOk"));
    cancel = box.cancel;
    cancel->setObjectName(QStringLiteral("btnCancel"));
}

// Label at the left, editor 10 px right of it, window 10 px wider than the
// editor, the button box (the buttons' parent) below at the right.
void placeRow(QDialog* dlg, QLabel* label, QWidget* editor, QPushButton* ok, int top = 15)
{
    // The label must take its prompt's size first, since the editor's position is counted from its
    // right edge.
    label->adjustSize();
    label->move(10, top + 3);
    const int editorWidth = std::max(editor->width(), 160);
    // QRect::right() is left + width - 1, hence the + 1: a label at 10 that is 50 wide has right()
    // 59, and the editor starts at 70.
    editor->setGeometry(label->geometry().right() + 1 + 10, top, editorWidth, editor->sizeHint().height());
    const int right = editor->geometry().right() + 1 + 10;
    QWidget* buttons = ok->parentWidget();
    const QSize size = buttons->sizeHint();
    // A narrow editor must not cut off the buttons, so the window is at least as wide as their box
    // with 10 px on both sides.
    const int width = std::max(right, size.width() + 20);
    buttons->setGeometry(width - size.width() - 10, editor->geometry().bottom() + 15, size.width(), size.height());
    dlg->setFixedSize(width, buttons->geometry().bottom() + 12);
}

// Without an owner the active window becomes the parent; when there is none either, the dialog
// gets a null parent.
QWidget* ownerOr(QWidget* owner)
{
    return owner ? owner : QApplication::activeWindow();
}

// The checks of a typed name or value: blanks only, then empty.
bool refuseBlankOrEmpty(QWidget* dlg, QWidget* editor, const QString& text)
{
    // The isEmpty test keeps an empty text out of this branch, so it gets its own message below.
    // True means refused, and the OK handler then returns without accept.
    if (!text.isEmpty() && text.trimmed().isEmpty()) {
        DialogService::error(QStringLiteral("Не пытайтесь обмануть программу!!!"),
            QStringLiteral("Не надо вводить пробелы, введите нормальное значение"), dlg);
        editor->setFocus();
        return true;
    }
    if (text.isEmpty()) {
        DialogService::error(QString(), QStringLiteral("Не введено значение"), dlg);
        editor->setFocus();
        return true;
    }
    return false;
}

} // namespace

double RoundHundredths(double v)
{
    return Decimal::fromDouble(v, 2).toDouble();
}

// --- calculator edit and keypad --------------------------------------------------

TCalcEdit::TCalcEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight);
}

std::optional<double> TCalcEdit::number() const
{
    bool ok = false;
    const double v = readNumber(text(), &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

void TCalcEdit::setNumber(double v)
{
    setText(numberText(v));
}

// Filters printable characters only. Backspace and Ctrl combinations carry no text or a control
// character, so they reach QLineEdit and keep working. A second decimal separator is dropped
// without a beep.
void TCalcEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (t.size() == 1 && t[0].isPrint()) {
        const QChar ch = t[0];
        if (ch == QLatin1Char('.') || ch == QLatin1Char(',')) {
            // Either separator types the locale's.
            if (!text().contains(QLocale(QLocale::Russian).decimalPoint()))
                insert(QLocale(QLocale::Russian).decimalPoint());
            return;
        }
        if (!ch.isDigit() && ch != QLatin1Char('-')) {
            QApplication::beep();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

TKeypadCalculator::TKeypadCalculator(TCalcEdit* display, QWidget* parent)
    : QWidget(parent)
    , m_display(display)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(3);
    const char* const keys[5][4] = {
        {"C", "<", "±", "/"},
        {"7", "8", "9", "*"},
        {"4", "5", "6", "-"},
        {"1", "2", "3", "+"},
        {"0", ",", "=", nullptr},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            if (!keys[r][c])
                continue;
            // "±" takes more than one byte in UTF-8, so the key must be decoded as such to reach
            // press as a single character.
            const QString key = QString::fromUtf8(keys[r][c]);
            auto* b = new QPushButton(key, this);
            b->setObjectName(QStringLiteral("key_") + key);
            // A click must not take the focus from the display, or the next typed key would no
            // longer pass through the dialog's key filter.
            b->setFocusPolicy(Qt::NoFocus);
            // Push buttons in a dialog are auto-default; without this a keypad key could take
            // Enter from the OK button.
            b->setAutoDefault(false);
            b->setFixedSize(36, 28);
            connect(b, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(b, r, c);
        }
}

// Starts a new calculation: the pending operation is dropped, and the first digit replaces the
// shown value instead of being added to it.
void TKeypadCalculator::setValue(double v)
{
    m_display->setNumber(v);
    m_acc.reset();
    m_op = QChar();
    m_fresh = true;
}

// Combines m_acc with the display by m_op and leaves the result in both. Rounding happens at every
// step, not at the end: 10 / 3 * 3 goes through 3.33 and gives 9.99. Does nothing while no
// operation is pending.
void TKeypadCalculator::applyPending()
{
    if (m_op.isNull() || !m_acc)
        return;
    const double b = m_display->number().value_or(0);
    double r = *m_acc;
    switch (m_op.unicode()) {
    case u'+':
        r += b;
        break;
    case u'-':
        r -= b;
        break;
    case u'*':
        r *= b;
        break;
    case u'/':
        // Leaves before the result is stored: the display ends up empty and the operation is gone.
        // If OK started this, its check then finds no number and the dialog stays open.
        if (b == 0) {
            QApplication::beep();
            m_display->clear();
            m_acc.reset();
            m_op = QChar();
            return;
        }
        r /= b;
        break;
    default:
        break;
    }
    r = RoundHundredths(r);
    m_display->setNumber(r);
    m_acc = r;
    // The operation is used up here, so a following key can't apply it a second time.
    m_op = QChar();
}

// m_fresh decides how a key is taken: while it is set, the display holds a finished number, so a
// digit starts a new one and an operator has no second operand yet. The first character of key
// alone selects the action.
void TKeypadCalculator::press(const QString& key)
{
    if (key.isEmpty())
        return;
    const QChar k = key[0];
    const QChar point = QLocale(QLocale::Russian).decimalPoint().at(0);
    if (k.isDigit()) {
        // A lone "0" is replaced, so 0 then 5 gives "5" and not "05".
        if (m_fresh || m_display->text() == QLatin1String("0"))
            m_display->setText(QString(k));
        else
            m_display->setText(m_display->text() + k);
        m_fresh = false;
    } else if (k == QLatin1Char('.') || k == QLatin1Char(',')) {
        // A point at the start of a new number gets a leading zero: "0,".
        if (m_fresh) {
            m_display->setText(QStringLiteral("0") + point);
            m_fresh = false;
        } else if (!m_display->text().contains(point)) {
            m_display->setText(m_display->text() + point);
        }
    } else if (k == QLatin1Char('+') || k == QLatin1Char('-') || k == QLatin1Char('*') || k == QLatin1Char('/')) {
        // With an operation pending and no new number typed, a second operator just replaces the
        // first: 5 + * 3 = gives 15. After a typed number the pending operation is worked out
        // first, so chains run from left to right without precedence: 2 + 3 * 4 = gives 20.
        if (!m_fresh || m_op.isNull())
            applyPending();
        m_acc = m_display->number().value_or(0);
        m_op = k;
        m_fresh = true;
    } else if (k == QLatin1Char('=')) {
        // Without a second operand the pending operation is dropped: 5 + = leaves 5.
        if (!m_fresh)
            applyPending();
        m_op = QChar();
        m_fresh = true;
    } else if (k == QLatin1Char('C')) {
        m_display->clear();
        m_acc.reset();
        m_op = QChar();
        m_fresh = true;
    } else if (k == QLatin1Char('<')) {
        QString t = m_display->text();
        t.chop(1);
        m_display->setText(t);
        // Digits typed next continue the shortened text, even when it was a result. Chopping an
        // empty text changes nothing.
        m_fresh = false;
    } else if (k == QChar(0x00B1)) {
        // An empty or unreadable display stays as it is. m_fresh is not touched, so a number being
        // typed can be continued after the sign change.
        if (const auto v = m_display->number())
            m_display->setNumber(-*v);
    }
}

// --- TFrmInputBox -------------------------------------------------------------------

TFrmInputBox::TFrmInputBox(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmInputBox"));
    Label1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RxCalcEdit1 = new TCalcEdit(this);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    makeButtons(this, btnOk, btnCancel, [this] { btnOkClick(); });
    // Edit1 is a plain QLineEdit, so the dialog enforces the allowed characters from outside, in
    // eventFilter.
    Edit1->installEventFilter(this);
}

// Call it after the prompt and numeric are set: the prompt's width moves the editor, and numeric
// picks which of the two editors is shown and placed.
void TFrmInputBox::placeEditor()
{
    Edit1->setVisible(!numeric);
    RxCalcEdit1->setVisible(numeric);
    placeRow(this, Label1, numeric ? static_cast<QWidget*>(RxCalcEdit1) : Edit1, btnOk);
}

// Returning true swallows the key before Edit1 sees it. Keys without a printable character, such
// as Backspace, pass whatever the allowed set is.
bool TFrmInputBox::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edit1 && e->type() == QEvent::KeyPress && !allowed.isEmpty()) {
        const QString t = static_cast<QKeyEvent*>(e)->text();
        if (t.size() == 1 && t[0].isPrint() && !allowed.contains(t[0])) {
            QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmInputBox::btnOkClick()
{
    QLineEdit* editor = numeric ? static_cast<QLineEdit*>(RxCalcEdit1) : Edit1;
    if (refuseBlankOrEmpty(this, editor, editor->text()))
        return;
    accept();
}

bool InputValue(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
    bool numeric, QWidget* owner)
{
    // The parent is the owner's top-level window, so a caller may pass any widget inside it.
    QWidget* parent = owner ? owner->window() : QApplication::activeWindow();
    TFrmInputBox dlg(parent);
    dlg.setWindowTitle(caption);
    dlg.Label1->setText(prompt);
    dlg.allowed = allowedChars;
    dlg.numeric = numeric;
    if (numeric) {
        bool ok = false;
        // A start text that can't be read as a number is shown as 0.
        const double v = readNumber(value, &ok);
        dlg.RxCalcEdit1->setNumber(ok ? v : 0);
    } else {
        dlg.Edit1->setText(value);
    }
    dlg.placeEditor();
    (numeric ? static_cast<QWidget*>(dlg.RxCalcEdit1) : dlg.Edit1)->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    // The numeric case also returns text, written as the editor shows it: a start value "1.5"
    // accepted unchanged comes back as "1,5".
    value = numeric ? dlg.RxCalcEdit1->text() : dlg.Edit1->text();
    return true;
}

// --- TFrmInputBoxDigit -----------------------------------------------------------------

TFrmInputBoxDigit::TFrmInputBoxDigit(QWidget* owner)
    : QDialog(owner)
{
    // The object name is also the last part of the registry path for the window's position, so
    // loading and saving depend on it staying the same.
    setObjectName(QStringLiteral("FrmInputBoxDigit"));
    setWindowTitle(QStringLiteral("Число"));
    Label1 = new QLabel(QStringLiteral("Значение"), this);
    RxCalcEdit1 = new TCalcEdit(this);
    RxCalcEdit1->setObjectName(QStringLiteral("RxCalcEdit1"));
    dxCalculator = new TKeypadCalculator(RxCalcEdit1, this);
    dxCalculator->setObjectName(QStringLiteral("dxCalculator"));
    makeButtons(this, btnOk, btnCancel, [this] { btnOkClick(); });
    RxCalcEdit1->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(RxCalcEdit1, 0, 1);
    grid->addWidget(dxCalculator, 1, 0, 1, 2);
    grid->addWidget(btnOk->parentWidget(), 2, 0, 1, 2);
}

TFrmInputBoxDigit::~TFrmInputBoxDigit()
{
    // Saving in the destructor covers OK and cancel alike; the body runs while the QDialog part
    // still exists.
    SaveFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
}

void TFrmInputBoxDigit::showEvent(QShowEvent* e)
{
    // A show event can come more than once; the stored position is applied on the first, so a
    // later one doesn't move the window back.
    if (!m_placed) {
        m_placed = true;
        LoadFormPos(this, QString::fromLatin1(kRegRoot) + objectName());
    }
    QDialog::showEvent(e);
}

// Printable keys never reach the editor itself: they go to press or are refused with a beep, so
// the display and the calculator's pending operation stay in step.
bool TFrmInputBoxDigit::eventFilter(QObject* o, QEvent* e)
{
    // Keys typed into the display drive the calculator.
    if (o == RxCalcEdit1 && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            // These keys keep their usual work: moving the cursor or the focus, Enter for the
            // default OK button, Escape to cancel. "=" is the key that calculates without closing.
            return QDialog::eventFilter(o, e);
        case Qt::Key_Backspace:
            dxCalculator->press(QStringLiteral("<"));
            return true;
        case Qt::Key_Delete:
            dxCalculator->press(QStringLiteral("C"));
            return true;
        default:
            break;
        }
        const QString t = k->text();
        if (t.size() == 1 && t[0].isPrint()) {
            if (QStringLiteral("0123456789.,+-*/=").contains(t[0]))
                dxCalculator->press(t);
            else
                QApplication::beep();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFrmInputBoxDigit::btnOkClick()
{
    // Finishes a pending operation before the check, so 2 + 3 followed by OK returns 5, while 2 +
    // followed by OK returns 2.
    dxCalculator->press(QStringLiteral("="));
    if (RxCalcEdit1->text().trimmed().isEmpty()) {
        DialogService::error(kNoData, QStringLiteral("Не введено число"), this);
        RxCalcEdit1->setFocus();
        return;
    }
    accept();
}

bool InputNumber(QWidget* owner, const QString& caption, const QString& prompt, QVariant& value)
{
    TFrmInputBoxDigit dlg(ownerOr(owner));
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!prompt.isEmpty())
        dlg.Label1->setText(prompt);
    if (!isNullish(value)) {
        bool ok = false;
        // Text goes through readNumber to accept a comma and spaces; a Decimal is converted by its
        // own method, other kinds by QVariant. A null value or unreadable text leaves the display
        // empty.
        const double v = value.typeId() == QMetaType::QString ? readNumber(value.toString(), &ok)
            : valueKind(value) == ValueKind::Decimal          ? (ok = true, value.value<Decimal>().toDouble())
                                                              : (ok = true, value.toDouble());
        if (ok)
            dlg.dxCalculator->setValue(v);
    }
    dlg.RxCalcEdit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    double v = dlg.RxCalcEdit1->number().value_or(0);
    // A value with at most two decimals normally passes unchanged. Binary noise may send one
    // through rounding without harm: 0.29 * 100 is slightly below 29, and rounding gives 0.29
    // again. The result is a double whatever type came in.
    if (v * 100 != std::trunc(v * 100))
        v = RoundHundredths(v);
    value = v;
    return true;
}

// --- TFrmInputBoxStr -------------------------------------------------------------------

TFrmInputBoxStr::TFrmInputBoxStr(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmInputBoxStr"));
    Label1 = new QLabel(this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    makeButtons(this, btnOk, btnCancel, [this] { btnOkClick(); });
}

void TFrmInputBoxStr::btnOkClick()
{
    // Refuses an empty text only; blanks are accepted here, unlike in refuseBlankOrEmpty.
    if (Edit1->text().isEmpty()) {
        DialogService::error(kNoData, QStringLiteral("Не введено значение"), this);
        Edit1->setFocus();
        return;
    }
    accept();
}

bool InputString(
    QWidget* owner, const QString& caption, const QString& prompt, QVariant& value, int maxLength, QChar passwordChar)
{
    TFrmInputBoxStr dlg(ownerOr(owner));
    // -1 means no limit, and other negative lengths become 0. The limit is set before the start
    // text, which is therefore cut to it.
    dlg.Edit1->setMaxLength(maxLength == -1 ? std::numeric_limits<int>::max() : std::max(0, maxLength));
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!prompt.isEmpty())
        dlg.Label1->setText(prompt);
    // Placed after the prompt is set, because the label's width decides where the editor starts.
    placeRow(&dlg, dlg.Label1, dlg.Edit1, dlg.btnOk);
    if (!isNullish(value))
        dlg.Edit1->setText(value.toString());
    // The character only switches password mode on; the mask shown is the style's own.
    if (!passwordChar.isNull())
        dlg.Edit1->setEchoMode(QLineEdit::Password);
    dlg.Edit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    value = dlg.Edit1->text();
    return true;
}

// --- TFrmInputBoxAP -----------------------------------------------------------------------

TFrmInputBoxAP::TFrmInputBoxAP(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmInputBoxAP"));
    Label1 = new QLabel(QStringLiteral("Параметр"), this);
    Label2 = new QLabel(QStringLiteral("Значение"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    RxCalcEdit2 = new TCalcEdit(this);
    RxCalcEdit2->setObjectName(QStringLiteral("RxCalcEdit2"));
    makeButtons(this, btnOk, btnCancel, [this] { btnOkClick(); });
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(RxCalcEdit2, 1, 1);
    grid->addWidget(btnOk->parentWidget(), 2, 0, 1, 2);
}

void TFrmInputBoxAP::btnOkClick()
{
    // Only the name is required. A value left empty is returned as 0 by InputParamValue.
    if (refuseBlankOrEmpty(this, Edit1, Edit1->text()))
        return;
    accept();
}

bool InputParamValue(const QString& caption, QString& name, double& value)
{
    TFrmInputBoxAP dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.Edit1->setText(name);
    dlg.RxCalcEdit2->setNumber(value);
    dlg.Edit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    name = dlg.Edit1->text();
    value = dlg.RxCalcEdit2->number().value_or(0);
    return true;
}

// --- TfrmInputBoxDate ------------------------------------------------------------------------

namespace {
// Stands for "no date" inside the edit, which can't be empty by itself. It must stay equal to the
// edit's minimum, because Qt shows the special text there; this one day can't be entered as a real
// date.
const QDate kNoDate(100, 1, 1);

// A date edit whose erased text stands for no date (its empty minimum).
class ClearableDateEdit : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

protected:
    // Qt calls this for text that isn't acceptable as it stands. Turning erased text into the
    // special text makes the edit read it as its minimum, so hasDate gives false instead of the
    // old date coming back.
    void fixup(QString& input) const override
    {
        if (input.trimmed().isEmpty() && !specialValueText().isEmpty())
            input = specialValueText();
        else
            QDateEdit::fixup(input);
    }
};
} // namespace

TfrmInputBoxDate::TfrmInputBoxDate(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmInputBoxDate"));
    setWindowTitle(QStringLiteral("Введите дату"));
    Label1 = new QLabel(QStringLiteral("Дата"), this);
    DateEdit1 = new ClearableDateEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    DateEdit1->setCalendarPopup(true);
    // A date edit's default minimum lies in 1752, later than kNoDate, so the minimum has to be
    // lowered before that date can be set.
    DateEdit1->setMinimumDate(kNoDate);
    // A blank and not an empty string: Qt treats an empty special text as none, and the minimum
    // would then show as a date.
    DateEdit1->setSpecialValueText(QStringLiteral(" "));
    DateEdit1->setDate(kNoDate);
    makeButtons(this, btnOk, btnCancel, [this] { btnOkClick(); });
}

bool TfrmInputBoxDate::hasDate() const
{
    return DateEdit1->date() != kNoDate;
}

// No value and an invalid date are both shown as the empty minimum.
void TfrmInputBoxDate::setDate(const std::optional<QDate>& d)
{
    DateEdit1->setDate(d && d->isValid() ? *d : kNoDate);
}

// Gives an invalid QDate for the empty state, so kNoDate doesn't get out to callers.
QDate TfrmInputBoxDate::date() const
{
    return hasDate() ? DateEdit1->date() : QDate();
}

void TfrmInputBoxDate::btnOkClick()
{
    DateEdit1->interpretText(); // the text as typed, an erased one included
    if (!hasDate()) {
        DialogService::error(kNoData, QStringLiteral("Не введена дата"), this);
        DateEdit1->setFocus();
        return;
    }
    accept();
}

bool InputDate(QWidget* owner, const QString& caption, const QString& prompt, QVariant& value)
{
    // Null values and real dates skip the parsing; any other kind is read through its text.
    if (!isNullish(value) && valueKind(value) != ValueKind::Date && valueKind(value) != ValueKind::DateTime) {
        const QString text = value.toString().trimmed();
        QDate d;
        // The second format takes days and months without a leading zero, such as 1.2.2024. Both
        // need a four-digit year, so 01.02.24 is refused.
        for (const char* f : {"dd.MM.yyyy", "d.M.yyyy"}) {
            d = QDate::fromString(text, QString::fromLatin1(f));
            if (d.isValid())
                break;
        }
        if (!d.isValid())
            throw UserError(QStringLiteral("\"%1\" не является правильной датой").arg(value.toString()));
        value = d;
    }
    TfrmInputBoxDate dlg(ownerOr(owner));
    if (!caption.isEmpty())
        dlg.setWindowTitle(caption);
    if (!prompt.isEmpty())
        dlg.Label1->setText(prompt);
    placeRow(&dlg, dlg.Label1, dlg.DateEdit1, dlg.btnOk);
    // The kind is asked again because a text has become a date above. A date with time is cut to
    // its day, and after OK the value holds a plain date.
    if (valueKind(value) == ValueKind::Date)
        dlg.setDate(value.toDate());
    else if (valueKind(value) == ValueKind::DateTime)
        dlg.setDate(value.toDateTime().date());
    dlg.DateEdit1->setFocus();
    if (ExecModal(dlg) != QDialog::Accepted)
        return false;
    value = dlg.date();
    return true;
}

} // namespace qrt::client
