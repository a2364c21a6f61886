#pragma once

// The control lists: one window class over a table of definitions, each the
// journal of a business and period narrowed to operations of one sort
// (deleted, corrections, empty, approved, not approved, costs, rate
// differences through "dsArcOld"; negative profit, approved late and internal
// through a provider of their own), with the user list by creator or object.

#include "ClientDataSet.h"
#include "uRptForm.h"

#include <QList>
#include <QString>

#include <functional>

namespace qrt::client {

struct TParamBlnc;

enum class ControlList { Del, Corr, Empty, HasViza, NotHasViza, Minus, Zatrata, Rate, Foget, Self };

struct ControlListDef {
    ControlList list;
    const char* className; // "TOperList_Corr": the key of the frame's layout
    const char* componentName; // the key of the kept business
    const char* actionName; // the main window's action
    const char* caption;
    // The journal's filter record narrowed to the list; empty for a list with
    // its own provider.
    std::function<void(TParamBlnc&)> narrow;
    const char* ownProvider; // nullptr: the frame's "dsArcOld"
    bool approvedOnly; // own provider: "@HasViza" true
    const char* keyField;
    const char* nameField;
    bool showAllAfterList; // after the user list is built, it stands on "Все операции"
    bool objectList; // the user list's first column reads "Объект"
};

// The lists in the order of the reports menu.
const QList<ControlListDef>& ControlListDefs();
const ControlListDef& ControlListDefOf(ControlList list);

class TOperList : public TRptForm {
    Q_OBJECT

public:
    explicit TOperList(const ControlListDef& def);

    void RefreshData() override;
    // No business chosen: the empty user list and journal, nothing read.
    void ShowEmpty();

    const ControlListDef& definition() const { return m_def; }
    // The list's own data set ("dsMinus", "dsFoget", "dsSelf"); inactive otherwise.
    ClientDataSet cdsMinus;

private:
    // The list's filter into the journal frame's data set, or the own data
    // set's parameters; the period is the frame's.
    void setJournalParams();
    void setOwnParams();

    const ControlListDef& m_def;
};

} // namespace qrt::client
