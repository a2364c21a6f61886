#pragma once

// "Раздел" of the cost reports: the section's parent, name, the value of
// "Среднемес. затрата", own account, counterparty, the two distributions
// each with "=" or "<>" (stored as the negated id), and the plan. The
// dictionaries and objects offered are those of the custom-report business.

#include "ClientDataSet.h"

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;

namespace qrt::client {

class TCRepCat_v2 : public QDialog {
    Q_OBJECT

public:
    // sectionId -1: a new section, under parentId when that is above 0.
    TCRepCat_v2(int sectionId, int reportId, bool isCat, int parentId, QWidget* owner);

    // Writes the section; returns its id.
    int Save();

    QLineEdit* edParent = nullptr;
    QToolButton* btnParent = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edExtStr = nullptr;
    QLineEdit* edAcc = nullptr;
    QToolButton* btnAcc = nullptr;
    QLineEdit* edCA = nullptr;
    QToolButton* btnCA = nullptr;
    QComboBox* cbFormalSign = nullptr;
    QComboBox* lcFormal = nullptr;
    QComboBox* cbFuncSign = nullptr;
    QComboBox* lcFunc = nullptr;
    QDoubleSpinBox* edPlan = nullptr;
    ClientDataSet cdsCCP;
    ClientDataSet cdsFormal;
    ClientDataSet cdsFunc;

    QVariant parentId() const { return m_pid; }
    QVariant accId() const { return m_acc; }
    QVariant caId() const { return m_ca; }

private:
    void okClicked();
    void pickParent();
    void pickObject(bool account);
    // The stored signed id shown as a choice of "=" or "<>" and the positive id.
    static void showDistrib(QComboBox* sign, QComboBox* lookup, const QVariant& stored);
    static QVariant storedDistrib(const QComboBox* sign, const QComboBox* lookup);

    int m_id;
    int m_report;
    bool m_isCat;
    int m_business;
    QVariant m_pid;
    QVariant m_acc;
    QVariant m_ca;
};

// Edits the section (-1: a new one, under parentId when that is above 0) of
// the report; true after OK and a successful save, with a new section's id in
// sectionId. Errors reach the caller.
bool EditCustRepCat_v2(int& sectionId, int reportId, bool isCat, int parentId);

} // namespace qrt::client
