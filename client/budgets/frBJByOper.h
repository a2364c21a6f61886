#pragma once

// The budget rows of an operation: one row per budget the server names for
// it, where the user ties the operation to an item ("Статья", chosen in the
// budget's tree) or keeps it out of the budget ("Не выводить в бюджет"); the
// rows are applied by the operation's save inside its transaction.

#include "BudgetLinks.h"
#include "ClientDataSet.h"

#include <functional>

namespace qrt::client {

class DataGrid;

class TfBJByOper : public TBudgetLinksFrame {
    Q_OBJECT

public:
    // Chooses an item of a budget: position in and out (Null after
    // "Отцепить"), the chosen name; false when cancelled.
    using ItemChooser = std::function<bool(QVariant& position, QString& name, int budget, int business)>;

    explicit TfBJByOper(QWidget* parent = nullptr);
    ~TfBJByOper() override;

    void OpenBJByOper(int id_Oper, int id_business, int id_Oper_OLD) override;
    bool ApplyBJByOper(int id_Oper) override;
    QString LastApplyError() const override { return m_applyError; }
    int GetBJChangeCount() override;
    void SetAllBJNotUse() override;
    void DuplicateRows() override;
    void SetReadOnly(bool readOnly) override;

    // The ellipsis of "Статья" on the current row: the item selector on the
    // row's budget; on a choice the item, its name and NotUse false.
    void ChooseItem();
    // The selector the frame opens (the budget tree selector by default).
    void setItemChooser(ItemChooser chooser) { m_chooser = std::move(chooser); }

    ClientDataSet cdsBJ;
    DataGrid* grid = nullptr;

private:
    QString layoutKey() const;

    int m_oper = -1;
    int m_business = -1;
    bool m_readOnly = false;
    QString m_applyError;
    QString m_layoutKey;
    ItemChooser m_chooser;
};

} // namespace qrt::client
