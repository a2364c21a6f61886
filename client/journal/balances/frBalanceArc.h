#pragma once

// The archive of balance closings "Архив закрытия балансов": the closings of
// one business within a period, and the business balance as it stood one
// second before or after a chosen closing (the balance window is the
// reports', reached through the window catalogue).

#include "ListFrame.h"

class QAction;
class QDateEdit;
class QPushButton;

namespace qrt::client {

class TfBalanceArc : public TListFrame {
    Q_OBJECT
public:
    explicit TfBalanceArc(QWidget* parent = nullptr);

    // Reads the closings of the business over the chosen days.
    void LoadList(int business);
    // The business the list was read for.
    int business() const { return FBusiness; }
    // The moment handed to the balance: the closing's time stamp moved by seconds.
    QDateTime balanceMoment(int seconds) const;

    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QAction* aOpenBefore = nullptr;
    QAction* aOpenAfter = nullptr;

protected:
    // Choosing another business does not re-read: the list keeps its own.
    void businessChosen(const QVariant& business) override;

private:
    void openBalance(int seconds);
    int FBusiness = -1;
};

// Opens the archive window (one at a time; an open one comes forward).
void ShowBalanceArc();

} // namespace qrt::client
