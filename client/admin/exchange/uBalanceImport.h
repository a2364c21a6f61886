#pragma once

// The design both opening-balance windows share: a business, an .xlsx file,
// "Прочитать из файла" (the workbook into the grid, names resolved to ids of
// the business: reading already finds or creates the objects the rows name)
// and "Загрузить в базу" (each row written by the server, marked "Ok" or
// "ОШИБКА"; no enclosing transaction).

#include "ClientDataSet.h"

#include <QWidget>

class QPushButton;

namespace qrt::client {

class DataGrid;
class TImportFileEdit;
class TfBsnSelector;
class XlsxWorkbook;

// A column of the rows: read from the workbook under its grid title, or not.
struct BalanceColumn {
    QString field;
    QString title;
    FieldDef def;
    bool fromBook = false;
    bool shown = true;
};

class TBalanceImport : public QWidget {
    Q_OBJECT

public:
    TBalanceImport(const QString& caption, QList<BalanceColumn> columns, QWidget* parent = nullptr);

    // "Прочитать из файла" and "Загрузить в базу".
    void readClick();
    void loadClick();
    // The workbook's rows from the second on, resolved; the header is matched
    // anew on every reading.
    void readBook(const XlsxWorkbook& book);

    // Workbook column of a field (0: its title was not found, -1: never read).
    int bookColumn(const QString& field) const;

    ClientDataSet* rows() { return &m_rows; }
    TfBsnSelector* fBsnSelector = nullptr;
    TImportFileEdit* edFile = nullptr;
    QPushButton* btRead = nullptr;
    QPushButton* btLoad = nullptr;
    DataGrid* grid = nullptr;

protected:
    static constexpr int kLastBookRow = 5000;
    static constexpr int kHeaderColumns = 10;

    int business() const;
    // The reading stops at this row (it is not kept).
    virtual bool isLastRow() const = 0;
    // Fills the ids of the current row; throws UserError for a name the
    // server neither found nor created.
    virtual void resolveRow(int rowNo) = 0;
    // Writes the current row; the server's answer.
    virtual int writeRow() = 0;
    // An id the server answered for a name of a row; -1 stops the reading.
    static int resolved(const QVariant& answer, int rowNo, const QString& what);

    ClientDataSet m_rows;

private:
    void matchHeader(const XlsxWorkbook& book);

    QList<BalanceColumn> m_columns;
    QHash<QString, int> m_bookColumns;
};

} // namespace qrt::client
