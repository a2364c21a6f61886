/*
 * Declares the list, the card and the two functions that open them; callers use those functions,
 * which check the right before creating either widget.
 */
#pragma once

// Replicators: the list "Репликаторы" and the replicator card with the
// businesses it serves.

#include "CardFrame.h"
#include "ListFrame.h"
#include "uListBoxesUtils.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace qrt::client {

class TReplicatorsFrame : public TListFrame {
    Q_OBJECT

public:
    explicit TReplicatorsFrame(QWidget* parent = nullptr);

    void setReadOnly(bool readOnly);
    void OpenReplicators(const QVariant& business, const QVariant& stand = QVariant());

private:
    void editReplicator(const QVariant& id);
    void deleteReplicator();
    // Blocks adding and deleting in the list and is handed to the card, where it disables OK.
    bool m_readOnly = false;
};

class TReplicatorDetailForm : public TCardFrame {
    Q_OBJECT

public:
    explicit TReplicatorDetailForm(QWidget* parent = nullptr);

    void LoadReplicator(const QVariant& id);
    // ",12,7,": the served businesses in list order; "," for none.

    QLineEdit* edName = nullptr;
    QLineEdit* edShortName = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QSpinBox* edDelPeriod = nullptr;
    QCheckBox* cbDisabled = nullptr;
    // Filled by LoadReplicator; its chosen side is what writeToServer sends.
    TChoiceLists* businesses = nullptr;

protected:
    bool checkInput() override;
    QVariant writeToServer() override;

private:
    // Set by typing in edPassword and cleared by each load; while false, the stored password is
    // kept on saving.
    bool m_passwordTyped = false;
};

bool ShowReplicators(
    const QVariant& business, QVariant& id, QString& name, bool readOnly, bool showToolbar, bool modal);
bool EditReplicatorDetails(QVariant& id, bool readOnly, int unused = -1);

} // namespace qrt::client
