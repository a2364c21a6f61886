/*
 * Keeps one process-wide registry of window openers, catalogue lists and hooks, built on first
 * use.
 */
#include "ClientRegistry.h"

namespace qrt::client {

ClientRegistry& ClientRegistry::instance()
{
    static ClientRegistry registry;
    return registry;
}

void ClientRegistry::addOpener(const QString& actionName, std::function<void()> open)
{
    m_openers.append({actionName, std::move(open)});
}

void ClientRegistry::addCatalogueList(int kind, CatalogueListFactory factory)
{
    // A second factory for the same kind replaces the first, while openers simply accumulate.
    m_catalogueLists.insert(kind, std::move(factory));
}

void ClientRegistry::clear()
{
    m_openers.clear();
    m_catalogueLists.clear();
    hooks = {};
}

} // namespace qrt::client
