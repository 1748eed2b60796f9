/*
 * Lays out the relation graph by simulation. setGraph turns ids and index pairs into springs and
 * gives each vertex a position, and every step then moves the vertices a little. A step clears the
 * forces, adds the springs, lets addRepulsion add the rest, and only then changes positions, so
 * all forces in a step come from the same snapshot. Positions, forces and the pinned index share
 * the index order of m_ids, while the remembered positions are keyed by id and so survive a change
 * of that order.
 */
#include "features/collab/view_models/force_layout.h"

#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

namespace hl {

namespace {

// How far repulsion reaches; also the width of a grid cell.
constexpr qreal repulsionReach = 160;
// The push at distance d is this divided by d squared: 15 at distance 10, 0.15 at 100, and about
// 0.06 just inside the reach, so cutting it off there makes little difference.
constexpr qreal repulsionStrength = 1500;
// Pull towards the middle per unit of distance, weak enough that springs and repulsion shape the graph.
constexpr qreal gravity = 0.00005;
// A move is the force times this, and never longer than maxMove: calm, visible motion.
constexpr qreal moveScale = 30;
constexpr qreal maxMove = 25;

} // namespace

// Busy vertices get longer springs, which leaves room around them: a neighbour with 1 edge rests
// at 152, one with 10 edges at 170.
qreal ForceLayout::restLength(int degree)
{
    return degree == 0 ? baseRestLength * 0.8 : baseRestLength + 2 * degree;
}

// Must run while m_ids still matches m_positions, so setGraph calls it before replacing the ids.
// An insert overwrites the older position of the same id, and ids that leave the graph keep their
// entry for a later return.
void ForceLayout::rememberPositions()
{
    for (int i = 0; i < m_ids.size(); ++i)
        m_remembered.insert(m_ids[i], m_positions[size_t(i)]);
}

void ForceLayout::setGraph(const QStringList &ids, const QList<std::pair<int, int>> &edges)
{
    rememberPositions();
    m_ids = ids;
    const size_t n = size_t(ids.size());
    std::vector<int> degree(n, 0);
    std::vector<std::vector<int>> neighbours(n);
    m_springs.clear();
    for (const auto &[a, b] : edges) {
        // Self-links and indexes outside the ids are dropped. The spring loop below repeats the
        // same test, so degrees and springs count the same edges. A pair listed twice counts twice
        // and gives two springs.
        if (a == b || a < 0 || b < 0 || size_t(a) >= n || size_t(b) >= n)
            continue;
        ++degree[size_t(a)];
        ++degree[size_t(b)];
        neighbours[size_t(a)].push_back(b);
        neighbours[size_t(b)].push_back(a);
    }
    // A second pass, because a rest length needs the final degree of both ends. Each end uses the
    // degree of the other: with a of degree 10 and b of degree 1, restFromA is 152 and restFromB
    // is 170.
    for (const auto &[a, b] : edges)
        if (a != b && a >= 0 && b >= 0 && size_t(a) < n && size_t(b) < n)
            m_springs.push_back({a, b, restLength(degree[size_t(b)]), restLength(degree[size_t(a)])});

    m_positions.assign(n, QPointF());
    std::vector<bool> placed(n, false);
    // All known vertices are placed before any new one, so that a new vertex can find its old
    // neighbours whatever their order in the ids.
    for (size_t i = 0; i < n; ++i) {
        const auto known = m_remembered.constFind(ids[int(i)]);
        if (known != m_remembered.constEnd()) {
            m_positions[i] = *known;
            placed[i] = true;
        }
    }
    // Each vertex placed here can anchor the next. In a new chain 0-1-2, vertex 0 lands in the
    // disc around the origin, 1 beside 0, and 2 beside 1.
    for (size_t i = 0; i < n; ++i)
        if (!placed[i]) {
            m_positions[i] = startingPosition(int(i), neighbours, placed);
            placed[i] = true;
        }
    m_forces.assign(n, QPointF());
    // A pinned index refers to the old list and could now mean another vertex, so a caller that
    // still holds one must pin it again.
    m_pinned = -1;
}

// Reads m_ids for the size of the disc and m_positions for the anchors, so setGraph must have
// filled both. Beside a neighbour the distance is between 75 and 150, at most the base rest
// length.
QPointF ForceLayout::startingPosition(int index, const std::vector<std::vector<int>> &neighbours,
                                      const std::vector<bool> &placed) const
{
    QRandomGenerator *random = QRandomGenerator::global();
    const qreal angle = random->bounded(2 * M_PI);
    // Beside a placed neighbour when there is one, so a new link does not fly in from afar.
    for (int neighbour : neighbours[size_t(index)])
        if (placed[size_t(neighbour)])
            return m_positions[size_t(neighbour)] +
                   QPointF(qCos(angle), qSin(angle)) * baseRestLength * (0.5 + random->bounded(0.5));
    // The square root of the random number spreads points evenly over the disc's area instead of
    // crowding its centre. The radius grows with the root of the vertex count, which keeps the
    // density constant: 100 vertices fill a radius of 600.
    const qreal radius = 60 * qSqrt(qreal(m_ids.size())) * qSqrt(random->bounded(1.0));
    return {radius * qCos(angle), radius * qSin(angle)};
}

void ForceLayout::addRepulsion()
{
    const size_t n = m_positions.size();
    if (n < 2)
        return;
    // A flat grid over the vertices' bounding box, filled by counting sort: no allocation per cell.
    qreal left = m_positions[0].x();
    qreal top = m_positions[0].y();
    qreal right = left;
    qreal bottom = top;
    for (const QPointF &p : m_positions) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Cells at least as wide as the reach, and never many more than the vertices.
    qreal cell = repulsionReach;
    const qreal cellLimit = qreal(4 * n + 16);
    // Far-flung vertices would otherwise need a huge grid. Two vertices 16000 apart on one line
    // allow 24 cells: widths 160, 320 and 640 give 101, 51 and 26, so the width ends at 1280 with
    // 13 columns.
    while (((right - left) / cell + 1) * ((bottom - top) / cell + 1) > cellLimit)
        cell *= 2;
    const int columns = int((right - left) / cell) + 1;
    const int rows = int((bottom - top) / cell) + 1;
    std::vector<int> &cellOf = m_cellOf;
    std::vector<int> &start = m_cellStart;
    std::vector<int> &order = m_cellOrder;
    cellOf.resize(n);
    // The extra slot lets counts go in one place to the right. After the running sum, cell c owns
    // the range from start[c] up to start[c + 1]: counts 2, 0, 1 become 0, 2, 2, 3.
    start.assign(size_t(columns * rows) + 1, 0);
    order.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const int cx = int((m_positions[i].x() - left) / cell);
        const int cy = int((m_positions[i].y() - top) / cell);
        cellOf[i] = cy * columns + cx;
        ++start[size_t(cellOf[i]) + 1];
    }
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    // A separate write cursor per cell, since start must stay intact for the lookups below.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (size_t i = 0; i < n; ++i)
        order[size_t(fill[size_t(cellOf[i])]++)] = int(i);

    constexpr qreal reachSquared = repulsionReach * repulsionReach;
    for (size_t i = 0; i < n; ++i) {
        const int cx = cellOf[i] % columns;
        const int cy = cellOf[i] / columns;
        const QPointF here = m_positions[i];
        QPointF force;
        // A cell is at least as wide as the reach, so anything near enough to push lies in this
        // cell or the eight around it. The bounds are clamped at the grid's edge.
        for (int y = std::max(cy - 1, 0); y <= std::min(cy + 1, rows - 1); ++y)
            for (int x = std::max(cx - 1, 0); x <= std::min(cx + 1, columns - 1); ++x) {
                const int c = y * columns + x;
                for (int k = start[size_t(c)]; k < start[size_t(c) + 1]; ++k) {
                    const int j = order[size_t(k)];
                    if (size_t(j) == i)
                        continue;
                    QPointF away = here - m_positions[size_t(j)];
                    qreal squared = QPointF::dotProduct(away, away);
                    if (squared >= reachSquared)
                        continue;
                    if (squared < 1) {
                        // Two vertices on one spot: part them in a direction of their own.
                        away = QPointF(qCos(qreal(i) * 2.399), qSin(qreal(i) * 2.399));
                        squared = 1;
                    }
                    // Dividing by the distance makes a unit vector, and the second factor is the
                    // strength. Each pair is met twice, once from each side, and only the force on
                    // i is written each time.
                    force += away / qSqrt(squared) * (repulsionStrength / squared);
                }
            }
        m_forces[i] += force;
    }
}

qreal ForceLayout::step()
{
    std::fill(m_forces.begin(), m_forces.end(), QPointF());
    for (const Spring &spring : m_springs) {
        const QPointF delta = m_positions[size_t(spring.b)] - m_positions[size_t(spring.a)];
        // The lower bound avoids a division by zero. For two vertices on the same spot the unit
        // vector is then zero, so the spring does nothing and repulsion parts them.
        const qreal length = std::max(qSqrt(QPointF::dotProduct(delta, delta)), 0.01);
        const QPointF unit = delta / length;
        // Hooke's law from each end, with that end's rest length.
        m_forces[size_t(spring.a)] += unit * (springConstant * (length - spring.restFromA));
        m_forces[size_t(spring.b)] -= unit * (springConstant * (length - spring.restFromB));
    }
    addRepulsion();

    qreal longest = 0;
    for (size_t i = 0; i < m_positions.size(); ++i) {
        // A pinned vertex still pulls and pushes the others; it just does not move itself or count
        // towards the longest move.
        if (int(i) == m_pinned)
            continue;
        // Gravity pulls towards the origin and grows with distance: 1000 units away it adds 0.05
        // to the force, a move of 1.5.
        QPointF move = (m_forces[i] - m_positions[i] * gravity) * moveScale;
        const qreal length = qSqrt(QPointF::dotProduct(move, move));
        if (length > maxMove)
            move *= maxMove / length;
        m_positions[i] += move;
        // The capped length is recorded, so the result lies between 0 and maxMove, and is 0 when
        // there is nothing to move.
        longest = std::max(longest, std::min(length, maxMove));
    }
    return longest;
}

} // namespace hl
