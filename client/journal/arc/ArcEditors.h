#pragma once

// How the journal opens an operation's editor: the request it fills from a
// row or an action, the editor chosen by the operation's kind (0 empty; 1 and
// 201 warehouse; 2 financial; 4 offset; 101, 102 opening balances; -1 rate
// difference), with the journal's window as owner so that the editor's change
// messages come back to it.

#include <QVariant>

class QWidget;

namespace qrt::client {

struct ArcOpenRequest {
    int id = -1; // -1: a new operation
    bool mirror = false;
    bool readOnly = false;
    bool correct = false;
    bool copy = false;
    bool deleting = false; // opened to delete: only "Удалить" is offered
    bool reserve = false;
    bool visaNow = false;
    bool reDate = false; // a copy moved to the source's day
    bool receive = false; // receive the goods into stock
    QVariant parent; // parent operation of a new one
};

// Opens the editor of the kind; false when the kind opens none.
bool OpenOperEditor(int kind, QWidget* owner, const ArcOpenRequest& request);
// Whether the client holds the editor of the kind (OperVid).
bool HasEditorForKind(int kind);

// The revisions of an operation ("Изменения").
void ShowOperChanges(QWidget* owner, int operId);

} // namespace qrt::client
