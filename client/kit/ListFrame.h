#pragma once

// The base of every list window: a tool bar with the window's actions, an
// optional business selector, the filter strip, and a read-only grid over
// the frame's own data set, with the actions in the grid's pop-up menu, a
// double click that runs the default action, re-reading that keeps the
// current record, and the grid layout and chosen business kept in the
// settings store. A list window declares its provider, its columns and its
// actions; the rest is here.

#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "Numerals.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAction;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QVBoxLayout;

namespace qrt::client {

class DataGrid;
class TEhGridFilter;
class TfBsnSelector;

// A column of a list: its field, title, width and display format (the
// field's own when empty).
GridColumn ListColumn(const QString& field, const QString& title, int width = 100, const QString& format = {});

// Whether a list frame shows the filter strip "Фильтр" in its top bar.
enum class FilterStrip { Shown, LeftOut };

class TListFrame : public QWidget {
    Q_OBJECT

public:
    explicit TListFrame(QWidget* parent = nullptr, FilterStrip strip = FilterStrip::Shown);
    ~TListFrame() override;

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }
    // The filter strip; nullptr when the frame leaves it out.
    TEhGridFilter* gridFilter() const { return m_filter; }
    TfBsnSelector* bsnSelector() const { return m_bsn; }
    QToolBar* toolBar() const { return m_toolBar; }
    QMenu* popupMenu() const { return m_popup; }
    QString keyField() const { return m_keyField; }

    // The business of the selector: its id when one is chosen (above 0), else -1.
    int selectedBusiness() const;
    // The business the list shows: the selector's, else the remembered one.
    QVariant listBusiness() const { return m_business; }

    void setToolBarVisible(bool on);
    // Re-reads the list and stands on the record with this key (the current
    // record's when null), else on the same record number.
    void refreshKeepPos(const QVariant& id = QVariant());
    // Opens the list when it is closed and stands on the record with this key.
    void openOn(const QVariant& id);
    // Enables each action by its rule.
    void updateActions();

    // The settings key: the root, the host window's name and the frame's
    // class name; empty before the state was loaded.
    QString settingsKey() const { return m_key; }
    // Reads the grid layout and the remembered business under the host
    // window's name; they are written back when the frame is destroyed.
    void loadState(const QString& hostName);
    // The same under a whole key given by the frame, for a window that keeps
    // the keys it had before it was a list frame; the host's name is then
    // not used.
    void loadStateUnder(const QString& key);
    // Puts the remembered business into the selector.
    void chooseRememberedBusiness();

    // The field of the current record; Null while the list is closed or empty.
    QVariant currentValue(QStringView field) const;

    // The edit of the name filter (nullptr without one).
    QLineEdit* nameFilterEdit() const { return m_nameEdit; }

protected:
    // --- what a list window declares --------------------------------------
    // The provider of the application server and the key field of a record.
    void setProvider(const QString& provider, const QString& keyField);
    void setColumns(const QList<GridColumn>& columns);
    // An action of the tool bar and the pop-up menu; enabled by its rule
    // (always without one). The first action marked as default also runs on
    // a double click or Enter on a row.
    QAction* addListAction(const QString& name, const QString& caption, std::function<void()> run,
        std::function<bool()> enabled = {}, bool isDefault = false);
    // The business selector "Бизнес:" at the left of the tool bar, listing
    // the businesses that grant the right (all when null).
    void addBusinessSelector(const QVariant& right = QVariant());
    // The panel "Наименование:" (or another label) above the grid: a row
    // passes while the trimmed text occurs in the field, without letter case.
    void addNameFilter(const QString& field, const QString& label = QStringLiteral("Наименование:"));
    // The same over several fields: a row passes while the text occurs in any of them.
    void addNameFilter(const QStringList& fields, const QString& label);
    // Applies the name filter's text to the data set.
    void applyNameFilter();
    // Asks to delete (questionMany with the number of marked rows, questionOne
    // when none is marked), calls the member with the key of each marked row
    // or of the current one, and re-reads; a refusal after several rows went
    // adds how many were deleted before it.
    void deleteRows(const QString& member, const QString& questionOne, const NumeralTexts& questionMany);

    // --- state ------------------------------------------------------------
    // Chooses the business of the list: -1 takes the remembered business,
    // a business chosen in the selector replaces either. Sets "@id_Bsn" when the provider has it.
    void setListBusiness(const QVariant& business);
    // After the user chose a business in the selector: re-reads the list
    // keeping the position.
    virtual void businessChosen(const QVariant& business);
    // A panel at the left of the whole list (a group tree), beside a splitter.
    QSplitter* setSidePanel(QWidget* panel);
    // A widget of the top bar after the tool bar (a filter line).
    void addTopWidget(QWidget* widget);
    // Moves the list (the top bar, the name filter and the grid) into a
    // widget of its own and returns it, for a frame that places the list
    // among panes of its own; the frame's layout is then empty.
    QWidget* detachList();

private:
    void saveState();
    void runDefaultAction();

    ClientDataSet m_cds;
    QString m_keyField;
    QString m_key;
    QVariant m_business = -1;
    QVariant m_remembered;
    QVBoxLayout* m_listLayout = nullptr;
    QWidget* m_list = nullptr;
    QHBoxLayout* m_top = nullptr;
    QHBoxLayout* m_namePanel = nullptr;
    QToolBar* m_toolBar = nullptr;
    TfBsnSelector* m_bsn = nullptr;
    TEhGridFilter* m_filter = nullptr;
    DataGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    QAction* m_default = nullptr;
    QList<std::pair<QAction*, std::function<bool()>>> m_rules;
    QLineEdit* m_nameEdit = nullptr;
    QStringList m_nameFields;
};

} // namespace qrt::client
