#pragma once

#include <QByteArray>

namespace hl::test::web_page_fixtures {

// A blog post as sites serve them: title metadata, navigation, header, sidebar, ads, share buttons,
// comments and footer around an article with headings, a list, code and a table holding a table.
QByteArray articlePage();
// Only furniture: once it is stripped the body has no text (content drawn by scripts).
QByteArray scriptOnlyPage();
// Some text, but under 50 characters.
QByteArray tinyPage();
// No element the content search looks for has over 100 characters; paragraphs carry the text.
QByteArray paragraphsOnlyPage();

} // namespace hl::test::web_page_fixtures
