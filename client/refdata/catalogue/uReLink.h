#pragma once

// "Переназначение": replaces an object everywhere by another object of the
// same kind chosen in the object picker, and ReLinkObj.

#include "SelectedObj.h"

#include "ExecModal.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

namespace qrt::client {

class TReLink : public QDialog {
    Q_OBJECT

public:
    explicit TReLink(QWidget* owner = nullptr);

    // Shows the object and starts the choice on it.
    void start(const QVariant& objectId, const QString& objectName, int relinkKind);
    // "...": the object picker over the user's businesses, standing on the
    // object; on OK shows the chosen name.
    void chooseNew();
    const TSelectedObj& selection() const { return m_sel; }

    QLineEdit* Edit2 = nullptr;
    QLineEdit* edNew = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* btnOk = nullptr;

    int run() { return ExecModal(*this); }

private:
    TSelectedObj m_sel;
};

// The member that relinks objects of a picker kind; empty for a kind that is
// not relinked.
QString ReLinkMember(int relinkKind);

// Asks for the object that replaces this one; on OK with another object calls
// the kind's member with (old id, new id) and answers its result. False on
// cancel, for the same object and for a kind that is not relinked.
bool ReLinkObj(const QVariant& objectId, const QString& objectName, int relinkKind);

} // namespace qrt::client
