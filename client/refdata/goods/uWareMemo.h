#pragma once

// The dialog "Список товаров": many goods items created at once in one
// category, one name a line, one unit of measure for all; and
// BulkCreateWares.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qrt::client {

class TWareMemo : public QDialog {
    Q_OBJECT

public:
    TWareMemo(int business, int category, QWidget* owner = nullptr);

    // The memo's lines as the user sees them (blank lines included).
    QStringList memoLines() const;
    int firstId() const { return m_firstId; }
    void ChooseMeasure();
    // The checks, the confirmation and the creation in one server
    // transaction; false keeps the dialog open.
    bool CreateWares();

    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* edMes = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    int run();

private:
    bool checkInput();
    void createLines();

    int m_business;
    int m_category;
    int m_measure = 0;
    int m_firstId = -1;
};

// Demands right 10, shows the dialog; true when the items were created, with
// the first item's id (-1 when every line was skipped).
bool BulkCreateWares(int business, int category, int& firstId);

} // namespace qrt::client
