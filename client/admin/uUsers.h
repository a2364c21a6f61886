#pragma once

// Users: the list frame (also below the groups list), the window
// "Пользователи", the user card with its groups, and their openers.

#include "CardFrame.h"
#include "ListFrame.h"
#include "uListBoxesUtils.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qrt::client {

class TUsersFrame : public TListFrame {
    Q_OBJECT

public:
    explicit TUsersFrame(QWidget* parent = nullptr);

    // Restricted: no adding nor deleting.
    void setRestricted(bool restricted);
    // All users, or (group not Null) the members of the group.
    void OpenUsers(const QVariant& group = QVariant(), const QVariant& stand = QVariant());
    QAction* aAdd = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDelete = nullptr;

private:
    void editUser(const QVariant& id);
    void deleteUser();
    bool m_restricted = false;
    QVariant m_group;
};

// The user card: names, login, password (a placeholder, never the stored
// value), passport, contacts, flags and the groups.
class TUserDetailsForm : public TCardFrame {
    Q_OBJECT

public:
    explicit TUserDetailsForm(QWidget* parent = nullptr);

    void LoadUser(const QVariant& id);
    // The group id list of "Выбранные группы": ",3,7,", "," for none.

    QLineEdit* edLastName = nullptr;
    QLineEdit* edFirstName = nullptr;
    QLineEdit* edMiddleName = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edPspSeries = nullptr;
    QLineEdit* edPspNumber = nullptr;
    QLineEdit* edPspPlace = nullptr;
    QLineEdit* edPspAddr = nullptr;
    QDateEdit* edPspDate = nullptr;
    QLineEdit* edAddrReal = nullptr;
    QLineEdit* edPhones = nullptr;
    QLineEdit* edEmails = nullptr;
    QLineEdit* edOrgPost = nullptr;
    QCheckBox* cbDisabled = nullptr;
    QCheckBox* cbRelp = nullptr;
    QCheckBox* cbPPP = nullptr;
    QCheckBox* cbAdmin = nullptr;
    TChoiceLists* groups = nullptr;

    // The text the password box shows for an existing user.
    static const QString kPasswordPlaceholder;

protected:
    bool checkInput() override;
    void describeChanges(QStringList& lines) override;
    QVariant writeToServer() override;

private:
    void loadGroups(const QVariant& id);
    bool m_passwordTyped = false;
};

// The list window (pick: modal, OK gives the id and the name "Фамилия Имя
// Отчество"); true only after a pick.
bool ShowUsers(QVariant& id, QString& name, bool restricted, bool pick, bool toolBar);
// The user card (-1: a new user); true after a save, the id then the saved one's.
bool EditUserDetails(QVariant& id, bool readOnly);

} // namespace qrt::client
