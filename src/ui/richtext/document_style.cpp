#include "ui/richtext/document_style.h"

#include "ui/richtext/format_properties.h"
#include "ui/richtext/line_attributes.h"

#include <QFontDatabase>
#include <QJsonDocument>

namespace hl::richtext {

namespace {

constexpr int kParagraphSize = 16;
constexpr int kBoldSize = 18;
constexpr int kHeaderSizes[] = {34, 30, 24, 20, 18};

QString key(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What of a line changes the look of its text.
QJsonObject lineLook(const QJsonObject &lineAttributes)
{
    QJsonObject look;
    for (const char *name : {"header", "code-block", "blockquote"}) {
        const QString key = QString::fromLatin1(name);
        if (lineAttributes.contains(key))
            look.insert(key, lineAttributes.value(key));
    }
    if (hasCheckedValue(lineAttributes))
        look.insert(QStringLiteral("checked"), true);
    return look;
}

int headerLevel(const QJsonObject &lineAttributes)
{
    const QJsonValue header = lineAttributes.value(QStringLiteral("header"));
    const int level = header.isDouble() ? header.toInt() : 0;
    return level >= 1 && level <= 5 ? level : 0;
}

bool isSet(const QJsonObject &attributes, const char *name)
{
    const QJsonValue value = attributes.value(QLatin1String(name));
    return !value.isUndefined() && !value.isNull() && value != QJsonValue(false);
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

QTextCharFormat DocumentStyle::look(const QJsonObject &attributes, const QJsonObject &lineAttributes) const
{
    QTextCharFormat format;
    QFont font = m_baseFont;
    const QJsonObject line = lineLook(lineAttributes);
    if (isSet(line, "code-block") || isSet(attributes, "code")) {
        font.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
        font.setPixelSize(kParagraphSize - 2);
    }
    if (const int level = headerLevel(line)) {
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

    QColor foreground = isSet(line, "blockquote") ? QColor(0x61, 0x61, 0x61) : textColor();
    const QColor color = QColor::fromString(attributes.value(QStringLiteral("color")).toString());
    if (color.isValid())
        foreground = color;
    if (isSet(attributes, "link")) {
        foreground = Qt::blue;
        format.setFontUnderline(true);
        format.setAnchor(true);
        format.setAnchorHref(attributes.value(QStringLiteral("link")).toString());
    }
    if (line.contains(QStringLiteral("checked")) || hasCheckedValue(attributes)) {
        foreground = Qt::gray;
        format.setFontStrikeOut(true);
    }
    format.setForeground(foreground);
    const QColor background = QColor::fromString(attributes.value(QStringLiteral("background")).toString());
    if (background.isValid())
        format.setBackground(background);
    else if (isSet(attributes, "code"))
        format.setBackground(QColor(0xee, 0xee, 0xee));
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
    const QString cacheKey = key(attributes) + u'|' + key(lineLook(lineAttributes));
    auto cached = m_textFormats.constFind(cacheKey);
    if (cached != m_textFormats.constEnd())
        return *cached;
    QTextCharFormat format = look(attributes, lineAttributes);
    format.setProperty(InlineAttributesProperty, attributes);
    m_textFormats.insert(cacheKey, format);
    return format;
}

QTextCharFormat DocumentStyle::embedFormat(const QJsonObject &operation, const QJsonObject &lineAttributes) const
{
    const QJsonValue attributes = operation.value(QStringLiteral("attributes"));
    QTextCharFormat format = look(attributes.toObject(), lineAttributes);
    format.setObjectType(EmbedObject);
    format.setProperty(EmbedOperationProperty, operation);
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
    const QString cacheKey = key(lineAttributes);
    auto cached = m_blockFormats.constFind(cacheKey);
    if (cached != m_blockFormats.constEnd())
        return *cached;

    QTextBlockFormat format;
    format.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    qreal left = indentLevel(lineAttributes) * kIndentWidth;
    if (lineAttributes.value(QStringLiteral("list")).isString())
        left += kListMarkerWidth;
    if (isSet(lineAttributes, "blockquote"))
        left += kQuoteMargin;
    format.setLeftMargin(left);
    if (isSet(lineAttributes, "code-block")) {
        format.setBackground(QColor(0xf5, 0xf5, 0xf5));
        format.setNonBreakableLines(true);
    }
    if (headerLevel(lineAttributes))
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
    format.setProperty(LineAttributesProperty, lineAttributes);
    m_blockFormats.insert(cacheKey, format);
    return format;
}

} // namespace hl::richtext
