/*
 * Queues files, video addresses and notes on a SpaceEditSession, saves them with the space's form,
 * and checks the file rows, chunks, stored objects and member rows left in the local backend. Each
 * test builds an EditFixture first and the session after it, so the session is destroyed before
 * the providers it was built from. A save reports trouble in two ways, and the tests keep them
 * apart: a failed item comes back in the returned list while the save completes, but a failed
 * upload ends the save with an exception.
 */
#include "edit_fixture.h"
#include "features/spaces/view_models/space_edit_session.h"
#include "features/spaces/view_models/spaces_view_model.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::SpaceEditSession;
using hl::test::EditFixture;
using hl::test::longParagraph;

namespace {

// The content travels in memory, with no path set. It need not match what gets chunked: where a
// test expects chunks from a file, it sets the parse server's answer separately.
hl::PickedFile textFile(const QString &name, const QString &text = QStringLiteral("본문"))
{
    return hl::PickedFile{.name = name, .bytes = text.toUtf8(), .path = std::nullopt};
}

// Starts from the space's current values, so a save changes only what the test overrides
// afterwards. The member list is empty unless given, which for a members-only space means that
// nobody is chosen.
SpaceEditSession::Form formOf(const hl::SpaceModel &space, const QStringList &members = {})
{
    return SpaceEditSession::Form{.title = space.title,
                                  .description = space.description,
                                  .visibility = space.visibility,
                                  .category = space.category,
                                  .memberIds = members};
}

// Makes one chunk for each text, in order. All chunks share the span 0 to 30 seconds and the total
// stays 30, so two texts give two chunks with equal times. The title given here is the name the
// video's row must carry.
QJsonObject transcriptAnswer(const QStringList &texts)
{
    QJsonArray chunks;
    for (const QString &text : texts)
        chunks.append(QJsonObject{{"text", text}, {"start_time", 0.0}, {"end_time", 30.0}});
    return QJsonObject{{"success", true},
                       {"video_id", "abcdefghijk"},
                       {"original_url", "https://www.youtube.com/watch?v=abcdefghijk"},
                       {"title", "헌법 강의"},
                       {"author", "법학 채널"},
                       {"language", "ko"},
                       {"total_duration", 30.0},
                       {"chunks", chunks}};
}

// Keeps order and duplicates, so comparing with a list checks how many items failed as well as
// which. On a mismatch QCOMPARE can print the names.
QStringList failureNames(const QList<SpaceEditSession::ItemFailure> &failures)
{
    QStringList names;
    for (const SpaceEditSession::ItemFailure &failure : failures)
        names << failure.name;
    return names;
}

} // namespace

// The edit road's saving against the local backend, with the model, parse and transcript services faked.
class SpaceEditSessionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A file, a video and a note queued in one save end as searchable chunks, each row "processed" with
    // the number of its chunks; the transcript service is asked with the address alone.
    void savedContentBecomesChunks()
    {
        EditFixture fixture;
        // The paragraphs are long so that the document yields several chunks instead of one.
        fixture.parser().setAnswer(hl::test::FakeDocumentParseServer::pages(
            {longParagraph(QStringLiteral("계약")), longParagraph(QStringLiteral("해지"))}));
        fixture.transcript =
            transcriptAnswer({longParagraph(QStringLiteral("기본권")), QStringLiteral("끝")});
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        QVERIFY(session.addPendingFile(textFile(QStringLiteral("계약서.txt"))));
        // Two spaces before the address and one after it are deliberate: the request compared at
        // the end of the test must hold the address without them.
        QVERIFY(session.addPendingUrl(QStringLiteral("  https://youtu.be/abcdefghijk ")));
        session.addPendingNotes({EditFixture::note(QStringLiteral("n1"), QStringLiteral("회의록"),
                                                   longParagraph(QStringLiteral("안건")))});

        const auto failures = hl::test::waitFor(session.save(formOf(fixture.space())), 30000);

        QCOMPARE(failureNames(failures), QStringList());
        // A completed save leaves nothing queued and the uploaded count back at 0. After a save
        // that threw, aFailedSaveDoesNotUploadTwice() finds the count at 1 instead.
        QVERIFY(!session.hasPendingContent());
        QCOMPARE(session.uploadedCount(), 0);
        const QStringList rows = fixture.fileRows();
        QCOMPARE(rows.size(), 3);
        // A row reads name|extension|status|chunk count. Only the first three parts are compared
        // here, because the count depends on how the text is cut; the loop below compares it with
        // the stored chunks.
        QVERIFY2(rows[0].startsWith(QStringLiteral("계약서.txt|txt|processed|")), qPrintable(rows[0]));
        QVERIFY2(rows[1].startsWith(QStringLiteral("헌법 강의|youtube|processed|")), qPrintable(rows[1]));
        QVERIFY2(rows[2].startsWith(QStringLiteral("회의록|note|processed|")), qPrintable(rows[2]));
        // Every row counts exactly the chunks stored for it.
        for (const QStringList &row : hl::test::LocalBackend::instance().sql(
                 QStringLiteral(
                     "select file_id, chunks_count::text from public.space_files where space_id = $1"),
                 {fixture.space().id}))
            QCOMPARE(QString::number(fixture.chunkCount(row[0])), row[1]);
        // This is a lower bound, not an exact figure. Without it the loop above would also pass if
        // every row said 0 and no chunk were stored.
        QVERIFY(fixture.chunkCount() >= 4);
        // Three items but one object: only the picked file is kept in storage, while the video and
        // the note live as rows and chunks.
        QCOMPARE(fixture.objects().size(), 1);
        // The whole object is compared, so an extra field in the request fails the test too. The
        // short address is passed on as typed, not in the long form that the answer carries.
        const QJsonObject asked = fixture.transcripts().requests().first().json();
        QCOMPARE(asked, QJsonObject({{"url", "https://youtu.be/abcdefghijk"}}));
    }

    // The model server stops answering between two items: the first is stored, the second ends
    // "error" (never "pending") and is named to the caller, and the save itself completes.
    void modelServerFailingMidRunMarksTheItemError()
    {
        EditFixture fixture;
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        session.addPendingNotes(
            {EditFixture::note(QStringLiteral("n1"), QStringLiteral("첫 노트"), QStringLiteral("가")),
             EditFixture::note(QStringLiteral("n2"), QStringLiteral("둘째 노트"), QStringLiteral("나"))});
        // The status text is the only hook between the two items. "(2/2)" announces the second
        // one, and since sender and receiver share a thread the lambda runs inside the signal,
        // before the session goes on to ask for that item's embedding. If the wording of the
        // status changes, the refusal never starts and the test fails.
        connect(&session, &SpaceEditSession::statusChanged, this, [&fixture](const QString &status) {
            if (status.startsWith(QStringLiteral("벡터 임베딩 생성 중 (2/2)")))
                fixture.embeddings().refuse(500, QStringLiteral("overloaded"));
        });

        const auto failures = hl::test::waitFor(session.save(formOf(fixture.space())), 30000);

        QCOMPARE(failureNames(failures), QStringList{QStringLiteral("둘째 노트")});
        // The reason must mention the embedding step. A mismatch in the comparison above ends the
        // test, so first() is not reached on an empty list.
        QVERIFY2(failures.first().reason.contains(QStringLiteral("임베딩")),
                 qPrintable(failures.first().reason));
        // The note queued second is listed first: the expected list follows the order of
        // fileRows(), not the order of the queue.
        QCOMPARE(fixture.fileRows(), QStringList({QStringLiteral("둘째 노트|note|error|0"),
                                                  QStringLiteral("첫 노트|note|processed|1")}));
    }

    // An empty fileName selects the note branch in itemOutcomes(), where noteText is the note's
    // text; otherwise noteText is not used. The column "reported" says whether the save must
    // return one failure or none.
    void itemOutcomes_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QJsonObject>("parseAnswer");
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<QString>("expectedRow");
        QTest::addColumn<bool>("reported");

        // The only element is a figure. Its text "x" must not become a chunk, so this answer
        // counts as a document without text.
        const QJsonObject figuresOnly{
            {"elements",
             QJsonArray{QJsonObject{{"category", "figure"}, {"content", QJsonObject{{"text", "x"}}}}}}};
        const QJsonObject onePage = hl::test::FakeDocumentParseServer::pages({QStringLiteral("판결 요지")});
        QTest::newRow("document without text") << "판결.pdf" << figuresOnly << ""
                                               << "판결.pdf|pdf|error|0" << true;
        // The extension is matched without regard to case but stored as written: the row says PDF,
        // and the page is still read into one chunk.
        QTest::newRow("upper-case extension") << "판결.PDF" << onePage << ""
                                              << "판결.PDF|PDF|processed|1" << false;
        // The parse server has a page of text ready here too, yet the row must end with 0 chunks.
        // For such a kind that is a normal result, so it is "processed" and no failure is
        // returned.
        QTest::newRow("kind without text reading") << "목록.csv" << onePage << ""
                                                   << "목록.csv|csv|processed|0" << false;
        QTest::newRow("note without inserts") << "" << QJsonObject() << ""
                                              << "빈 노트|note|error|0" << true;
    }

    // What one queued item leaves behind: never a "pending" row, and a failure the user is told of.
    void itemOutcomes()
    {
        QFETCH(QString, fileName);
        QFETCH(QJsonObject, parseAnswer);
        QFETCH(QString, noteText);
        QFETCH(QString, expectedRow);
        QFETCH(bool, reported);
        EditFixture fixture;
        fixture.parser().setAnswer(parseAnswer);
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        if (fileName.isEmpty())
            session.addPendingNotes(
                {EditFixture::note(QStringLiteral("n1"), QStringLiteral("빈 노트"), noteText)});
        else
            session.addPendingFile(textFile(fileName));

        const auto failures = hl::test::waitFor(session.save(formOf(fixture.space())), 30000);

        QCOMPARE(fixture.fileRows(), QStringList{expectedRow});
        // Only the number of failures is checked here, not their names or reasons.
        QCOMPARE(failures.size(), reported ? 1 : 0);
    }

    // Two notes of one title keep their own texts: each row gets the chunks of its own note.
    void itemsOfOneTitleStayApart()
    {
        EditFixture fixture;
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        session.addPendingNotes(
            {EditFixture::note(QStringLiteral("n1"), QStringLiteral("메모"), QStringLiteral("사과")),
             EditFixture::note(QStringLiteral("n2"), QStringLiteral("메모"), QStringLiteral("배"))});

        hl::test::waitFor(session.save(formOf(fixture.space())), 30000);

        // Both rows read the same, so this comparison cannot tell the notes apart; the chunk texts
        // below do.
        QCOMPARE(fixture.fileRows(), QStringList({QStringLiteral("메모|note|processed|1"),
                                                  QStringLiteral("메모|note|processed|1")}));
        // Sorting by file_id gives a fixed order, and the comparison expects the note queued first
        // to have the lower id. Chunks mixed up between the notes would show as a repeated,
        // swapped or missing text.
        const auto contents = hl::test::LocalBackend::instance().sql(
            QStringLiteral("select d.content from public.space_documents d join public.space_files f "
                           "on f.file_id = d.file_id where f.space_id = $1 order by f.file_id"),
            {fixture.space().id});
        QCOMPARE(contents, (QList<QStringList>{{QStringLiteral("사과")}, {QStringLiteral("배")}}));
    }

    // An upload failing part-way ends the save; saving again uploads only what was not stored yet.
    void aFailedSaveDoesNotUploadTwice()
    {
        EditFixture fixture;
        fixture.parser().setAnswer(hl::test::FakeDocumentParseServer::pages({QStringLiteral("본문")}));
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        session.addPendingFile(textFile(QStringLiteral("a.txt")));
        // With neither bytes nor a path there is nothing to upload. The file is queued second, so
        // a.txt is already stored when this one fails.
        session.addPendingFile(
            hl::PickedFile{.name = QStringLiteral("lost.txt"), .bytes = std::nullopt, .path = std::nullopt});

        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 hl::test::waitFor(session.save(formOf(fixture.space())), 30000));
        // The stored file has left the queue and is counted as uploaded, while the failed one
        // stays queued until it is removed or succeeds.
        QCOMPARE(session.pendingFiles().size(), 1);
        QCOMPARE(session.pendingFiles().first().name, QStringLiteral("lost.txt"));
        QCOMPARE(session.uploadedCount(), 1);

        session.removePendingFile(QStringLiteral("lost.txt"));
        // Nothing is pending any more, yet this save must still bring a.txt, uploaded by the first
        // save, to "processed" with its chunk.
        const auto failures = hl::test::waitFor(session.save(formOf(fixture.space())), 30000);

        QCOMPARE(failureNames(failures), QStringList());
        QCOMPARE(fixture.fileRows(), QStringList{QStringLiteral("a.txt|txt|processed|1")});
        QCOMPARE(fixture.objects().size(), 1);
    }

    // People are given by name because their ids exist only once the fixture has made them.
    // "before" is stored first, "chosen" goes into the form, and "after" lists who must remain as
    // members.
    void membership_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("after");

        // From junho and sora to sora and hana: junho is removed, hana is added and sora stays.
        QTest::newRow("add and remove") << QStringList{"junho", "sora"} << "members_only"
                                        << QStringList{"sora", "hana"} << QStringList{"hana", "sora"};
        QTest::newRow("unchanged") << QStringList{"junho"} << "members_only" << QStringList{"junho"}
                                   << QStringList{"junho"};
        // junho is still chosen in the form, but a public space keeps no members, so the choice is
        // dropped.
        QTest::newRow("made public") << QStringList{"junho", "sora"} << "public" << QStringList{"junho"}
                                     << QStringList();
        // minji is the owner, so of the two chosen only junho gets a member row.
        QTest::newRow("owner chosen too")
            << QStringList() << "members_only" << QStringList{"minji", "junho"} << QStringList{"junho"};
    }

    // The members follow the choice for a members-only space and are all removed otherwise; the owner
    // is never written as a member.
    void membership()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, visibility);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, after);
        EditFixture fixture;
        QHash<QString, QString> ids{{QStringLiteral("minji"), fixture.owner().id()}};
        // All three users are made for every row of the table. A new name in the table must be
        // added here as well, since ids[name] yields an empty id for an unknown one.
        for (const QString &name : {QStringLiteral("junho"), QStringLiteral("sora"), QStringLiteral("hana")})
            ids.insert(name, fixture.user(name).id());
        // The earlier members are written before the session is built and before the save compares
        // them with the choice.
        for (const QString &name : before)
            hl::test::waitFor(fixture.owner().repository().addMember(fixture.space().id, ids[name]));
        QStringList chosenIds;
        for (const QString &name : chosen)
            chosenIds << ids[name];
        SpaceEditSession::Form form = formOf(fixture.space(), chosenIds);
        form.visibility = visibility;
        SpaceEditSession session(fixture.owner().providers(), fixture.space());

        hl::test::waitFor(session.save(form), 30000);

        QStringList expected;
        for (const QString &name : after)
            expected << ids[name] + QStringLiteral(":member");
        // Ids do not sort like names, so the expected rows are sorted after the ids are filled in,
        // to match the order of memberRows().
        expected.sort();
        QCOMPARE(fixture.memberRows(), expected);
        QCOMPARE(fixture.reloadSpace().visibility, visibility);
    }

    // Removing a stored document takes its row, its chunks and its object; other files stay.
    void deletingAStoredFileRemovesEverythingOfIt()
    {
        EditFixture fixture;
        fixture.parser().setAnswer(hl::test::FakeDocumentParseServer::pages({QStringLiteral("본문")}));
        SpaceEditSession session(fixture.owner().providers(), fixture.space());
        session.addPendingFile(textFile(QStringLiteral("a.txt")));
        session.addPendingNotes(
            {EditFixture::note(QStringLiteral("n1"), QStringLiteral("노트"), QStringLiteral("글"))});
        hl::test::waitFor(session.save(formOf(fixture.space())), 30000);
        // deleteFile() takes the stored file's info, not its name, so the list is read back
        // through the notifier after the save.
        const QList<hl::SpaceFileInfo> files = hl::test::waitFor(
            fixture.owner().providers().notifier(hl::spacesProvider)->getSpaceFileInfos(fixture.space().id));
        // Without this check an empty list would skip the loop, and the comparisons at the end
        // would pass with nothing deleted.
        QCOMPARE(files.size(), 2);
        for (const hl::SpaceFileInfo &file : files) {
            const SpaceEditSession::Deletion deletion = hl::test::waitFor(session.deleteFile(file));
            // storageLeft must be false for the note as well, although a note has no object to
            // remove.
            QVERIFY(!deletion.storageLeft);
        }

        QCOMPARE(fixture.fileRows(), QStringList());
        QCOMPARE(fixture.chunkCount(), 0);
        QCOMPARE(fixture.objects(), QStringList());
    }
};

// The Q_OBJECT class is declared in a .cpp file, so moc's output has to be included after it, as
// the last line does.
HL_REGISTER_TEST(SpaceEditSessionTest);
#include "tst_space_edit_session.moc"
