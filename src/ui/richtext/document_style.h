#pragma once

#include "ui/theme_colors.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QJsonObject>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <array>

namespace hl::richtext {

// The notes editor's look, derived from the document's attributes: paragraph 16 px with line height
// 1.4, bold 700 at 18 px, links blue and underlined, headers 1 to 5, quotes, code blocks, alignment,
// indents, and ticked checklist lines grey and struck through. Formats are cached by what they
// depend on, so a long document shares a few formats.
class DocumentStyle
{
public:
    DocumentStyle();

    // A text run with `attributes` on a line whose line break has `lineAttributes`.
    QTextCharFormat textFormat(const QJsonObject &attributes, const QJsonObject &lineAttributes) const;
    // An embed (its whole operation) on such a line.
    QTextCharFormat embedFormat(const QJsonObject &operation, const QJsonObject &lineAttributes) const;
    // A character kept apart because the text layer would split a block at it.
    QTextCharFormat literalFormat(char16_t character, const QJsonObject &attributes,
                                  const QJsonObject &lineAttributes) const;
    QTextBlockFormat blockFormat(const QJsonObject &lineAttributes) const;

    QFont baseFont() const { return m_baseFont; }
    QColor textColor() const { return theme::strongText; }
    // Left room of a list line, where its bullet, number or box is drawn.
    static constexpr qreal kListMarkerWidth = 28;
    static constexpr qreal kIndentWidth = 32;
    static constexpr qreal kQuoteMargin = 16;

private:
    QTextCharFormat look(const QJsonObject &attributes, int lineLook) const;
    QTextCharFormat textFormat(const QJsonObject &attributes, int lineLook) const;

    struct RecentFormat
    {
        QJsonObject attributes;
        int lineLook = -1;
        QTextCharFormat format;
    };

    QFont m_baseFont;
    // By the line's look (lineLook()), then by the run's attributes.
    mutable QHash<int, QHash<QJsonObject, QTextCharFormat>> m_textFormats;
    mutable QHash<int, QTextCharFormat> m_plainFormats;
    mutable std::array<RecentFormat, 8> m_recentFormats;
    mutable size_t m_nextRecentFormat = 0;
    mutable QHash<QJsonObject, QTextBlockFormat> m_blockFormats;
    mutable QJsonObject m_lastLineAttributes;
    mutable int m_lastLineLook = 0;
};

// "checked" anywhere among the attributes makes the text grey and struck through.
bool hasCheckedValue(const QJsonObject &attributes);

} // namespace hl::richtext
