/*
 * Files each route's number under the character after its leading slash, so that a lookup hands
 * back a ready list instead of building one for the request.
 */
#include "http/route_index.h"

namespace hl::localbackend {

namespace {

// The slot of the character after a leading '/', or none.
bool slotOf(QStringView text, size_t *slot)
{
    if (text.size() < 2 || text[0] != QLatin1Char('/') || text[1].unicode() >= 128)
        return false;
    *slot = text[1].unicode();
    return true;
}

} // namespace

void RouteIndex::add(const QString &literalStart)
{
    const size_t route = m_all.size();
    m_all.push_back(route);
    size_t slot = 0;
    if (slotOf(literalStart, &slot)) {
        m_byFirst[slot].push_back(route);
        return;
    }
    // A route with no usable literal start could serve any path, so it joins all 128 lists; each
    // list still ascends by route number.
    for (std::vector<size_t> &routes : m_byFirst)
        routes.push_back(route);
}

const std::vector<size_t> &RouteIndex::candidates(const QString &path) const
{
    size_t slot = 0;
    return slotOf(path, &slot) ? m_byFirst[slot] : m_all;
}

} // namespace hl::localbackend
