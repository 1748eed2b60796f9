#include "expected_prompts.h"

namespace expected {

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

QString claudeAnswerPromptHuman()
{
    return QString::fromUtf8(R"(Question: What is the budget?

Reference Information:
제목: Budget
내용: 100

Provide a comprehensive response.)");
}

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

} // namespace expected
