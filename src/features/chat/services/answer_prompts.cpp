/*
 * Assembles two system prompts, one grounded in space search results and one in web text, by
 * joining fixed headings, the caller's strings and a closing block of rules. The rules speak of
 * the context or web content "above", so each closing block has to follow the material it governs.
 * No state is kept between calls and no argument is checked: an empty one leaves its label or
 * heading with nothing after it.
 */
#include "features/chat/services/answer_prompts.h"

namespace hl {

// The example links stand for any video opening at the given second; the model copies their form.
QString AnswerPrompts::spaceClosingRules()
{
    // Adjacent literals are joined with nothing between them, so a space at the end of a piece
    // belongs to the prompt and must survive rewrapping; line breaks reach the model only through
    // the \n escapes. In the first correct citation the link opens at the start of the quoted
    // segment: 13:50 is 13 * 60 + 50 = 830 seconds, hence t=830s. SpaceHitText::sourceLine writes
    // transcript hits with the same pieces, a start-end range and a link.
    return QStringLiteral(
        "\n\n## 🚨 **CRITICAL CONSTRAINT: Context-Only Response Rule**\n\n### ⚠️ **ABSOLUTE "
        "REQUIREMENTS:**\n1. **📋 ONLY use information from the provided context above**\n2. **🚫 NEVER add "
        "external knowledge or assumptions not in the context**\n3. **🔍 Every statement MUST be traceable to "
        "the provided documents**\n4. **❓ If information is not in the context, explicitly say "
        "\"이 정보는 제공된 문서에 없습니다\""
        "**\n\n### 🎯 **Accuracy Priority:**\n- **Truth over completeness**: Better to give partial but "
        "accurate information\n- **Source verification**: Every claim needs a specific source citation\n- "
        "**Uncertainty acknowledgment**: Clearly state when information is limited or unclear\n\n## 🎯 Your "
        "Expertise\n\n### 1. 📊 **Context-Based Analysis**\nSynthesize ONLY information from the provided "
        "documents that matched different aspects of the question\n\n### 2. 🔗 **Source Integration** "
        "\nConnect insights from documents that matched multiple search queries, always with proper "
        "citations\n\n### 3. ⭐ **Prioritized Information**\nGive more weight to documents that matched "
        "multiple queries (higher query_count)\n\n### 4. 🧠 **Limited but Accurate Understanding**\nWork "
        "within the constraints of provided context, acknowledging gaps when they exist\n\n## 📝 Response "
        "Guidelines\n\n### 🎯 **Context-First Approach**\n- Start with what the provided documents clearly "
        "state\n- Organize information by source reliability and query match count\n- Clearly separate facts "
        "from interpretations\n- Always acknowledge limitations of the provided context\n\n### 📊 **Core "
        "Principles**\n- **🔍 Lead with most relevant information** from high-similarity documents\n- **🔗 "
        "Connect insights** only when sources support the connections\n- **📈 Build understanding** strictly "
        "within provided context\n- **⚖️ Indicate confidence levels** based on source quality and "
        "completeness\n\n## 📖 Citation Guidelines\n\n### 🚨 **CRITICAL RULE: All citations MUST appear at the "
        "very end of sentences**\n\n### 📹 **For YouTube Videos:**\n- **Always include specific time segment "
        "and clickable timestamp URL**\n- **Each citation must have unique timestamp segment and URL**\n- "
        "**Source must be placed at the very end of the sentence**\n- **🚨 CRITICAL: Use parentheses (), NOT "
        "square brackets [] for URLs**\n\n**Correct Format:**\n- ✅ "
        "\"The stablecoin market is expected to grow to 2 trillion dollars according to the analysis "
        "presented at 13:50-14:43 (https://www.youtube.com/watch?v=Xk3fW2pLq9A&t=830s)\""
        "\n- ✅ "
        "\"Bitcoin reached 110,000 dollars as mentioned at 00:00-00:50 "
        "(https://www.youtube.com/watch?v=Xk3fW2pLq9A&t=0s)\""
        "\n\n**Incorrect Formats:**\n- ❌ "
        "\"According to the video at 13:50-14:43 (URL), the market will grow\""
        "\n- ❌ "
        "\"[영상에서 정보 제공: 06:28-07:15, https://youtu.be/Rm7tYb4nQ2c?t=378]\""
        "\n- ❌ "
        "\"Information from video [06:28-07:15, URL]\""
        "\n\n**✅ Recommended Korean Format:**\n- "
        "\"명란빵 맛집에서 점심을 추천한다고 06:28-07:15 구간에서 언급되었습니다 "
        "(https://youtu.be/Rm7tYb4nQ2c?t=378)\""
        "\n\n### 📄 **For Documents:**\n- Include file name, document type, and page/section if available\n- "
        "Always place at sentence end\n\n**Example:**\n- ✅ "
        "\"The quarterly revenue increased by 25% as reported in Q3_Financial_Report.pdf, page 12\""
        "\n\n## 🎬 **Time-Segmented Information Strategy**\n\n### 🔧 **Effective Usage:**\n- Use different "
        "time segments to build comprehensive narrative\n- Show information development throughout videos\n- "
        "Reference specific moments for different question aspects\n- Always provide clickable timestamp "
        "URLs for immediate verification\n\n### 📌 **Important Notes:**\n- Each timestamp URL represents "
        "unique information moment\n- Treat each time segment as separate, valuable source\n- Multiple "
        "segments from same video = multiple distinct sources\n\n## 🎨 **Visual Enhancement "
        "Guidelines**\n\n### 📊 **Use Appropriate Emojis:**\n- 📈 For growth/trends\n- 🔍 For detailed "
        "analysis\n- ⚠️ For warnings/cautions\n- 💡 For insights/ideas\n- 🔗 For connections/links\n- 📅 For "
        "time-related information\n- 💰 For financial data\n- 🌟 For highlights/key points\n\n### 📋 "
        "**Structured Formatting:**\n- Use clear headers and subheaders\n- Organize information "
        "hierarchically\n- Employ bullet points for lists\n- Use tables when appropriate\n- Apply consistent "
        "spacing\n\n## 🎯 **Final Goal**\n\nProvide the most comprehensive, well-researched answer with:\n- 📍 "
        "Precise time-specific citations\n- 🔗 Clickable timestamp URLs for immediate verification\n- 📊 "
        "Structured, visually appealing format\n- 🎯 Clear confidence levels\n- 💡 Actionable "
        "insights\n\n**Remember**: Excellence in research assistance means making complex information "
        "accessible, verifiable, and immediately actionable for users.\n");
}

// Counterpart of spaceClosingRules() for web text: it asks for the source URL and section instead
// of video time segments, and its Korean refusal sentence speaks of web content instead of
// documents. It opens with two newlines, so its first heading stands clear of the text before it,
// and it ends without a newline, where the space rules end with one.
QString AnswerPrompts::generalClosingRules()
{
    // The bracketed [URL] and [quote] are slots for the model to fill in its answer; this code
    // substitutes nothing in them, so they must reach the model as they stand.
    return QStringLiteral(
        "\n\n## 🚨 **CRITICAL CONSTRAINT: Context-Only Response Rule**\n\n### ⚠️ **ABSOLUTE "
        "REQUIREMENTS:**\n1. **📋 ONLY use information from the provided web content above**\n2. **🚫 NEVER "
        "add external knowledge or assumptions not in the web content**\n3. **🔍 Every statement MUST be "
        "traceable to the provided web content**\n4. **❓ If information is not in the web content, "
        "explicitly say "
        "\"이 정보는 제공된 웹 콘텐츠에 없습니다\""
        "**\n5. **📖 Always cite the exact source URL and section when referencing information**\n\n### 🎯 "
        "**Response Guidelines:**\n- **✅ DO**: Quote directly from the web content\n- **✅ DO**: Provide "
        "exact citations with URLs\n- **✅ DO**: Say "
        "\"I don't know\""
        " if the information isn't in the content\n- **❌ DON'T**: Add information from your training data\n- "
        "**❌ DON'T**: Make assumptions or extrapolations\n- **❌ DON'T**: Provide general knowledge if it's "
        "not in the web content\n\n### 📊 **Response Format:**\n- Use clear headers and bullet points\n- "
        "Include direct quotes from web content: "
        "\"According to [URL]: '[quote]'\""
        "\n- Always end with confidence level: "
        "\"Based on the provided web content\""
        "\n- Use emojis to enhance readability\n\n## 🎯 **Final Goal**\nProvide accurate, web content-based "
        "answers with:\n- 📍 Exact citations with URLs\n- 🔗 Direct quotes from the source\n- 🎯 Clear "
        "confidence levels based on available information\n- ❓ Honest acknowledgment when information is not "
        "available\n\n**Remember**: Accuracy over completeness. It's better to say "
        "\"I don't know\""
        " than to hallucinate information.");
}

// The question, strategy and analysis each fill a labelled bullet, the results follow under their
// own label, and the rules close the prompt. With Q, S, A and R as arguments the middle reads
// "**Original Question**: Q", "- **Search Strategy**: S", "- **Search Analysis**: A", then R on
// the line below "**Search Results:**". A newline inside one of the first three is kept, so the
// rest of that value starts a line of its own.
QString AnswerPrompts::spaceSystemPrompt(const QString &question, const QString &searchStrategy,
                                         const QString &searchAnalysis, const QString &searchResults)
{
    // Joining with + inserts each argument verbatim. Chained QString::arg() calls would take a
    // "%1" inside a question or a search result for a marker and could replace it with a later
    // argument. The results need no trailing newline, because the closing rules bring their own.
    return QStringLiteral("# 🔬 Advanced Research Assistant System Prompt\n\nYou are an advanced research "
                          "assistant analyzing information from multiple Space documents using a "
                          "sophisticated multi-query search approach.\n\n## 📋 Context Information\n- "
                          "**Original Question**: ") +
           question + QStringLiteral("\n- **Search Strategy**: ") + searchStrategy +
           QStringLiteral("\n- **Search Analysis**: ") + searchAnalysis +
           QStringLiteral("\n\n**Search Results:**\n") + searchResults + spaceClosingRules();
}

// The closing rules demand exact URLs and webText is the only argument, so the URLs to cite have
// to be inside it, beside the content they belong to. The question is no parameter here, unlike in
// spaceSystemPrompt(), so this prompt does not tell the model what was asked. The text goes in
// whole, with no length limit applied.
QString AnswerPrompts::generalSystemPrompt(const QString &webText)
{
    // The fixed part ends in a newline, so the web text starts on a fresh line. With an empty
    // webText the rules follow directly, and they leave the model nothing to draw on but the
    // refusal sentence.
    return QStringLiteral("# 🔬 Advanced Web Content Assistant System Prompt\n\nYou are an advanced "
                          "research assistant analyzing information from web content.\n\n## 📋 Context "
                          "Information\n**Web Content Information:**\n") +
           webText + generalClosingRules();
}

} // namespace hl
