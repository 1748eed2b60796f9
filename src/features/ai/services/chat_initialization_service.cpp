/*
 * Builds the message lists sent to the chat models and reads two kinds of reply back. Ranking,
 * answer and decomposition prompts are chosen by the model family that modelFamilyOf() finds for
 * the display name; keyword extraction has one wording. Both parsers cut the reply from its first
 * "{" to its last "}", decode that as JSON, and on an AppException log a warning and return a
 * substitute, so callers get a result even from a badly formed reply. No state is kept between
 * calls, and sending the messages is left to the caller.
 */
#include "features/ai/services/chat_initialization_service.h"

#include "base/error/app_exception.h"
#include "base/log/console.h"
#include "base/time/iso_date_time_writer.h"
#include "features/ai/services/model_family.h"
#include "features/ai/services/plain_list_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace hl {

using llm::ChatMessage;

namespace {

// The newline goes between lines and not after the last, so a prompt whose list closes with an
// empty QString() ends in one newline.
QString joinLines(const QStringList &lines)
{
    return lines.join(u'\n');
}

// ---- Notes as the ranking prompt shows them ----

QString idText(const RankingNote &note)
{
    return note.id.value_or(QStringLiteral("null"));
}

// The block ends in a newline of its own. With the "\n---\n" its callers put between blocks, a
// blank line stands between one note's date and the rule before the next note.
QString englishNoteBlock(const RankingNote &note)
{
    return u"ID: " + idText(note) + u"\nTitle: " + note.title + u"\nContent: " + plainListText(note.content) +
           u"\nDate: " + toStandardText(note.createdAt) + u'\n';
}

// Here the rule is part of the block, so the caller joins with a bare newline, and the first note
// has a rule above it too, unlike in the English form.
QString koreanNoteBlock(const RankingNote &note)
{
    return u"---\nID: " + idText(note) + u"\n제목: " + note.title + u"\n내용: " +
           plainListText(note.content) + u"\n작성일: " + toStandardText(note.createdAt) + u'\n';
}

// Takes the block writer as a function pointer, so both languages share the loop. The separator
// goes between blocks only: one note gets none, and an empty list gives an empty text.
QString noteBlocks(const QList<RankingNote> &notes, QString (*block)(const RankingNote &),
                   QStringView separator)
{
    QStringList blocks;
    for (const RankingNote &note : notes)
        blocks.append(block(note));
    return blocks.join(separator);
}

// ---- Reading the model's JSON replies ----

// The object spanning from the first "{" through the last "}" of the answer.
QJsonObject decodeObject(const QString &answer, qsizetype first, qsizetype last)
{
    // Both callers have made sure that the two braces exist, but not their order: for "} then {"
    // last is 0 and first is 7, and mid() would get a negative length, which it takes as "up to
    // the end".
    if (last < first)
        throw AppException(QStringLiteral("the last \"}\" comes before the first \"{\""));
    QJsonParseError error;
    // The span includes both braces, hence the + 1: in "ok {} end" first is 3 and last is 4, so
    // mid(3, 2) gives "{}". Prose or code fences around the object fall away, but a stray brace in
    // that prose widens the span, and decoding can then fail.
    const QJsonDocument document =
        QJsonDocument::fromJson(answer.mid(first, last - first + 1).toUtf8(), &error);
    // The offset counts UTF-8 bytes from the first "{", not characters of the whole answer; a
    // Korean syllable counts as three.
    if (error.error != QJsonParseError::NoError)
        throw AppException(
            QStringLiteral("invalid JSON at offset %1: %2").arg(error.offset).arg(error.errorString()));
    // The span starts with "{", so a document that parsed is an object and not a list.
    return document.object();
}

// One item of another kind rejects the whole list, which sends the parsers to their fallback
// instead of letting them go on with a part of it. An empty list passes.
QStringList textsOf(const QJsonArray &list, QStringView entry)
{
    QStringList texts;
    for (const QJsonValue &item : list) {
        if (!item.isString())
            throw AppException(u"an item of \"" + entry + u"\" is not a text");
        texts.append(item.toString());
    }
    return texts;
}

// The fallback stands in for an absent or null member; an empty text is kept as it is.
QString optionalText(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw AppException(u'"' + key + u"\" is not a text");
    return value.toString();
}

// Blank pieces are dropped: "a, ,b " gives "a" and "b".
QStringList commaPieces(const QString &answer)
{
    QStringList pieces;
    for (const QString &piece : answer.split(u',')) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces.append(trimmed);
    }
    return pieces;
}

// ---- Ranking ----

QList<ChatMessage> geminiRanking(const QString &question, const QList<RankingNote> &notes)
{
    // All three ranking prompts ask for the same line of id, score and reason, so a change to that
    // format has to be made in each of them. The id the model is to repeat is the one printed in
    // the note block.
    const QString system = joinLines({
        QStringLiteral("Evaluate the relevance of each note to the given query."),
        QStringLiteral("For each note, generate a single line in this format:"),
        QStringLiteral("noteId,score,explanation"),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- score must be between 1 and 10"),
        QStringLiteral("- explanation should be brief but informative"),
        QStringLiteral("- no headers or additional text"),
        QStringLiteral("- one note per line"),
        QString(),
        QStringLiteral("Example format:"),
        QStringLiteral("abc123,8,highly relevant content with specific examples"),
        QStringLiteral("def456,5,partially relevant but lacks detail"),
        QString(),
    });
    // The system message holds just the fixed rules; question and notes travel in the human
    // message.
    const QString human =
        u"Query: " + question + u"\n\nNotes:\n" + noteBlocks(notes, englishNoteBlock, u"\n---\n");
    return {ChatMessage::system(system), ChatMessage::human(human)};
}

// Splits rules and data between the messages as geminiRanking() does and shows notes in the same
// English blocks; the wording of the rules is what differs.
QList<ChatMessage> claudeRanking(const QString &question, const QList<RankingNote> &notes)
{
    const QString system = joinLines({
        QStringLiteral(
            "You are a note evaluation assistant. Your task is to evaluate the relevance of each note "
            "to the query."),
        QString(),
        QStringLiteral("Output format instructions:"),
        QStringLiteral("1. For each note, output exactly one line"),
        QStringLiteral("2. Each line must follow this format: noteId,score,explanation"),
        QStringLiteral("3. Score must be 1-10"),
        QStringLiteral("4. No additional text or explanations"),
        QStringLiteral("5. No headers or formatting"),
        QString(),
        QStringLiteral("Example of valid output:"),
        QStringLiteral("abc123,8,comprehensive analysis of the topic"),
        QStringLiteral("def456,6,partial coverage with some gaps"),
    });
    const QString human =
        u"Query: " + question + u"\n\nNotes to evaluate:\n" + noteBlocks(notes, englishNoteBlock, u"\n---\n");
    return {ChatMessage::system(system), ChatMessage::human(human)};
}

// Differs from the other two in layout as well as language: the human message comes first, the
// notes sit in the system text, and the question appears in both messages.
QList<ChatMessage> defaultRanking(const QString &question, const QList<RankingNote> &notes)
{
    // The note blocks enter as a single item of the list although they span many lines. Without
    // notes that item is empty, and the heading above it stays.
    const QString system = joinLines({
        QStringLiteral("다음은 사용자의 질문과 검색된 노트들입니다. 각 노트의 관련성을 평가해주세요."),
        u"질문: " + question,
        QString(),
        QStringLiteral("노트 목록:"),
        noteBlocks(notes, koreanNoteBlock, u"\n"),
        QString(),
        QStringLiteral("각 노트에 대해 다음 정보를 포함하여 응답해주세요:"),
        QStringLiteral("- 노트ID,평가점수,선정이유"),
        QStringLiteral("- 평가점수는 1-10 사이의 숫자"),
        QStringLiteral("- 각 노트는 새로운 줄에 작성"),
        QStringLiteral("- 다른 설명 없이 위 형식으로만 응답"),
        QString(),
    });
    return {ChatMessage::human(question), ChatMessage::system(system)};
}

// ---- Answer generation ----

QList<ChatMessage> geminiResponse(const QString &question, const QString &context)
{
    // The rules ask for titles and for temporal context, so both have to be in the context text
    // already; nothing is added to it here.
    const QString system = joinLines({
        QStringLiteral("Generate a comprehensive response based on the provided notes."),
        QString(),
        QStringLiteral("Requirements:"),
        QStringLiteral("1. Use markdown formatting"),
        QStringLiteral("2. Cite sources using note titles"),
        QStringLiteral("3. Structure the response clearly"),
        QStringLiteral("4. Focus on direct answers"),
        QStringLiteral("5. Highlight temporal context when relevant"),
        QStringLiteral("6. Note any information gaps"),
    });
    const QString human = u"Query: " + question + u"\n\nAvailable Information:\n" + context +
                          u"\n\nGenerate a well-structured response addressing the query.";
    return {ChatMessage::system(system), ChatMessage::human(human)};
}

// Follows the layout of geminiResponse(), with the context in the human message, and also asks the
// model to explain why the notes matter.
QList<ChatMessage> claudeResponse(const QString &question, const QString &context)
{
    const QString system = joinLines({
        QStringLiteral("You are a research assistant synthesizing information from multiple notes."),
        QString(),
        QStringLiteral("Output requirements:"),
        QStringLiteral("1. Use markdown formatting"),
        QStringLiteral("2. Cite sources explicitly"),
        QStringLiteral("3. Structure response logically"),
        QStringLiteral("4. Address query directly"),
        QStringLiteral("5. Note information gaps"),
        QStringLiteral("6. Include temporal context"),
        QStringLiteral("7. Explain note relevance naturally"),
    });
    const QString human = u"Question: " + question + u"\n\nReference Information:\n" + context +
                          u"\n\nProvide a comprehensive response.";
    return {ChatMessage::system(system), ChatMessage::human(human)};
}

// As in defaultRanking(), the question goes first as the human message, and the reference material
// is part of the system text after it.
QList<ChatMessage> defaultResponse(const QString &question, const QString &context)
{
    const QString system = joinLines({
        QStringLiteral("검색된 노트 정보를 바탕으로 답변을 생성해주세요:"),
        context,
        QString(),
        QStringLiteral("답변 작성 지침:"),
        QStringLiteral("1. 사용자의 질문에 직접적으로 답변"),
        QStringLiteral("2. 노트의 내용을 인용할 때는 출처(제목)를 명시"),
        QStringLiteral("3. 시간적 맥락이 중요한 경우 작성 날짜 정보 포함"),
        QStringLiteral("4. 정보가 불완전하거나 추가 질문이 필요한 경우 명시"),
        QStringLiteral("5. 답변은 마크다운 형식으로 작성"),
        QStringLiteral("6. 관련 노트들 간의 연관성이 있다면 함께 설명"),
        QStringLiteral("7. 각 노트가 선정된 이유를 자연스럽게 설명에 포함"),
        QString(),
    });
    return {ChatMessage::human(question), ChatMessage::system(system)};
}

// ---- Query decomposition ----

QString geminiDecompositionSystem()
{
    // The keys named in this prompt are the ones parseMultiQueryResult() reads. Renaming "queries"
    // here alone would send replies that follow the prompt to the fallback, while a missing
    // "strategy" or "reasoning" is tolerated. The two examples show one reply of each strategy.
    return joinLines({
        QStringLiteral("You are a query decomposition expert. Analyze complex questions and break them into "
                       "focused search queries."),
        QString(),
        QStringLiteral("Your task:"),
        QStringLiteral("1. Determine if the question is complex enough to warrant multiple queries"),
        QStringLiteral("2. If yes, break it into 2-4 specific, focused search queries"),
        QStringLiteral("3. If no, provide 1 optimized query"),
        QStringLiteral("4. Each query should target different aspects or components of the question"),
        QString(),
        QStringLiteral("Output format (JSON):"),
        QStringLiteral("{"),
        QStringLiteral("  \"strategy\": \"single|multiple\","),
        QStringLiteral("  \"reasoning\": \"Brief explanation of your approach\","),
        QStringLiteral("  \"queries\": [\"query1\", \"query2\", \"query3\"]"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Examples:"),
        QString(),
        QStringLiteral(
            "Input: \"What are the best practices for project management and how do they impact team "
            "productivity?\""),
        QStringLiteral("Output: {"),
        QStringLiteral("  \"strategy\": \"multiple\","),
        QStringLiteral(
            "  \"reasoning\": \"Question covers two distinct areas: project management practices and "
            "productivity impact\","),
        QStringLiteral("  \"queries\": ["),
        QStringLiteral("    \"project management best practices methodologies frameworks\","),
        QStringLiteral("    \"team productivity improvement strategies\","),
        QStringLiteral("    \"project management impact on team performance\""),
        QStringLiteral("  ]"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Input: \"How does machine learning work?\""),
        QStringLiteral("Output: {"),
        // The blank after the comma is part of the prompt the models were tuned on.
        QStringLiteral("  \"strategy\": \"single\", "),
        QStringLiteral("  \"reasoning\": \"Single focused topic that doesn't require decomposition\","),
        QStringLiteral("  \"queries\": [\"machine learning algorithms how it works basics\"]"),
        QStringLiteral("}"),
    });
}

// Asks for the same three keys without worked examples. The closing line leads over to the
// question, which follows as the human message.
QString claudeDecompositionSystem()
{
    return joinLines({
        QStringLiteral(
            "You are an expert at analyzing complex questions and breaking them into focused search "
            "queries."),
        QString(),
        QStringLiteral("Task: Analyze the user's question and determine if it should be broken into multiple "
                       "search queries."),
        QString(),
        QStringLiteral("Guidelines:"),
        QStringLiteral("- Simple questions → 1 optimized query"),
        QStringLiteral("- Complex questions with multiple aspects → 2-4 focused queries"),
        QStringLiteral("- Each query should target a specific component or angle"),
        QStringLiteral("- Avoid redundancy between queries"),
        QString(),
        QStringLiteral("Response format (JSON only):"),
        QStringLiteral("{"),
        QStringLiteral("  \"strategy\": \"single|multiple\","),
        QStringLiteral("  \"reasoning\": \"Your analysis\","),
        QStringLiteral("  \"queries\": [\"list\", \"of\", \"queries\"]"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("Break down the following question appropriately:"),
    });
}

// Asks for the same three keys as well. It is in English, although this family's ranking and
// answer prompts are Korean.
QString defaultDecompositionSystem()
{
    return joinLines({
        QStringLiteral(
            "Analyze the complexity of the user's question and break it into focused search queries "
            "if needed."),
        QString(),
        QStringLiteral("Rules:"),
        QStringLiteral("- Simple, single-topic questions: 1 query"),
        QStringLiteral("- Complex, multi-aspect questions: 2-4 queries"),
        QStringLiteral("- Each query should be specific and focused"),
        QStringLiteral("- Target different components of the question"),
        QString(),
        QStringLiteral("Respond in JSON format:"),
        QStringLiteral("{"),
        QStringLiteral("  \"strategy\": \"single|multiple\","),
        QStringLiteral("  \"reasoning\": \"Why you chose this approach\","),
        QStringLiteral("  \"queries\": [\"optimized search queries\"]"),
        QStringLiteral("}"),
    });
}

} // namespace

// Constructs a new memory on each call and keeps no reference to it, so the caller has to hold the
// object for as long as the conversation lasts.
llm::ConversationBufferMemory ChatInitializationService::initializeMemory()
{
    return llm::ConversationBufferMemory({.memoryKey = QStringLiteral("history"), .returnMessages = true});
}

QList<ChatMessage> ChatInitializationService::getKeywordExtractionMessages(const QString &question,
                                                                           const QString &displayName)
{
    Q_UNUSED(displayName); // every family gets the same wording
    // The JSON form in rule 5 is what parseKeywords() looks for, so the key "keywords" has to stay
    // the same in both places.
    const QString system = joinLines({
        QStringLiteral(
            "You are a precise keyword extractor. Extract ONLY the most relevant keywords directly "
            "from the input text."),
        QStringLiteral("1. Focus on nouns, names, and specific terms mentioned in the query"),
        QStringLiteral("2. Do NOT add keywords not mentioned or implied in the text"),
        QStringLiteral("3. Do NOT generate related but unmentioned concepts"),
        QStringLiteral("4. Return 2-5 keywords maximum"),
        QStringLiteral(
            "5. Return ONLY in this exact JSON format: {\"keywords\": [\"keyword1\", \"keyword2\", "
            "\"keyword3\"]}"),
    });
    return {ChatMessage::system(system), ChatMessage::human(question)};
}

// A decoded list is returned as it came: the limit of five keywords stands in the prompt and is
// not enforced here, and repeated or empty items are kept.
QStringList ChatInitializationService::parseKeywords(const QString &answer)
{
    const qsizetype first = answer.indexOf(u'{');
    const qsizetype last = answer.lastIndexOf(u'}');
    // A reply without an object holds no keywords, even when it reads like a comma list.
    if (first < 0 || last < 0)
        return {};
    // Only AppException leads to the fallback, which covers a broken span, invalid JSON, a
    // "keywords" that is no list and an item that is no text.
    try {
        const QJsonValue keywords = decodeObject(answer, first, last).value(QStringLiteral("keywords"));
        // A valid object without the key means that there are no keywords. It is not an error and
        // must not reach the comma split.
        if (keywords.isUndefined() || keywords.isNull())
            return {};
        if (!keywords.isArray())
            throw AppException(QStringLiteral("\"keywords\" is not a list"));
        return textsOf(keywords.toArray(), u"keywords");
    } catch (const AppException &error) {
        printWarning(u"키워드 파싱 에러: " + error.message());
        // The whole answer is split, not just the span between the braces, and punctuation stays
        // in the pieces: "{a, b}" gives "{a" and "b}".
        return commaPieces(answer);
    }
}

QList<ChatMessage> ChatInitializationService::getRankingMessages(const QString &question,
                                                                 const QList<RankingNote> &notes,
                                                                 const QString &displayName)
{
    // Without a default label, a compiler that checks enum switches can report a family added
    // later. Until it has its own case, such a family leaves the switch and gets the default
    // prompt.
    switch (modelFamilyOf(displayName)) {
    case ModelFamily::Gemini:
        return geminiRanking(question, notes);
    case ModelFamily::Claude:
        return claudeRanking(question, notes);
    case ModelFamily::Default:
        break;
    }
    return defaultRanking(question, notes);
}

// Chooses the family in the same way as getRankingMessages(). The context is passed on as it is;
// an empty one leaves its section of the prompt blank and the instructions unchanged.
QList<ChatMessage> ChatInitializationService::getResponseGenerationMessages(const QString &question,
                                                                            const QString &context,
                                                                            const QString &displayName)
{
    switch (modelFamilyOf(displayName)) {
    case ModelFamily::Gemini:
        return geminiResponse(question, context);
    case ModelFamily::Claude:
        return claudeResponse(question, context);
    case ModelFamily::Default:
        break;
    }
    return defaultResponse(question, context);
}

QList<ChatMessage> ChatInitializationService::getMultiQueryDecompositionMessages(const QString &question,
                                                                                 const QString &displayName)
{
    // Here the families differ in the system text alone, and the system message comes first for
    // each of them. A family without a case would leave this text empty, as no default follows the
    // switch.
    QString system;
    switch (modelFamilyOf(displayName)) {
    case ModelFamily::Gemini:
        system = geminiDecompositionSystem();
        break;
    case ModelFamily::Claude:
        system = claudeDecompositionSystem();
        break;
    case ModelFamily::Default:
        system = defaultDecompositionSystem();
        break;
    }
    return {ChatMessage::system(system), ChatMessage::human(question)};
}

// Reads the reply to a decomposition prompt. In contrast to parseKeywords(), a reply without
// braces is treated as an error, so that it still yields one query through the fallback.
MultiQueryResult ChatInitializationService::parseMultiQueryResult(const QString &answer)
{
    try {
        const qsizetype first = answer.indexOf(u'{');
        const qsizetype last = answer.lastIndexOf(u'}');
        if (first < 0 || last < 0)
            throw AppException(QStringLiteral("No JSON found in response"));
        const QJsonObject object = decodeObject(answer, first, last);
        const QJsonValue queries = object.value(QStringLiteral("queries"));
        // An absent "queries" is no array either and fails here. An empty list passes and gives a
        // result with no queries, which the caller has to expect.
        if (!queries.isArray())
            throw AppException(QStringLiteral("\"queries\" is not a list"));
        // The strategy is passed on as text: it is not compared with the number of queries or
        // limited to "single" and "multiple".
        return {textsOf(queries.toArray(), u"queries"),
                optionalText(object, QStringLiteral("strategy"), QStringLiteral("single")),
                optionalText(object, QStringLiteral("reasoning"), QString())};
    } catch (const AppException &error) {
        // A plain reply such as " solar panels " ends up here and becomes the single query "solar
        // panels"; an empty reply becomes one empty query.
        printWarning(u"Multi-query parsing error: " + error.message());
        // The model's own answer, not the question, becomes the one query.
        return {{answer.trimmed()},
                QStringLiteral("single"),
                QStringLiteral("Fallback to single query due to parsing error")};
    }
}

} // namespace hl
