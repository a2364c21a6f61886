#pragma once

// The rate sources: their names, addresses and table numbers; new ones and
// changes through the setup wizard, deletes through the server.

#include "ListFrame.h"

namespace qrt::client {

class TfURLList : public TListFrame {
    Q_OBJECT

public:
    explicit TfURLList(QWidget* parent = nullptr);

    void LoadURLList();

    QAction* aNew = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;
    QAction* Refresh = nullptr;

private:
    void editSource(const QVariant& id);
    void deleteSource();
};

} // namespace qrt::client
