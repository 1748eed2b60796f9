/*
 * Joins the chosen notes and the optional web content into one Korean text for a prompt. Sources
 * appear in the order given, with the rating shown beside the note's own text.
 */
#include "features/notes/view_models/note_answer_context.h"

#include "base/time/iso_date_time_writer.h"
#include "features/ai/services/plain_list_text.h"

#include <QLocale>

namespace hl {

namespace {

// Always with a fractional digit, so a whole score reads as a score (8.0), never as a count.
QString scoreText(double score)
{
    // The shortest form drops a trailing zero, so 8 comes out as "8" and gets ".0" below, while
    // 7.25 stays as it is.
    QString text = QString::number(score, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString noteAnswerContext(const QList<NoteAnswerSource> &sources, const std::optional<QString> &webContext)
{
    QString context = QStringLiteral("### 검색된 노트 정보:\n");
    for (const NoteAnswerSource &source : sources) {
        context += u"\n제목: " + source.note.title + u'\n';
        context += u"내용: " + plainListText(source.note.content) + u'\n';
        context += u"관련성 점수: " + scoreText(source.rating.score) + u'\n';
        context += u"선정 이유: " + source.rating.explanation + u'\n';
        context += u"작성일: " + toStandardText(source.note.createdAt) + u'\n';
    }
    // Absent and empty web text are treated alike: no heading is written.
    if (webContext && !webContext->isEmpty()) {
        context += QStringLiteral("\n\n### 웹 콘텐츠 정보:\n");
        context += *webContext + u'\n';
    }
    return context;
}

} // namespace hl
