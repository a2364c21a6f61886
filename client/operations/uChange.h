#pragma once

// The revisions dialog "Редакции операций": an operation's stored data beside
// its pending revision, which the user accepts or rejects.

#include <QDialog>

namespace qrt::client {

class TfOperOldData;

class TChangeOper : public QDialog {
    Q_OBJECT

public:
    explicit TChangeOper(QWidget* parent = nullptr);

    // Shows the operation and its revision; true when the revision was
    // accepted or rejected. Without a revision it says so and gives false;
    // a refusal of the server reaches the caller with its text.
    static bool run(int id_Oper);

    TfOperOldData* fDataOld = nullptr;
    TfOperOldData* fDataNew = nullptr;

protected:
    // Escape and the close box decide nothing, as "Закрыть".
    void reject() override;

private:
    bool load(int id_Oper);

    int m_id = -1;
    int m_revision = -1;
};

} // namespace qrt::client
