#pragma once

// The chosen-objects list as the windows of later subsystems embed it: the
// frame under a parent and what they ask of it.

#include "ObjKind.h"

#include <QVariant>

#include <memory>

class QWidget;

namespace qrt::client {

struct TParamBlnc;

class TObjListFace {
public:
    virtual ~TObjListFace() = default;
    // The frame (owned by its parent); its object name is "fObjList1".
    virtual QWidget* frame() const = 0;
    // Accepted kinds and business (emptied unless both are unchanged);
    // at most maxRows entries; remember: the choice kept per business.
    virtual void InitObjList(ObjKinds kinds, const QVariant& business, int maxRows, bool remember) = 0;
    virtual void AddObjsFromParamBlnc(const TParamBlnc& filter) = 0;
    virtual void AddObj(int kind, int id) = 0;
    // The ids of the kind joined by ","; Null when none.
    virtual QVariant GetObjIDList(int kind) const = 0;
    virtual int GetObjCount() const = 0;
    virtual void SaveObjList() = 0;
    virtual void LoadObjList() = 0;
    // Puts the focus on the list's grid.
    virtual void focusList() = 0;
};

std::unique_ptr<TObjListFace> MakeObjList(QWidget* parent);

} // namespace qrt::client
