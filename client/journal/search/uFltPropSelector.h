#pragma once

// The property picker "FltPropSelector" (TFltPropSelector): the model tree
// of its own, OK enabled only on a member of the allowed kinds; and
// SelectFltProp that runs it.

#include <QDialog>
#include <QVariant>

class QPushButton;

namespace qrt::filter {
class TUFDBObj;
}

namespace qrt::client {

class FltServer;
class TUFTree;

// Which members may be chosen.
struct FltPropKinds {
    bool objects = false;
    bool texts = false;
    bool dates = false;
    bool numbers = false;
};

// The chosen member: its relation, object and property (Null for a relation) and kind.
struct FltPropChoice {
    QVariant relId;
    QVariant objId;
    QVariant propId;
    int kind = 0;
};

// Whether the member may be chosen with these kinds allowed.
bool FltPropChoosable(const filter::TUFDBObj* member, const FltPropKinds& kinds);

class TFltPropSelector : public QDialog {
    Q_OBJECT
public:
    TFltPropSelector(FltPropKinds kinds, QWidget* owner);

    TUFTree* UFTree1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void updateOk();

    FltPropKinds m_kinds;
};

// True on OK with the chosen member.
bool SelectFltProp(FltServer& server, int modelId, const QVariant& userId, FltPropKinds kinds, QWidget* owner,
    const QVariant& business, FltPropChoice& choice);

} // namespace qrt::client
