#pragma once

// The system-object picker as other subsystems call it: the catalogue
// limited to the allowed kinds, filling the chosen object's record.

#include "SelectedObj.h"

class QWidget;

namespace qrt::client {

// True when the user confirmed an object; the record is then filled, else left as it was.
bool SelectSysObj(QWidget* owner, const QVariant& business, const QVariant& right, TSelectedObj& sel,
    const QVariant& extra, ObjKinds kinds, int flag, const QVariant& goodsPreset);
bool SelectSysObjInBsn(
    QWidget* owner, int business, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag, int positionId);
bool SelectSysObjByRight(
    QWidget* owner, const QVariant& right, TSelectedObj& sel, const QVariant& extra, ObjKinds kinds, int flag);

} // namespace qrt::client
