#pragma once

// The base of every operation editor window: one editor frame inside the
// buttons OK, "Отмена", "Удалить", "Завизировать" and "Пометить"; which of
// them the user sees (parameters, rights, visa), the modal result each sets,
// the unsaved-changes question, the position memory, and the hand-over of
// the result to the form interface on close. A window of a kind declares
// its captions, rights and position key and adds its frame.

#include "IOper.h"

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace qrt::client {

// What an editor window asks of its frame.
class IOperFrame {
public:
    virtual ~IOperFrame() = default;
    // Loads or prepares the operation for the parameters.
    virtual void Open(const TOperParamz& params) = 0;
    // The input checks and, for an existing operation, the confirmation of
    // the changes: whether the window may close with OK.
    virtual bool CheckAndConfirm() = 0;
    // Saves when there are changes; true when saved. A refusal throws.
    virtual bool Save() = 0;
    virtual bool HasChanges() = 0;
    // The id of the frame's operation, -1 while unsaved.
    virtual int GetID() const = 0;
    // Writes the controls into the header row.
    virtual void StoreControls() = 0;
    // The operation's header row.
    virtual ClientDataSet* header() = 0;
    // Nothing may be typed.
    virtual void setFrameReadOnly(bool readOnly) = 0;
    // The day a re-dated copy moves to, as the frame noted it.
    virtual QVariant reDateDay() const { return {}; }
};

// The fixed traits of a window class.
struct OperWindowTraits {
    QString className; // "TOperEmpty": the object name and the position key
    QString designCaption;
    QString newCaption; // "Создание пустой операции"
    QString existingCaption; // "Пустая операция №", followed by the id
    // A copy or a correction also takes the creation caption.
    bool copyIsNew = true;
    // The editing right; without it (and with right 7) an existing operation
    // opens read-only. 0: never read-only by rights.
    int editRight = 0;
    // The visa right asked without a business; 0: the visa button needs none.
    int visaRight = 0;
    // Prefix of the position key under "\SOFTWARE\QJ\Vxlr_QRT\"; no position
    // is kept when keepsPosition is false.
    QString positionPrefix;
    bool keepsPosition = true;
    bool hasMarkButton = false;
};

class TOperEditorWindow : public IOper {
    Q_OBJECT

public:
    // frame is a child widget of the window that also implements IOperFrame.
    TOperEditorWindow(OperWindowTraits traits, QWidget* frame, IOperFrame* editor);
    ~TOperEditorWindow() override;

    // The contract, answered from the frame.
    bool PrevViza(QString& message, QString& caption) override;
    bool SaveProp() override;
    int GetID_Oper() override;
    void Initialize(OperOwner owner, const TOperParamz& params) override;
    bool GetbtnVisaEnabled() override;
    ClientDataSet* GetOperCDS() override;
    bool CheckAmount(double& amount) override;

    const TOperParamz& params() const { return m_params; }
    // "Пометить" / "Снять метку": the frame's checks, then the mark result.
    void markClicked();
    OperOwner owner() const { return m_owner; }
    bool isReadOnly() const { return m_params.ReadOnly || m_visaLocked; }
    // The operation carries a visa and may not change until it is removed.
    bool isVisaLocked() const { return m_visaLocked; }

    QLabel* Label1 = nullptr;
    QPushButton* btnVisa = nullptr;
    QPushButton* btnMark = nullptr; // "Пометить", when the window has one
    QPushButton* btnDel = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;

    // The editor frame the window hosts.
    IOperFrame* frame() const { return m_frame; }

protected:
    const OperWindowTraits& traits() const { return m_traits; }
    // Where a window adds its own buttons (print, menu), left of the
    // closing buttons.
    QHBoxLayout* buttonRow() const { return m_buttons; }
    // The visa button: the default sets Yes and closes, after the frame's
    // checks when a visa is being set.
    virtual void visaClicked();
    // A visa button that runs the window's PrevViza: closes with the result
    // (Yes, or Retry for the shipment of a reservation) when it passes, shows
    // its reason when it gives one.
    void visaThroughPrevViza(OperResult onPass = OperResult::Yes);
    // After the frame opened, before the visa right: a window's reaction to
    // the loaded header's visa.
    virtual void applyVisaState(bool /*hasVisa*/) { }
    // After the buttons are settled: a window's own buttons and menus.
    virtual void initializeMore() { }

    void closeWith(OperResult result);
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void okClicked();
    void setCaption();
    void settleButtons();
    bool askUnsaved();
    QString positionKey() const;

    OperWindowTraits m_traits;
    IOperFrame* m_frame;
    OperOwner m_owner;
    TOperParamz m_params;
    bool m_visaLocked = false;
    bool m_positioned = false;
    QHBoxLayout* m_buttons = nullptr;
};

} // namespace qrt::client
