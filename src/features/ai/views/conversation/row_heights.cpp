/*
 * Keeps tops, heights and measured flags in parallel vectors, one entry per row. Changing a height
 * or inserting rows leaves the tops as they were, so the rows from the changed one on must be
 * placed again before end(), firstFrom() or rowAt() is asked; both searches are binary and need
 * ascending tops.
 */
#include "features/ai/views/conversation/row_heights.h"

#include <algorithm>
#include <cstddef>

namespace hl {

int RowHeights::end() const
{
    return isEmpty() ? m_origin : m_tops.back() + m_heights.back();
}

bool RowHeights::hasEstimates() const
{
    return std::find(m_measured.cbegin(), m_measured.cend(), false) != m_measured.cend();
}

int RowHeights::lastEstimated() const
{
    int row = count() - 1;
    while (row >= 0 && m_measured[std::size_t(row)])
        --row;
    return row;
}

void RowHeights::reset(int count)
{
    m_tops.assign(std::size_t(count), 0);
    m_heights.assign(std::size_t(count), 0);
    m_measured.assign(std::size_t(count), false);
}

void RowHeights::insert(int first, int count)
{
    // The new tops of 0 break the ascending order until placeFrom(first) has run.
    m_tops.insert(m_tops.begin() + first, std::size_t(count), 0);
    m_heights.insert(m_heights.begin() + first, std::size_t(count), 0);
    m_measured.insert(m_measured.begin() + first, std::size_t(count), false);
}

void RowHeights::setMeasured(int row, int height)
{
    m_heights[std::size_t(row)] = height;
    m_measured[std::size_t(row)] = true;
}

void RowHeights::setEstimate(int row, int height)
{
    m_heights[std::size_t(row)] = height;
    m_measured[std::size_t(row)] = false;
}

void RowHeights::forgetMeasures()
{
    std::fill(m_measured.begin(), m_measured.end(), false);
}

int RowHeights::topAfter(int row) const
{
    return row <= 0 ? m_origin : m_tops[std::size_t(row - 1)] + m_heights[std::size_t(row - 1)] + m_spacing;
}

void RowHeights::placeFrom(int row)
{
    // The rows above must already be placed: the start comes from the previous row's top and
    // height.
    int top = topAfter(row);
    for (int i = row; i < count(); ++i) {
        m_tops[std::size_t(i)] = top;
        top += m_heights[std::size_t(i)] + m_spacing;
    }
}

int RowHeights::firstFrom(int y) const
{
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    return std::max(int(after - m_tops.cbegin()) - 1, 0);
}

int RowHeights::rowAt(int y) const
{
    // With origin 10, spacing 5 and heights 20 and 30, the tops are 10 and 35: y = 32 finds row 0,
    // which ends at 30, so the gap gives -1.
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    if (after == m_tops.cbegin())
        return -1;
    const int row = int(after - m_tops.cbegin()) - 1;
    return y < m_tops[std::size_t(row)] + m_heights[std::size_t(row)] ? row : -1;
}

} // namespace hl
