/*
 * Reads, checks and writes notes rows, with readNoteRow() naming the columns once for two readers.
 * NoteRowBuilder converts values through JsonRow; NoteRowCheck only tests them and calls the
 * builder for a column that looks wrong, so that the builder raises the error. The like count
 * travels beside the row, which lets a caller supply it from elsewhere.
 */
#include "features/notes/models/note_model.h"

#include "base/json/json_row.h"
#include "base/time/iso_date_time_parser.h"
#include "base/time/iso_date_time_writer.h"

#include <QHashFunctions>

#include <cmath>

namespace hl {

namespace {

const QString noteRowRecord = QStringLiteral("notes row");
constexpr QStringView noteRowLikesColumn = u"likes_count";

// The one description of a notes row: which column goes where and how it is read. `Reader` either
// builds the values (NoteRowBuilder) or only makes sure they would be read (NoteRowCheck), so the two
// cannot disagree on a column.
template<typename Reader>
NoteModel readNoteRow(const Reader &reader)
{
    // The initializers run in the order written, so when several columns do not fit, both readers
    // report the same one: the first listed here.
    return NoteModel{
        .id = reader.optionalText(u"id"),
        .title = reader.text(u"title"),
        .content = reader.list(u"content"),
        .creatorId = reader.text(u"creator_id"),
        .folderId = reader.optionalText(u"folder_id"),
        .isShared = reader.flag(u"is_shared"),
        .canFork = reader.flag(u"can_fork"),
        .createdAt = reader.dateTime(u"created_at"),
        .likesCount = reader.likesCount(),
        .updatedAt = reader.optionalText(u"updated_at"),
    };
}

class NoteRowBuilder
{
public:
    NoteRowBuilder(const QJsonObject &row, const QJsonValue &likes)
        : m_row(row, noteRowRecord), m_likes(likes)
    {
    }

    std::optional<QString> optionalText(QStringView field) const { return m_row.optionalText(field); }
    QString text(QStringView field) const { return m_row.text(field); }
    QJsonArray list(QStringView field) const { return m_row.list(field); }
    bool flag(QStringView field) const { return m_row.flag(field); }
    QDateTime dateTime(QStringView field) const { return m_row.dateTime(field); }
    // The like count read as the likes_count column would be, wherever it came from.
    qint64 likesCount() const
    {
        // Wrapping the value under its column name lets JsonRow apply its usual count rules and
        // name likes_count in an error. QJsonObject drops an undefined value, so a missing count
        // is read as a missing column.
        const QJsonObject column{{noteRowLikesColumn.toString(), m_likes}};
        return JsonRow(column, noteRowRecord).count(noteRowLikesColumn);
    }

private:
    JsonRow m_row;
    QJsonValue m_likes;
};

// `fits` is one of QJsonValue's type tests. With isString, a missing value, null and "a" pass,
// while 5 does not.
bool isAbsentOr(const QJsonValue &value, bool (QJsonValue::*fits)() const)
{
    return value.isUndefined() || value.isNull() || (value.*fits)();
}

bool isWholeNumberOrAbsent(const QJsonValue &value)
{
    const double number = value.toDouble();
    return value.isUndefined() || value.isNull() || (value.isDouble() && std::trunc(number) == number);
}

// Builds nothing: tells by the same rules whether each column would be read, and where one would not,
// leaves the last word (and the message) to the builder's own reading of it.
class NoteRowCheck
{
public:
    NoteRowCheck(const QJsonObject &row, const QJsonValue &likes) : m_row(row), m_likes(likes) {}

    std::optional<QString> optionalText(QStringView field) const
    {
        // The result is dropped; the call is made for its exception. If the builder accepts the
        // value after all, the check simply goes on.
        if (!isAbsentOr(m_row.value(field), &QJsonValue::isString))
            builder().optionalText(field);
        return std::nullopt;
    }
    QString text(QStringView field) const
    {
        if (!m_row.value(field).isString())
            builder().text(field);
        return {};
    }
    QJsonArray list(QStringView field) const
    {
        if (!m_row.value(field).isArray())
            builder().list(field);
        return {};
    }
    bool flag(QStringView field) const
    {
        if (!isAbsentOr(m_row.value(field), &QJsonValue::isBool))
            builder().flag(field);
        return false;
    }
    QDateTime dateTime(QStringView field) const
    {
        const QJsonValue value = m_row.value(field);
        // The text has to be parsed, since being a string does not make it a date. A text accepted
        // here but refused by the builder would slip through the check.
        if (!value.isString() || !tryParseIsoDateTime(value.toString()))
            builder().dateTime(field);
        return {};
    }
    qint64 likesCount() const
    {
        if (!isWholeNumberOrAbsent(m_likes))
            builder().likesCount();
        return 0;
    }

private:
    // Made afresh for each doubtful column, so a row that fits never pays for one.
    NoteRowBuilder builder() const { return NoteRowBuilder(m_row, m_likes); }

    // References, not copies: a checker must not outlive the row and count it was given.
    // checkJsonWithLikes() uses it within a single expression.
    const QJsonObject &m_row;
    const QJsonValue &m_likes;
};

} // namespace

NoteModel NoteModel::fromJson(const QJsonObject &row)
{
    // If the row has no such column, value() returns undefined, which likesCount() handles as
    // absent.
    return fromJsonWithLikes(row, row.value(noteRowLikesColumn));
}

NoteModel NoteModel::fromJsonWithLikes(const QJsonObject &row, const QJsonValue &likesCount)
{
    // The count passed in wins; a likes_count column in the row itself is not looked at.
    return readNoteRow(NoteRowBuilder(row, likesCount));
}

void NoteModel::checkJsonWithLikes(const QJsonObject &row, const QJsonValue &likesCount)
{
    // The returned note holds only placeholder values and is discarded; an exception is the only
    // way a bad row shows.
    readNoteRow(NoteRowCheck(row, likesCount));
}

QJsonObject NoteModel::toJson() const
{
    // Neither the id nor updated_at is written.
    return QJsonObject{
        {QStringLiteral("title"), title},
        {QStringLiteral("content"), content},
        {QStringLiteral("creator_id"), creatorId},
        {QStringLiteral("folder_id"), nullableJson(folderId)},
        {QStringLiteral("is_shared"), isShared},
        {QStringLiteral("can_fork"), canFork},
        {QStringLiteral("likes_count"), likesCount},
        {QStringLiteral("created_at"), toIsoString(createdAt)},
    };
}

size_t qHash(const NoteModel &note, size_t seed)
{
    // Only the id and the like count are mixed in, so notes differing just in title or content
    // collide and are left to the equality test. A note without an id hashes like one with an
    // empty id.
    return ::qHash(note.id.value_or(QString()), seed) ^ ::qHash(note.likesCount, seed);
}

} // namespace hl
