#pragma once

// The cost reports of a business's year month by month (report numbers 100,
// 200, 300, 400: cash, non-cash and total columns a month), and what they
// share with the comparison of monthly results: the business and year, the
// grid of groups and items, "Перечитать", "Детализация" of a cell and the
// export.

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "ReportWindow.h"

class QComboBox;

namespace qrt::client {

class DataGrid;
class TfBsnSelector;

// The years of a report's year list: first .. current, ascending; none
// when the current year is before the first.
QList<int> ReportYears(int first, int current);
// Fills the list with the years up to today's; chooses the item at index
// chosen (-1: the last, the current year).
void FillYearCombo(QComboBox* box, int first, int chosen = -1);
// The chosen year; 0 when none is chosen.
int ChosenYear(const QComboBox* box);

// "Январь" .. "Декабрь" for 1..12.
QString ReportMonthName(int month);

// The month of a cost report's column counted from 1 for "Название":
// int((column - 1) / 3 + 0.8): 0 the name, 1..12 the three columns of a
// month, 13 the average, 14 the year.
int LossMonthOfColumn(int column);
// A cost report column's title with the first "|Нал", "|Безнал" and
// "|Всего" removed: the month's name alone.
QString LossMonthTitle(QString title);

// A report window over a business's year: the business, "Год", the grid.
class TRepYearWindow : public TReportWindow {
    Q_OBJECT

public:
    TRepYearWindow(const QString& className, const QString& caption, const QString& provider);

    void LoadData(const TParamBlnc&) override { Reload(); }
    void TakeFilter(TParamBlnc&) override { }
    // Reads the rows for the business and year ("Перечитать").
    virtual void Reload() = 0;
    // Opens the operations of the current row's focused cell.
    void ShowDetail();
    int selectedYear() const;

    TfBsnSelector* fBsnSelector1 = nullptr;
    QComboBox* cbYear = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnDetail = nullptr;
    QPushButton* btnExcel = nullptr;
    QAction* aDetail = nullptr;
    QAction* aExcel = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    ClientDataSet cdsRep;

protected:
    // The report number a detail sends.
    virtual int detailRepNum() const = 0;
    // The month of a grid column (0-based) and the month's part of its title.
    virtual int monthOfColumn(int column) const = 0;
    virtual QString monthTitle(const QString& title) const = 0;
    // The row of controls above the grid, for the window's own buttons.
    QHBoxLayout* topRow() const { return m_top; }
    // Sets the grid's columns and restores its layout from the key.
    void setupGrid(const QList<GridColumn>& columns, const QString& layoutKey);
    // Opens the rows when a year is chosen and the business is not negative;
    // the parameters are set by the caller after the data set is closed.
    void openRows(const std::function<void(const QVariant& business)>& setParams);
    // The selector's business; Null when none.
    QVariant business() const;

private:
    void updateActions();
    void exportGrid();

    QHBoxLayout* m_top = nullptr;
    QString m_layoutKey;
};

class TRepLoss : public TRepYearWindow {
    Q_OBJECT

public:
    explicit TRepLoss(int repNum);
    ~TRepLoss() override;

    void Reload() override;
    // "Не вошли в отчеты": the costs of the year in no report.
    void ShowNotInReports();
    int repNum() const { return m_repNum; }

    QPushButton* Button2 = nullptr;

protected:
    int detailRepNum() const override { return m_repNum; }
    int monthOfColumn(int column) const override { return LossMonthOfColumn(column + 1); }
    QString monthTitle(const QString& title) const override { return LossMonthTitle(title); }

private:
    int m_repNum;
};

// Opens the cost report of the number (100, 200, 300, 400).
void ShowRepLoss(int repNum);

} // namespace qrt::client
