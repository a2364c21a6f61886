/*
 * Holds the table of control lists and runs one window class from a row of it. A reload first sets
 * the filter or the provider parameters, then rereads the journal, and only then rebuilds the user
 * list, which counts the rows just read. Lists with a provider of their own bind cdsMinus to the
 * journal frame once, in the constructor; the others pass a filter record to the frame's own data
 * set. Both kinds therefore share the same refresh and user-list steps.
 */
#include "uOperList.h"

#include "BsnSelector.h"
#include "DataGrid.h"
#include "DataSetModel.h"
#include "SharedRecords.h"
#include "frArc.h"
#include "frRptFrame.h"
#include "uDM.h"

#include <QDateEdit>

namespace qrt::client {

namespace {

const char* const kCreator = "id_UserCreator";
const char* const kCreatorName = "CreatorFIO";
const char* const kObject = "ReprName";

// Builds a definition that reads through the frame's data set. The values are positional, so a
// change in the order of the ControlListDef fields has to be repeated here and in ownList.
ControlListDef journalList(ControlList list, const char* className, const char* componentName, const char* action,
    const char* caption, std::function<void(TParamBlnc&)> narrow, bool showAllAfter)
{
    return {list, className, componentName, action, caption, std::move(narrow), nullptr, false, kCreator, kCreatorName,
        showAllAfter, false};
}

// The narrow function stays empty here, and calling an empty std::function throws. RefreshData
// therefore has to choose its branch by ownProvider before setJournalParams can run. These lists
// end on all operations, as the showAllAfterList value is true for each.
ControlListDef ownList(ControlList list, const char* className, const char* componentName, const char* action,
    const char* caption, const char* provider, bool approvedOnly)
{
    return {list, className, componentName, action, caption, {}, provider, approvedOnly, kCreator, kCreatorName, true,
        false};
}

QList<ControlListDef> makeDefs()
{
    // Built apart from the others because its rows are grouped by object, not by creator. The same
    // field serves as key and as name, so the user list shows the value it groups by.
    ControlListDef rate = journalList(
        ControlList::Rate, "TOperList_Rate", "OperList_Rate", "aShowRateOperList", "Курсовые изменения",
        [](TParamBlnc& p) { p.OperVid = -1; }, true);
    rate.keyField = rate.nameField = kObject;
    rate.objectList = true;
    return {
        journalList(
            ControlList::Del, "TRptForm1", "RptForm1", "aShowDelOperList", "Удаленные операции",
            [](TParamBlnc& p) { p.Deleted = true; }, false),
        journalList(
            ControlList::Corr, "TOperList_Corr", "OperList_Corr", "aShowCorrOperList", "Корректирующие операции",
            [](TParamBlnc& p) { p.Correct = true; }, true),
        journalList(
            ControlList::Empty, "TOperList_Empty", "OperList_Empty", "aShowEmptyOperList", "Пустые операции",
            [](TParamBlnc& p) { p.OperVid = 0; }, true),
        journalList(
            ControlList::HasViza, "TOperList_HasViza", "OperList_HasViza", "aShowHasVizaOperList",
            "Завизированные операции", [](TParamBlnc& p) { p.HasViza = true; }, true),
        ownList(ControlList::Minus, "TOperList_Minus", "OperList_Minus", "aShowMinusOperList",
            "Складские операции с отрицательной прибылью", "dsMinus", true),
        journalList(
            ControlList::NotHasViza, "TOperList_NotHasViza", "OperList_NotHasViza", "aShowNotHasVizaOperList",
            "Не завизированные операции", [](TParamBlnc& p) { p.HasViza = false; }, true),
        // Costs: the operations of the nature "Затрата".
        journalList(
            ControlList::Zatrata, "TOperList_Zatrata", "OperList_Zatrata", "aShowZatrataOperList", "Операции - затраты",
            [](TParamBlnc& p) {
                p.IsCost = true;
                p.Koeff = -1;
            },
            false),
        rate,
        ownList(ControlList::Foget, "TOperList_Foget", "OperList_Foget", "aShowFogetOperList",
            "Операции не завизированные в день создания", "dsFoget", false),
        ownList(ControlList::Self, "TOperList_Self", "OperList_Self", "aShowSelfOperList", "Внутренние операции",
            "dsSelf", false),
    };
}

int currentUserId()
{
    TDM* dm = TDM::instance();
    return dm ? dm->userId() : 0;
}

} // namespace

const QList<ControlListDef>& ControlListDefs()
{
    // Built on the first call and never changed afterwards, so references into the list stay
    // valid. TOperList depends on this, as it keeps a reference to its definition and not a copy.
    static const QList<ControlListDef> defs = makeDefs();
    return defs;
}

const ControlListDef& ControlListDefOf(ControlList list)
{
    for (const ControlListDef& def : ControlListDefs())
        if (def.list == list)
            return def;
    // Reached only for a value outside the table; every declared ControlList value has a row. The
    // first row is the list of deleted operations.
    return ControlListDefs().first();
}

TOperList::TOperList(const ControlListDef& def)
    : TRptForm(QString::fromLatin1(def.componentName), QString::fromLatin1(def.className))
    , m_def(def)
{
    setWindowTitle(QString::fromUtf8(def.caption));
    if (def.objectList) {
        DataSetModel* model = fRptFrame1->RxDBGrid1->model();
        model->column(0).title = QStringLiteral("Объект");
        fRptFrame1->RxDBGrid1->setColumns(model->columns());
    }
    if (def.ownProvider) {
        if (TDM* dm = TDM::instance())
            cdsMinus.setSource(&dm->caSource());
        cdsMinus.setProviderName(QString::fromLatin1(def.ownProvider));
        cdsMinus.setLogChanges(false);
        // From here on the journal's current data set is cdsMinus, so refreshJournal and
        // FillUserList(nullptr, ...) work on it without knowing which kind of list this is.
        fRptFrame1->fArc1->setDataSet(&cdsMinus);
    }
}

void TOperList::RefreshData()
{
    TfRptFrame* f = fRptFrame1;
    if (m_def.ownProvider)
        setOwnParams();
    else
        setJournalParams();
    f->refreshJournal();
    f->FillUserList(nullptr, QString::fromLatin1(m_def.keyField), QString::fromLatin1(m_def.nameField));
    // FillUserList leaves the journal narrowed to the first user, so this step has to follow it.
    // The lists of deleted operations and of costs skip it and open on the first user's rows.
    if (m_def.showAllAfterList)
        f->ShowAllUsers();
}

void TOperList::ShowEmpty()
{
    ClientDataSet* ds = fRptFrame1->fArc1->dataSet();
    // A closed data set makes FillUserList produce the single total row with 0, and no request for
    // rows is made.
    ds->close();
    fRptFrame1->FillUserList(ds, QString::fromLatin1(m_def.keyField), QString::fromLatin1(m_def.nameField));
}

void TOperList::setJournalParams()
{
    TfRptFrame* f = fRptFrame1;
    TParamBlnc p;
    InitParamBlnc(p);
    // The narrowing runs on a freshly initialised record, so nothing remains from an earlier
    // reload. Business and period are written after it and override whatever it might have set for
    // them.
    m_def.narrow(p);
    p.id_business = f->businessId();
    p.DateFrom = f->dtFrom->date();
    p.DateTo = f->dtTo->date();
    f->fArc1->SetParams(p);
    if (m_def.list == ControlList::Del)
        f->fBsnSelector1->SetBsnID(p.id_business);
}

void TOperList::setOwnParams()
{
    TfRptFrame* f = fRptFrame1;
    // Closed before its parameters change, so that the next opening reads with the new values.
    // Clearing them all first means a parameter not set below, such as "@HasViza" for a list
    // without approvedOnly, goes out without a value.
    cdsMinus.close();
    for (ProviderParam& param : cdsMinus.params())
        param.value = QVariant();
    cdsMinus.setParam(u"@id_user", currentUserId());
    cdsMinus.setParam(u"@id_business", f->businessId());
    if (m_def.approvedOnly)
        cdsMinus.setParam(u"@HasViza", true);
    // The journal sends the period (the last day to 23:59:59.999) when it reads.
    f->fArc1->dtFrom->setDate(f->dtFrom->date());
    f->fArc1->dtTo->setDate(f->dtTo->date());
}

} // namespace qrt::client
