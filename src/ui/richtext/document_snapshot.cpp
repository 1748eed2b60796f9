#include "ui/richtext/document_snapshot.h"

#include <limits>

namespace hl::richtext {

namespace {

// Puts operations together in document order, merging neighbouring text of equal attributes and
// putting each carried element back where it stood.
class OperationCollector
{
public:
    OperationCollector(const QList<CarriedOperations::Anchored> &carried, qsizetype expected)
        : m_carried(carried)
    {
        m_operations.reserve(expected);
    }

    // Writes the carried elements that stand at or before `position`.
    void reach(int position)
    {
        while (m_next < m_carried.size() && m_carried.at(m_next).position <= position) {
            flush();
            m_operations.append(m_carried.at(m_next).operation);
            ++m_next;
        }
    }

    // The next carried position inside (start, end), else end.
    int nextStop(int start, int end) const
    {
        if (m_next < m_carried.size()) {
            const int position = m_carried.at(m_next).position;
            if (position > start && position < end)
                return position;
        }
        return end;
    }

    void text(QStringView text, const QJsonObject &attributes)
    {
        // Equal maps read from one document share their data, so this compares pointers as a rule.
        if (!m_pending.isEmpty() && attributes != m_pendingAttributes)
            flush();
        m_pending.append(text);
        m_pendingAttributes = attributes;
    }

    void embed(const document::DeltaOperation &operation)
    {
        flush();
        m_operations.append(operation);
    }

    QList<document::DeltaOperation> finish()
    {
        reach(std::numeric_limits<int>::max());
        flush();
        return std::move(m_operations);
    }

private:
    void flush()
    {
        if (m_pending.isEmpty())
            return;
        m_operations.append(document::DeltaOperation::text(m_pending, m_pendingAttributes));
        m_pending.clear();
    }

    const QList<CarriedOperations::Anchored> &m_carried;
    qsizetype m_next = 0;
    QString m_pending;
    QJsonObject m_pendingAttributes;
    QList<document::DeltaOperation> m_operations;
};

} // namespace

DocumentSnapshot::DocumentSnapshot(QList<std::shared_ptr<const LineRuns>> lines,
                                   QList<CarriedOperations::Anchored> carried)
    : m_lines(std::move(lines)), m_carried(std::move(carried))
{
}

DocumentSnapshot::DocumentSnapshot(document::NoteDocument whole) : m_whole(std::move(whole))
{
}

document::NoteDocument DocumentSnapshot::document() const
{
    if (m_whole)
        return *m_whole;
    // A few runs a line is usual; room for them saves copying the list as it grows.
    OperationCollector collector(m_carried, m_lines.size() * 4 + m_carried.size());
    const QString lineBreak(QLatin1Char('\n'));
    int position = 0;
    for (const std::shared_ptr<const LineRuns> &line : m_lines) {
        for (const LineRuns::Run &run : line->runs) {
            if (run.embed) {
                collector.reach(position);
                collector.embed(*run.embed);
                ++position;
                continue;
            }
            const int start = position;
            const int end = start + int(run.text.size());
            for (int at = start; at < end;) {
                collector.reach(at);
                const int stop = collector.nextStop(at, end);
                collector.text(QStringView(run.text).mid(at - start, stop - at), run.attributes);
                at = stop;
            }
            position = end;
        }
        collector.reach(position);
        collector.text(lineBreak, line->lineAttributes);
        ++position;
    }
    return document::NoteDocument(collector.finish());
}

} // namespace hl::richtext
