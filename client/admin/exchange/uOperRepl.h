#pragma once

// The two dialogs that move operations to another day: "Перенос операций"
// moves the journal's chosen operations in one server transaction,
// "Закрытие периода" closes a business's period before a day, moving its
// unapproved operations onto that day (OP_BlockIt).

#include <QDate>
#include <QDialog>
#include <QList>

class QDateEdit;
class QLabel;
class QPushButton;

namespace qrt::client {

// The common face: a text, a date field, "Перенести операции" and "Отмена".
class TOperDateDialog : public QDialog {
    Q_OBJECT

public:
    TOperDateDialog(QWidget* owner, const QString& caption, const QString& text);

    // The chosen day; invalid while the field is empty.
    QDate date() const;
    void setDate(const QDate& date);

    QLabel* lbText = nullptr;
    QDateEdit* edDate = nullptr;
    QPushButton* btMove = nullptr;
    QPushButton* btCancel = nullptr;

protected:
    virtual void moveClick() = 0;
    // The box "Не введена дата" and a silent abort while the field is empty.
    QDate requireDate();
};

class TOperRepl : public TOperDateDialog {
    Q_OBJECT

public:
    TOperRepl(QWidget* owner, QList<int> operIds);

protected:
    void moveClick() override;

private:
    QList<int> m_ids;
};

class TOperBlockIt : public TOperDateDialog {
    Q_OBJECT

public:
    TOperBlockIt(QWidget* owner, int business);

    // A period was closed while the dialog was open.
    bool closed() const { return m_closed; }

protected:
    void moveClick() override;

private:
    int m_business;
    bool m_closed = false;
};

// Moves the operations (the journal's current one first) to a chosen day;
// true when they were moved.
bool ShowOperRepl(QWidget* owner, int business, const QList<int>& operIds);
// Closes a period of the business; true when one was closed.
bool ShowOperBlockIT(QWidget* owner, int business);

} // namespace qrt::client
