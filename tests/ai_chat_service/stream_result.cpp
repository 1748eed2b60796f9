/*
 * Turns an answer stream into something a test can compare: readAll drains the generator into a
 * StreamResult, described flattens its items into strings, and matchesLines holds those against
 * the expected ones.
 */
#include "stream_result.h"

#include "base/error/error_text.h"

QStringList StreamResult::described() const
{
    QStringList lines;
    for (const hl::StreamedResponseData &item : items) {
        // The first member found decides the line, so an item with both text and urls would show
        // only its text.
        if (item.text)
            lines.append(u"text:" + *item.text);
        else if (item.error)
            lines.append(u"error:" + *item.error);
        else if (item.progress)
            lines.append(u"progress:" + item.progress->action + u'|' + item.progress->description + u'|' +
                         item.progress->detailsDisplay());
        else if (item.urlData)
            lines.append(u"urls:" + QString::number(item.urlData->referencedUrls.size()) + u'/' +
                         QString::number(item.urlData->searchResultUrls.size()));
        else
            lines.append(QStringLiteral("empty item"));
    }
    return lines;
}

QCoro::Task<StreamResult> readAll(QCoro::AsyncGenerator<hl::StreamedResponseData> stream)
{
    StreamResult result;
    try {
        QCORO_FOREACH(const hl::StreamedResponseData &item, stream)
        {
            result.items.append(item);
        }
    } catch (...) {
        // Items read before the throw stay in the result, so it can hold both items and a failure.
        result.failure = hl::errorText(std::current_exception());
    }
    co_return result;
}

bool matchesLines(const QStringList &actual, const QStringList &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const QString &want = expected[i];
        // "error:Bad*" matches "error:Bad JSON", because chopped(1) removes the star before the
        // prefix is compared.
        const bool matches = want.endsWith(u'*') ? actual[i].startsWith(want.chopped(1)) : actual[i] == want;
        if (!matches)
            return false;
    }
    return true;
}
