#pragma once

// The posting rule editor's frame: the rule's name and a grid of its header
// fields and conditions (kind, direction, places, counterparty, goods,
// nature, distributions, texts, the two sum conditions with their
// currencies and the business's additional parameters), each row edited in
// place; loads and saves the rule.

#include "APGrid.h"
#include "APRule.h"
#include "ClientDataSet.h"

#include <QWidget>

class QLineEdit;

namespace qrt::client {

class TfAPCond : public QWidget {
    Q_OBJECT

public:
    explicit TfAPCond(QWidget* parent = nullptr);

    void LoadRule(int ruleId, int business, bool copy);
    // Writes the rule and all its conditions in one server transaction; on a
    // failure everything stays as before on the server and the error is raised.
    bool SaveRule();
    void RefreshGrid();

    // What a cell takes, as the grid's editors give it.
    void commitCell(int code, int column, const QVariant& value);
    // "..." of the place, counterparty and goods rows.
    void pickObject(int code);
    // "Очистить" of those rows.
    void clearObject(int code);

    int ruleId() const { return m_ruleId; }
    TParamAPOper& rule() { return m_rule; }

    QLineEdit* edName = nullptr;
    TAPGrid* grid = nullptr;

private:
    APCellEditor editorOf(int code, int column) const;
    int kind() const;
    void setObjectNames();

    TParamAPOper m_rule;
    int m_ruleId = -1;
    ClientDataSet m_formal;
    ClientDataSet m_func;
    ClientDataSet m_extData;
    ClientDataSet m_currencies;
    bool m_refreshing = false;
};

} // namespace qrt::client
