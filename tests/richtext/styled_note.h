#pragma once

#include <QByteArray>
#include <QFont>
#include <QString>

namespace hl::test {

// Every style the notes editor draws, in Korean, with the three link kinds and an image of `imageUrl`.
QByteArray styledNote(const QString &imageUrl);

// The Hangul of `text` that the fonts drawing it in `font` have no glyph for.
QString missingHangul(const QString &text, const QFont &font);

} // namespace hl::test
