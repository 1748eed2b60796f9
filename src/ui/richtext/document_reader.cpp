#include "ui/richtext/document_reader.h"

#include "ui/richtext/format_properties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>

namespace hl::richtext {

namespace {

// What a character format index holds, looked at once per index: a long document has few formats.
struct FormatInfo
{
    enum class Kind { Text, Embed, Literal } kind = Kind::Text;
    // Text and line formats: an id per distinct attribute map, so runs compare by number.
    int attributes = 0;
    QJsonObject embedOperation;
    QChar literal;
};

class FormatTable
{
public:
    const FormatInfo &character(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        auto found = m_characters.constFind(index);
        if (found != m_characters.constEnd())
            return *found;
        const QTextCharFormat format = fragment.charFormat();
        FormatInfo info;
        if (format.objectType() == EmbedObject) {
            info.kind = FormatInfo::Kind::Embed;
            info.embedOperation = format.property(EmbedOperationProperty).toJsonObject();
        } else {
            if (format.objectType() == LiteralCharacterObject) {
                info.kind = FormatInfo::Kind::Literal;
                info.literal = QChar(char16_t(format.intProperty(LiteralCharacterProperty)));
            }
            info.attributes = id(format.property(InlineAttributesProperty).toJsonObject());
        }
        return *m_characters.insert(index, info);
    }

    int line(const QTextBlock &block)
    {
        const int index = block.blockFormatIndex();
        auto found = m_lines.constFind(index);
        if (found != m_lines.constEnd())
            return *found;
        return *m_lines.insert(index,
                               id(block.blockFormat().property(LineAttributesProperty).toJsonObject()));
    }

    const QJsonObject &attributes(int id) const { return m_objects.at(id); }

private:
    int id(const QJsonObject &attributes)
    {
        auto found = m_ids.constFind(attributes);
        if (found != m_ids.constEnd())
            return *found;
        m_objects.append(attributes);
        return *m_ids.insert(attributes, int(m_objects.size() - 1));
    }

    QHash<int, FormatInfo> m_characters;
    QHash<int, int> m_lines;
    QHash<QJsonObject, int> m_ids;
    QList<QJsonObject> m_objects;
};

class OperationCollector
{
public:
    OperationCollector(const CarriedOperations &carried, FormatTable &formats, qsizetype expected)
        : m_carried(carried.items()), m_formats(formats)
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

    void text(QStringView text, int attributes)
    {
        if (!m_pending.isEmpty() && attributes != m_pendingAttributes)
            flush();
        m_pending.append(text);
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
        m_operations.append(
            document::DeltaOperation::text(m_pending, m_formats.attributes(m_pendingAttributes)));
        m_pending.clear();
    }

    const QList<CarriedOperations::Anchored> &m_carried;
    FormatTable &m_formats;
    qsizetype m_next = 0;
    QString m_pending;
    int m_pendingAttributes = 0;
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
    // The whole text once, cut by position, instead of a copy per fragment.
    const QString raw = source.toRawText();
    FormatTable formats;
    // A few runs a line is usual; room for them saves copying the list as it grows.
    OperationCollector collector(carried, formats, source.blockCount() * 4 + carried.items().size());
    const QString lineBreak(QLatin1Char('\n'));
    // Positions are counted here: asking a fragment or block for its own walks the document's tree.
    int position = 0;
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const FormatInfo &format = formats.character(fragment);
            const int start = position;
            const int end = start + fragment.length();
            position = end;
            if (format.kind == FormatInfo::Kind::Embed) {
                for (int at = start; at < end; ++at) {
                    collector.reach(at);
                    collector.embed(format.embedOperation);
                }
                continue;
            }
            const QString literal =
                format.kind == FormatInfo::Kind::Literal ? QString(end - start, format.literal) : QString();
            for (int at = start; at < end;) {
                collector.reach(at);
                const int stop = collector.nextStop(at, end);
                collector.text(format.kind == FormatInfo::Kind::Literal
                                   ? QStringView(literal).mid(at - start, stop - at)
                                   : QStringView(raw).mid(at, stop - at),
                               format.attributes);
                at = stop;
            }
        }
        collector.reach(position);
        collector.text(lineBreak, formats.line(block));
        ++position;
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
