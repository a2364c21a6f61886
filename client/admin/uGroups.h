#pragma once

// User groups: the list frame with the group's users below it, the window
// "Группы пользователей", the group card with its rights panel, the rights
// picker "Выбор бизнеса и функции" (TBus_Func_Form) and their openers.

#include "CardFrame.h"
#include "ClientDataSet.h"
#include "ListFrame.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qrt::client {

class DataGrid;
class TObjListFace;
class TUsersFrame;

// Permits of a group: accounts and account groups on the tab "Счета",
// counterparties and counterparty groups on "Контрагенты".
struct PermitTab {
    const char* caption;
    bool counterparties;
};
inline constexpr PermitTab kPermitTabs[] = {{"Счета", false}, {"Контрагенты", true}};
// Whether this workplace shows and keeps permits (DefB_APN not above 0).
bool PermitsShown();

class TGroupsFrame : public TListFrame {
    Q_OBJECT

public:
    explicit TGroupsFrame(QWidget* parent = nullptr);

    void setRestricted(bool restricted);
    void OpenGroups(const QVariant& stand = QVariant());
    TUsersFrame* users() const { return m_users; }
    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;

private:
    void editGroup(const QVariant& id);
    void deleteGroup();
    void showUsers();

    TUsersFrame* m_users = nullptr;
    bool m_restricted = false;
};

class TGroupDetailForm : public TCardFrame {
    Q_OBJECT

public:
    explicit TGroupDetailForm(QWidget* parent = nullptr);

    void LoadGroup(const QVariant& id);
    // Re-reads the functions the group holds in the current business.
    void showRights();

    QLineEdit* edName = nullptr;
    QCheckBox* cbDisabled = nullptr;
    DataGrid* grBusinesses = nullptr;
    DataGrid* grRights = nullptr;
    QTabWidget* tabs = nullptr;
    // The permits in the current business, read only: accounts, counterparties.
    DataGrid* grPermits[2] = {};
    ClientDataSet cdsBusinesses;
    ClientDataSet cdsRights;
    ClientDataSet cdsPermits[2];

protected:
    bool checkInput() override;
    QVariant writeToServer() override;

private:
    void editRights();
    QAction* m_editRights = nullptr;
};

// The rights picker of one group in one business: "Функции" the group lacks,
// "Выбранные функции" it holds; OK grants and withdraws the difference.
class TBus_Func_Form : public QDialog {
    Q_OBJECT

public:
    TBus_Func_Form(int group, int business, QWidget* owner = nullptr);
    ~TBus_Func_Form() override;

    void addCurrent(); // ">"
    void addAll(); // ">>"
    void removeCurrent(); // "<"
    void removeAll(); // "<<"
    // Applies the changes of "Выбранные функции" and brings the permits in
    // line with the two object lists, in one server transaction; false after
    // a refusal (shown).
    bool save();

    ClientDataSet cdsFuncs;
    ClientDataSet cdsChosen;
    // The group's permits in the business (both kinds) and the two editable
    // lists: accounts and account groups, counterparties and their groups.
    ClientDataSet cdsPermits;
    std::unique_ptr<TObjListFace> objLists[2];
    QTabWidget* tabs = nullptr;
    DataGrid* grFuncs = nullptr;
    DataGrid* grChosen = nullptr;
    QPushButton* btAdd = nullptr;
    QPushButton* btAddAll = nullptr;
    QPushButton* btRemove = nullptr;
    QPushButton* btRemoveAll = nullptr;

private:
    void moveRow(ClientDataSet& from, ClientDataSet& to);
    void updateButtons();
    void loadPermits();
    void savePermits();

    int m_group;
    int m_business;
};

bool ShowGroups(QVariant& id, QString& name, bool restricted, bool pick, bool toolBar);
bool EditGroupDetails(QVariant& id, bool readOnly);
bool EditGroupRights(int group, int business);

} // namespace qrt::client
