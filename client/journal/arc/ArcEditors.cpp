#include "ArcEditors.h"

#include "OperRecords.h"
#include "uFormApi_Oper.h"

#include <QWidget>

namespace qrt::client {

bool OpenOperEditor(int kind, QWidget* owner, const ArcOpenRequest& r)
{
    TOperParamz p;
    InitOperParamz(p);
    p.id_Oper = r.id;
    p.is_Mirr = r.mirror;
    p.ReadOnly = r.readOnly;
    p.id_OperParent = r.parent;
    p.IsCorrect = r.correct;
    p.IsCopy = r.copy;
    p.IsDelete = r.deleting;
    p.IsRez = r.reserve;
    p.IsVisaNow = r.visaNow;
    p.IsReDate = r.reDate;
    p.IsReceive = r.receive;
    // A reservation (new, opened or made from an operation) opens as one;
    // the by-kind opener takes every goods row as a warehouse operation.
    if (r.reserve && (kind == 1 || kind == 201)) {
        ShowOperWare(OperOwner(owner), p);
        return true;
    }
    return ShowOperByVid(kind, OperOwner(owner), p);
}

bool HasEditorForKind(int kind)
{
    OperEditorKind editor{};
    return OperEditorKindOf(kind, editor) && HasOperEditor(editor);
}

void ShowOperChanges(QWidget* /*owner*/, int operId)
{
    ShowChangeOper(operId);
}

} // namespace qrt::client
