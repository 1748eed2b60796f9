/*
 * Static helpers for the links in answers, sharing no state: one works on the answer's text and
 * labels links with the host that _extractDomain() finds, and another decides by scheme whether a
 * URL may be opened.
 */
#include "features/ai/view_models/answer_links.h"

#include <QRegularExpression>

namespace hl {

QString AnswerLinks::_processSourceText(const QString &text)
{
    static const QRegularExpression linked(QStringLiteral("\\[🔗\\s+(.*?)\\]\\((.*?)\\)"));
    static const QRegularExpression cited(QStringLiteral("\\[🔗\\s+(.*?),\\s*\\[기사\\s*링크\\]\\((.*?)\\)"));
    if (linked.match(text).hasMatch())
        return text;
    QString result;
    qsizetype from = 0;
    for (auto it = cited.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString url = match.captured(2);
        result += text.mid(from, match.capturedStart() - from);
        result += QStringLiteral("[🔗 ") + _extractDomain(url) + QStringLiteral("](") + url + u')';
        from = match.capturedEnd();
    }
    result += text.mid(from);
    return result;
}

QString AnswerLinks::_extractDomain(const QString &url)
{
    // Strict mode rejects malformed addresses instead of repairing them, and those come back
    // unchanged.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return url;
    QString host = parsed.host();
    if (host.startsWith(QStringLiteral("www.")))
        host.remove(0, 4);
    return host;
}

bool AnswerLinks::isOpenable(const QUrl &url)
{
    // An allow list: `file:`, custom schemes and relative URLs, whose scheme is empty, are all
    // refused.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

} // namespace hl
