#pragma once

// A chosen list of objects of mixed kinds of one business (accounts,
// warehouses, production units, counterparties, goods, categories and the
// groups), numbered; reports and other windows embed it as a filter and may
// have it remember the choice per window, frame and business.

#include "ListFrame.h"
#include "ObjKind.h"

#include <functional>

class QMenu;
class QToolButton;

namespace qrt::client {

struct TParamBlnc;

class TfObjList : public TListFrame {
    Q_OBJECT

public:
    explicit TfObjList(QWidget* parent = nullptr);

    // Sets the accepted kinds and the business; empties the list unless both
    // are unchanged. maxRows -1: no limit.
    void InitObjList(ObjKinds kinds, const QVariant& business, int maxRows, bool remember);
    // Adds the object under its server name; nothing when it is listed already
    // or has no name.
    void AddObj(int kind, int id);
    bool HasObj(int kind, int id) const;
    // The ids of the kind in list order joined by ","; Null when there is none.
    QVariant GetObjIDList(int kind) const;
    int GetObjCount() const;
    void AddObjsFromParamBlnc(const TParamBlnc& filter);
    // Writes (reads) the choice under the owner window, the frame and the business.
    void SaveObjList();
    void LoadObjList();
    // The key of the remembered choice; empty without an owner window.
    QString choiceKey() const;

    // Picks an object of the kind and appends it, or puts it in place of the current row.
    void pickObject(int kind, bool replaceCurrent);
    void deleteCurrent();

    QToolButton* RxSpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* aEdit = nullptr;
    QAction* aDel = nullptr;

private:
    bool accepts(int kind) const;
    QString layoutKey() const;
    void appendRow(int kind, const QVariant& id, const QString& name);
    void updateAddButton();

    ObjKinds m_kinds;
    QVariant m_business = -1;
    int m_maxRows = -1;
    bool m_remember = false;
    bool m_initialised = false;
};

} // namespace qrt::client
