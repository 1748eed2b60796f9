/*
 * Supplies a fixed Korean note as Delta JSON with the image address filled in, and finds the
 * characters of a text that no font in its layout can draw.
 */
#include "styled_note.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

namespace hl::test {

// Every style the notes editor draws, in Korean, with the three link kinds and an image.
QByteArray styledNote(const QString &imageUrl)
{
    // "%1" near the end is the only place marker. The address goes in unescaped, so it must not
    // contain a double quote or a backslash, or the result is no longer the intended JSON.
    static const char json[] = R"([
{"insert":"회의록 제목"},{"insert":"\n","attributes":{"header":1}},
{"insert":"둘째 제목"},{"insert":"\n","attributes":{"header":2}},
{"insert":"셋째"},{"insert":"\n","attributes":{"header":3}},
{"insert":"넷째"},{"insert":"\n","attributes":{"header":4}},
{"insert":"다섯째"},{"insert":"\n","attributes":{"header":5}},
{"insert":"보통 문단과 "},{"insert":"굵게","attributes":{"bold":true}},{"insert":", "},
{"insert":"기울임","attributes":{"italic":true}},{"insert":", "},{"insert":"밑줄","attributes":{"underline":true}},
{"insert":", "},{"insert":"취소선","attributes":{"strike":true}},{"insert":", "},
{"insert":"빨강","attributes":{"color":"#f44336"}},{"insert":", "},
{"insert":"배경","attributes":{"background":"#ffeb3b"}},{"insert":", "},
{"insert":"링크","attributes":{"link":"https://example.com"}},{"insert":"\n"},
{"insert":"노트 "},{"insert":{"noteLink":"주간 계획"}},{"insert":" 캔버스 "},{"insert":{"canvasLink":"스케치"}},
{"insert":" PDF "},{"insert":{"pdfLink":"보고서.pdf"}},{"insert":"\n"},
{"insert":"글머리 항목"},{"insert":"\n","attributes":{"list":"bullet"}},
{"insert":"첫째"},{"insert":"\n","attributes":{"list":"ordered"}},
{"insert":"둘째"},{"insert":"\n","attributes":{"list":"ordered"}},
{"insert":"끝낸 일"},{"insert":"\n","attributes":{"list":"checked"}},
{"insert":"남은 일"},{"insert":"\n","attributes":{"list":"unchecked"}},
{"insert":"들여쓴 항목"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},
{"insert":"인용문입니다"},{"insert":"\n","attributes":{"blockquote":true}},
{"insert":"int main() { return 0; }"},{"insert":"\n","attributes":{"code-block":true}},
{"insert":"가운데"},{"insert":"\n","attributes":{"align":"center"}},
{"insert":"오른쪽"},{"insert":"\n","attributes":{"align":"right"}},
{"insert":{"image":"%1"},"attributes":{"width":160,"height":100}},{"insert":"\n"}
])";
    return QString::fromUtf8(json).arg(imageUrl).toUtf8();
}

// The Hangul of `text` that the fonts drawing it in `font` have no glyph for.
QString missingHangul(const QString &text, const QFont &font)
{
    // Glyph runs exist only once a line has been laid out. Each run has a single raw font, so
    // fallback fonts show up as runs of their own.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // Starts with the whole text and strikes out what some run's font supports: if "가나" is drawn
    // with fonts that know only "가", "나" remains. Without any run, everything but the spaces
    // counts as missing.
    QString missing = text;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        for (const QChar character : text) {
            // Looks at one UTF-16 unit at a time, which suits Hangul syllables because each is a
            // single unit. remove() drops every occurrence, so meeting the same character again
            // changes nothing.
            if (run.rawFont().supportsCharacter(character))
                missing.remove(character);
        }
    }
    missing.remove(u' ');
    return missing;
}

} // namespace hl::test
