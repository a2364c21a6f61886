/*
 * Holds the fixed list of document kinds and a process-wide table that maps a kind's number to the
 * function opening its editor. SetDocEditor fills the table; ShowDocEditor checks the number
 * against the list, then calls the registered opener with the caller's owner and record. An opener
 * therefore has to be registered before ShowDocEditor is called for its kind.
 */
#include "DocRecords.h"

#include "UserError.h"

#include <QHash>

namespace qrt::client {

namespace {

QHash<int, DocEditorOpener>& editors()
{
    // Created on first use, so registration does not depend on start-up order; a second opener for
    // a kind replaces the first.
    static QHash<int, DocEditorOpener> all;
    return all;
}

} // namespace

void InitIDPair(TDocParamz& p)
{
    p = TDocParamz{};
}

const QList<TDocKind>& DocKinds()
{
    static const QList<TDocKind> kinds{
        {4, QStringLiteral("Акт"), QStringLiteral("@Doc_FinalAct")},
        {2, QStringLiteral("Акт взаимозачета"), QStringLiteral("@Doc_ActCL")},
        {7, QStringLiteral("Доверенность"), QStringLiteral("@Doc_Warrant")},
        {9, QStringLiteral("Заявка на склад"), QStringLiteral("@Doc_WHOrd")},
        {5, QStringLiteral("Накладная"), QStringLiteral("@Doc_Invoice")},
        {6, QStringLiteral("Приходный ордер"), QStringLiteral("@Doc_Pay_In")},
        {1, QStringLiteral("Счет"), QStringLiteral("@Doc_Account")},
        {3, QStringLiteral("Счет-фактура"), QStringLiteral("@Doc_AF")},
        {8, QStringLiteral("ТТН"), QStringLiteral("@Doc_WBill")},
        {10, QStringLiteral("Универсальный передаточный документ"), QStringLiteral("@Doc_UPD")},
    };
    return kinds;
}

const TDocKind* DocKind(int type)
{
    for (const TDocKind& kind : DocKinds())
        if (kind.type == type)
            return &kind;
    return nullptr;
}

void SetDocEditor(int type, DocEditorOpener open)
{
    editors().insert(type, std::move(open));
}

void ShowDocEditor(QWidget* owner, int type, const TDocParamz& params)
{
    const TDocKind* kind = DocKind(type);
    // A number outside the list is ignored without a message, while a listed kind without an
    // opener raises the error below.
    if (!kind)
        return;
    const DocEditorOpener open = editors().value(type);
    if (!open)
        throw UserError(QStringLiteral("Редактор документов вида «%1» пока недоступен").arg(kind->name));
    open(owner, params);
}

} // namespace qrt::client
