/*
 * Writes formatted runs of one line as Markdown. Each run becomes escaped text, a code span or an
 * embed, and its attributes become a list of spans in a fixed order. InlineWriter compares that
 * list with the spans still open, closes those that end, opens the new ones and appends the text.
 * Markers are placed late: closers may be inserted before blanks or punctuation already written,
 * which is why the writer tracks positions in its output.
 */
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

// The order is the nesting order, and the writer compares lists position by position, so every run
// must list its spans the same way.
QList<Span> spansOf(const InlineRun &run)
{
    const QJsonObject &attributes = run.attributes;
    QList<Span> spans;
    const QString link = attributes.value(QStringLiteral("link")).toString();
    // An image's link attribute is dropped; a link that is not a text reads as empty and opens
    // nothing.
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
    // The target is written only here, at the end, which is why a span carries its href while it
    // is open.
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
    // Other embeds leave no trace: the writer skips an empty result before it touches the open
    // spans.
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

bool isPunctuation(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool isWordLike(QChar c)
{
    return !c.isSpace() && !isPunctuation(c);
}

struct OpenSpan
{
    Span span;
    qsizetype contentStart;
};

// Writes runs while keeping formats open across runs that share them, so "**ab**" stays one span.
// A marker only counts when it is not turned towards a blank, nor sits between punctuation inside
// and a letter outside; a boundary that would do so moves past the punctuation, which then loses
// the format rather than the whole run.
class InlineWriter
{
public:
    void write(const InlineRun &run)
    {
        const QString markdown = runMarkdown(run);
        if (markdown.isEmpty())
            return;
        // Blanks neither open nor close anything, so bold "a", plain " " and bold "b" become one
        // span, "**a b**". If the format ends instead, closeDownTo puts the closers before the
        // blanks.
        if (isBlank(markdown)) {
            m_out += markdown;
            return;
        }
        const QList<Span> wanted = spansOf(run);
        qsizetype kept = 0;
        // Only a shared beginning can stay open, because spans close from the inside out. Going
        // from bold and italic to italic alone keeps nothing: both close and italic opens again.
        // Links with different targets differ too.
        while (kept < m_open.size() && kept < wanted.size() && m_open.at(kept).span == wanted.at(kept))
            ++kept;
        const qsizetype blanks = leadingBlanks(markdown);
        const QString content = markdown.sliced(blanks);
        // Closing comes before the leading blanks are written, and those come before the new
        // openers, so blanks between two formats end up outside both.
        closeDownTo(kept, blanks > 0 ? QChar(u' ') : content.front());
        m_out += markdown.left(blanks);

        const bool atomic = run.isEmbed || content.front() == u'`';
        qsizetype shift = 0;
        // An opener between a letter and punctuation would not count, so leading punctuation is
        // written first: after "a", a bold "(b" becomes "a(**b**". Code spans and embeds are not
        // split this way.
        if (kept < wanted.size() && !atomic && !m_out.isEmpty() && isWordLike(m_out.back())) {
            while (shift < content.size() && isPunctuation(content.at(shift)))
                ++shift;
            // A run of nothing but punctuation would leave an empty span, so it keeps its markers
            // around the whole.
            if (shift == content.size())
                shift = 0;
        }
        m_out += content.left(shift);
        for (qsizetype i = kept; i < wanted.size(); ++i) {
            m_out += opener(wanted.at(i));
            m_open.append({wanted.at(i), m_out.size()});
        }
        m_out += content.sliced(shift);
        if (atomic)
            m_barrier = m_out.size();
    }

    QString finish()
    {
        // The blank stands for the end of the line, so closers stay after final punctuation, as in
        // "**a!**". Until this runs, open spans have no closing markers.
        closeDownTo(0, QChar(u' '));
        return m_out;
    }

private:
    void closeDownTo(qsizetype depth, QChar next)
    {
        if (m_open.size() <= depth)
            return;
        // The innermost span starts last, so stopping at its content keeps closers from landing
        // before any opener. Outer spans that stay open start earlier, and the insertion does not
        // shift their `contentStart`.
        const qsizetype floor = std::max(m_barrier, m_open.back().contentStart);
        qsizetype at = m_out.size();
        while (at > floor && m_out.at(at - 1).isSpace())
            --at;
        // Bold "a!" followed by plain "b" becomes "**a**!b": the closers step back to just after
        // the last letter. If there is no letter to stop at, they stay where they were.
        if (isWordLike(next) && at > floor && isPunctuation(m_out.at(at - 1))) {
            qsizetype before = at;
            while (before > floor && !isWordLike(m_out.at(before - 1)))
                --before;
            if (before > floor)
                at = before;
        }
        QString closers;
        while (m_open.size() > depth)
            closers += closer(m_open.takeLast().span);
        m_out.insert(at, closers);
        m_barrier = at + closers.size();
    }

    QString m_out;
    QList<OpenSpan> m_open;
    // Closers never move back over this point: a code span, an embed or markers already written.
    qsizetype m_barrier = 0;
};

} // namespace

// Any text that is not empty counts as on, even "false", and so do lists and maps, empty or not.
// Zero, an empty text, null and a missing value are off.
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
