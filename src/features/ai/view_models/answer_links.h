#pragma once

#include <QString>
#include <QUrl>

namespace hl {

// How answers show and open their links.
class AnswerLinks
{
public:
    // Rewrites "[🔗 source, [기사 링크](url)]" citations to "[🔗 domain](url)", unless the text already
    // holds "[🔗 name](url)" links, which it then keeps as they are.
    static QString _processSourceText(const QString &text);
    // The URL's host without a leading "www."; the input itself when it has no host.
    static QString _extractDomain(const QString &url);
    // Only web pages and mail addresses are opened from answers and sources.
    static bool isOpenable(const QUrl &url);
};

} // namespace hl
