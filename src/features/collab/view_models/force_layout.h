#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace hl {

// The relation graph's force-directed layout: springs along the edges pull linked vertices to their
// rest length, near vertices push each other apart, and a weak pull keeps loose parts in sight.
// Repulsion is looked up in a grid of cells as wide as its reach, so a step costs about the number of
// vertices plus edges instead of every pair. Widget-free, so its cost can be measured on its own.
//
// Positions are remembered by vertex id for the layout's whole life: a new graph (a filter change, a
// new link) puts the vertices shown before back where they were.
class ForceLayout
{
public:
    static constexpr qreal springConstant = 0.001;
    static constexpr qreal baseRestLength = 150;

    // Replaces the graph. `edges` are pairs of indexes into `ids`.
    void setGraph(const QStringList &ids, const QList<std::pair<int, int>> &edges);

    // Moves every vertex but the pinned one along its force; gives the longest move.
    qreal step();

    // The vertex under the pointer stays where it is (-1: none).
    void setPinned(int index) { m_pinned = index; }
    int pinned() const { return m_pinned; }

    int count() const { return int(m_positions.size()); }
    const std::vector<QPointF> &positions() const { return m_positions; }
    QPointF position(int index) const { return m_positions[size_t(index)]; }
    void setPosition(int index, QPointF position) { m_positions[size_t(index)] = position; }
    const QStringList &ids() const { return m_ids; }

    // The spring's rest length towards a neighbour with `degree` edges.
    static qreal restLength(int degree);

private:
    struct Spring
    {
        int a;
        int b;
        // Towards b as seen from a, and towards a as seen from b.
        qreal restFromA;
        qreal restFromB;
    };

    void rememberPositions();
    QPointF startingPosition(int index, const std::vector<std::vector<int>> &neighbours,
                             const std::vector<bool> &placed) const;
    void addRepulsion();

    QStringList m_ids;
    std::vector<QPointF> m_positions;
    std::vector<QPointF> m_forces;
    std::vector<Spring> m_springs;
    QHash<QString, QPointF> m_remembered;
    // The repulsion grid, kept between steps to reuse its memory.
    std::vector<int> m_cellOf;
    std::vector<int> m_cellStart;
    std::vector<int> m_cellOrder;
    int m_pinned = -1;
};

} // namespace hl
