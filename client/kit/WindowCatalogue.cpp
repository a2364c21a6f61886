/*
 * Keeps the process-wide tables through which windows find each other by object kind. Registering
 * a kind again replaces its earlier entry, whereas openers are appended and keep their order.
 * Lookups differ when nothing is registered: a card or picker raises a UserError, a group tree
 * gives nullptr, and the service wrappers fall back to a neutral result or do nothing.
 */
#include "WindowCatalogue.h"

#include "Rights.h"
#include "UserError.h"
#include "uDM.h"

namespace qrt::client {

WindowCatalogue& WindowCatalogue::instance()
{
    static WindowCatalogue catalogue;
    return catalogue;
}

void WindowCatalogue::addOpener(const QString& actionName, std::function<void()> open)
{
    m_openers.append({actionName, std::move(open)});
}

void WindowCatalogue::addCard(ObjKind kind, CardOpener open)
{
    m_cards.insert(kind, std::move(open));
}

bool WindowCatalogue::editCard(ObjKind kind, QVariant& id, const QVariant& business, const QVariant& group) const
{
    // value() gives an empty function for an unknown kind, so one test covers both a missing and
    // an empty entry. It is also a copy, which stays valid if the table changes while the card is
    // open.
    const CardOpener open = m_cards.value(kind);
    if (!open)
        throw UserError(QStringLiteral("Карточка объектов этого вида недоступна"));
    return open(id, business, group);
}

void WindowCatalogue::addPicker(ObjKind kind, ObjectPicker pick)
{
    m_pickers.insert(kind, std::move(pick));
}

bool WindowCatalogue::pick(ObjKind kind, QWidget* owner, const QVariant& business, QVariant& id, QString& name) const
{
    const ObjectPicker picker = m_pickers.value(kind);
    if (!picker)
        throw UserError(QStringLiteral("Выбор объектов этого вида недоступен"));
    return picker(owner, business, id, name);
}

void WindowCatalogue::addGroupTree(ObjKind kind, GroupTreeKind tree)
{
    m_groupTrees.insert(kind, std::move(tree));
}

const GroupTreeKind* WindowCatalogue::groupTree(ObjKind kind) const
{
    const auto it = m_groupTrees.constFind(kind);
    // The pointer leads into the hash, so it must not be kept across a later addGroupTree() or
    // clear().
    return it == m_groupTrees.constEnd() ? nullptr : &*it;
}

void WindowCatalogue::addCatalogueList(ObjKind kind, CatalogueListFactory factory)
{
    m_catalogueLists.insert(kind, std::move(factory));
}

int WindowCatalogue::archiveBusiness() const
{
    return services.arcBsnId ? services.arcBsnId() : -1;
}

QWidget* WindowCatalogue::archiveWindow() const
{
    return services.arcHandle ? services.arcHandle() : nullptr;
}

void WindowCatalogue::runAccrual(QWidget* owner, int ruleId, int business) const
{
    // A business of 0 or below returns before the right is asked; a refusal is silent, unlike in
    // editCard().
    if (business <= 0 || !DM().HasRight(Right::AccrualRun, business))
        return;
    if (services.runAccrual)
        services.runAccrual(owner, ruleId, business);
}

void WindowCatalogue::clear()
{
    m_openers.clear();
    m_cards.clear();
    m_pickers.clear();
    m_groupTrees.clear();
    m_catalogueLists.clear();
    // Assigning a fresh struct empties every service function, so the checks before their use fail
    // again.
    services = {};
}

} // namespace qrt::client
