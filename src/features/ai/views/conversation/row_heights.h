#pragma once

#include <cstddef>
#include <vector>

namespace hl {

// Where the rows of a painted list sit: rows stacked down from a top margin with a spacing between
// them, each as tall as its measured drawing or, until it is measured, as an estimate says.
class RowHeights
{
public:
    RowHeights(int origin, int spacing)
        : m_origin(origin)
        , m_spacing(spacing)
    {
    }

    int count() const { return int(m_heights.size()); }
    bool isEmpty() const { return m_heights.empty(); }
    int top(int row) const { return m_tops[std::size_t(row)]; }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    // Where the last row ends, or the top margin when there is none.
    int end() const;
    bool isMeasured(int row) const { return m_measured[std::size_t(row)]; }
    bool hasEstimates() const;
    // The lowest row holding an estimate, or -1.
    int lastEstimated() const;

    // Rows of no height yet, neither measured nor placed.
    void reset(int count);
    void insert(int first, int count);
    void setMeasured(int row, int height);
    void setEstimate(int row, int height);
    // Every height becomes an estimate, to be measured again.
    void forgetMeasures();
    // Where a row sits after the one above it.
    int topAfter(int row) const;
    void place(int row, int top) { m_tops[std::size_t(row)] = top; }
    // Places the rows from `row` on, each below the one before.
    void placeFrom(int row);
    // The last row whose top is at or above `y`, or 0.
    int firstFrom(int y) const;
    // The row that covers `y`, or -1.
    int rowAt(int y) const;

private:
    int m_origin;
    int m_spacing;
    std::vector<int> m_tops;
    std::vector<int> m_heights;
    std::vector<bool> m_measured;
};

} // namespace hl
