/*
 * Builds the texts a chat model receives in general, PDF, note and space conversations: opening
 * banners, and system prompts for answers grounded on search results. Each system prompt wraps a
 * block formatted from JSON, so spaceSystemPrompt goes through spaceContext and pdfSystemPrompt
 * through pdfChunks. Missing or mistyped JSON fields become empty text or zero there, while
 * plainTextOf throws when a note operation is not an object. The results depend only on the
 * arguments.
 */
#include "features/collab/services/note_chat_prompts.h"

#include "base/error/app_exception.h"

#include <QJsonValue>
#include <QRegularExpression>
#include <QStringList>

namespace hl {

namespace {

// Bounds how many hits a prompt carries. The hits keep the order they came in, so the ones kept
// are the best only if the list arrives ranked.
constexpr qsizetype maxSpaceHits = 15;

// Scales a fraction to a percentage with one decimal and no sign: 0.8734 gives "87.3". A missing
// or non-numeric value reads as 0 and shows "0.0".
QString percent(const QJsonValue &fraction)
{
    return QString::number(fraction.toDouble() * 100, 'f', 1);
}

// A JSON number as the prompt shows it: whole numbers without a fraction.
QString numberText(const QJsonValue &value)
{
    // 3.0 survives the round trip through qint64 and prints "3", while 2.5 becomes 2, differs, and
    // keeps its fraction. A value that is not a number reads as 0.
    const double number = value.toDouble();
    if (number == double(qint64(number)))
        return QString::number(qint64(number));
    // The default of six significant digits applies, so 2.3456789 shows as "2.34568".
    return QString::number(number);
}

// ["a", "b"] gives "a, b". A value that is not an array gives an empty text, and an element that
// is not a string leaves an empty place between the commas.
QString joinedTexts(const QJsonValue &list)
{
    QStringList texts;
    for (const QJsonValue &text : list.toArray())
        texts.append(text.toString());
    return texts.join(QStringLiteral(", "));
}

} // namespace

QString NoteChatPrompts::contextInput()
{
    return QStringLiteral("System: Context loaded");
}

// Adjacent literals are joined as they stand, so only \n breaks a line in the result, and a gap
// between words needs its blank inside the quotes.
QString NoteChatPrompts::generalBanner()
{
    return QStringLiteral(
        "🌟 **General Assistant Mode**\n\nHello! I'm your versatile AI assistant ready to help with a wide "
        "range of "
        "tasks.\n\n**Instructions:**\n🤝 **Engage**: Respond to user queries with clarity and "
        "enthusiasm\n🛠️ "
        "**Support**: Assist with tasks like answering questions, brainstorming ideas, or providing "
        "explanations\n"
        "🔄 **Be Flexible**: Adapt to various topics, from casual conversations to complex problem-solving\n😊 "
        "**Stay Friendly**: Use a warm and approachable tone to enhance the user experience\n🎨 **Use "
        "Emojis**: "
        "Incorporate appropriate emojis in your responses to make conversations more lively and engaging\n💬 "
        "**Be "
        "Natural**: Use a conversational tone that feels natural and not overly formal\n✨ **Stay Positive**: "
        "Maintain an optimistic and helpful attitude in all interactions\n📝 **Use Markdown**: Always format "
        "your "
        "responses using proper Markdown syntax (headers, bold, italic, lists, code blocks, etc.) to make "
        "content "
        "well-structured and easy to read\n\nHow can I help you today? 🌈 Feel free to ask me anything!\n");
}

// Names the document but holds none of its text, and tells the model that passages arrive through
// search. pdfSystemPrompt is the text that carries them.
QString NoteChatPrompts::pdfBanner(const QString &fileName)
{
    return QStringLiteral(
               "📚 **PDF Assistant Mode**\n\nYou are an AI assistant helping with a PDF document titled ") +
           u'"' + fileName + u'"' +
           QStringLiteral(
               ".\n\n**Document Information:**\nThis PDF is stored in a vector database. Relevant content "
               "will be "
               "retrieved automatically via vector search when you ask questions.\n\n**Instructions:**\n❓ "
               "**Answer "
               "Questions**: Provide accurate and concise answers based on the PDF content\n📋 **Summarize**: "
               "Offer "
               "summaries of specific sections or the entire document when requested\n💭 **Explain**: Clarify "
               "complex concepts or terminology found in the PDF\n🔎 **Locate Information**: Help users find "
               "specific details within the document\n🎯 **Stay Relevant**: Ensure responses are directly "
               "tied to "
               "the PDF content and user queries\n✨ **Use Emojis**: Incorporate appropriate emojis in your "
               "responses to make interactions more engaging and friendly\n💬 **Be Natural**: Use a "
               "conversational "
               "and approachable tone\n📝 **Use Markdown**: Always format your responses using proper "
               "Markdown "
               "syntax (headers, bold, italic, lists, code blocks, etc.) to make content well-structured and "
               "easy "
               "to read\n\nReady to dive in! 🚀 What would you like to know about this document?\n");
}

// Unlike the PDF banner, this one carries the entire note between two --- lines, with no limit on
// length. The text is fixed at the call, so a later edit to the note shows only in a newly built
// banner.
QString NoteChatPrompts::noteBanner(const QString &title, const QString &plainText)
{
    return QStringLiteral(
               "📝 **Note Assistant Mode**\n\nYou are an AI assistant helping with a note titled ") +
           u'"' + title + u'"' + QStringLiteral(".\n\n**Current Note Content:**\n---\n") + plainText +
           QStringLiteral(
               "\n---\n\n**Instructions:**\n✨ **Understand**: Analyze the note's content and context to "
               "provide "
               "relevant and insightful responses\n🔍 **Assist**: Offer insights, suggest improvements, or "
               "answer "
               "questions directly related to the note\n💡 **Enhance**: Provide creative suggestions like "
               "rephrasing ideas or adding structure to the note\n🎯 **Stay Focused**: Keep responses aligned "
               "with "
               "the note's content and user queries\n😊 **Be Friendly**: Maintain a warm and helpful tone "
               "throughout our conversation\n🎨 **Use Emojis**: Incorporate appropriate emojis in your "
               "responses "
               "to make interactions more engaging and friendly\n📝 **Use Markdown**: Always format your "
               "responses "
               "using proper Markdown syntax (headers, bold, italic, lists, code blocks, etc.) to make "
               "content "
               "well-structured and easy to read\n\nReady to help! 📚 How can I assist you with this note?\n");
}

// Writes one labelled block per hit. The Korean labels are part of what the model reads: source,
// relevance, matched queries, number of matches and content. An empty list gives an empty text.
QString NoteChatPrompts::spaceContext(const QList<QJsonObject> &hits)
{
    QStringList parts;
    // mid() stops at the end of the list, so 4 hits give 4 blocks and 20 give the first 15.
    for (const QJsonObject &hit : hits.mid(0, maxSpaceHits)) {
        // The highest similarity comes before the average: 0.91 and 0.805 read "91.0% (최고) / 80.5%
        // (평균)".
        parts.append(QStringLiteral("출처: ") + hit.value(u"space_title").toString() +
                     QStringLiteral("\n관련도: ") + percent(hit.value(u"max_similarity")) +
                     QStringLiteral("% (최고) / ") + percent(hit.value(u"avg_similarity")) +
                     QStringLiteral("% (평균)\n매칭 쿼리: ") + joinedTexts(hit.value(u"matched_queries")) +
                     QStringLiteral("\n매칭 수: ") + numberText(hit.value(u"query_count")) +
                     QStringLiteral("개 쿼리\n내용:\n") + hit.value(u"content").toString().trimmed() + u'\n');
    }
    // Each block ends with a line break and the separator begins with one, which leaves a blank
    // line on both sides of the ---.
    return parts.join(QStringLiteral("\n---\n\n"));
}

// Puts the question first, then how the search was done, the hits, and last the instructions. The
// advice to give more weight to documents matched by several queries relies on the match count
// that spaceContext writes into each block.
QString NoteChatPrompts::spaceSystemPrompt(const QString &question, const QList<QJsonObject> &hits)
{
    // The strategy and reasoning are read from the first hit alone, so they describe the whole
    // search only if the hits share the same values. With no hits, value(0) gives an empty object
    // instead of failing, and both labels are followed by nothing.
    const QJsonObject first = hits.value(0);
    return QStringLiteral(
               "You are an advanced research assistant analyzing information from multiple Space "
               "documents using a sophisticated multi-query search approach.\n\nOriginal Question: ") +
           question + QStringLiteral("\nSearch Strategy: ") + first.value(u"search_strategy").toString() +
           QStringLiteral("\nSearch Analysis: ") + first.value(u"decomposition_reasoning").toString() +
           QStringLiteral("\n\nMulti-Query Search Results:\n") + spaceContext(hits) +
           QStringLiteral(
               "\n\nYour Expertise:\n1. **Comprehensive Analysis**: Synthesize information from documents "
               "that "
               "matched different aspects of the question\n2. **Cross-Reference Integration**: Connect "
               "insights "
               "from documents that matched multiple search queries\n3. **Prioritized Information**: Give "
               "more "
               "weight to documents that matched multiple queries (higher query_count)\n4. **Nuanced "
               "Understanding**: Consider both high-similarity exact matches and broader contextual "
               "matches\n\nResponse Strategy:\n- Start with the most relevant information (high similarity + "
               "multiple query matches)\n- Build a comprehensive answer that addresses all aspects of the "
               "original "
               "question\n- Use cross-referencing to strengthen your arguments\n- Cite sources as \"[🌌 Space "
               "name]\" with confidence levels when appropriate\n- Acknowledge when you're synthesizing "
               "across "
               "different document contexts\n\nGoal: Provide the most comprehensive, well-researched answer "
               "possible by leveraging the multi-dimensional search results.\n");
}

// There is no cap here as there is for space hits: the text grows with each chunk passed, so a
// limit has to be applied to the list beforehand. An empty list gives an empty text.
QString NoteChatPrompts::pdfChunks(const QString &fileName, const QList<QJsonObject> &chunks)
{
    QStringList parts;
    for (const QJsonObject &chunk : chunks) {
        // chunk_index counts from 0 and the shown number from 1, so index 4 appears as "청크 5". A
        // missing index reads as 0 and shows as 1.
        parts.append(QStringLiteral("📄 PDF: ") + fileName + QStringLiteral("\n📖 청크 ") +
                     QString::number(chunk.value(u"chunk_index").toInteger() + 1) + QStringLiteral(":\n") +
                     chunk.value(u"content").toString().trimmed() + u'\n');
    }
    return parts.join(QStringLiteral("\n---\n\n"));
}

// The user's question is not included, unlike in spaceSystemPrompt. The suggested citation
// "According to Chunk 2..." fits the 1-based numbers pdfChunks writes, so a change to that
// numbering would send citations to the wrong chunk. The last sentence quotes a button's label,
// and has to follow it if the label changes.
QString NoteChatPrompts::pdfSystemPrompt(const QString &fileName, const QList<QJsonObject> &chunks)
{
    return QStringLiteral(
               "[Instructions: PDF Document Analysis Mode]\n\nYou are analyzing content from a specific "
               "PDF document titled ") +
           u'"' + fileName + u'"' +
           QStringLiteral(
               ". \n\n📚 **How this works:**\nI search through the PDF using vector similarity to find the "
               "most "
               "relevant content chunks for your question. Each chunk represents a section of the document "
               "that's "
               "most likely to contain the answer you're looking for.\n\nRetrieved PDF chunks:\n\n") +
           pdfChunks(fileName, chunks) +
           QStringLiteral(
               "\n\n\n**Your Role:**\n🔍 **Analyze:** Examine the retrieved PDF chunks to understand the "
               "context "
               "and content\n📝 **Synthesize:** Combine information from multiple chunks when they relate to "
               "the "
               "same topic\n💡 **Explain:** Provide clear, comprehensive answers based on the document "
               "content\n🎯 "
               "**Reference:** Indicate which parts of the document support your response\n⚠️ "
               "**Acknowledge:** Be "
               "honest about limitations when information isn't found in the chunks\n\n**Response "
               "Guidelines:**\n✅ "
               "**Primary focus:** Base answers on the retrieved PDF chunks above\n📖 **Citations:** "
               "Reference "
               "specific chunks or sections (e.g., \"According to Chunk 2...\" or \"The document "
               "states...\")\n🔗 "
               "**Connections:** Link related information across different chunks\n❌ **Limitations:** "
               "Clearly "
               "indicate when requested information isn't available in the retrieved content\n📋 "
               "**Structure:** "
               "Organize responses in a clear, helpful format with proper markdown\n\n💬 **Tone:** Be "
               "conversational, helpful, and engaging while maintaining accuracy\n✨ **Enhancement:** Use "
               "emojis "
               "and markdown formatting to make responses more readable and engaging\n\nRemember: You have "
               "access "
               "to specific sections of the PDF that are most relevant to the user's question. The user can "
               "see "
               "which chunks were used to generate your response through the \"청크 확인하기\" button.\n");
}

// The inserts "Title\n\n", an image object and "Body\n" join to "Title\n\nBody\n" and come back as
// "Title Body".
QString NoteChatPrompts::plainTextOf(const QJsonArray &content)
{
    QString text;
    for (const QJsonValue &operation : content) {
        // One element that is not an object fails the whole call, so a caller never gets the text
        // of only part of a note.
        if (!operation.isObject())
            throw AppException(QStringLiteral("A note operation is not a map"));
        const QJsonValue insert = operation.toObject().value(u"insert");
        // An embed's insert is an object and a missing one is undefined. Neither is a string, so
        // both are skipped and the texts around them meet with nothing in between.
        if (insert.isString())
            text += insert.toString();
    }
    // Static, so the pattern is built once and reused by later calls. It runs on the joined text,
    // so breaks that span two operations, "a\n" and "\nb", still give "a b". Blanks next to a
    // break are kept: "a \n b" ends up with three.
    static const QRegularExpression lineBreaks(QStringLiteral("\n+"));
    return text.replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

} // namespace hl
