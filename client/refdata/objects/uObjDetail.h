#pragma once

// The warehouse and production-unit cards: name, address, business, group,
// the transfer flag and the first-level flag. One design, told apart by its
// kind (provider, fields, save member, captions); EditWareHouseDetails and
// EditManufactDetails open them.

#include "CardFrame.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace qrt::client {

struct ObjDetailKind {
    QString provider; // "dsGetWareHouse"
    QString idField;
    QString groupField;
    QString groupProvider;
    QString saveMember; // WH_Edit: id, name, business, address, Disabled, NeedSend, group, ShowInRoot
    QString editCaption;
    QString newCaption; // followed by the business name in double quotes
};

const ObjDetailKind& WareHouseCardKind();
const ObjDetailKind& ManufactCardKind();

class TObjDetailFrame : public TCardFrame {
    Q_OBJECT

public:
    TObjDetailFrame(const ObjDetailKind& kind, QWidget* parent = nullptr);

    // Opens the record (-1: a new one of the business and group).
    void LoadDetail(const QVariant& id, int business, int group);
    QString caption() const;
    QVariant businessId() const { return m_business; }
    // The business from the business choice.
    void pickBusiness();

    QLineEdit* edName = nullptr;
    QPlainTextEdit* edAddr = nullptr;
    QLineEdit* edBusiness = nullptr;
    QToolButton* btnBusiness = nullptr;
    QComboBox* cbGroup = nullptr;
    QCheckBox* cbNeedSend = nullptr;
    QCheckBox* cbShowInRoot = nullptr;
    QCheckBox* cbDisabled = nullptr; // hidden "Удалить:", sent back unchanged

protected:
    bool checkInput() override;
    void initNew() override;
    void updateRecord() override;
    QVariant writeToServer() override;

private:
    void loadGroups(const QVariant& selected);
    void showRecord();

    const ObjDetailKind& m_kind;
    QVariant m_business;
    QVariant m_group;
    QString m_businessName;
};

// The cards (right 10); true after a saved OK, with the saved id in id.
bool EditWareHouseDetails(QVariant& id, bool readOnly, int business, int group);
bool EditManufactDetails(QVariant& id, bool readOnly, int business, int group);

} // namespace qrt::client
