#pragma once

// The window catalogue: how a window reaches a window of another family or
// of a later subsystem. Each subsystem's set-up function registers its
// windows here (the openers of the main window's actions, the card, picker,
// group tree and catalogue list of an object kind, and the services it
// offers); a window opens another through it, never by including it.

#include "CatalogueList.h"
#include "ObjKind.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QWidget;

namespace qrt::client {

struct TParamBlnc;
class ClientDataSet;
class TBudgetLinksFrame;
class TCurrencyCardFace;
class TGroupTreeFrame;

// The card of an object (id -1: a new one in the business and the group or
// parent category; Null: the card's default): true after a save, with the
// saved id in id.
using CardOpener = std::function<bool(QVariant& id, const QVariant& business, const QVariant& group)>;
// The picker of an object kind on a business, standing on id: true on OK
// with the chosen id and name.
using ObjectPicker = std::function<bool(QWidget* owner, const QVariant& business, QVariant& id, QString& name)>;

// The group tree of a kind as the group picker hosts it: made under a
// parent, then loaded (group to stand on, business, read-only, tool bar,
// "Полный список", "Без группы", and the account tree's excluded group).
struct GroupTreeKind {
    std::function<TGroupTreeFrame*(QWidget* parent)> make;
    std::function<void(TGroupTreeFrame* tree, const QVariant& group, const QVariant& business, bool readOnly,
        bool toolBarVisible, bool showFullList, bool showNoGroup, int extra)>
        load;
};

// The operations journal frame as a window of an earlier subsystem embeds it:
// the frame, the rows it shows (nullptr: its own journal), a re-read of them,
// and its own journal narrowed to the warehouse operations whose parent is an
// operation, over all dates (below 1: closed, so the next parent is read).
struct EmbeddedJournal {
    QWidget* frame = nullptr;
    std::function<void(ClientDataSet* rows)> show;
    std::function<void()> refresh;
    std::function<void(int parentOper)> showChildren;
    // The business its actions work in, and one of its actions by name.
    std::function<void(const QVariant& business)> setBusiness;
    std::function<QAction*(const QString& name)> action;
};

// Which journal a window embeds: a buffer's (no date panel; the buffer, open,
// copy, delete and correction actions shown) or a reservation's operations
// (no tool bars nor date panel), or the read-only journal of a goods
// movement report below its tree: no tool bars nor date panel, the edit
// actions hidden but copy and buffer (and for one warehouse's report
// delete and correction), "Движение по складу" only where the report
// covers several warehouses or counterparties.
enum class EmbeddedJournalUse { Buffer, Children, WarehouseGoods, MovementGoods };

// A budget and its business.
struct BudgetChoice {
    int budget = -1;
    int business = -1;
};

// Services of later subsystems; empty until one registers them, and the
// windows that use them check first.
struct CatalogueServices {
    // The accrual generation window (automatic operations).
    std::function<void(QWidget* owner, int ruleId, int business)> runAccrual;
    // The window "Экспорт операций" over rows of a journal (their numbers, in
    // the order taken), opening an operation read-only through openOper (kind,
    // id, mirror); the window "Импорт операций".
    std::function<void(ClientDataSet& rows, const QList<int>& taken, std::function<void(int, int, bool)> openOper)>
        showOperExp;
    std::function<void()> showOperImp;
    // The operations archive: its business (-1 when closed), its window, and
    // the refresh of one operation after another window changed it.
    std::function<int()> arcBsnId;
    std::function<QWidget*()> arcHandle;
    std::function<void(int operId)> refreshArcOper;
    // The currency card: true after a save, with the saved id in currencyId.
    std::function<bool(QVariant& currencyId, const QVariant& business)> editCurrency;
    // The business card (-1: a new business): true after a save, with the saved id.
    std::function<bool(QVariant& business)> editBusiness;
    // The currency card frame the business card embeds, made under parent.
    std::function<TCurrencyCardFace*(QWidget* parent)> makeCurrencyCard;
    // The measure card of a business (id -1: a new unit): true after a save, with the saved id.
    std::function<bool(QVariant& measureId, int business)> editMeasure;
    // The users list as a pick: true on OK with the user's id and name.
    std::function<bool(QVariant& id, QString& name)> pickUser;
    // A report of the balances subsystem by its opener's name ("ShowMovWH",
    // "ShowAccCard_v2" ...) with its filter and mode.
    std::function<void(const QString& report, const TParamBlnc& filter, int mode)> showReport;
    // The revaluation wizard, the reservation details and the warehouse
    // movement report the goods list opens; its actions wait for them.
    std::function<void(QWidget* owner, const QVariant& warehouse, const QVariant& goods)> showReValWizard;
    std::function<void(const QVariant& goods, const QVariant& warehouse)> showRepRez;
    std::function<void(const TParamBlnc& params, int mode)> showMovWH;
    // The operations journal an editor embeds, made under parent over the
    // editor's rows; operations created from it become children of parentOper.
    // onOperChanged (may be empty) hears of every operation the journal
    // re-read or deleted rows for.
    std::function<QWidget*(
        QWidget* parent, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged)>
        embedOperJournal;
    // The journal frame of a buffer window or of a reservation's operations,
    // made under parent; hostName names its layout keys.
    std::function<EmbeddedJournal(QWidget* parent, const QString& hostName, EmbeddedJournalUse use)> embedJournal;
    // The budget rows frame of an operation, made under parent.
    std::function<TBudgetLinksFrame*(QWidget* parent)> makeBudgetLinks;
    // The budget section and item selector "Выбор группы" on a budget:
    // position in (the row to stand on) and out (the chosen id, Null after
    // "Отцепить"), the chosen name; side Null for both; mode 10 an item, 0 a
    // section. False when cancelled.
    std::function<bool(
        QVariant& position, QString& name, int budget, const QVariant& side, int business, bool offerDetach, int mode)>
        selectBudgetItem;
    // The budget of the current row of the open yearly budgets window (0 when
    // its list is empty) with its business; budget -1 when none is open.
    std::function<BudgetChoice()> currentYearBudget;
    // The generation of proposed operations for a saved operation
    // (automatic operations), owned by the editor window.
    std::function<void(QWidget* owner, int operId)> runOperGeneration;
    // A printed document of an operation by its opener's name
    // ("ShowDocPayIn", "ShowDocInv" ...), owned by the editor window, from
    // the editor's header and, for goods, its lines (nullptr: none); mirror
    // reads the operation's mirror half when the header is read anew.
    std::function<void(
        QWidget* owner, const QString& document, int operId, bool mirror, ClientDataSet* header, ClientDataSet* lines)>
        showOperDocument;
    // The documents window of an operation (business Null) or of a business
    // and a period (operation Null).
    std::function<void(const QVariant& operId, const QVariant& business)> showDocList;
    // The order window of a production order (-1: a new one); copy opens a
    // copy as a new order, batch saves and approves the plan unseen. The
    // owner hears of the saved order (WM_OPERCHANGED).
    std::function<void(QWidget* owner, int projectId, bool copy, bool batch)> showInvMain;
    // The operations behind one site (mode 2..4) of the order with the number.
    std::function<void(const QString& caption, const QString& orderNumber, int business, int mode)> showInvCalcDetail;
    // "Перенос операций": moves the operations, in this order, to a chosen
    // day; true when they were moved.
    std::function<bool(QWidget* owner, int business, const QList<int>& operIds)> showOperRepl;
    // "Закрытие периода" of a business; true when a period was closed.
    std::function<bool(QWidget* owner, int business)> showOperBlockIt;
    // The catalogue window standing on an object of the kind, showing that kind.
    std::function<void(ObjKind kind, const QVariant& id, const QVariant& business)> showInCatalogue;
};

struct ActionOpener {
    QString actionName;
    std::function<void()> open;
};

class WindowCatalogue {
public:
    static WindowCatalogue& instance();

    // The window an action of the main window opens; wired when the main
    // window is created (enabled, run inside the action guard).
    void addOpener(const QString& actionName, std::function<void()> open);
    const QList<ActionOpener>& openers() const { return m_openers; }

    void addCard(ObjKind kind, CardOpener open);
    bool hasCard(ObjKind kind) const { return m_cards.contains(kind); }
    // Opens the card of the kind; "Карточка объектов этого вида недоступна" when none is registered.
    bool editCard(
        ObjKind kind, QVariant& id, const QVariant& business = QVariant(), const QVariant& group = QVariant()) const;

    void addPicker(ObjKind kind, ObjectPicker pick);
    bool hasPicker(ObjKind kind) const { return m_pickers.contains(kind); }
    // Runs the picker of the kind; "Выбор объектов этого вида недоступен" when none is registered.
    bool pick(ObjKind kind, QWidget* owner, const QVariant& business, QVariant& id, QString& name) const;

    // The group tree of a group kind for the group picker; nullptr when none.
    void addGroupTree(ObjKind kind, GroupTreeKind tree);
    const GroupTreeKind* groupTree(ObjKind kind) const;

    // The list the catalogue shows for a kind; an empty factory when none is registered.
    void addCatalogueList(ObjKind kind, CatalogueListFactory factory);
    CatalogueListFactory catalogueList(ObjKind kind) const { return m_catalogueLists.value(kind); }

    CatalogueServices services;

    // The operations archive's business, -1 while it is closed; its window, nullptr then.
    int archiveBusiness() const;
    QWidget* archiveWindow() const;
    // The accrual generation of the automatic operations, when the business
    // is above 0 and the user holds the accrual right in it.
    void runAccrual(QWidget* owner, int ruleId, int business) const;

    // Forgets everything (tests).
    void clear();

private:
    QList<ActionOpener> m_openers;
    QHash<ObjKind, CardOpener> m_cards;
    QHash<ObjKind, ObjectPicker> m_pickers;
    QHash<ObjKind, GroupTreeKind> m_groupTrees;
    QHash<ObjKind, CatalogueListFactory> m_catalogueLists;
};

inline WindowCatalogue& Catalogue()
{
    return WindowCatalogue::instance();
}

} // namespace qrt::client
