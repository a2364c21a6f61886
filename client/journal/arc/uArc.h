#pragma once

// The operations archive (TArc), the window "Архив операций": a business
// selector, an object filter (account, warehouse, production unit,
// counterparty group, counterparty or representative) and the operations
// journal of that business filling the rest. One window at a time, opened
// with right 7; the main window hands it every changed operation.

#include "SharedRecords.h"

#include <QVariant>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qrt::client {

class TfArc;
class TfBsnSelector;

class TArc : public QWidget {
    Q_OBJECT

public:
    explicit TArc(QWidget* parent = nullptr);
    ~TArc() override;

    // The open archive, nullptr when none.
    static TArc* instance();

    // Takes the record's business (without one, the business chosen last,
    // kept across sessions) and visa state; the period stays the journal's
    // and the object the window's own.
    void SetParams(const TParamBlnc& p);
    // Hands the filter record to the journal; reads no rows.
    void ApplyFilter();
    // Hands the filter record to the journal and reads it: every change of
    // the business or the object kind does.
    void ApplyFilterAndRead();
    // The kind of the combo's current item; 0 for "Все...".
    int GetObjKind() const;
    // "...": picks the object of the chosen kind in the business.
    void pickObject();
    void ApplySimpleMode();

    TfArc* fArc1 = nullptr;
    TfBsnSelector* fBsnSelector1 = nullptr;
    QWidget* pnDate = nullptr;
    QComboBox* cbType = nullptr;
    QLineEdit* edObjName = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* Button1 = nullptr;

    // The chosen object: kind 0 none.
    int objKind() const { return m_objKind; }
    QVariant objId() const { return m_objId; }
    const TParamBlnc& paramBlnc() const { return FParamBlnc; }

private:
    void cbTypeChange();
    void businessChosen(const QVariant& before);
    // The business chosen last, kept for the next session.
    void rememberBusiness();
    void dropObject();

    int m_objKind = 0;
    QVariant m_objId;
    TParamBlnc FParamBlnc;
};

// Opens the archive (right 7) or brings the open one forward, takes the
// record (ShowArc) and reads the journal.
TArc* ShowArc(const TParamBlnc& p);

} // namespace qrt::client
