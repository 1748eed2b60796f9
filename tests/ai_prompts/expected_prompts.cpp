/*
 * Returns fixed prompt texts, one function for each combination of model family, task and message
 * role. Texts with inserted data share one sample: the question about the budget, notes n1 and n2
 * for ranking, and a two-line extract for answers. The raw literals hold their line breaks, blank
 * lines and trailing blanks as content, so reindenting or stripping whitespace changes the result.
 * Whether a text ends in a newline differs between functions and is part of the value. The
 * literals include Korean text and arrows, hence the conversion from UTF-8.
 */
#include "expected_prompts.h"

namespace expected {

// Ends with a newline after the last example line, unlike the Claude ranking text.
QString geminiRankingPromptSystem()
{
    return QString::fromUtf8(R"(Evaluate the relevance of each note to the given query.
For each note, generate a single line in this format:
noteId,score,explanation

Rules:
- score must be between 1 and 10
- explanation should be brief but informative
- no headers or additional text
- one note per line

Example format:
abc123,8,highly relevant content with specific examples
def456,5,partially relevant but lacks detail
)");
}

// The break before each "}]" belongs to the note's inserted text, so "Hello" plus a newline prints
// over two lines. In n2 the inserted text is just a newline, which leaves a blank after "insert:"
// at the line's end; an editor that strips it alters the string. The "---" stands between notes,
// not after the last.
QString geminiRankingPromptHuman()
{
    return QString::fromUtf8(R"(Query: What is the budget?

Notes:
ID: n1
Title: Budget
Content: [{insert: Hello
}]
Date: 2026-12-14 13:05:00.123Z

---
ID: n2
Title: 회의
Content: [{insert: Plan, attributes: {bold: true}}, {insert: 
}]
Date: 2026-12-14 09:30:00.000Z
)");
}

// Question and notes sit in the system text itself here. Each note is preceded by "---", including
// the first, and two empty lines follow the last one.
QString defaultRankingPromptSystem()
{
    return QString::fromUtf8(R"(다음은 사용자의 질문과 검색된 노트들입니다. 각 노트의 관련성을 평가해주세요.
질문: What is the budget?

노트 목록:
---
ID: n1
제목: Budget
내용: [{insert: Hello
}]
작성일: 2026-12-14 13:05:00.123Z

---
ID: n2
제목: 회의
내용: [{insert: Plan, attributes: {bold: true}}, {insert: 
}]
작성일: 2026-12-14 09:30:00.000Z


각 노트에 대해 다음 정보를 포함하여 응답해주세요:
- 노트ID,평가점수,선정이유
- 평가점수는 1-10 사이의 숫자
- 각 노트는 새로운 줄에 작성
- 다른 설명 없이 위 형식으로만 응답
)");
}

// Holds the rules alone; question and notes are in the human text. No newline at the end.
QString claudeAnswerPromptSystem()
{
    return QString::fromUtf8(R"(You are a research assistant synthesizing information from multiple notes.

Output requirements:
1. Use markdown formatting
2. Cite sources explicitly
3. Structure response logically
4. Address query directly
5. Note information gaps
6. Include temporal context
7. Explain note relevance naturally)");
}

// The Korean labels come with the inserted extract, so they stay Korean inside the English frame.
// The same two lines appear in the other answer texts.
QString claudeAnswerPromptHuman()
{
    return QString::fromUtf8(R"(Question: What is the budget?

Reference Information:
제목: Budget
내용: 100

Provide a comprehensive response.)");
}

// The braces and quotes of the JSON sample are literal output. The raw literal lets them stand
// without escapes.
QString keywordPromptSystem()
{
    return QString::fromUtf8(
        R"(You are a precise keyword extractor. Extract ONLY the most relevant keywords directly from the input text.
1. Focus on nouns, names, and specific terms mentioned in the query
2. Do NOT add keywords not mentioned or implied in the text
3. Do NOT generate related but unmentioned concepts
4. Return 2-5 keywords maximum
5. Return ONLY in this exact JSON format: {"keywords": ["keyword1", "keyword2", "keyword3"]})");
}

// The literal is split in the second example so that the blank after "single", stays visible
// before the line break. The pieces join into one string: comma, blank, newline, then the indented
// "reasoning" line. The "\n" needs an ordinary literal, since a raw one would keep the backslash.
QString geminiDecompositionPromptSystem()
{
    return QString::fromUtf8(
        R"(You are a query decomposition expert. Analyze complex questions and break them into focused search queries.

Your task:
1. Determine if the question is complex enough to warrant multiple queries
2. If yes, break it into 2-4 specific, focused search queries
3. If no, provide 1 optimized query
4. Each query should target different aspects or components of the question

Output format (JSON):
{
  "strategy": "single|multiple",
  "reasoning": "Brief explanation of your approach",
  "queries": ["query1", "query2", "query3"]
}

Examples:

Input: "What are the best practices for project management and how do they impact team productivity?"
Output: {
  "strategy": "multiple",
  "reasoning": "Question covers two distinct areas: project management practices and productivity impact",
  "queries": [
    "project management best practices methodologies frameworks",
    "team productivity improvement strategies",
    "project management impact on team performance"
  ]
}

Input: "How does machine learning work?"
Output: {
  "strategy": "single", )"
        "\n"
        R"(  "reasoning": "Single focused topic that doesn't require decomposition",
  "queries": ["machine learning algorithms how it works basics"]
})");
}

// Asks for the same noteId,score,explanation lines as the Gemini text, but ends without a newline.
QString claudeRankingPromptSystem()
{
    return QString::fromUtf8(
        R"(You are a note evaluation assistant. Your task is to evaluate the relevance of each note to the query.

Output format instructions:
1. For each note, output exactly one line
2. Each line must follow this format: noteId,score,explanation
3. Score must be 1-10
4. No additional text or explanations
5. No headers or formatting

Example of valid output:
abc123,8,comprehensive analysis of the topic
def456,6,partial coverage with some gaps)");
}

// Same notes and layout as the Gemini version; the heading "Notes to evaluate:" is the difference.
QString claudeRankingPromptHuman()
{
    return QString::fromUtf8(R"(Query: What is the budget?

Notes to evaluate:
ID: n1
Title: Budget
Content: [{insert: Hello
}]
Date: 2026-12-14 13:05:00.123Z

---
ID: n2
Title: 회의
Content: [{insert: Plan, attributes: {bold: true}}, {insert: 
}]
Date: 2026-12-14 09:30:00.000Z
)");
}

// Static rules with no inserted data, ending without a newline.
QString geminiAnswerPromptSystem()
{
    return QString::fromUtf8(R"(Generate a comprehensive response based on the provided notes.

Requirements:
1. Use markdown formatting
2. Cite sources using note titles
3. Structure the response clearly
4. Focus on direct answers
5. Highlight temporal context when relevant
6. Note any information gaps)");
}

// Carries the question and the extract, and closes with the instruction, without a final newline.
QString geminiAnswerPromptHuman()
{
    return QString::fromUtf8(R"(Query: What is the budget?

Available Information:
제목: Budget
내용: 100

Generate a well-structured response addressing the query.)");
}

// The extract is placed in the system text, but the question is not. Ends with a newline.
QString defaultAnswerPromptSystem()
{
    return QString::fromUtf8(R"(검색된 노트 정보를 바탕으로 답변을 생성해주세요:
제목: Budget
내용: 100

답변 작성 지침:
1. 사용자의 질문에 직접적으로 답변
2. 노트의 내용을 인용할 때는 출처(제목)를 명시
3. 시간적 맥락이 중요한 경우 작성 날짜 정보 포함
4. 정보가 불완전하거나 추가 질문이 필요한 경우 명시
5. 답변은 마크다운 형식으로 작성
6. 관련 노트들 간의 연관성이 있다면 함께 설명
7. 각 노트가 선정된 이유를 자연스럽게 설명에 포함
)");
}

// Ends with a colon and does not include the question it announces.
QString claudeDecompositionPromptSystem()
{
    return QString::fromUtf8(
        R"(You are an expert at analyzing complex questions and breaking them into focused search queries.

Task: Analyze the user's question and determine if it should be broken into multiple search queries.

Guidelines:
- Simple questions → 1 optimized query
- Complex questions with multiple aspects → 2-4 focused queries
- Each query should target a specific component or angle
- Avoid redundancy between queries

Response format (JSON only):
{
  "strategy": "single|multiple",
  "reasoning": "Your analysis",
  "queries": ["list", "of", "queries"]
}

Break down the following question appropriately:)");
}

// Shares the JSON fields strategy, reasoning and queries with the other two decomposition texts,
// but gives no worked examples.
QString defaultDecompositionPromptSystem()
{
    return QString::fromUtf8(
        R"(Analyze the complexity of the user's question and break it into focused search queries if needed.

Rules:
- Simple, single-topic questions: 1 query
- Complex, multi-aspect questions: 2-4 queries
- Each query should be specific and focused
- Target different components of the question

Respond in JSON format:
{
  "strategy": "single|multiple",
  "reasoning": "Why you chose this approach",
  "queries": ["optimized search queries"]
})");
}

} // namespace expected
