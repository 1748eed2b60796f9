#pragma once

#include <QDateTime>
#include <QString>

namespace hl::space_file_presentation {

// How a stored file of a space is shown and opened, by its extension (compared in lower case).

enum class FileIcon { Note, Pdf, Word, Hwp, Excel, Slides, Generic };

FileIcon iconOf(const QString &fileExt);
// "PDF", "Word", "HWP", "Excel", "PowerPoint", "Text", "Note", else the extension upper-cased.
QString typeLabel(const QString &fileExt);
bool isNote(const QString &fileExt);
// The kinds of documents the product reads itself; anything else is opened only once the user agrees.
bool isKnownDocument(const QString &fileExt);
// Where a downloaded file is written: its last path component inside `folder`, so a stored name can
// never reach outside it. Empty when nothing of the name is left.
QString downloadPath(const QString &folder, const QString &fileName);
// "yyyy-MM-dd HH:mm" of the time on this computer's clock (the backend gives it in UTC).
QString creationText(const QDateTime &createdAt);
// "비공개", "공개", "멤버만", else empty; members-only spaces with members get " (<count>)".
QString visibilityBadge(const QString &visibility, qsizetype memberCount);
// "알 수 없는 사용자"'s second line: the first 8 characters of the id.
QString shortUserId(const QString &userId);

} // namespace hl::space_file_presentation
