#pragma once

// "Выбор категории": picks the parent section of a custom report's section
// on the section tree; the section being edited and everything below it
// cannot be chosen, nor the current parent again. "Отцепить" gives no parent.

#include "PickerDialog.h"

#include <QVariant>

namespace qrt::client {

class TfCRepTree;

class TCRepCtgSelector : public TPickerDialog {
    Q_OBJECT

public:
    TCRepCtgSelector(int reportId, const QVariant& currentId, const QVariant& excludedId);

    // Whether the node may be chosen: a section, not the current one, not excluded.
    bool canChoose() const;

    TfCRepTree* fCRepTree1 = nullptr;
    QPushButton* btnDetach = nullptr;

private:
    QVariant m_current;
};

// True with the chosen section's id and name after OK; true with Null and an
// empty name after "Отцепить"; false after "Отмена".
bool SelectCRepCtg(int reportId, QVariant& sectionId, QString& name, const QVariant& excludedId);

} // namespace qrt::client
