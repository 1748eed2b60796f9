#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hl::test {

// The text of page `page` (1-based) of a sample PDF: a Korean heading and a paragraph, with the word
// "zebra" once on page 4 and twice on page 15 and nowhere else.
QString samplePageText(int page);
QStringList samplePageTexts(int pages);

// A PDF of that many A4 pages, each holding samplePageText(), written by QPdfWriter.
QByteArray samplePdf(int pages);

} // namespace hl::test
