#include "Journal.h"

#include "FilterValuePicker.h"
#include "QrtValue.h"
#include "SharedRecords.h"
#include "WindowCatalogue.h"
#include "frArc.h"
#include "uArc.h"
#include "uDM.h"
#include "uFltList.h"
#include "uUFForm.h"

#include <QToolButton>

namespace qrt::client {

TfArc* EmbedOperJournal(QWidget* parent, ClientDataSet* rows, int parentOper)
{
    auto* frame = new TfArc(parent);
    frame->setDataSet(rows);
    // A new operation has no id yet: what is created from it has no parent.
    frame->FOperParent = parentOper > 0 ? QVariant(parentOper) : nullValue();
    frame->btnCreate->setVisible(true);
    return frame;
}

void SetupJournal(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aArc"), [] {
        TParamBlnc p;
        InitParamBlnc(p);
        ShowArc(p);
    });
    catalogue.addOpener(QStringLiteral("aEditFilter"), [] {
        if (TDM* dm = TDM::instance())
            ShowUFForm(dm->rsFlt(), 1, dm->id_User, nullptr, -1, MainFilterValuePicker());
    });
    catalogue.addOpener(QStringLiteral("aShowFltList"), [] { ShowFltList(MainFilterValuePicker()); });
    catalogue.services.arcBsnId = [] {
        const TArc* arc = TArc::instance();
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
    catalogue.services.embedOperJournal = [](QWidget* parent, ClientDataSet* rows, int parentOper) -> QWidget* {
        return EmbedOperJournal(parent, rows, parentOper);
    };
}

} // namespace qrt::client
