#include "document/inline_markdown.h"

#include "document/markdown_escape.h"
#include "document/text_form.h"

#include <QJsonValue>

namespace hl::document {

namespace {

// A format that may span several runs; listed outermost first, the order they are opened in.
struct Span
{
    enum class Type { Link, Bold, Italic, Strike };
    Type type;
    QString href;

    friend bool operator==(const Span &, const Span &) = default;
};

QList<Span> spansOf(const InlineRun &run)
{
    const QJsonObject &attributes = run.attributes;
    QList<Span> spans;
    const QString link = attributes.value(QStringLiteral("link")).toString();
    if (!link.isEmpty() && !run.embed.isImage())
        spans.append({Span::Type::Link, link});
    if (isAttributeOn(attributes.value(QStringLiteral("bold"))))
        spans.append({Span::Type::Bold, {}});
    if (isAttributeOn(attributes.value(QStringLiteral("italic"))))
        spans.append({Span::Type::Italic, {}});
    if (isAttributeOn(attributes.value(QStringLiteral("strike"))))
        spans.append({Span::Type::Strike, {}});
    return spans;
}

QString opener(const Span &span)
{
    switch (span.type) {
    case Span::Type::Link:
        return QStringLiteral("[");
    case Span::Type::Bold:
        return QStringLiteral("**");
    case Span::Type::Italic:
        return QStringLiteral("*");
    case Span::Type::Strike:
        return QStringLiteral("~~");
    }
    return {};
}

QString closer(const Span &span)
{
    if (span.type == Span::Type::Link)
        return QStringLiteral("](") + markdownDestination(span.href) + u')';
    return opener(span);
}

QString embedMarkdown(const Embed &embed)
{
    if (embed.isImage())
        return QStringLiteral("![이미지](") + markdownDestination(textForm(embed.value())) + u')';
    if (embed.isLink())
        return escapeMarkdownText(textForm(embed.value()));
    return {};
}

QString runMarkdown(const InlineRun &run)
{
    if (run.isEmbed)
        return embedMarkdown(run.embed);
    if (isAttributeOn(run.attributes.value(QStringLiteral("code"))))
        return markdownCodeSpan(run.text);
    return escapeMarkdownText(run.text);
}

bool isBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

qsizetype leadingBlanks(const QString &text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(count).isSpace())
        ++count;
    return count;
}

// Writes runs while keeping formats open across runs that share them, so "**ab**" stays one span.
// Markers never touch blanks: emphasis next to a blank would not be read as emphasis.
class InlineWriter
{
public:
    void write(const InlineRun &run)
    {
        const QString markdown = runMarkdown(run);
        if (markdown.isEmpty())
            return;
        if (!run.isEmbed && isBlank(run.text)) {
            m_out += markdown;
            return;
        }
        const QList<Span> wanted = spansOf(run);
        qsizetype kept = 0;
        while (kept < m_open.size() && kept < wanted.size() && m_open.at(kept) == wanted.at(kept))
            ++kept;
        closeDownTo(kept);
        const qsizetype blanks = leadingBlanks(markdown);
        m_out += markdown.left(blanks);
        for (qsizetype i = kept; i < wanted.size(); ++i) {
            m_out += opener(wanted.at(i));
            m_open.append(wanted.at(i));
        }
        m_out += markdown.sliced(blanks);
    }

    QString finish()
    {
        closeDownTo(0);
        return m_out;
    }

private:
    void closeDownTo(qsizetype depth)
    {
        QString closers;
        while (m_open.size() > depth)
            closers += closer(m_open.takeLast());
        qsizetype end = m_out.size();
        while (end > 0 && m_out.at(end - 1).isSpace())
            --end;
        m_out.insert(end, closers);
    }

    QString m_out;
    QList<Span> m_open;
};

} // namespace

bool isAttributeOn(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::String:
        return !value.toString().isEmpty();
    case QJsonValue::Double:
        return value.toDouble() != 0;
    case QJsonValue::Array:
    case QJsonValue::Object:
        return true;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return false;
}

QString inlineMarkdown(const QList<InlineRun> &runs)
{
    InlineWriter writer;
    for (const InlineRun &run : runs)
        writer.write(run);
    return writer.finish();
}

} // namespace hl::document
