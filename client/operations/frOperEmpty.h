#pragma once

// The editor frame of an empty operation: its business, description and
// document references, and the operations created from it. It saves itself
// with the empty operation's own server calls in one transaction.

#include "CardFrame.h"
#include "OperEditorWindow.h"

class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace qrt::client {

class TfBsnSelector;

class TfOperEmpty : public TCardFrame, public IOperFrame {
    Q_OBJECT

public:
    explicit TfOperEmpty(QWidget* parent = nullptr);

    void Open(const TOperParamz& params) override;
    // "Не выбран бизнес", "Не введено описание".
    bool CheckInput();
    bool CheckAndConfirm() override;
    bool Save() override;
    // Every OK saves.
    bool HasChanges() override { return true; }
    int GetID() const override { return m_params.id_Oper; }
    void StoreControls() override;
    ClientDataSet* header() override { return record(); }
    void setFrameReadOnly(bool readOnly) override;

    // The operations created from this one.
    ClientDataSet cdsEOpArc;

    QTabWidget* PageControl = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr;
    QLineEdit* edCreatorFIO = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edImp_PayBasic = nullptr;
    QLineEdit* edAccInv_PayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QWidget* fArc1 = nullptr;

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    void savedToServer() override;

private:
    void openChildren();
    void showInfo();
    void takeAsCurrentUser();

    TOperParamz m_params;
    QWidget* m_childrenPage = nullptr;
};

} // namespace qrt::client
