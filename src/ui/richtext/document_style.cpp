#include "ui/richtext/document_style.h"

#include "ui/richtext/format_properties.h"
#include "ui/richtext/line_attributes.h"
#include "ui/theme_colors.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <cmath>

namespace hl::richtext {

namespace {

constexpr int kParagraphSize = 16;
constexpr int kBoldSize = 18;
constexpr int kHeaderSizes[] = {34, 30, 24, 20, 18};
// The room below each line, as a share of the height of the line's text: a line height of 1.4.
constexpr qreal kLineGap = 0.4;

// What of a line changes the look of its text, packed: header level in the low bits, then flags.
enum LineLook {
    HeaderMask = 0x7,
    CodeBlock = 0x8,
    Quote = 0x10,
    Checked = 0x20,
};

bool isSet(const QJsonObject &attributes, const char *name)
{
    const QJsonValue value = attributes.value(QLatin1String(name));
    return !value.isUndefined() && !value.isNull() && value != QJsonValue(false);
}

int lineLook(const QJsonObject &lineAttributes)
{
    if (lineAttributes.isEmpty())
        return 0;
    const QJsonValue header = lineAttributes.value(QStringLiteral("header"));
    const int level = header.isDouble() ? header.toInt() : 0;
    int look = level >= 1 && level <= 5 ? level : 0;
    if (isSet(lineAttributes, "code-block"))
        look |= CodeBlock;
    if (isSet(lineAttributes, "blockquote"))
        look |= Quote;
    if (hasCheckedValue(lineAttributes))
        look |= Checked;
    return look;
}

// QTextCursor hands the document a copy of each format, and the copy works its hash out again
// unless the original already knows it. Comparing with another format of the same type makes the
// original remember its hash, so a cached format costs no rehashing however often it is inserted.
template<typename Format>
Format withKnownHash(Format format)
{
    QTextFormat other(format.type());
    other.setProperty(QTextFormat::UserProperty, true);
    [[maybe_unused]] const bool same = format == other;
    return format;
}

} // namespace

bool hasCheckedValue(const QJsonObject &attributes)
{
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        if (it.value() == QJsonValue(QStringLiteral("checked")))
            return true;
    }
    return false;
}

DocumentStyle::DocumentStyle()
{
    m_baseFont.setPixelSize(kParagraphSize);
}

QTextCharFormat DocumentStyle::look(const QJsonObject &attributes, int line) const
{
    QTextCharFormat format;
    QFont font = m_baseFont;
    if ((line & CodeBlock) || isSet(attributes, "code")) {
        font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        font.setPixelSize(kParagraphSize - 2);
    }
    if (const int level = line & HeaderMask) {
        font.setPixelSize(kHeaderSizes[level - 1]);
        font.setWeight(QFont::DemiBold);
    }
    if (isSet(attributes, "bold")) {
        font.setWeight(QFont::Bold);
        font.setPixelSize(kBoldSize);
    }
    font.setItalic(isSet(attributes, "italic"));
    font.setUnderline(isSet(attributes, "underline"));
    font.setStrikeOut(isSet(attributes, "strike"));
    format.setFont(font, QTextCharFormat::FontPropertiesAll);

    QColor foreground = (line & Quote) ? theme::excerptText : textColor();
    const QColor color = QColor::fromString(attributes.value(QStringLiteral("color")).toString());
    if (color.isValid())
        foreground = color;
    if (isSet(attributes, "link")) {
        foreground = theme::noteLink;
        format.setFontUnderline(true);
        format.setAnchor(true);
        format.setAnchorHref(attributes.value(QStringLiteral("link")).toString());
    }
    if ((line & Checked) || hasCheckedValue(attributes)) {
        foreground = theme::tickedText;
        format.setFontStrikeOut(true);
    }
    format.setForeground(foreground);
    const QColor background = QColor::fromString(attributes.value(QStringLiteral("background")).toString());
    if (background.isValid())
        format.setBackground(background);
    else if (isSet(attributes, "code"))
        format.setBackground(theme::quietFill);
    const QString script = attributes.value(QStringLiteral("script")).toString();
    if (script == QLatin1String("sub"))
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (script == QLatin1String("super"))
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return format;
}

QTextCharFormat DocumentStyle::textFormat(const QJsonObject &attributes,
                                          const QJsonObject &lineAttributes) const
{
    // The runs of one line come in a row with the same line attributes.
    if (lineAttributes != m_lastLineAttributes) {
        m_lastLineAttributes = lineAttributes;
        m_lastLineLook = lineLook(lineAttributes);
    }
    const int line = m_lastLineLook;
    // Most runs and every line break carry no attributes: no need to hash an empty map.
    if (attributes.isEmpty()) {
        auto plain = m_plainFormats.constFind(line);
        if (plain == m_plainFormats.constEnd())
            plain = m_plainFormats.insert(line, textFormat(QJsonObject(), line));
        return *plain;
    }
    return textFormat(attributes, line);
}

QTextCharFormat DocumentStyle::textFormat(const QJsonObject &attributes, int line) const
{
    // A note repeats a few attribute maps; comparing with those just used is much cheaper than
    // hashing a map.
    for (const RecentFormat &recent : m_recentFormats) {
        if (recent.lineLook == line && recent.attributes == attributes)
            return recent.format;
    }
    QHash<QJsonObject, QTextCharFormat> &formats = m_textFormats[line];
    auto cached = formats.constFind(attributes);
    if (cached == formats.constEnd()) {
        QTextCharFormat format = look(attributes, line);
        format.setProperty(InlineAttributesProperty, attributes);
        cached = formats.insert(attributes, withKnownHash(format));
    }
    m_recentFormats[m_nextRecentFormat] = {attributes, line, *cached};
    m_nextRecentFormat = (m_nextRecentFormat + 1) % m_recentFormats.size();
    return *cached;
}

QTextCharFormat DocumentStyle::embedFormat(const QJsonObject &operation,
                                           const QJsonObject &lineAttributes) const
{
    const QJsonValue attributes = operation.value(QStringLiteral("attributes"));
    QTextCharFormat format = look(attributes.toObject(), lineLook(lineAttributes));
    format.setObjectType(EmbedObject);
    format.setProperty(EmbedOperationProperty, operation);
    // The text layer hashes a JSON property by its type alone; this keeps embeds apart when it
    // looks for an equal format among those it holds.
    format.setProperty(EmbedHashProperty, int(qHash(operation)));
    return format;
}

QTextCharFormat DocumentStyle::literalFormat(char16_t character, const QJsonObject &attributes,
                                             const QJsonObject &lineAttributes) const
{
    QTextCharFormat format = textFormat(attributes, lineAttributes);
    format.setObjectType(LiteralCharacterObject);
    format.setProperty(LiteralCharacterProperty, int(character));
    return format;
}

QTextBlockFormat DocumentStyle::blockFormat(const QJsonObject &lineAttributes) const
{
    auto cached = m_blockFormats.constFind(lineAttributes);
    if (cached != m_blockFormats.constEnd())
        return *cached;

    QTextBlockFormat format;
    // Measured on the line's text rather than a share of the whole line: a picture on the line would
    // otherwise open a gap of 40 % of its own height below it.
    const QFontMetricsF text(look(QJsonObject(), lineLook(lineAttributes)).font());
    format.setLineHeight(std::ceil(text.ascent() + text.descent() + text.leading()) * kLineGap,
                         QTextBlockFormat::LineDistanceHeight);
    qreal left = indentLevel(lineAttributes) * kIndentWidth;
    if (lineAttributes.value(QStringLiteral("list")).isString())
        left += kListMarkerWidth;
    if (isSet(lineAttributes, "blockquote"))
        left += kQuoteMargin;
    format.setLeftMargin(left);
    if (isSet(lineAttributes, "code-block")) {
        format.setBackground(theme::softBackground);
        format.setNonBreakableLines(true);
    }
    if (lineLook(lineAttributes) & HeaderMask)
        format.setTopMargin(6);
    const QString align = lineAttributes.value(QStringLiteral("align")).toString();
    if (align == QLatin1String("center"))
        format.setAlignment(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (align == QLatin1String("justify"))
        format.setAlignment(Qt::AlignJustify);
    else
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    // The line's own direction, never guessed from its text: a note reads the same everywhere it is
    // shown, and a guess costs a scan of every line below an edit each time the layout moves them.
    format.setLayoutDirection(lineAttributes.value(QStringLiteral("direction")).toString() ==
                                      QLatin1String("rtl")
                                  ? Qt::RightToLeft
                                  : Qt::LeftToRight);
    format.setProperty(LineAttributesProperty, lineAttributes);
    return *m_blockFormats.insert(lineAttributes, withKnownHash(format));
}

} // namespace hl::richtext
