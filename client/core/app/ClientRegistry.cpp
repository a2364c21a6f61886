/*
 * Keeps one registry for the whole process, built at the first instance() call; entries are
 * appended in registration order without a check for duplicates, until clear() empties it.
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

void ClientRegistry::addCatalogueSection(const QString& caption, std::function<void()> open)
{
    m_sections.append({caption, std::move(open)});
}

void ClientRegistry::clear()
{
    m_openers.clear();
    m_sections.clear();
    hooks = {};
}

} // namespace qrt::client
