#pragma once

// Small modal dialogs that ask the user for one value: a text or number,
// a number on a keypad calculator, a text or password, a parameter name with
// a number, and a date.

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <optional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QPushButton;

namespace qrt::client {

// An edit for numbers that accepts a point or a comma as the decimal separator.
class TCalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCalcEdit(QWidget* parent = nullptr);
    // The number shown; nullopt when the text is empty or unreadable.
    std::optional<double> number() const;
    void setNumber(double v);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A keypad calculator bound to a display: digits, point, + - * /, =, C,
// backspace and change of sign. Every result is rounded to hundredths.
class TKeypadCalculator : public QWidget {
    Q_OBJECT
public:
    explicit TKeypadCalculator(TCalcEdit* display, QWidget* parent = nullptr);
    // Feeds one key: "0".."9", ".", ",", "+", "-", "*", "/", "=", "C", "<", "±".
    void press(const QString& key);
    void setValue(double v);
    TCalcEdit* display() const { return m_display; }

private:
    void applyPending();
    TCalcEdit* m_display;
    std::optional<double> m_acc;
    QChar m_op;
    bool m_fresh = true; // the next digit starts a new number
};

// Rounded to hundredths, half away from zero, on the decimal value.
double RoundHundredths(double v);

class TFrmInputBox : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputBox(QWidget* owner = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    TCalcEdit* RxCalcEdit1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QString allowed; // characters Edit1 accepts; empty: any
    bool numeric = false;
    // The prompt moved the editor: editor 10 px right of the label, window 10 px past the editor.
    void placeEditor();
public slots:
    void btnOkClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TFrmInputBoxDigit : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputBoxDigit(QWidget* owner = nullptr);
    ~TFrmInputBoxDigit() override;
    QLabel* Label1;
    TCalcEdit* RxCalcEdit1;
    TKeypadCalculator* dxCalculator;
    QPushButton* btnOk;
    QPushButton* btnCancel;
public slots:
    virtual void btnOkClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool m_placed = false;
};

class TFrmInputBoxStr : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputBoxStr(QWidget* owner = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
public slots:
    virtual void btnOkClick();
};

class TFrmInputBoxAP : public QDialog {
    Q_OBJECT
public:
    explicit TFrmInputBoxAP(QWidget* owner = nullptr);
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* Edit1;
    TCalcEdit* RxCalcEdit2;
    QPushButton* btnOk;
    QPushButton* btnCancel;
public slots:
    void btnOkClick();
};

class TfrmInputBoxDate : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputBoxDate(QWidget* owner = nullptr);
    QLabel* Label1;
    QDateEdit* DateEdit1;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    // No date chosen: the edit shows its empty minimum.
    bool hasDate() const;
    void setDate(const std::optional<QDate>& d);
    QDate date() const;
public slots:
    void btnOkClick();
};

// Each returns true on OK with the value; on cancel the value stays as it was.
bool InputValue(const QString& caption, const QString& prompt, QString& value, const QString& allowedChars,
    bool numeric, QWidget* owner = nullptr);
bool InputNumber(QWidget* owner, const QString& caption, const QString& prompt, QVariant& value);
bool InputString(QWidget* owner, const QString& caption, const QString& prompt, QVariant& value, int maxLength = -1,
    QChar passwordChar = QChar());
bool InputParamValue(const QString& caption, QString& name, double& value);
// A text value is first read as a date (dd.MM.yyyy) and replaced by it;
// an unreadable text raises UserError before the dialog opens.
bool InputDate(QWidget* owner, const QString& caption, const QString& prompt, QVariant& value);

} // namespace qrt::client
