#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace hl {

// The fixed texts the note chat panel gives its model: the context banners that open the memory, and
// the system prompts of answers grounded on space hits or PDF chunks.
class NoteChatPrompts
{
public:
    // The input of the context pair that opens a memory.
    static QString contextInput();
    static QString generalBanner();
    static QString pdfBanner(const QString &fileName);
    static QString noteBanner(const QString &title, const QString &plainText);

    // The first 15 hits, each with its source, similarities, matched queries and content.
    static QString spaceContext(const QList<QJsonObject> &hits);
    static QString spaceSystemPrompt(const QString &question, const QList<QJsonObject> &hits);

    // Every chunk with the PDF's name and its 1-based number.
    static QString pdfChunks(const QString &fileName, const QList<QJsonObject> &chunks);
    static QString pdfSystemPrompt(const QString &fileName, const QList<QJsonObject> &chunks);

    // The note's text runs joined, every run of line breaks one blank, trimmed; embeds give nothing.
    // Throws AppException for content that is not a list of operations.
    static QString plainTextOf(const QJsonArray &content);
};

} // namespace hl
