#pragma once

// The object a picker positions on and returns: its business, id, name and
// kind, and for goods and representatives what the lists showed with it.

#include "ObjKind.h"

#include <QString>
#include <QVariant>

namespace qrt::client {

// The picker kinds as the records and the pickers' kind sets carry them.
inline constexpr int ObjNone = int(ObjKind::None);
inline constexpr int ObjAccount = int(ObjKind::Account);
inline constexpr int ObjWarehouse = int(ObjKind::Warehouse);
inline constexpr int ObjManufact = int(ObjKind::Manufact);
inline constexpr int ObjContrAgent = int(ObjKind::ContrAgent);
inline constexpr int ObjReprInCA = int(ObjKind::ReprInCA);
inline constexpr int ObjGoods = int(ObjKind::Goods);
inline constexpr int ObjRepr = int(ObjKind::Repr);

struct TSelectedObj {
    QVariant id_business;
    QString BsnName;
    QVariant ObjID;
    qint32 id_Ctg_Goods = 0;
    QString ObjName;
    quint8 ObjType = ObjNone;
    QVariant CAName;
    QVariant id_ContrAgent;
};

} // namespace qrt::client
