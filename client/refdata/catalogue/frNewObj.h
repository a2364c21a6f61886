#pragma once

// The list of a business's objects not yet reviewed: cards, marks, approval
// of the marked objects, deletion and relinking.

#include "ListFrame.h"
#include "ObjKind.h"

#include <QSet>

class QLineEdit;
class QWidget;

namespace qrt::client {

class TfNewObj : public TListFrame {
    Q_OBJECT

public:
    // Review kinds (ObjID of the list).
    enum Kind { CntrAgent = 1, Account = 2, Warehouse = 4, Repr = 5, Manufact = 6, Goods = 8, WareCtg = 12 };

    explicit TfNewObj(QWidget* parent = nullptr);

    // Reads the grid layout and puts the remembered business into the selector.
    void restoreState(const QString& ownerName);

    // The picker kind that relinks objects of a review kind; 0 for none.
    static int relinkKind(int objKind);
    // The object kind whose card edits a review kind; None for none.
    static ObjKind cardKind(int objKind);

    bool isMarked() const;
    void setMarked(bool on);
    void setAllMarked(bool on);
    int markedCount() const { return int(m_marked.size()); }

    void refresh();
    void saveMarked();
    void relinkCurrent();
    void deleteCurrent();
    void editCurrent();
    void setNameFilter(const QString& text);

    QLineEdit* FilterEdit = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* aReLink = nullptr;
    QAction* aSelOne = nullptr;
    QAction* aUnSelOne = nullptr;
    QAction* aSelAll = nullptr;
    QAction* aUnSelAll = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aSave = nullptr;
    QAction* aExit = nullptr;

protected:
    void businessChosen(const QVariant& business) override;

private:
    using RowKey = std::pair<int, int>;
    RowKey currentKey() const;
    void reopenOn(const RowKey& key);
    void toggleCurrent();
    void dropCurrentRow();

    QSet<RowKey> m_marked;
};

} // namespace qrt::client
