/*
 * Checks how JSON rows turn into note, folder, fork, comment, relation and merge request models,
 * and how models are written back, with no backend involved. Tests start from small fixture rows
 * and use with() to change one column at a time, so an outcome can be pinned on that column. Rows
 * that do not fit must raise an AppException whose message names the column. A second table runs
 * the same rows through reading and through the cheaper-looking check beside it, and demands the
 * same verdict and words from both.
 */
#include "base/error/app_exception.h"
#include "features/notes/models/folder_model.h"
#include "features/notes/models/merge_request_model.h"
#include "features/notes/models/note_comment_model.h"
#include "features/notes/models/note_fork_model.h"
#include "features/notes/models/note_model.h"
#include "features/notes/models/note_reference_of.h"
#include "features/notes/models/note_relation_model.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <functional>
#include <optional>

using hl::AppException;
using hl::NoteModel;

namespace {

// JSON written with single quotes, which read better inside C++ literals.
QJsonObject row(const char *text)
{
    // Every single quote is replaced, so a fixture cannot hold an apostrophe in its text. A
    // newline is written \\n in the C++ literal; the JSON parser receives \n and turns it into a
    // line break.
    const QByteArray json = QByteArray(text).replace('\'', '"');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Stops the whole run. A mistyped fixture would otherwise become an empty object, which the
    // refusal tests could take for the misfit they expect.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture: %s", text);
    return document.object();
}

// A complete row that reads without error and the base for the altered ones. Its flags are true
// and its like count is 4, so values that were really read differ from the defaults false and 0.
QJsonObject noteRow()
{
    return row("{'id': 'n1', 'title': 'Plan', 'content': [{'insert': 'Hello\\n'}], 'creator_id': 'u1',"
               " 'folder_id': null, 'is_shared': true, 'can_fork': true,"
               " 'created_at': '2026-12-14T13:05:00.123+00:00', 'likes_count': 4}");
}

// Takes the row by value and returns the changed copy, so calls can be nested to alter two
// columns.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    // Undefined stands for a column that is absent, while Null keeps the key with a null value.
    // Readers can meet both, so the tests need to tell them apart.
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

using Reader = std::function<void(const QJsonObject &)>;

// Nine columns, the same number that toJson() is expected to write back.
QJsonObject mergeRequestRow()
{
    return row(
        "{'id': 'm1', 'original_note_id': 'n1', 'forked_note_id': 'f2', 'previous_version_note_id': 'f1',"
        " 'title': 'Fix', 'description': 'typo', 'creator_id': 'u2', 'status': 'open',"
        " 'created_at': '2026-12-14T13:05:00Z'}");
}

// Leaves out is_anonymous, so that reading has to supply its default.
QJsonObject commentRow()
{
    return row("{'id': 'c1', 'note_id': 'n1', 'creator_id': 'u2', 'content': 'nice',"
               " 'created_at': '2026-12-14T13:05:00Z', 'parent_id': null}");
}

} // namespace

// Lets QVariant carry a Reader, which addColumn and QFETCH need. The macro specializes a Qt
// template, so it must stand outside the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(Reader)

class NoteRecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsNoteRow()
    {
        const NoteModel note = NoteModel::fromJson(noteRow());
        QCOMPARE(note.id, QStringLiteral("n1"));
        QCOMPARE(note.title, QStringLiteral("Plan"));
        // row() returns objects only, so the expected array is wrapped under a key and taken out
        // again.
        QCOMPARE(note.content, row("{'a': [{'insert': 'Hello\\n'}]}").value(QStringLiteral("a")).toArray());
        QCOMPARE(note.creatorId, QStringLiteral("u1"));
        QCOMPARE(note.folderId, std::nullopt);
        QVERIFY(note.isShared);
        QVERIFY(note.canFork);
        // The offset +00:00 in the row must read as UTC, with the 123 milliseconds kept.
        QCOMPARE(note.createdAt, QDateTime(QDate(2026, 12, 14), QTime(13, 5, 0, 123), Qt::UTC));
        QCOMPARE(note.likesCount, 4);
    }

    // Sharing flags and like count may be null, and the id may be missing altogether, as in a note
    // that has not been saved. A null flag reads as false and a null count as 0.
    void nullFlagsAndCountReadAsDefaults()
    {
        QJsonObject bare = noteRow();
        for (const char *column : {"is_shared", "can_fork", "likes_count"})
            bare.insert(QLatin1String(column), QJsonValue::Null);
        bare.remove(QStringLiteral("id"));
        const NoteModel note = NoteModel::fromJson(bare);
        QVERIFY(!note.isShared);
        QVERIFY(!note.canFork);
        QCOMPARE(note.likesCount, 0);
        QCOMPARE(note.id, std::nullopt);
    }

    // Each table row holds a closure that builds its own misfit and hands it to one model's
    // reader, together with the column the error must name.
    void rejectsMisfitRows_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<QString>("column");
        // These wrappers drop the model that fromJson returns, which gives the different models
        // one common signature.
        const auto note = [](const QJsonObject &object) {
            NoteModel::fromJson(object);
        };
        const auto request = [](const QJsonObject &object) {
            hl::MergeRequestModel::fromJson(object);
        };
        const auto comment = [](const QJsonObject &object) {
            hl::NoteCommentModel::fromJson(object);
        };
        const auto relation = [](const QJsonObject &object) {
            hl::NoteRelationModel::fromJson(object);
        };
        QTest::newRow("note content as a text") << Reader([note](const QJsonObject &) {
            note(with(noteRow(), QStringLiteral("content"), QStringLiteral("[]")));
        }) << QStringLiteral("content");
        QTest::newRow("note title missing") << Reader([note](const QJsonObject &) {
            note(with(noteRow(), QStringLiteral("title"), QJsonValue::Undefined));
        }) << QStringLiteral("title");
        QTest::newRow("note creator null") << Reader([note](const QJsonObject &) {
            note(with(noteRow(), QStringLiteral("creator_id"), QJsonValue::Null));
        }) << QStringLiteral("creator_id");
        QTest::newRow("note date unreadable") << Reader([note](const QJsonObject &) {
            note(with(noteRow(), QStringLiteral("created_at"), QStringLiteral("yesterday")));
        }) << QStringLiteral("created_at");
        // Text is not converted to a number, even when it holds digits.
        QTest::newRow("note likes as text") << Reader([note](const QJsonObject &) {
            note(with(noteRow(), QStringLiteral("likes_count"), QStringLiteral("4")));
        }) << QStringLiteral("likes_count");
        // Likewise a number is no flag: 1 is refused and not read as true.
        QTest::newRow("note shared as number")
            << Reader([note](const QJsonObject &) { note(with(noteRow(), QStringLiteral("is_shared"), 1)); })
            << QStringLiteral("is_shared");
        // The forked note is required, whereas a null original_note_id is accepted by the same
        // reader.
        QTest::newRow("request forked note null") << Reader([request](const QJsonObject &) {
            request(with(mergeRequestRow(), QStringLiteral("forked_note_id"), QJsonValue::Null));
        }) << QStringLiteral("forked_note_id");
        // A request must have its id, unlike a note, which reads without one.
        QTest::newRow("request id missing") << Reader([request](const QJsonObject &) {
            request(with(mergeRequestRow(), QStringLiteral("id"), QJsonValue::Undefined));
        }) << QStringLiteral("id");
        QTest::newRow("comment content null") << Reader([comment](const QJsonObject &) {
            comment(with(commentRow(), QStringLiteral("content"), QJsonValue::Null));
        }) << QStringLiteral("content");
        QTest::newRow("relation target missing") << Reader([relation](const QJsonObject &) {
            relation(row("{'source_note_id': 'n1', 'creator_id': 'u1'}"));
        }) << QStringLiteral("target_note_id");
    }

    void rejectsMisfitRows()
    {
        QFETCH(Reader, read);
        QFETCH(QString, column);
        try {
            // The argument is ignored, because the closure already carries its row.
            read({});
            // Reached only when nothing was thrown. QFAIL records the failure and returns from the
            // slot.
            QFAIL("the row was accepted");
        } catch (const AppException &error) {
            // The whole message is printed on failure, which shows what was named in place of the
            // expected column.
            QVERIFY2(error.message().contains(column), qPrintable(error.message()));
        }
    }

    // The check that stands in for reading a note must refuse exactly the rows the reading refuses,
    // with its words, and pass the rest: a like count given apart from the row replaces its column.
    void checksNoteRowsAsItReadsThem_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<QJsonValue>("likes");
        const QJsonValue four(4);
        // Swaps one column of the good row and passes a valid count of 4, so the changed column is
        // the only possible reason for a refusal.
        const auto misfit = [&](const char *name, const char *column, const QJsonValue &value) {
            QTest::newRow(name) << with(noteRow(), QLatin1String(column), value) << four;
        };
        QTest::newRow("well formed") << noteRow() << four;
        // Gathers the loosest values in one row: empty title and content, a date without a time,
        // and no id, can_fork or likes_count. The count passed beside it is null.
        QTest::newRow("nulls and no id")
            << row("{'title': '', 'content': [], 'creator_id': 'u1', 'folder_id': null,"
                   " 'is_shared': null, 'created_at': '2026-12-14'}")
            << QJsonValue(QJsonValue::Null);
        QTest::newRow("likes absent") << noteRow() << QJsonValue(QJsonValue::Undefined);
        // Here 1.5 sits in the row's own column, which must not matter because 4 is given
        // separately. The next row passes 1.5 as the separate count instead.
        QTest::newRow("likes column unread") << with(noteRow(), QStringLiteral("likes_count"), 1.5) << four;
        QTest::newRow("likes fractional") << noteRow() << QJsonValue(1.5);
        QTest::newRow("likes as text") << noteRow() << QJsonValue(QStringLiteral("4"));
        misfit("id as a number", "id", 7);
        misfit("title missing", "title", QJsonValue::Undefined);
        misfit("title as a number", "title", 3);
        misfit("content as a text", "content", QStringLiteral("[]"));
        misfit("content as a map", "content", QJsonObject());
        misfit("creator null", "creator_id", QJsonValue::Null);
        misfit("folder as a list", "folder_id", QJsonArray());
        misfit("shared as a text", "is_shared", QStringLiteral("true"));
        misfit("fork as a number", "can_fork", 1);
        misfit("date missing", "created_at", QJsonValue::Undefined);
        misfit("date as a number", "created_at", 20261214);
        // Has the shape of a timestamp, but there is no month 13.
        misfit("date unreadable", "created_at", QStringLiteral("2026-13-14T00:00:00Z"));
        // Both title and can_fork are wrong. Since the messages must match, the check has to go
        // through the columns in the same order as the reading does.
        QTest::newRow("two misfits, the first named")
            << with(with(noteRow(), QStringLiteral("title"), 1), QStringLiteral("can_fork"), 1) << four;
    }

    void checksNoteRowsAsItReadsThem()
    {
        QFETCH(QJsonObject, object);
        QFETCH(QJsonValue, likes);
        // Returns the message of the refusal, or nullopt when the call went through, so acceptance
        // cannot be confused with an empty message.
        const auto refusal = [](const std::function<void()> &read) -> std::optional<QString> {
            try {
                read();
            } catch (const AppException &error) {
                return error.message();
            }
            return std::nullopt;
        };
        const std::optional<QString> read = refusal([&] { NoteModel::fromJsonWithLikes(object, likes); });
        const std::optional<QString> checked = refusal([&] { NoteModel::checkJsonWithLikes(object, likes); });
        // Holds when both accept or when both refuse with the same text. A check that is stricter,
        // laxer or worded differently fails here.
        QCOMPARE(checked, read);
        // Only for accepted rows, as reading a refused one would throw again. toInteger() gives 0
        // for a null or undefined value, so a missing count has to read as 0.
        if (!read)
            QCOMPARE(NoteModel::fromJsonWithLikes(object, likes).likesCount, likes.toInteger());
    }

    // A null original reads as nullopt and is written back as an explicit null, so the column is
    // kept. The id is written too, unlike in the JSON of notes, folders and comments.
    void mergeRequestAcceptsMissingOriginalNote()
    {
        const auto request = hl::MergeRequestModel::fromJson(
            with(mergeRequestRow(), QStringLiteral("original_note_id"), QJsonValue::Null));
        QCOMPARE(request.originalNoteId, std::nullopt);
        QCOMPARE(request.toJson().value(QStringLiteral("original_note_id")), QJsonValue(QJsonValue::Null));
        QCOMPARE(request.toJson().value(QStringLiteral("id")), QJsonValue(QStringLiteral("m1")));
        QCOMPARE(request.toJson().size(), 9);
    }

    void noteWritesEightColumnsWithoutId()
    {
        NoteModel note = NoteModel::fromJson(noteRow());
        const QJsonObject json = note.toJson();
        // keys() returns the names sorted, so this list is alphabetical whatever order toJson()
        // inserts them in. The id is absent although the note has one.
        QCOMPARE(json.keys(), QStringList({"can_fork", "content", "created_at", "creator_id", "folder_id",
                                           "is_shared", "likes_count", "title"}));
        // No folder is written as null instead of being left out, so the row always states where
        // the note belongs.
        QCOMPARE(json.value(QStringLiteral("folder_id")), QJsonValue(QJsonValue::Null));
        QCOMPARE(json.value(QStringLiteral("likes_count")), QJsonValue(4));
        note.folderId = QStringLiteral("f1");
        QCOMPARE(note.toJson().value(QStringLiteral("folder_id")), QJsonValue(QStringLiteral("f1")));
    }

    // A folder follows the note's rule: its id is set but not written, and a missing parent
    // becomes an explicit null.
    void folderWritesNullParentWithoutId()
    {
        const auto folder = hl::FolderModel::fromJson(row(
            "{'id': 'f1', 'creator_id': 'u1', 'folder_name': 'Work', 'created_at': '2026-12-14T13:05:00Z',"
            " 'parent_id': null}"));
        const QJsonObject json = folder.toJson();
        QCOMPARE(json.keys(), QStringList({"created_at", "creator_id", "folder_name", "parent_id"}));
        QCOMPARE(json.value(QStringLiteral("parent_id")), QJsonValue(QJsonValue::Null));
    }

    void timesWriteTheirZone_data()
    {
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("written");
        QTest::newRow("read from a row, UTC") << QDateTime(QDate(2026, 12, 14), QTime(13, 5, 0, 123), Qt::UTC)
                                              << QStringLiteral("2026-12-14T13:05:00.123Z");
        // A local stamp carries its offset, so a timestamptz column keeps the instant.
        const QDateTime local(QDate(2026, 12, 14), QTime(22, 5, 0), Qt::LocalTime);
        // In seconds, and taken for this very date, so the expected text is right in whatever time
        // zone the test runs.
        const int offset = local.offsetFromUtc();
        // Builds the sign, hours and minutes separately. An offset of 19800 gives 19800 / 3600 = 5
        // and 1800 / 60 = 30, so "+05:30"; -12600 gives "-03:30". Taking the absolute value first
        // keeps a second minus sign out of the minutes. A local zone with offset 0 gives "+00:00",
        // where the UTC row expects "Z".
        const QString zone = QStringLiteral("%1%2:%3")
                                 .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
                                 .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
        // Milliseconds are written even when they are zero.
        QTest::newRow("stamped locally") << local << (QStringLiteral("2026-12-14T22:05:00.000") + zone);
    }

    void timesWriteTheirZone()
    {
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, written);
        NoteModel note = NoteModel::fromJson(noteRow());
        note.createdAt = createdAt;
        QCOMPARE(note.toJson().value(QStringLiteral("created_at")).toString(), written);
        // Reads the written text back and compares instants in milliseconds, because the two
        // values may express the same moment in different zones.
        QCOMPARE(NoteModel::fromJson(with(noteRow(), QStringLiteral("created_at"), written))
                     .createdAt.toMSecsSinceEpoch(),
                 createdAt.toMSecsSinceEpoch());
    }

    // Two notes are equal when id and like count match, whatever their title or content. Unsaved
    // notes with the same count are therefore equal to each other, but not to a saved one.
    void equalityIsIdAndLikes()
    {
        const NoteModel base = NoteModel::fromJson(noteRow());
        NoteModel retitled = base;
        retitled.title = QStringLiteral("Other");
        retitled.content = {};
        NoteModel liked = base;
        liked.likesCount = 5;
        NoteModel unsaved = base;
        unsaved.id.reset();
        NoteModel otherUnsaved = unsaved;
        otherUnsaved.title = QStringLiteral("x");
        QCOMPARE(base, retitled);
        QVERIFY(!(base == liked));
        QCOMPARE(unsaved, otherUnsaved);
        QVERIFY(!(unsaved == base));
        // base and retitled fall together while liked, with 5 likes, stays apart, which leaves 2.
        // This also needs a hash that agrees with the equality, or the set could keep both equal
        // notes.
        QCOMPARE(QSet<NoteModel>({base, retitled, liked}).size(), 2);
    }

    // A fork row has no sharing or like columns, so the note made from it gets false, false and 0.
    // The link to the original is still written by the fork's own toJson().
    void forkReadsAsUnsharedNote()
    {
        const auto fork = hl::NoteForkModel::fromJson(
            row("{'id': 'f1', 'title': 'Draft', 'content': [], 'creator_id': 'u2', 'original_note_id': 'n1',"
                " 'folder_id': null, 'created_at': '2026-12-14T13:05:00Z', 'updated_at': "
                "'2026-12-14T13:06:00Z'}"));
        const NoteModel note = fork.toNoteModel();
        QCOMPARE(note.id, QStringLiteral("f1"));
        QCOMPARE(note.creatorId, QStringLiteral("u2"));
        QVERIFY(!note.isShared);
        QVERIFY(!note.canFork);
        QCOMPARE(note.likesCount, 0);
        QCOMPARE(fork.toJson().value(QStringLiteral("original_note_id")), QJsonValue(QStringLiteral("n1")));
    }

    // Six columns go in and six come out, but not the same ones: the id is dropped, and
    // is_anonymous, absent from the row, is written with its default.
    void commentWritesSixColumns()
    {
        const auto comment = hl::NoteCommentModel::fromJson(commentRow());
        QVERIFY(!comment.isAnonymous);
        const QJsonObject json = comment.toJson();
        QCOMPARE(json.keys(), QStringList({"content", "created_at", "creator_id", "is_anonymous", "note_id",
                                           "parent_id"}));
        QCOMPARE(json.value(QStringLiteral("parent_id")), QJsonValue(QJsonValue::Null));
    }

    // A reference carries the note's id and like count, so a note without an id is refused with an
    // exception instead of yielding an empty reference.
    void referenceNeedsAnId()
    {
        NoteModel note = NoteModel::fromJson(noteRow());
        const hl::NoteReference reference = hl::noteReferenceOf(note);
        QCOMPARE(reference.id, QStringLiteral("n1"));
        QCOMPARE(reference.likesCount, 4);
        note.id.reset();
        QVERIFY_THROWS_EXCEPTION(AppException, hl::noteReferenceOf(note));
    }
};

HL_REGISTER_TEST(NoteRecordsTest);
#include "tst_note_records.moc"
