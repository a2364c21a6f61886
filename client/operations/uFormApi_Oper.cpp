/*
 * Opens the editor that fits an operation's kind and carries out what the user decided in it. The
 * ShowOper functions pick a kind and a right, openEditor checks the right and takes the factory
 * from a shared table, and ShowOperEditor initializes the editor and shows it, or sets the visa
 * without showing it. ApplyOperEditorResult saves and passes the result to DoOperAction, which
 * calls the server and posts a message to the owner. Factories must be registered before the first
 * editor is opened. The rest are the visa question, reports, the embedded journal and entry points
 * to wizards.
 */
#include "uFormApi_Oper.h"

#include "ActionGuard.h"
#include "ClientConfig.h"
#include "ClientDataSet.h"
#include "DataGrid.h"
#include "DialogService.h"
#include "OperRows.h"
#include "QrtValue.h"
#include "Rights.h"
#include "ServerAccess.h"
#include "SharedRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "WindowMessages.h"
#include "uChange.h"
#include "uDM.h"
#include "uWizBackFromCA.h"
#include "uWizBackToCA.h"
#include "uWizNoDeptAcc.h"
#include "uWizNoDeptCA.h"
#include "uWizReVal.h"
#include "uWizReplaceWare.h"

#include <QApplication>
#include <QHash>
#include <QLayout>

#include <memory>

namespace qrt::client {

namespace {

// The table is built at the first call, so registration works even during static initialization of
// another source file.
QHash<OperEditorKind, OperEditorFactory>& factories()
{
    static QHash<OperEditorKind, OperEditorFactory> table;
    return table;
}

// Null when the owner is gone or is no widget; message boxes then simply have no parent.
QWidget* ownerWidget(const OperOwner& owner)
{
    return qobject_cast<QWidget*>(owner.data());
}

} // namespace

// Returns normally only when the server grants the right. Otherwise CheckRight runs if the data
// module exists, and if that returns, the message and SilentAbort end the caller's action.
void DemandOperRight(int right)
{
    if (Server().hasRight(right, QVariant()))
        return;
    if (TDM::instance())
        DM().CheckRight(right, QVariant());
    DialogService::error(QStringLiteral("Нет прав!!!"), QStringLiteral("У вас нет прав на эту операцию"));
    throw SilentAbort();
}

namespace {

QVariant userId()
{
    return TDM::instance() ? QVariant(DM().userId()) : QVariant();
}

void openEditor(OperEditorKind kind, int right, OperOwner owner, const TOperParamz& params)
{
    // A right is demanded for a new operation (id -1), a correction or a copy. Opening operation
    // 57 with neither flag set passes without a check here.
    if (params.id_Oper == -1 || params.IsCorrect || params.IsCopy)
        DemandOperRight(right);
    // For an unregistered kind value() gives an empty factory, which the next test turns into a
    // user error.
    const OperEditorFactory make = factories().value(kind);
    if (!make)
        throw UserError(QStringLiteral("Редактор операций этого вида недоступен"));
    ShowOperEditor(owner, params, make());
}

// The result is always false, so a caller can report and leave in one return statement.
bool failed(const QString& text, const QString& caption, QWidget* parent,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok)
{
    DialogService::ask({QMessageBox::Critical, caption, text, buttons}, parent);
    return false;
}

bool answeredOne(const QVariant& answer)
{
    return !isNullish(answer) && answer.toInt() == 1;
}

void postToOwner(const OperOwner& owner, WindowMessage message, qint64 first, qint64 second = 0)
{
    // The event is queued and Qt frees it after delivery, so the owner reacts only when an event
    // loop next runs, not inside this call.
    if (owner)
        QCoreApplication::postEvent(owner.data(), new WindowMessageEvent(message, first, second));
}

void bringToFront(const OperOwner& owner)
{
    if (QWidget* w = ownerWidget(owner)) {
        w->window()->raise();
        w->window()->activateWindow();
    }
}

bool setVisa(int id, QWidget* parent)
{
    if (answeredOne(CallServer(QStringLiteral("OP_OperSetCheckDate_v2"), {id, userId()})))
        return true;
    return failed(
        QStringLiteral("Ошибка при визировании"), QStringLiteral("Произошла ошибка при визировании операции"), parent);
}

// Moves a saved new operation to the day its editor noted.
void reDate(const TOperParamz& params)
{
    // Needs the id of a stored operation, hence the call after SaveProp and not before it.
    if (!params.IsReDate || params.id_Oper <= 0)
        return;
    const QVariant answer = CallServer(QStringLiteral("OP_ReplaceDate_CH"), {params.id_Oper, params.ReDateDay});
    if (!answeredOne(answer))
        throw UserError(QStringLiteral("Операция сохранена, но не перенесена на другую дату"));
}

} // namespace

void RegisterOperEditor(OperEditorKind kind, OperEditorFactory make)
{
    factories().insert(kind, std::move(make));
}

bool HasOperEditor(OperEditorKind kind)
{
    return factories().contains(kind);
}

bool OperEditorKindOf(int operVid, OperEditorKind& kind)
{
    // For an unknown number the function gives false and leaves kind as it was.
    switch (operVid) {
    case 0:
        kind = OperEditorKind::Empty;
        return true;
    case 1:
    case 201:
        kind = OperEditorKind::Ware;
        return true;
    case 2:
        kind = OperEditorKind::Fin;
        return true;
    case 4:
        kind = OperEditorKind::Offset;
        return true;
    case -1:
        kind = OperEditorKind::CrnCh;
        return true;
    case 101:
        kind = OperEditorKind::Ware_FFF;
        return true;
    case 102:
        kind = OperEditorKind::Fin_FFF;
        return true;
    default:
        return false;
    }
}

void ShowOperWare(OperOwner owner, const TOperParamz& params)
{
    // The same editor serves reservations and warehouse operations; only the demanded right
    // differs.
    openEditor(OperEditorKind::Ware, params.IsRez ? Right::Reservations : Right::WarehouseOperations, owner, params);
}

void ShowOperFin(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::Fin, Right::MoneyOperations, owner, params);
}

void ShowOperOffset(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::Offset, Right::OffsetOperations, owner, params);
}

void ShowOperEmpty(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::Empty, Right::WarehouseOperations, owner, params);
}

void ShowOperCrnCh(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::CrnCh, Right::WarehouseOperations, owner, params);
}

void ShowOperWare_FFF(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::Ware_FFF, Right::OpeningBalances, owner, params);
}

void ShowOperFin_FFF(OperOwner owner, const TOperParamz& params)
{
    openEditor(OperEditorKind::Fin_FFF, Right::OpeningBalances, owner, params);
}

bool ShowOperByVid(int operVid, OperOwner owner, const TOperParamz& params)
{
    switch (operVid) {
    case 0:
        ShowOperEmpty(owner, params);
        return true;
    case 1:
    case 201: {
        // Works on a copy because params is const. Clearing IsRez makes ShowOperWare demand the
        // warehouse right even if the caller's record was made for a reservation.
        TOperParamz p = params;
        p.IsRez = false;
        ShowOperWare(owner, p);
        return true;
    }
    case 2:
        ShowOperFin(owner, params);
        return true;
    case 4:
        ShowOperOffset(owner, params);
        return true;
    case -1:
        ShowOperCrnCh(owner, params);
        return true;
    case 101:
        ShowOperWare_FFF(owner, params);
        return true;
    case 102:
        ShowOperFin_FFF(owner, params);
        return true;
    default:
        return false;
    }
}

// Takes ownership of the editor at once, so an exception from Initialize frees it. Without
// IsVisaNow the window is shown and its own closing does the rest. With it, the editor stays
// hidden while the visa is tried, and appears only if PrevViza refuses.
void ShowOperEditor(OperOwner owner, const TOperParamz& params, IOper* editor)
{
    std::unique_ptr<IOper> guard(editor);
    TOperParamz p = params;
    // From here on p counts and not params, since the copy request may change the record.
    ApplyCopyRequest(p);
    {
        WaitCursor wait;
        editor->Initialize(owner, p);
    }
    if (!p.IsVisaNow) {
        guard.release()->show();
        return;
    }
    if (!editor->GetbtnVisaEnabled()) {
        failed(QStringLiteral("Невозможно завизировать операцию"), QStringLiteral("!!!"), ownerWidget(owner));
        return;
    }
    // While the editor is hidden its result is applied directly below, so its own close handling
    // must not act as well.
    editor->setCloseHandling(false);
    QString reason;
    QString caption;
    if (editor->PrevViza(reason, caption)) {
        // Yes makes ApplyOperEditorResult save first and then change the visa; the guard frees the
        // editor on return.
        editor->setModalResult(OperResult::Yes);
        ApplyOperEditorResult(owner, p, editor);
        return;
    }
    // Shown to the user, the window saves and notifies as any editor.
    editor->setCloseHandling(true);
    guard.release()->show();
    if (!reason.isEmpty()) {
        // Posted before the message box opens, so the box's own event loop can already deliver it
        // to the owner.
        postToOwner(owner, WM_OPERVISAREFUSED, p.id_Oper, p.is_Mirr ? 1 : 0);
        failed(reason, caption, editor);
    }
}

void ApplyOperEditorResult(OperOwner owner, TOperParamz& params, IOper* editor)
{
    const OperResult result = editor->modalResult();
    const ClientDataSet* header = editor->GetOperCDS();
    // A deletion skips saving, because the edited data is about to go. The last argument is read
    // only for Ok and has no effect here.
    if (result == OperResult::Ignore) {
        DoOperAction(owner, header, params, result, true);
        return;
    }
    if (result == OperResult::None || result == OperResult::Cancel)
        return;
    // The save comes first because a new operation has no id until it is stored. The id goes back
    // into params, which the caller shares by reference, and reDate and DoOperAction both depend
    // on it.
    const bool saved = editor->SaveProp();
    params.id_Oper = editor->GetID_Oper();
    reDate(params);
    // Nothing to act on while the operation was never stored.
    if (params.id_Oper <= 0 || (!saved && result == OperResult::Ok))
        return;
    double amount = 0;
    const bool visaAllowed = editor->CheckAmount(amount);
    DoOperAction(owner, header, params, result, visaAllowed);
}

// Gives true once the action is done, the owner has been sent a message and its window raised. A
// server refusal, None and Cancel give false and send nothing.
bool DoOperAction(
    OperOwner owner, const ClientDataSet* header, const TOperParamz& params, OperResult result, bool visaAllowed)
{
    QWidget* parent = ownerWidget(owner);
    const int id = params.id_Oper;
    // A missing, closed or empty header counts as having no visa, so Yes then sets one.
    const bool hasHeader = header && header->isActive() && !header->isEmpty();
    const bool hasVisa = hasHeader && header->hasField(u"CheckDate") && !header->isNull(u"CheckDate");
    switch (result) {
    case OperResult::Ignore:
        // This procedure reports failure as -1, while the visa and state calls report success as
        // 1; the two tests are not interchangeable.
        if (CallServer(QStringLiteral("OP_OperDel"), {id}).toInt() == -1)
            return failed(QStringLiteral("Ошибка при удалении"),
                QStringLiteral("Произошла ошибка при удалении операции"), parent);
        break;
    case OperResult::Yes:
        // Yes is a toggle: it removes a visa that the header shows and sets one otherwise.
        if (hasVisa) {
            if (!answeredOne(CallServer(QStringLiteral("OP_OperDelCheckDate_v2"), {id})))
                return failed(QStringLiteral("Ошибка при снятии визы"),
                    QStringLiteral("Произошла ошибка при снятии визы"), parent);
        } else if (!setVisa(id, parent)) {
            return false;
        }
        break;
    case OperResult::No: {
        // No toggles the state mark: an operation at -1 goes to 0, and one at any other value goes
        // to -1.
        const bool marked = hasHeader && header->hasField(u"OperState") && header->asInteger(u"OperState") == -1;
        if (!answeredOne(CallServer(QStringLiteral("OP_OperSetOperState_v2"), {id, marked ? 0 : -1})))
            return failed(QStringLiteral("Произошла ошибка"), QStringLiteral("Произошла ошибка"), parent,
                QMessageBox::Yes | QMessageBox::No);
        break;
    }
    case OperResult::Retry: {
        // Only the id passes into the fresh record, so flags such as IsCopy or IsVisaNow do not
        // reach the warehouse editor.
        TOperParamz ship;
        InitOperParamz(ship);
        ship.id_Oper = id;
        ShowOperWare(owner, ship);
        break;
    }
    case OperResult::Ok:
        // The order matters: the user is asked only when there is no visa yet and the amount
        // allows one. Declining still counts as success, so the owner is notified of the saved
        // operation; only a failed visa call gives false.
        if (hasHeader && !hasVisa && visaAllowed && AskVisa(owner, header) && !setVisa(id, parent))
            return false;
        break;
    case OperResult::None:
    case OperResult::Cancel:
        return false;
    }
    // The number tells the owner which operation the message concerns. With id 120 a MarkNo of 2
    // sends -120; a copy made from 80 sends 80 when FStayHere_Copy is on; otherwise 120 goes out.
    // MarkNo wins over the copy rule.
    qint64 first = id;
    if (params.MarkNo > 0)
        first = -id;
    else if (params.IsCopy && Switches().FStayHere_Copy)
        first = params.id_OperSrc;
    postToOwner(owner, result == OperResult::Ignore ? WM_OPERDELETED : WM_OPERCHANGED, first);
    bringToFront(owner);
    return true;
}

// Gives the number of the right needed for a visa, or 0 when the kind has none. For OperVid 1 an
// outgoing operation with both a representative and a warehouse needs 18; if it is incoming or
// either field is null, 17.
int AskVisaRight(const ClientDataSet& header)
{
    switch (header.asInteger(u"OperVid")) {
    case 1:
    case 101: {
        const bool givenToRepr
            = !header.asBoolean(u"OperTypeIn") && !header.isNull(u"id_Repr") && !header.isNull(u"id_Warehouse");
        return givenToRepr ? 18 : 17;
    }
    case 2:
    case 102:
        return 16;
    case 3:
    case 103:
        return 20;
    case 4:
        return 19;
    default:
        return 0;
    }
}

bool AskVisa(OperOwner owner, const ClientDataSet* header)
{
    if (!header)
        return false;
    const int right = AskVisaRight(*header);
    // Zero is tested first, so the server is not asked about a right that does not exist. The
    // right must hold for the operation's own business.
    if (right == 0 || !Server().hasRight(right, header->value(u"id_business")) || !IsOperDataComplete(*header))
        return false;
    QWidget* parent = QApplication::activeWindow() ? QApplication::activeWindow() : ownerWidget(owner);
    return DialogService::ask({QMessageBox::Question, QStringLiteral("Завизировать операцию?"),
                                  QStringLiteral("Данные по операции введены полностью.\r\nЗавизировать операцию?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
               parent)
        == QMessageBox::Yes;
}

void CopyOper(const ClientDataSet& header)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = int(header.asInteger(u"id_Oper"));
    p.is_Mirr = header.hasField(u"is_Mirr") && header.asBoolean(u"is_Mirr");
    // With this flag openEditor demands the right even though the id is not -1.
    p.IsCopy = true;
    ShowOperByVid(int(header.asInteger(u"OperVid")), Catalogue().archiveWindow(), p);
}

namespace {

// The member pointer chooses which field of the record receives the id, so one function serves
// both reports. The period is the single day on which the operation was created.
void showOperReport(
    const QString& report, const ClientDataSet& header, const char* idField, QVariant TParamBlnc::*member)
{
    if (!Catalogue().services.showReport)
        throw UserError(QStringLiteral("Отчет недоступен"));
    TParamBlnc p;
    InitParamBlnc(p);
    p.*member = header.value(QString::fromLatin1(idField));
    p.DateFrom = p.DateTo = header.value(u"DateCreate");
    Catalogue().services.showReport(report, p, 0);
}

} // namespace

// The page must already have a layout, since the journal is added to it without a test. If no
// journal service is registered, a plain read-only grid shows the rows, and parentOper and
// onOperChanged are then not used.
QWidget* EmbedChildOperations(
    QWidget* page, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged)
{
    QWidget* journal = nullptr;
    if (const auto& embed = Catalogue().services.embedOperJournal) {
        journal = embed(page, rows, parentOper, std::move(onOperChanged));
    } else {
        auto* grid = new DataGrid(page);
        grid->setDataSet(rows);
        grid->setReadOnly(true);
        journal = grid;
    }
    journal->setObjectName(QStringLiteral("fArc1"));
    page->layout()->addWidget(journal);
    return journal;
}

void ShowOperCABalance(const ClientDataSet& header)
{
    showOperReport(QStringLiteral("ShowBalance_v2"), header, "id_ContrAgent", &TParamBlnc::id_ContrAgent);
}

void ShowOperAccCard(const ClientDataSet& header)
{
    showOperReport(QStringLiteral("ShowAccCard_v2"), header, "id_Acc", &TParamBlnc::id_Acc);
}

void ShowWizBackToCA(OperOwner owner, int operId)
{
    ShowBackToCAWizard(std::move(owner), operId);
}

void ShowWizBackFromCA(OperOwner owner, int operId)
{
    ShowBackFromCAWizard(std::move(owner), operId);
}

void ShowWizReplaceWare(const TParamBlnc& params)
{
    ShowReplaceWareWizard(params);
}

void ShowWizNoDeptCA(const TParamBlnc& params, bool paymentMode)
{
    ShowNoDeptCAWizard(params, paymentMode);
}

void ShowWizNoDeptAcc(const TParamBlnc& params)
{
    ShowNoDeptAccWizard(params);
}

void OpenReValWizard(OperOwner owner, const QVariant& warehouse, int goods)
{
    // This wizard takes the plain object pointer, while the two return wizards above receive the
    // OperOwner itself.
    ShowReValWizard(owner.data(), warehouse, goods);
}

bool ShowChangeOper(int id_Oper)
{
    return TChangeOper::run(id_Oper);
}

} // namespace qrt::client
