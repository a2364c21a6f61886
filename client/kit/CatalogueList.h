#pragma once

// A list of one kind of object as the catalogue and the object picker host
// it. The subsystem that owns the list frame registers a factory for its kind
// with the window catalogue; the catalogue creates the list on first need.

#include "QrtValue.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QWidget;

namespace qrt::client {

class CatalogueList {
public:
    virtual ~CatalogueList() = default;

    // The list's widget; the catalogue's page owns it.
    virtual QWidget* widget() = 0;
    // Loads the business's list standing on the object (Null: none); the
    // goods list also takes the preset of its caller, the counterparty
    // navigator 7 when the object is a representative.
    virtual void loadList(const QVariant& business, const QVariant& objectId, const QVariant& preset) = 0;
    // The current object: its id (Null when none), name and business (Null
    // when the row names none).
    virtual QVariant currentId() const = 0;
    virtual QString currentName() const = 0;
    virtual QVariant currentBusiness() const = 0;
    // The counterparty navigator: true while a representative is chosen in
    // it, with the representative and its counterparty.
    virtual bool currentRepr(QVariant& id, QString& name, QVariant& caName, QVariant& caId) const
    {
        Q_UNUSED(id);
        Q_UNUSED(name);
        Q_UNUSED(caName);
        Q_UNUSED(caId);
        return false;
    }
    // The objects of the list as id and name in its order: all of them, or the
    // marked rows (the current one when none is marked); only the current
    // one unless the list says otherwise.
    virtual QList<std::pair<QVariant, QString>> objects(bool markedOnly) const
    {
        Q_UNUSED(markedOnly);
        if (isNullish(currentId()))
            return {};
        return {{currentId(), currentName()}};
    }
    // The goods list: the category it shows; -1 when none.
    virtual int currentCategory() const { return -1; }
    // The grids whose double click picks the current object.
    virtual QList<QWidget*> pickGrids() const { return {}; }
    // The control that takes the focus when the picker opens; nullptr for none.
    virtual QWidget* focusControl() const { return nullptr; }
};

// Creates the list of a kind under the parent.
using CatalogueListFactory = std::function<CatalogueList*(QWidget* parent)>;

} // namespace qrt::client
