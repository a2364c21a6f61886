/*
 * Connects the document windows to the window catalogue and picks the editor function for a
 * document kind. ShowOperDocument serves an operation's window and passes on its header and lines;
 * ShowDocEditor uses the openers that SetupDocuments registers, which pass no data sets. Both ways
 * take the function from OpenerOfKind, so their choice of editor cannot differ. SetupDocuments has
 * to run before the catalogue can offer these windows.
 */
#include "Documents.h"

#include "DocEditorCore.h"
#include "DocRecords.h"
#include "UserError.h"
#include "WindowCatalogue.h"
#include "uAF.h"
#include "uActCL.h"
#include "uDAcc.h"
#include "uDocDict.h"
#include "uDocList.h"
#include "uDoc_WHOrd.h"
#include "uFinalAct.h"
#include "uInv.h"
#include "uPayIn.h"
#include "uUPD.h"
#include "uWBill.h"
#include "uWarrant.h"

namespace qrt::client {

namespace {

using OperDocOpener = void (*)(QWidget*, const TDocParamz&, ClientDataSet*, ClientDataSet*);

// The kinds whose editor is built; the others answer that it is not yet available.
OperDocOpener OpenerOfKind(int kind)
{
    switch (kind) {
    case 1:
        return &ShowDocDAcc;
    case 2:
        return &ShowDocActCL;
    case 3:
        return &ShowDocAF;
    case 4:
        return &ShowDocFinalAct;
    case 5:
        return &ShowDocInv;
    case 6:
        return &ShowDocPayIn;
    case 7:
        return &ShowDocWarrant;
    case 8:
        return &ShowDocWBill;
    case 9:
        return &ShowDocWHOrd;
    case 10:
        return &ShowDocUPD;
    default:
        return nullptr;
    }
}

} // namespace

void ShowOperDocument(
    QWidget* owner, const QString& document, int operId, bool mirror, ClientDataSet* header, ClientDataSet* lines)
{
    const DocEditorTraits* traits = DocEditorByOpener(document);
    if (!traits)
        throw UserError(QStringLiteral("Неизвестный документ: ") + document);
    TDocParamz params;
    // Leaves id_Doc at -1, the mark of a new document; only the operation and its mirror flag are
    // filled in after it.
    InitIDPair(params);
    params.id_Oper = operId;
    params.is_Mirr = mirror;
    // The function is called directly because a registered opener takes no data sets; the fallback
    // below cannot pass header and lines on.
    if (const OperDocOpener open = OpenerOfKind(traits->kind))
        open(owner, params, header, lines);
    else
        ShowDocEditor(owner, traits->kind, params);
}

void SetupDocuments(WindowCatalogue& catalogue)
{
    catalogue.addOpener(QStringLiteral("aShowDocDict"), [] { ShowDocDict(); });
    // Opened this way, the list is tied to no operation, hence the empty value and 0.
    catalogue.addOpener(QStringLiteral("aShowDocList"), [] { ShowDocList(QVariant(), 0); });
    catalogue.services.showDocList
        = [](const QVariant& operId, const QVariant& business) { ShowDocList(operId, business); };
    catalogue.services.showOperDocument = &ShowOperDocument;
    // A kind without a function stays unregistered, so ShowDocEditor answers it with its own
    // message. The pointer is captured by value because it goes out of scope after each pass.
    for (const DocEditorTraits& t : DocEditorKinds())
        if (const OperDocOpener open = OpenerOfKind(t.kind))
            SetDocEditor(t.kind, [open](QWidget* owner, const TDocParamz& p) { open(owner, p, nullptr, nullptr); });
}

} // namespace qrt::client
