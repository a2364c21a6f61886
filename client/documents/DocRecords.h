#pragma once

// The record that opens a document editor, the document kinds and the
// editors' openers by kind.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace qrt::client {

struct TDocParamz {
    int id_Doc = -1;
    int id_Oper = -1;
    bool is_Mirr = false;
    bool ReadOnly = false;
    bool NoDefOrg = false;
    bool Spare5 = false;
    bool Spare6 = false;
};

void InitIDPair(TDocParamz& p);

// A document kind: its number, its name in the documents window and the
// flag of the documents list's provider that asks for it.
struct TDocKind {
    int type;
    QString name;
    QString flag;
};

// The ten kinds in the order of the documents window's kind list.
const QList<TDocKind>& DocKinds();
// The kind of the number; nullptr for none of the ten.
const TDocKind* DocKind(int type);

// The editor of a kind, opened non-modally over the owner.
using DocEditorOpener = std::function<void(QWidget* owner, const TDocParamz& params)>;
void SetDocEditor(int type, DocEditorOpener open);
// Opens the editor of the kind; a kind without an editor yet raises a clear message.
void ShowDocEditor(QWidget* owner, int type, const TDocParamz& params);

} // namespace qrt::client
