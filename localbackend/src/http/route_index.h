#pragma once

#include <QString>

#include <array>
#include <vector>

namespace hl::localbackend {

// Which routes may serve a path, by the first character after its leading '/': a route whose
// pattern begins with a literal "/x" can only match paths that begin so too. Spares each request
// the comparison with the routes of the other services. The routes keep the order they were added in.
class RouteIndex
{
public:
    // The next route, whose every match begins with `literalStart`.
    void add(const QString &literalStart);
    // The routes that may match `path`, in the order they were added.
    const std::vector<size_t> &candidates(const QString &path) const;

private:
    static constexpr size_t firstCharacters = 128;

    std::array<std::vector<size_t>, firstCharacters> m_byFirst;
    std::vector<size_t> m_all;
};

} // namespace hl::localbackend
