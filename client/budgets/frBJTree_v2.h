#pragma once

// One yearly budget as a tree with a band for each month, quarter and the
// year ("dsBJTree2"): the months asked for, which columns a load shows, which
// rows it drops, the days of a band, the settings kept per budget, and the
// commands on its rows.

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
class QModelIndex;
class QToolBar;
class QToolButton;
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

// The section the adding commands put into: the current row when it is an
// ordinary section, else its parent when that is one (-1 none); and the group
// text of their captions: " в группу " and the name of the parent when the
// current row is no such section but has a parent, else of the current row.
struct BJYearTarget {
    int section = -1;
    QString text;
};
struct BJYearRowSection {
    bool exists = false;
    int section = -1; // id_BJ_Tree, -1 when the row is no section
    bool fixed = false;
    QString name;
};
BJYearTarget BJYearTargetOf(const BJYearRowSection& current, const BJYearRowSection& parent);

// The period text of the captions: the band's caption ("год" for the name
// band), then the year when above 0.
QString BJYearPeriodText(int band, int year);

struct BJTreeRow;
struct BJTreeRights;
struct BJMenuEnabling;
// The commands enabled when a menu opens: those of the period tree, with the
// sections and items added into the target section and no marks.
BJMenuEnabling BJYearMenuRules(const BJTreeRow& row, const BJTreeRights& rights, bool hasTarget);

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

    // The month of the focused column, 0 outside the month bands.
    int focusedMonth() const;
    int budget() const { return m_budget; }
    int business() const { return m_business; }
    int year() const { return m_year; }
    // Selects a row as the period tree does (-13: the key not used).
    void LocateRow(int itemKey, int sectionKey);
    // The enabling of a row change and of an opening menu (captions with the
    // group and period texts, the creating items shown on the name column).
    void applyRowRules();
    void applyMenuRules();

    BJYearSettings settings;
    QTreeView* tree = nullptr;
    TBandedHeader* header = nullptr;
    QToolBar* toolBar = nullptr;
    QToolButton* tbCreate = nullptr;
    QDateEdit* deDate = nullptr;
    QCheckBox* cbDate = nullptr;
    QLineEdit* edOper = nullptr;
    QMenu* pmSettings = nullptr;
    QMenu* pmTree = nullptr;
    QMenu* pmCreate = nullptr;
    QAction* aNewBaseIn = nullptr;
    QAction* aNewBaseOut = nullptr;
    QAction* aNewGroup = nullptr;
    QAction* aAddCash = nullptr;
    QAction* aAddItem = nullptr;
    QAction* aAddAcc = nullptr;
    QAction* aAddCA = nullptr;
    QAction* aClear = nullptr;
    QAction* aDel = nullptr;
    QAction* aOpenBranch = nullptr;
    QAction* aCloseBranch = nullptr;
    QAction* aOpenAll = nullptr;
    QAction* aCloseAll = nullptr;
    QAction* aDetail = nullptr;
    QAction* aAccCard = nullptr;
    QAction* aSettlements = nullptr;
    QAction* aExportBranch = nullptr;
    QAction* aEdit = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aExcel = nullptr;
    QAction* aOrder = nullptr;

private:
    QAction* makeAction(const char* name, const char* caption, void (TfBJTree_v2::*run)());
    void buildActions();
    void loadRows();
    void applyColumns(const QVariantList& service);
    void storeSettings();
    void loadSettings(const QString& suffix);
    void syncMenu();
    QVariant dateParam() const;
    QVariant operParam() const;
    QModelIndex currentIndex() const;
    void selectIndex(const QModelIndex& index);
    BJTreeRow currentRow() const;
    BJYearTarget target() const;
    std::pair<QDate, QDate> reportDays() const;

    void newBaseIn();
    void newBaseOut();
    void newGroup();
    void newSection(const QVariant& parent, bool side);
    void editRow();
    void addItem();
    void addAccounts();
    void addCounterparties();
    void addCash();
    void clearGroup();
    void deleteRow();
    void orderRows();
    void exportAll();
    void exportBranch();
    void openBranch();
    void closeBranch();
    void openAll();
    void closeAll();
    void openDetail();
    void accountCard();
    void settlements();
    void reopenOnItem(int item);

    TKeyParentModel* m_model = nullptr;
    QStringList m_fields; // by column
    QVector<bool> m_hidden; // by column, as the last load with the service row left it
    int m_year = -1;
    int m_budget = -1;
    int m_business = -1;
    bool m_r102 = false;
    bool m_r103 = false;
    bool m_r104 = false;
    bool m_locating = false;
};

} // namespace qrt::client
