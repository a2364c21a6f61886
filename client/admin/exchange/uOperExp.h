#pragma once

// "Экспорт операций": the journal's rows (all or the selected ones) in an
// export list, looked at, opened, dropped, and saved as an ".ads" file. The
// grid's columns are kept under "TOperExp", the window's place under
// "\SOFTWARE\QJ\Vxlr2\OperExp".

#include "ClientDataSet.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;

namespace qrt::client {

class DataGrid;

// The picture a cell of the export list shows: the visa state in "OperState"
// (22 approved, 26 refused), the kind in "OperVid" (0 empty, 2 goods, 1 money,
// 3 services, 21 offset, 29 rate difference); -1 none.
int OperExpCellImage(const RecordRef& row, QStringView field);
// Whether the cell marks a participant the operation lacks (framed red).
bool OperExpMissingParticipant(const RecordRef& row, QStringView field);

// Opens an operation of a kind read-only (with its mirror flag) in its editor.
using OperOpener = std::function<void(int kind, int id, bool mirror)>;

class TOperExp : public QWidget {
    Q_OBJECT

public:
    explicit TOperExp(OperOpener openOper = {});
    ~TOperExp() override;

    // Takes the rows of the journal's data set with these numbers (0-based,
    // in the order taken): rate differences and mirror halves are left out;
    // the business is that of the last row taken.
    void fill(ClientDataSet& rows, const QList<int>& taken);
    // "Сохранить": the title rows once, the check of one business, the save
    // dialog and the file; false when nothing was written.
    bool save();
    // The same into the given file without a dialog.
    bool saveTo(const QString& path);

    ClientDataSet* list() { return &m_list; }
    DataGrid* grid() const { return m_grid; }
    int business() const { return m_business; }
    QString statusText() const;

    QAction* aProperty = nullptr;
    QAction* aDelete = nullptr;
    QAction* aSave = nullptr;
    QAction* aExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadBudgetTitles();
    void addTitleRows();
    bool oneBusiness();
    void showOperRows(bool only);
    void deleteRows();
    void openCurrent();
    void updateState();
    QString categoryOf(const QVariant& goods);

    ClientDataSet m_list;
    DataGrid* m_grid = nullptr;
    QLabel* m_status = nullptr;
    OperOpener m_openOper;
    int m_business = -1;
    bool m_titlesAdded = false;
    bool m_placed = false;
    QMap<QString, QString> m_titles; // visible extra parameters: "dig3" -> "Бюджет|Вес"
    QHash<qint64, QString> m_categories;
};

// Creates the window over the journal's rows and shows it; a failure while
// filling frees it and passes the message on.
TOperExp* ShowOperExp(ClientDataSet& rows, const QList<int>& taken, OperOpener openOper);

} // namespace qrt::client
