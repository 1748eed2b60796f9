/*
 * Rewrites answer text in two passes, each copying the untouched stretches between matches: the
 * first shortens source links, the second replaces break tags in table rows of the first pass's
 * result.
 */
#include "features/chat/models/source_text.h"

#include <QRegularExpression>
#include <QUrl>

namespace hl {

QString SourceText::_processSourceText(const QString &text)
{
    static const QRegularExpression longLink(
        QStringLiteral("\\[🔗\\s+(.*?),\\s*\\[기사\\s*링크\\]\\((.*?)\\)"));
    static const QRegularExpression tableRun(
        QStringLiteral("(\\|[^\\n]*\\|[\\s]*\\n(?:\\|[^\\n]*\\|[\\s]*\\n)*)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::MultilineOption);
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"),
                                              QRegularExpression::CaseInsensitiveOption);

    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : longLink.globalMatch(text)) {
        result += QStringView(text).sliced(last, match.capturedStart() - last);
        const QString url = match.captured(2);
        result += QStringLiteral("[🔗 ") + _extractDomain(url) + QStringLiteral("](") + url + u')';
        last = match.capturedEnd();
    }
    result += QStringView(text).sliced(last);

    QString tables;
    // Offsets now count in result, not in text, so the copy position starts over.
    last = 0;
    for (const QRegularExpressionMatch &match : tableRun.globalMatch(result)) {
        tables += QStringView(result).sliced(last, match.capturedStart() - last);
        // "| a<br>b |" becomes "| a  // b |"; break tags outside the matched rows stay.
        tables += match.captured(1).replace(lineBreak, QStringLiteral("  // "));
        last = match.capturedEnd();
    }
    tables += QStringView(result).sliced(last);
    return tables;
}

QString SourceText::_extractDomain(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return url;
    QString host = parsed.host();
    // QUrl gives the host in lower case, so a case-sensitive test is enough.
    if (host.startsWith(QStringLiteral("www.")))
        host = host.mid(4);
    return host;
}

} // namespace hl
