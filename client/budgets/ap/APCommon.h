#pragma once

// What the posting-rule windows share: reading a list of the server, a
// name looked up in one, the logged-in user, the business's name, the
// server transaction of a save and the save's message.

#include "ClientDataSet.h"

#include <QString>
#include <QVariant>

#include <QList>

#include <functional>
#include <initializer_list>

namespace qrt::client {

// The items of a drop-down: captions and values.
using APItems = QList<std::pair<QString, QVariant>>;

// "Складская", "Финансовая", "Взаимозачетная".
const APItems& APKindItems();
// "Приходная операция", "Расходная операция".
const APItems& APTypeItems();
const APItems& APYesNoItems();
// "Расчет с контрагентом", "Прибыль", "Затрата", after an empty item when asked.
const APItems& APKoeffItems(bool withEmpty);
// The caption of the item of a value; empty for none.
QString APCaptionOf(const APItems& items, const QVariant& value);
// The rows of a list as items: Name and the key.
APItems APListItems(const ClientDataSet& ds, QStringView key);
// A value as a cell shows it: numbers with up to 15 digits and a point.
QString APValueText(const QVariant& v);

inline const QString kSaveError = QStringLiteral("Ошибка при сохранении");

// Opens a provider of the server with the parameters given (others empty).
void OpenAPList(ClientDataSet& ds, const QString& provider,
    std::initializer_list<std::pair<const char16_t*, QVariant>> params = {});
// The field of the row whose key equals the id; empty when none.
QString APLookup(const ClientDataSet& ds, QStringView key, const QVariant& id, QStringView field = u"Name");
QVariant APUserId();
QString APBusinessName(const QVariant& business);
// fn inside one server transaction: committed when it returns, rolled back when it throws.
void RunAPTrans(const std::function<void()>& fn);
// A member's answer as a number; -1 for an empty one.
int APResult(const QVariant& answer);
// A name the server gives for an object id (GetAccName ...); empty for none.
QString APObjectName(const QString& member, const QVariant& id);
// A named constant's name (AP_CnstGetProp); empty when there is none.
QString CnstItemName(const QVariant& id);
// A number typed in a cell: comma or point, blanks ignored; Null for empty
// text; other text is refused.
QVariant APNumberFromText(const QString& text);

} // namespace qrt::client
