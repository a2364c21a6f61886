#pragma once

// The rules of the yearly budget tree ("dsBJTree2"): the months asked for,
// which columns a load shows, which rows it drops, the days of a band and the
// key of the settings of a budget.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

#include <array>
#include <utility>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QToolBar;
class QTreeView;

namespace qrt::client {

// The check marks of the menu "Настройки".
struct BJYearSettings {
    bool nullRow = false; // "Скрывать пустые строки"
    bool nullCol = true; // "Скрыть пустые колонки"
    bool showPlan = true;
    bool showCorrect = true;
    bool showPlanTotal = true;
    bool showSPay = true;
    bool showPRC = true;
    bool showDelta = true;
    bool showTRez = true;
    bool nonShowFuture = false; // "Не показывать будущее"
    std::array<bool, 4> showQ{true, true, true, true};
    bool showYear = true;
    std::array<bool, 12> month{true, true, true, true, true, true, true, true, true, true, true, true};
};

// "@M1".."@M12": a month checked and, with the future hidden, not after the
// current month.
std::array<bool, 12> BJYearMonthsAsked(const BJYearSettings& s, int currentMonth);

// Whether the column on a period field is shown after a load that brought the
// service row: a column of a month band (monthBand 1-12) by its month alone,
// another by its value in the service row (0 hides it when empty columns are
// hidden); then the quarter, year and figure marks hide it.
bool BJYearColumnShown(
    const QString& field, int monthBand, const BJYearSettings& s, const QVariant& service, int currentMonth);

// An ordinary row (OrderNum 0-1000) whose year figures are all 0 or empty.
bool BJYearRowEmpty(int orderNum, const QVariant& planTotalYear, const QVariant& sPayYear, const QVariant& tRezYear,
    const QVariant& deltaYear);

// The days of a band (0 the name band, 1-17 the months, quarters and the year
// in their order) of the year: a month, a quarter, or the whole year for the
// name band and for "весь год".
std::pair<QDate, QDate> BJYearBandPeriod(int band, int year);

// The suffix of the settings key of the budget shown: "BJ_<budget>" when its
// key holds "HasSett", "" for a budget without, "BSN_<business>" without a
// budget in a business, "" otherwise.
QString BJYearSettingsSuffix(int budget, int business, bool hasSett);

class TBandedHeader;
class TKeyParentModel;

// One yearly budget as a tree with a band of plan, correction, total plan,
// payments, percentage and deviation for each month, quarter and the year.
// The settings act on the next load; the rows are read once per load.
class TfBJTree_v2 : public QWidget {
    Q_OBJECT

public:
    explicit TfBJTree_v2(QWidget* parent = nullptr);
    ~TfBJTree_v2() override;

    // Opens the budget of the business for the year (captions and days only)
    // and selects the row of the position (-1 none, above 0 a section, else
    // the item -position).
    void OpenBudget(int year, int position, int budget, int business);
    // Re-reads the rows keeping the current row.
    void Refresh();
    // The band of the focused column (0 the name band, 1-17) and its days.
    int focusedBand() const;
    std::pair<QDate, QDate> BandPeriod() const { return BJYearBandPeriod(focusedBand(), m_year); }
    QVariant currentValue(const QString& field) const;
    TKeyParentModel* model() const { return m_model; }
    // The field bound to a column.
    QString fieldOf(int column) const;

    BJYearSettings settings;
    QTreeView* tree = nullptr;
    TBandedHeader* header = nullptr;
    QToolBar* toolBar = nullptr;
    QDateEdit* deDate = nullptr;
    QCheckBox* cbDate = nullptr;
    QLineEdit* edOper = nullptr;
    QMenu* pmSettings = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aEdit = nullptr;
    QAction* aAddItem = nullptr;
    QAction* aDel = nullptr;
    QAction* aDetail = nullptr;

private:
    void loadRows();
    void applyColumns(const QVariantList& service);
    void storeSettings();
    void loadSettings(const QString& suffix);
    void syncMenu();
    QVariant dateParam() const;
    void editRow();
    void addItem();
    void deleteRow();
    void openDetail();
    void locate(int item, int section);

    TKeyParentModel* m_model = nullptr;
    QStringList m_fields; // by column
    QVector<bool> m_hidden; // by column, as the last load with the service row left it
    int m_year = -1;
    int m_budget = -1;
    int m_business = -1;
    bool m_r102 = false;
    bool m_r103 = false;
    bool m_r104 = false;
};

} // namespace qrt::client
