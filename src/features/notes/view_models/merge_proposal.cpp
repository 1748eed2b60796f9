/*
 * Brings a proposal or a fork's working copy up to date with a note that may have moved on since.
 * Both functions compare the starting document with the present one by lines, return the edited
 * content untouched when these agree, and run a three-way line merge otherwise. They differ on a
 * collision: one sets a flag, the other returns nothing.
 */
#include "features/notes/view_models/merge_proposal.h"

#include "document/diff/line_merge.h"
#include "document/document_reader.h"
#include "document/note_document.h"

namespace hl {

const QString mergeConflictText =
    QStringLiteral("요청이 만들어진 뒤에 노트가 변경되었고 같은 줄이 양쪽에서 수정되어 승인할 수 없습니다. "
                   "지금의 노트에서 다시 요청해 달라고 알려 주세요.");

const QString forkConflictText =
    QStringLiteral("수정을 시작한 뒤에 노트가 변경되었고 같은 줄이 양쪽에서 수정되어 Merge Request를 만들 수 "
                   "없습니다. 수정한 내용을 따로 옮겨 두고 Fork를 다시 만들어 주세요.");

namespace {

QList<document::DeltaOperation> operationsOf(const QJsonArray &content)
{
    return document::readDocument(content).document.operations();
}

} // namespace

MergedProposal mergeProposal(const NoteModel &snapshot, const NoteModel &current, const NoteModel &proposal)
{
    const QList<document::DeltaOperation> base = operationsOf(snapshot.content);
    const QList<document::DeltaOperation> now = operationsOf(current.content);
    MergedProposal merged;
    merged.noteChanged = !document::diff::sameLines(base, now);
    if (!merged.noteChanged) {
        merged.title = proposal.title;
        merged.content = proposal.content;
        return merged;
    }
    const document::diff::LineMerge lines =
        document::diff::mergeLines(base, now, operationsOf(proposal.content));
    merged.conflict = lines.conflict;
    // With snapshot title "A" and current title "B", a proposal titled "A" gives "B" and one
    // titled "C" gives "C". Titles never raise a conflict.
    merged.title = proposal.title != snapshot.title ? proposal.title : current.title;
    // Filled in on a conflict as well, so callers must test `conflict` before writing it.
    merged.content = document::NoteDocument(lines.merged).toJson();
    return merged;
}

std::optional<QJsonArray> rebaseWorkingCopy(const QJsonArray &base, const QJsonArray &stored,
                                            const QJsonArray &working)
{
    const QList<document::DeltaOperation> started = operationsOf(base);
    const QList<document::DeltaOperation> now = operationsOf(stored);
    // Returns `working` itself, without a round trip through the document reader and writer.
    if (document::diff::sameLines(started, now))
        return working;
    const document::diff::LineMerge lines = document::diff::mergeLines(started, now, operationsOf(working));
    if (lines.conflict)
        return std::nullopt;
    return document::NoteDocument(lines.merged).toJson();
}

} // namespace hl
