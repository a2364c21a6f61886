#pragma once

// The shared part of the money editors (financial, offset, financial opening
// balance): the header from "dsOperProp_v2", the direction, the sum and its
// currency, the distributions, the document references, the comment, the
// creator and visa fields, the painting of empty required inputs, the copy
// and correction steps, the change confirmation and the save through the one
// save routine. A frame of a kind adds its objects and its checks.

#include "CardFrame.h"
#include "OperEditorWindow.h"

#include <QColor>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QVBoxLayout;

namespace qrt::client {

class TfCurSelector;
class TfExtDataVal;
class IOperBudgetLinks;
class TBudgetLinksFrame;
struct TSelectedObj;

// The pale yellow of an empty required input.
inline constexpr QRgb kRequiredColor = 0xFFFFFF9F;

// A change line of the confirmation: field, caption, with values or not.
struct MoneyChangeLine {
    const char* field;
    const char* caption;
    bool detailed = true;
};

class TfOperMoney : public TCardFrame, public IOperFrame {
    Q_OBJECT

public:
    // What the frame of a kind shows besides the sum.
    struct Parts {
        bool distributions = true;
        bool documents = true;
        bool extData = true;
        bool budget = true;
    };

    TfOperMoney(int operVid, Parts parts, QWidget* parent = nullptr);
    ~TfOperMoney() override;

    void Open(const TOperParamz& params) override;
    bool CheckAndConfirm() override;
    bool Save() override;
    bool HasChanges() override;
    int GetID() const override { return m_params.id_Oper; }
    void StoreControls() override;
    ClientDataSet* header() override { return record(); }
    void setFrameReadOnly(bool readOnly) override;

    // Switches the painting of empty required inputs on, then the input
    // checks with their texts and focus.
    bool CheckInput();
    const TOperParamz& params() const { return m_params; }
    bool paintsRequired() const { return m_paint; }
    // Empty required inputs are painted pale yellow from now on.
    void PaintRequired();

    // The sum of the clipboard into PriceOper, when it is a number other than 0.
    void PasteSum();
    // The calculator dialog "Сумма" for PriceOper.
    void AskSum();
    // A new distribution of the business ("+"): formal or functional.
    void AddDistribution(bool formal);

    QTabWidget* PageControl = nullptr;
    QComboBox* cbOperTypeIn = nullptr;
    QLineEdit* edCorrect = nullptr;
    QLineEdit* edBusiness = nullptr;
    QLineEdit* edContrAgent = nullptr;
    QLineEdit* DBEdit2 = nullptr; // the sum
    QPushButton* BitBtn1 = nullptr; // calculator
    QPushButton* RxSpeedButton1 = nullptr; // "<<--"
    TfCurSelector* fCurSelector1 = nullptr;
    QComboBox* lcFormalDistrib = nullptr;
    QComboBox* lcFuncDistrib = nullptr;
    QPushButton* sbForm = nullptr;
    QPushButton* sbFunc = nullptr;
    QPlainTextEdit* DBMemo1 = nullptr; // the comment
    TfExtDataVal* fExtDataVal1 = nullptr;
    // The budget rows, when the budgets subsystem offers them.
    TBudgetLinksFrame* fBJByOper1 = nullptr;
    QLineEdit* edImp_PayBasic = nullptr;
    QLineEdit* edAccInv_PayAssignment = nullptr;
    QLineEdit* edContract = nullptr;
    QLineEdit* edCreatorFIO = nullptr;
    QLineEdit* edDateLocal = nullptr;
    QLineEdit* edCheckerFIO = nullptr;
    QLineEdit* edCheckDate = nullptr;
    ClientDataSet cdsFormal;
    ClientDataSet cdsFunc;

protected:
    // --- what a kind declares ------------------------------------------------
    // The header rows of the kind above the sum (account, objects ...).
    QFormLayout* headerForm() const { return m_headerForm; }
    // The data page, for the kind's groups below the sum.
    QVBoxLayout* dataLayout() const { return m_dataLayout; }
    // The change lines in their order.
    virtual QList<MoneyChangeLine> changeLines() const = 0;
    // The fields a new operation starts with, before the post.
    virtual void initNewKind() { }
    // After the header and the parameters are loaded, before the copy step.
    virtual void openKind() { }
    // In the copy or correction step (row in edit state).
    virtual void copyKind() { }
    // The kind's part of StoreControls (row in edit state).
    virtual void storeKind() { }
    // The kind's required inputs: control and whether it is filled.
    virtual QList<std::pair<QWidget*, bool>> requiredKind() const { return {}; }
    // The labels that turn bold and red when their object has no main record.
    virtual void markUnmatched() { }
    // The colour of an empty required input.
    virtual QColor requiredColor() const { return QColor(kRequiredColor); }
    // Whether a distribution may be added now; a refusal shows its box.
    virtual bool distributionAllowed() { return true; }
    // The budget links the save applies; nullptr: none.
    virtual IOperBudgetLinks* budgetLinks();
    // The business the budget rows are opened for.
    virtual int budgetBusiness();
    // A new operation starts out of every budget.
    virtual bool newOperOutOfBudgets() const { return false; }
    // Reopens the budget rows for a new operation of the header's business.
    void reopenBudgetsForNew();

    // Shows a label bold and red, or plain; its width is the bold one
    // either way, so the fields beside it keep their place.
    static void markLabel(QLabel* label, bool marked = true);
    // Whether the object named by the name and main-id fields of the header
    // is one of another database without a record in this one: only an
    // operation brought from elsewhere (a replicator, or for the other party
    // an outside representative) can name one; an empty object is left to
    // the required-input colour.
    bool unmatched(QStringView nameField, QStringView mainField, bool otherParty) const;
    // The business of the header, 0 when empty.
    QVariant businessOrZero() const;
    // Reloads the currency lists, the distributions and the extra data for
    // the header's business (a selector keeps the business it already shows).
    virtual void loadForBusiness();
    void reopenDistributions();
    // After the chosen object set a business in the header: the currencies,
    // distributions and extra data of that business, the texts, the painting.
    void businessChosen();
    // A picker's preset: the account field as an account, the representative
    // field (which wins) as a representative.
    void presetObject(TSelectedObj& sel, QStringView accField, QStringView reprField);
    // Shows the read-only texts of the header.
    virtual void showInfo();
    // "Не введена сумма" for a blank sum, "Неверно введена сумма" for text
    // that is no number; true when the sum is a number.
    bool checkSum(QLineEdit* edit);
    // The check of a chosen currency of the selector.
    bool checkCurrency(TfCurSelector* selector);
    // The direction: "Не выбран тип операции".
    bool checkType();
    // The error box of a failed pre-condition: text, caption, focus.
    bool refuse(QWidget* control, const QString& text, const QString& caption);
    // The number of the clipboard into a field, when it is a number other than 0.
    void pasteNumber(const QString& field);
    void askNumber(const QString& field);
    // The clipboard's text without "&" and line breaks into a text field.
    void pasteText(const QString& field);

    void updateRecord() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;
    // The comment group's height comes back at the first show.
    void showEvent(QShowEvent* event) override;

    TOperParamz m_params;

private:
    void buildLayout(Parts parts);
    void initNew() override;
    void copyStep();
    void setCurrentUser();
    void paint(QWidget* control, bool filled) const;
    QPushButton* pasteButton(QLineEdit* edit, const QString& field);

    int m_operVid;
    bool m_paint = false;
    QFormLayout* m_headerForm = nullptr;
    QVBoxLayout* m_dataLayout = nullptr;
    QWidget* m_infoPage = nullptr;
    QSplitter* m_commentSplitter = nullptr;
    // Where the comment group's height is kept: the frame's and its
    // window's class names; empty until the frame was shown in a window.
    QString m_heightKey;
};

// Rounds to hundredths, a tie going to the even hundredth.
double RoundHalfEvenHundredths(double value);

} // namespace qrt::client
