#include "ui/richtext/document_reader.h"

#include "ui/richtext/format_properties.h"

#include <QTextBlock>
#include <QTextDocument>

namespace hl::richtext {

namespace {

class OperationCollector
{
public:
    explicit OperationCollector(const CarriedOperations &carried) : m_carried(carried.items()) {}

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

    void text(const QString &text, const QJsonObject &attributes)
    {
        if (!m_pending.isEmpty() && attributes != m_pendingAttributes)
            flush();
        m_pending += text;
        m_pendingAttributes = attributes;
    }

    void embed(const QJsonObject &operation)
    {
        flush();
        const QJsonObject insert = operation.value(QStringLiteral("insert")).toObject();
        const QJsonValue attributes = operation.value(QStringLiteral("attributes"));
        m_operations.append(document::DeltaOperation::read(
            operation, document::DeltaOperation::Kind::Embed, {},
            document::Embed(insert.constBegin().key(), insert.constBegin().value()),
            attributes.isObject() ? attributes.toObject() : QJsonObject()));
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

QString fragmentText(const QTextFragment &fragment)
{
    const QTextCharFormat format = fragment.charFormat();
    if (format.objectType() == LiteralCharacterObject)
        return QString(fragment.length(), QChar(char16_t(format.intProperty(LiteralCharacterProperty))));
    return fragment.text();
}

} // namespace

document::NoteDocument readDocument(const QTextDocument &source, const CarriedOperations &carried)
{
    OperationCollector collector(carried);
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            const int start = fragment.position();
            const int end = start + fragment.length();
            if (format.objectType() == EmbedObject) {
                const QJsonObject operation = format.property(EmbedOperationProperty).toJsonObject();
                for (int position = start; position < end; ++position) {
                    collector.reach(position);
                    collector.embed(operation);
                }
                continue;
            }
            const QString text = fragmentText(fragment);
            const QJsonObject attributes = format.property(InlineAttributesProperty).toJsonObject();
            for (int at = start; at < end;) {
                collector.reach(at);
                const int stop = collector.nextStop(at, end);
                collector.text(text.mid(at - start, stop - at), attributes);
                at = stop;
            }
        }
        const int lineBreak = block.position() + block.length() - 1;
        collector.reach(lineBreak);
        collector.text(QStringLiteral("\n"), block.blockFormat().property(LineAttributesProperty).toJsonObject());
    }
    return document::NoteDocument(collector.finish());
}

QString plainText(const QTextDocument &source)
{
    QString text;
    text.reserve(source.characterCount());
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            text += fragmentText(it.fragment());
        text += u'\n';
    }
    return text;
}

} // namespace hl::richtext
