/*
 * Builds journal frames for other windows and connects the archive to the window catalogue.
 * EmbedOperJournal returns a frame over the host's rows, while EmbedJournal returns a record of
 * functions through which a host drives its frame. SetupJournal registers openers and services
 * that look up the archive window or data module anew at each call, so they can be registered
 * before either exists.
 */
#include "Journal.h"

#include "FilterValuePicker.h"
#include "JournalRpt.h"
#include "QrtValue.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "frArc.h"
#include "uArc.h"
#include "uArcProp.h"
#include "uDM.h"
#include "uFltList.h"
#include "uUFForm.h"

#include <QToolButton>

#include <utility>

namespace qrt::client {

TfArc* EmbedOperJournal(
    QWidget* parent, ClientDataSet* rows, int parentOper, std::function<void(int operId)> onOperChanged)
{
    auto* frame = new TfArc(parent);
    frame->FOnOperChanged = std::move(onOperChanged);
    frame->setDataSet(rows);
    // A new operation has no id yet: what is created from it has no parent.
    frame->FOperParent = parentOper > 0 ? QVariant(parentOper) : nullValue();
    frame->btnCreate->setVisible(true);
    return frame;
}

namespace {

// A goods movement report's journal: read-only, copy and buffer kept; one
// warehouse's report also keeps delete and correction, and drops its own
// "Движение по складу".
void hideForMovement(TfArc* frame, bool oneWarehouse)
{
    if (oneWarehouse)
        frame->action(QStringLiteral("aWHRep"))->setVisible(false);
    frame->action(QStringLiteral("aBuffDel"))->setVisible(false);
    frame->HideEditActions();
    frame->SetReadOnly(true);
    // These are shown after HideEditActions and SetReadOnly, so they end up visible whatever those
    // two calls hid. Moving the loops up would lose that.
    for (const char* name : {"aNewCopyOper2", "aBuffAdd"})
        frame->action(QString::fromLatin1(name))->setVisible(true);
    if (oneWarehouse)
        for (const char* name : {"aDelete", "aNewCor"})
            frame->action(QString::fromLatin1(name))->setVisible(true);
}

} // namespace

EmbeddedJournal EmbedJournal(QWidget* parent, const QString& hostName, EmbeddedJournalUse use)
{
    auto* frame = new TfArc(parent, hostName);
    frame->pnDate->hide();
    // Only the buffer keeps its tool bars, and it loads no layout here; the other uses hide both
    // bars and then load theirs.
    if (use == EmbeddedJournalUse::Buffer) {
        for (const char* name : {"aBuffAdd", "aBuffDel", "aNewCopyOper2", "aProperty", "aDelete", "aNewCor"})
            frame->action(QString::fromLatin1(name))->setVisible(true);
    } else if (use == EmbeddedJournalUse::Children) {
        frame->ToolBar1->hide();
        frame->ToolBar2->hide();
        frame->LoadLayout();
    } else {
        hideForMovement(frame, use == EmbeddedJournalUse::WarehouseGoods);
        frame->ToolBar1->hide();
        frame->ToolBar2->hide();
        frame->LoadLayout();
    }
    // The functions below hold the bare frame pointer, and the parent may delete the frame: the
    // record must not be used after that.
    EmbeddedJournal journal;
    journal.frame = frame;
    journal.show = [frame](ClientDataSet* rows) { frame->setDataSet(rows); };
    journal.refresh = [frame] { frame->RefreshArc(-1, false); };
    journal.setBusiness = [frame, use](const QVariant& business) {
        frame->SetBusiness(business);
        // The business shows the creating actions its rights allow: hide them again.
        if (use == EmbeddedJournalUse::WarehouseGoods || use == EmbeddedJournalUse::MovementGoods)
            hideForMovement(frame, use == EmbeddedJournalUse::WarehouseGoods);
    };
    journal.action = [frame](const QString& name) { return frame->action(name); };
    journal.showChildren = [frame](int parentOper) {
        ClientDataSet& own = *frame->cdsArcOld();
        frame->FOperParent = parentOper > 0 ? QVariant(parentOper) : nullValue();
        // A repeated call for the parent already open reads nothing again: showChildren(12) twice
        // queries once. A closed set does not pass this test.
        if (own.isActive() && own.paramValue(u"@id_OperParent") == frame->FOperParent)
            return;
        // Closed before the parameters change, so the previous parent's rows do not remain under
        // the new one.
        own.close();
        // The period is cleared, leaving the parent operation to choose the rows rather than dates
        // from an earlier reading.
        own.setParamIfExists(u"@DateFrom", QVariant());
        own.setParamIfExists(u"@DateTo", QVariant());
        own.setParamIfExists(u"@id_OperParent", frame->FOperParent);
        own.setParamIfExists(u"@OperWare", true);
        own.setParamIfExists(u"@id_User", DM().userId());
        // With no parent, for example 0 for an operation not saved yet, the set stays closed and
        // the frame has no children to show.
        if (parentOper > 0)
            own.open();
    };
    return journal;
}

void SetupJournal(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aArc"), [] {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowArc(p);
    });
    catalogue.addOpener(QStringLiteral("aEditFilter"), [] {
        // The picker is read when the opener runs, not at set-up, so one installed later is still
        // used. Without a data module nothing opens.
        if (TDM* dm = TDM::instance())
            ShowUFForm(dm->rsFlt(), 1, dm->id_User, nullptr, -1, MainFilterValuePicker());
    });
    catalogue.addOpener(QStringLiteral("aShowFltList"), [] { ShowFltList(MainFilterValuePicker()); });
    catalogue.services.arcBsnId = [] {
        const TArc* arc = TArc::instance();
        // -1 answers both for no archive window and for a window with no business chosen.
        return arc && !isNullish(arc->fArc1->FBusiness) ? arc->fArc1->FBusiness.toInt() : -1;
    };
    catalogue.services.arcHandle = []() -> QWidget* {
        TArc* arc = TArc::instance();
        return arc ? arc->fArc1 : nullptr;
    };
    catalogue.services.refreshArcOper = [](int operId) {
        if (TArc* arc = TArc::instance())
            arc->fArc1->RefreshArc(operId, false);
    };
    catalogue.services.embedJournal = EmbedJournal;
    catalogue.services.embedOperJournal
        = [](QWidget* parent, ClientDataSet* rows, int parentOper, std::function<void(int)> onOperChanged) -> QWidget* {
        return EmbedOperJournal(parent, rows, parentOper, std::move(onOperChanged));
    };
    SetupJournalRpt(catalogue);
}

bool EditGridColumns(DataGrid* grid, int& frozenCount, const QString& caption)
{
    // The dialog's extra-data choice starts off and is dropped on return; the caller gets back
    // only the frozen count and the grid's columns.
    bool showExtData = false;
    return EditArcColumns(grid, frozenCount, showExtData, caption, false, true, QVariant());
}

} // namespace qrt::client
