#pragma once

// The business choice: the modal window "Выберите бизнес" (SelectBusiness)
// and the frame "Бизнес:" with the chosen business's name and a button "..."
// that windows of every subsystem embed.

#include "ClientDataSet.h"
#include "SharedHelpers.h"

#include <QDialog>
#include <QList>
#include <QVariant>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace qrt::client {

class DataGrid;

// What the business choice needs of the data module.
class BusinessSource {
public:
    virtual ~BusinessSource() = default;
    // The businesses the logged-in user may work in.
    virtual QList<TBsnObj> userBusinesses() = 0;
    // The name of a business by id; empty when unknown or for Null.
    virtual QString businessName(const QVariant& id) = 0;
    // The business open in the operations archive window; -1 when none.
    virtual QVariant archiveBusinessId() = 0;
    // The providers of the application server ("dsBsnByFunc").
    virtual ProviderSource* providerSource() = 0;
    virtual QVariant userId() = 0;
};

// The source in use: the one set here, else the data module when it exists.
void SetBusinessSource(BusinessSource* source);
BusinessSource* GetBusinessSource();

// The choice window over the provider "dsBsnByFunc".
class TBsnSelector : public QDialog {
    Q_OBJECT

public:
    enum { Detached = 2 }; // result code of "Отцепить"

    TBsnSelector(QWidget* owner, bool allowDetach);
    ~TBsnSelector() override;

    ClientDataSet* dataSet() { return &m_cds; }
    DataGrid* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* detachButton() const { return m_detach; }

    // Runs the window modally (ExecModal).
    int run();

private:
    void updateOk();

    ClientDataSet m_cds;
    DataGrid* m_grid = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_detach = nullptr;
};

// Lets the user choose a business (restricted to those granting the right
// uid unless it is Null). True with the chosen id and name, or with a Null id
// and an empty name after "Отцепить"; false when cancelled.
bool SelectBusiness(
    QVariant& id, QString& name, const QVariant& uid, QObject* owner, bool allowDetach, bool takeSingle = false);

// The frame "Бизнес:".
class TfBsnSelector : public QWidget {
    Q_OBJECT

public:
    // Create it with its parent: the option is kept per owner form class.
    explicit TfBsnSelector(QWidget* parent = nullptr);
    ~TfBsnSelector() override;

    QVariant BsnID = -1; // -1 until set; Null when detached or unknown
    QVariant UID; // the right listed businesses must grant; Null: all
    bool AllowDetach = true;
    bool GetID_BsnFromArc = false;

    QVariant GetBsnID() const;
    QString GetBsnName() const;
    void SetBsnID(const QVariant& id);
    void SetUID(const QVariant& uid) { UID = uid; }
    void Button1Click();
    void miGetID_BsnFromArcClick();

    QLabel* Label1 = nullptr;
    QLineEdit* edName = nullptr;
    QToolButton* Button1 = nullptr;
    QMenu* popupMenu = nullptr;
    QAction* miGetID_BsnFromArc = nullptr;

    // The settings key of the frame's option (empty without an owner form).
    QString settingsKey() const { return m_key; }

signals:
    // The user chose a business (or detached it) with the button "...".
    void businessChosen(const QVariant& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadOption();

    QString m_key;
    bool m_optionLoaded = false;
};

} // namespace qrt::client
