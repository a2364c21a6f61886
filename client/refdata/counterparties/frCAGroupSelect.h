#pragma once

// The group field of the counterparty card: "Группа", the group's name and
// "..." that picks a group of the field's business.

#include <QVariant>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace qrt::client {

class TfCAGroupSelect : public QWidget {
    Q_OBJECT

public:
    explicit TfCAGroupSelect(QWidget* parent = nullptr);

    QLineEdit* edGroup = nullptr;
    QToolButton* btnSelect = nullptr;

    QVariant GetGroupID() const { return m_id; }
    // Stores the id and shows the name the server gives for it.
    void SetGroupID(const QVariant& id);
    // Stores the id and shows the name given.
    void setGroup(const QVariant& id, const QString& name);
    QString GetGroupName() const;
    void SetBusiness(const QVariant& business) { m_business = business; }

private:
    void selectClick();

    QVariant m_id = -1;
    QVariant m_business;
};

} // namespace qrt::client
