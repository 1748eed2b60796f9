#include "ui/richtext/line_cache.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace hl::richtext {

namespace {

// A line's runs, kept on the line itself: the text layer drops them with the line.
class KeptLine final : public QTextBlockUserData
{
public:
    explicit KeptLine(std::shared_ptr<const LineRuns> runs) : runs(std::move(runs)) {}
    const std::shared_ptr<const LineRuns> runs;
};

} // namespace

LineCache::LineCache(QTextDocument *document) : QObject(document), m_document(document)
{
    connect(document, &QTextDocument::contentsChange, this, &LineCache::forget);
}

void LineCache::fill()
{
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (!dynamic_cast<const KeptLine *>(block.userData()))
            block.setUserData(new KeptLine(m_reader.read(block)));
    }
}

DocumentSnapshot LineCache::snapshot(const CarriedOperations &carried)
{
    QList<std::shared_ptr<const LineRuns>> lines;
    lines.reserve(m_document->blockCount());
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        if (const auto *kept = dynamic_cast<const KeptLine *>(block.userData())) {
            lines.append(kept->runs);
            continue;
        }
        std::shared_ptr<const LineRuns> runs = m_reader.read(block);
        block.setUserData(new KeptLine(runs));
        lines.append(std::move(runs));
    }
    return DocumentSnapshot(std::move(lines), carried.items());
}

void LineCache::forget(int position, int removed, int added)
{
    Q_UNUSED(removed);
    // Every line the change touched, formats included; a removed line break joins two lines into the
    // one at `position`.
    const QTextBlock last =
        m_document->findBlock(std::min(position + added, m_document->characterCount() - 1));
    for (QTextBlock block = m_document->findBlock(position); block.isValid(); block = block.next()) {
        block.setUserData(nullptr);
        if (block == last)
            break;
    }
}

} // namespace hl::richtext

#include "moc_line_cache.cpp"
