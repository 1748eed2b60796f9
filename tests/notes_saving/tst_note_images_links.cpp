/*
 * Tests what an open note's session does with pictures, links and its recovery copy, against a
 * local backend. A typical test inserts a note, opens it in the fixture's controller, drops a file
 * or types, waits for a signal of the session, and then compares the editor's document with the
 * stored row and the stored objects. Signal spies are set up before the action they watch, since a
 * spy records only what is emitted after it exists.
 */
#include "document/document_reader.h"
#include "document/embed.h"
#include "features/notes/services/note_image_storage.h"
#include "session_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/backend/stopped_backend.h"
#include "support/test_registry.h"
#include "ui/richtext/image_store.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::SessionFixture;

namespace {

// The image embeds' sources of a document, in order.
QStringList imageSources(const QJsonArray &content)
{
    QStringList sources;
    // Kept in a named value: a loop over a member of a temporary reads it after it is gone.
    const hl::document::DocumentParseResult parsed = hl::document::readDocument(content);
    for (const hl::document::DeltaOperation &operation : parsed.document.operations()) {
        // For an image embed text() is the source, a URL or a local path; link embeds and plain
        // text are passed over.
        if (operation.isEmbed() && operation.insertEmbed().isImage())
            sources.append(operation.insertEmbed().text());
    }
    return sources;
}

// Writes a real 8 by 6 PNG, whatever extension the name has, and gives its path, or an empty
// string when the file cannot be opened or written. The file is closed, and so flushed, as it goes
// out of scope on return.
QString writePicture(const QTemporaryDir &folder, const QString &name)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#3366cc")));
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG"))
        return {};
    return path;
}

// Narrows the stored objects to those with "note-images/" in their name, so that anything stored
// elsewhere does not disturb the counts.
QStringList noteImageObjects()
{
    return LocalBackend::instance().storedObjects().filter(QStringLiteral("note-images/"));
}

// The notice is the signal's first argument. With no signal caught the result is an empty string,
// so a table row can expect "no message" as plain "".
QString lastMessage(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QString() : spy.last().first().value<hl::Notice>().text;
}

} // namespace

// A slot ending in _data fills the table that the slot of the same name then runs through, once
// per row. The class keeps no fields: a test that needs a session builds its own fixture.
class NoteImagesLinksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a table, so the reset
    // comes ahead of the fixture that the test then builds.
    void init() { LocalBackend::instance().reset(); }

    // ---- Pictures ----

    void droppedPictureIsStoredAsItsUrl()
    {
        // Follows one picture from the drop to the row. The test never calls saveNote(): the
        // upload, the swap of the local path for the stored URL and the save must all follow from
        // the drop.
        SessionFixture fixture;
        QTemporaryDir pictures;
        // The extension is in capitals on purpose: the stored URL is expected to end in ".png" in
        // small letters.
        const QString path = writePicture(pictures, QStringLiteral("Photo.PNG"));
        const NoteModel note = fixture.insertNote(QStringLiteral("pictures"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        // "pictures" has eight characters, so offset 8 puts the caret at the end of the line,
        // before its newline.
        fixture.controller().updateSelection(8, 8);
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        QSignalSpy messages(&fixture.session(), &hl::NoteEditorSession::messageRequested);

        // second.png is never written to disk. The drop must succeed all the same, and the single
        // source and single object below show that just one picture came of the two paths.
        QVERIFY(fixture.session().dropFiles({path, pictures.filePath(QStringLiteral("second.png"))},
                                            QStringLiteral("image/png")));
        // Compared with no wait in between: the message is due by the time dropFiles returns,
        // before the upload is waited for.
        QCOMPARE(lastMessage(messages), QStringLiteral("이미지가 삽입되었습니다."));
        // The upload and the save finish through the event loop, which QTRY_COMPARE keeps running
        // while it polls; a plain comparison could read the count too early.
        QTRY_COMPARE(saved.count(), 1);

        const QStringList stored = imageSources(SessionFixture::storedContent(*note.id));
        QCOMPARE(stored.size(), 1);
        QVERIFY2(fixture.user().providers().read(hl::noteImageStorage)->isStoredUrl(stored.first()),
                 qPrintable(stored.first()));
        QVERIFY(stored.first().endsWith(QStringLiteral(".png")));
        QCOMPARE(noteImageObjects().size(), 1);
        // The editor shows the stored picture, not the local file.
        QCOMPARE(imageSources(fixture.controller().document().toJson()), stored);
        // Swapping the local path for the URL changes the document, but must not leave the note
        // counted as edited.
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }

    void typingDuringTheUploadIsKept()
    {
        // A letter typed between the drop and the end of the upload must survive the save that
        // follows the upload.
        SessionFixture fixture;
        QTemporaryDir pictures;
        const QString path = writePicture(pictures, QStringLiteral("a.png"));
        const NoteModel note = fixture.insertNote(QStringLiteral("text"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.controller().updateSelection(4, 4);
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        QVERIFY(fixture.session().dropFiles({path}, QStringLiteral("image/png")));
        // Typed before the event loop has run again, so the upload is not yet finished. What was
        // at offset 4 moves to 5, and the path must still be swapped for the URL there.
        fixture.type(0, QStringLiteral("Z"));
        QTRY_COMPARE(saved.count(), 1);

        QCOMPARE(fixture.controller().plainText().left(5), QStringLiteral("Ztext"));
        // The first save does not settle the note: the letter typed meanwhile leaves it changed,
        // and an explicit save has to follow.
        QVERIFY(fixture.session().hasUnsavedChanges());
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        const QJsonArray stored = SessionFixture::storedContent(*note.id);
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("Ztext"));
        // The second save reused the uploaded object.
        QCOMPARE(noteImageObjects().size(), 1);
        QVERIFY(imageSources(stored).first().startsWith(QStringLiteral("http")));
    }

    void dropRefusal_data()
    {
        // The message names both the type and the file, with an empty type shown as the word null.
        // In the "no extension" row the whole file name is "png": without a dot it has no
        // extension and must not pass for a picture.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("message");
        QTest::addRow("tiff") << "scan.tiff"
                              << "image/tiff"
                              << "지원되는 이미지 형식이 아닙니다: image/tiff, scan.tiff";
        QTest::addRow("bmp") << "old.bmp"
                             << ""
                             << "지원되는 이미지 형식이 아닙니다: null, old.bmp";
        QTest::addRow("no extension") << "png"
                                      << ""
                                      << "지원되는 이미지 형식이 아닙니다: null, png";
        QTest::addRow("text file") << "notes.txt"
                                   << "text/plain"
                                   << "지원되는 이미지 형식이 아닙니다: text/plain, notes.txt";
    }

    void dropRefusal()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, mime);
        QFETCH(QString, message);
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("unchanged"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy messages(&fixture.session(), &hl::NoteEditorSession::messageRequested);
        // The folder in front shows that the message gives the file name alone:
        // "downloads/scan.tiff" is reported as "scan.tiff".
        QVERIFY(!fixture.session().dropFiles({QStringLiteral("downloads/") + fileName}, mime));
        QCOMPARE(lastMessage(messages), message);
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }

    void objectExtension_data()
    {
        // The two expectations are independent: one is the extension given, with ".png" as the
        // fallback, the other whether the file is taken at all. "/p/scan.tiff" keeps ".tiff" and
        // is refused, and "/p/picture" falls back to ".png" and is refused too, so the fallback
        // must not make a file acceptable.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("capital letters") << "/home/u/IMG.JPEG"
                                         << ".jpeg" << true;
        // Only the part after the last dot counts: "a.b.heic" gives ".heic".
        QTest::addRow("heic") << "/p/a.b.heic"
                              << ".heic" << true;
        QTest::addRow("tif") << "/p/scan.tif"
                             << ".tif" << true;
        QTest::addRow("tiff") << "/p/scan.tiff"
                              << ".tiff" << false;
        QTest::addRow("no dot") << "/p/picture"
                                << ".png" << false;
        // The dot in "/p.d/picture" belongs to the folder, so the file itself has no extension.
        QTest::addRow("dot in folder only") << "/p.d/picture"
                                            << ".png" << false;
        QTest::addRow("Korean name") << QStringLiteral("/p/사진 1.png") << ".png" << true;
        // Korean letters or a blank after the dot do not make an extension, so the fallback is
        // given; Korean letters before the dot, as in the row above, do no harm.
        QTest::addRow("Korean after the dot") << QStringLiteral("/p/사진.사진") << ".png" << false;
        QTest::addRow("blank after the dot") << "/p/a. png"
                                             << ".png" << false;
    }

    void objectExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(bool, accepted);
        QCOMPARE(hl::NoteImageStorage::objectExtension(path), extension);
        QCOMPARE(hl::NoteImageStorage::isAcceptedImageFile(path), accepted);
    }

    void failedUploadLeavesTheNoteUnsaved()
    {
        // When the upload fails, the editor keeps the local path, the row keeps its old text and
        // the note stays unsaved, so that a later save can finish the work.
        SessionFixture fixture;
        QTemporaryDir pictures;
        const QString path = writePicture(pictures, QStringLiteral("b.png"));
        const NoteModel note = fixture.insertNote(QStringLiteral("before"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy failed(&fixture.session(), &hl::NoteEditorSession::saveFailed);
        {
            // The outage lasts as long as this object. The scope has to end before the row is read
            // back and before the second save, as both need a running backend.
            const hl::test::StoppedBackend stopped;
            // The drop itself still succeeds, because the failure comes only with the upload.
            QVERIFY(fixture.session().dropFiles({path}, QStringLiteral("image/png")));
            // Waits far longer than the spy's default of five seconds, to leave room for a request
            // that is slow to fail.
            QVERIFY(failed.wait(30000));
        }
        QCOMPARE(failed.count(), 1);
        QVERIFY(failed.first().first().value<hl::Notice>().text.contains(QStringLiteral("b.png")));
        QCOMPARE(SessionFixture::storedContent(*note.id), hl::test::documentOfText(QStringLiteral("before")));
        QVERIFY(fixture.session().hasUnsavedChanges());
        // The local path is still in the document, and it is what the next save needs to find the
        // picture again.
        QCOMPARE(imageSources(fixture.controller().document().toJson()), QStringList{path});

        // The next save moment uploads it; no local path ever reaches the row.
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        const QStringList stored = imageSources(SessionFixture::storedContent(*note.id));
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.first().startsWith(QStringLiteral("http")));
    }

    void storedLocalPathIsNeverRead()
    {
        // A row can already hold a local path that this session did not put there. The session
        // must neither show nor upload that file, although it exists on this machine and is a
        // valid picture.
        SessionFixture fixture;
        QTemporaryDir secrets;
        const QString path = writePicture(secrets, QStringLiteral("private-key.png"));
        NoteModel note = fixture.insertNote(QStringLiteral("shared"));
        const QJsonArray planted{
            QJsonObject{{QStringLiteral("insert"), QStringLiteral("look ")}},
            QJsonObject{{QStringLiteral("insert"), hl::document::Embed::image(path).toJson()}},
            QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")}}};
        note.content = planted;
        // Written through the repository and not the session, so the path reaches the row just as
        // planted.
        hl::test::waitFor(fixture.user().repository().updateNote(note, fixture.user().id()));

        const QList<NoteModel> none;
        // No notes are passed in, so the wanted one can only come from the backend.
        const std::optional<NoteModel> opened =
            hl::test::waitFor(fixture.session().navigateToNote(*note.id, none));
        QVERIFY(opened);
        // Loading leaves the path in the content as it is; the refusal comes where the path would
        // be used, in the image store and in the save.
        QCOMPARE(imageSources(opened->content), QStringList{path});
        fixture.session().openNote(fixture.controller(), *opened, hl::NoteOpening::Link);
        const auto images = fixture.user().providers().read(hl::richtext::imageStoreProvider);
        // The file is there to be read, so this status comes from a rule about the source and not
        // from a failed read.
        QCOMPARE(images->picture(path).status, hl::richtext::ImageStore::Status::NotAllowed);

        QSignalSpy failed(&fixture.session(), &hl::NoteEditorSession::saveFailed);
        // The typed words give the session something to save. The save must then fail as a whole:
        // the row stays as planted, without the new words, and no object is stored.
        fixture.type(0, QStringLiteral("Have a "));
        QVERIFY(!hl::test::waitFor(fixture.session().saveNote()));
        QCOMPARE(failed.count(), 1);
        QVERIFY(noteImageObjects().isEmpty());
        QCOMPARE(SessionFixture::storedContent(*note.id), planted);
    }

    void deletingANoteKeepsPicturesOthersShow()
    {
        // Uploads one picture, lets a second row show it, and deletes the two notes in turn. The
        // object may go only with the last note that shows it.
        SessionFixture fixture;
        QTemporaryDir pictures;
        const QString path = writePicture(pictures, QStringLiteral("c.png"));
        const NoteModel note = fixture.insertNote(QStringLiteral("with picture"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        QVERIFY(fixture.session().dropFiles({path}, QStringLiteral("image/png")));
        QTRY_COMPARE(saved.count(), 1);
        // Read while the row still exists, because the clean-up works from the deleted note's
        // content and the row is gone by then.
        const QJsonArray content = SessionFixture::storedContent(*note.id);

        // Another note shows the same picture (a copy, a fork).
        NoteModel copy = fixture.insertNote(QStringLiteral("copy"));
        copy.content = content;
        hl::test::waitFor(fixture.user().repository().updateNote(copy, fixture.user().id()));
        const auto storage = fixture.user().providers().read(hl::noteImageStorage);
        hl::test::waitFor(fixture.user().repository().deleteNote(*note.id, fixture.user().id()));
        // Called after the row is deleted, so the deleted note no longer counts as showing the
        // picture. The result is empty while the copy shows it, and has one entry in the second
        // call, after the copy is gone as well.
        QVERIFY(hl::test::waitFor(storage->removeImagesOfDeletedNote(content, *note.id)).isEmpty());
        QCOMPARE(noteImageObjects().size(), 1);

        // Once no note shows it, it goes.
        hl::test::waitFor(fixture.user().repository().deleteNote(*copy.id, fixture.user().id()));
        QCOMPARE(hl::test::waitFor(storage->removeImagesOfDeletedNote(content, *copy.id)).size(), 1);
        QVERIFY(noteImageObjects().isEmpty());
    }

    // ---- Links ----

    void pickerOffset_data()
    {
        // The offset is the position just after the "@", with -1 for no picker. The character
        // before the caret decides: in "a@b" the caret at 3 follows "b", so there is none, while
        // in "a@ more" a caret moved back to 2 gives 2 again. An "@" that opens the note gives
        // none, although it stands right before the caret.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("offset");
        QTest::addRow("@ first in the note") << "@" << 1 << -1;
        QTest::addRow("@ after a word") << "word @" << 6 << 6;
        QTest::addRow("@ right after a letter") << "a@" << 2 << 2;
        QTest::addRow("caret after the @'s next letter") << "a@b" << 3 << -1;
        QTest::addRow("caret back after an old @") << "a@ more" << 2 << 2;
    }

    void pickerOffset()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, offset);
        SessionFixture fixture;
        // An empty note holds just its newline, so the text typed at 0 makes the table's carets
        // and offsets positions in the document.
        const NoteModel note = fixture.insertNote(QStringLiteral(""));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.type(0, text);
        fixture.controller().updateSelection(caret, caret);
        // The optional is flattened to -1 to fit the table's int column; a real offset is at least
        // 1, so the two cannot be confused.
        QCOMPARE(fixture.session().linkPickerOffset().value_or(-1), offset);
    }

    void insertedLinkRecordsARelation_data()
    {
        // The kinds differ here only in the type of the embed: a canvas or PDF link is expected to
        // record a relation row just as a note link does.
        QTest::addColumn<hl::NoteLinkKind>("kind");
        QTest::addColumn<QString>("embedType");
        QTest::addRow("note") << hl::NoteLinkKind::Note << "noteLink";
        QTest::addRow("canvas") << hl::NoteLinkKind::Canvas << "canvasLink";
        QTest::addRow("pdf") << hl::NoteLinkKind::Pdf << "pdfLink";
    }

    void insertedLinkRecordsARelation()
    {
        QFETCH(hl::NoteLinkKind, kind);
        QFETCH(QString, embedType);
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral(""));
        const NoteModel target = fixture.insertNote(QStringLiteral("Target"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy recorded(&fixture.session(), &hl::NoteEditorSession::relationRecorded);
        fixture.type(0, QStringLiteral("word @"));
        const std::optional<int> offset = fixture.session().linkPickerOffset();
        // In "word @" the "@" is at 5, so the offset after it is 6. The link must then take the
        // place of the "@", leaving "word " followed by the embed.
        QCOMPARE(offset, std::optional<int>(6));
        fixture.session().insertLink(kind, hl::NoteLinkTarget{*target.id, target.title}, *offset);

        const QList<hl::document::DeltaOperation> operations = fixture.controller().document().operations();
        QCOMPARE(operations.at(0).insertText(), QStringLiteral("word "));
        QCOMPARE(operations.at(1).insertEmbed(), hl::document::Embed(embedType, QStringLiteral("Target")));
        // The embed takes up one position, 5, in place of the "@", so the caret belongs at 6,
        // right behind it.
        QCOMPARE(fixture.controller().extentOffset(), 6);
        QVERIFY(fixture.controller().isCollapsed());
        // The embed is in the document at once, but the relation is recorded later, so the table
        // is queried only after the signal.
        QTRY_COMPARE(recorded.count(), 1);
        // The whole table is compared, so a duplicate row fails the test just as a wrong id does.
        QCOMPARE(LocalBackend::instance().sql(QStringLiteral(
                     "select source_note_id, target_note_id, creator_id from public.note_relations")),
                 (QList<QStringList>{{*note.id, *target.id, fixture.user().id()}}));
    }

    // A link whose relation row is refused stays in the text, and the user is told it was not recorded.
    void aRefusedRelationIsTold()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral(""));
        const NoteModel target = fixture.insertNote(QStringLiteral("Target"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy recorded(&fixture.session(), &hl::NoteEditorSession::relationRecorded);
        QSignalSpy messages(&fixture.session(), &hl::NoteEditorSession::messageRequested);
        // Needs a name to stay alive until the test ends; a temporary would be gone at the
        // semicolon. Only the relations table is refused, so the notes themselves are not
        // affected.
        const hl::test::RefusedPrivilege refused(QStringLiteral("insert"),
                                                 QStringLiteral("public.note_relations"));
        fixture.type(0, QStringLiteral("@"));
        // The "@" is the first character here, a place where linkPickerOffset() gives no value, so
        // the offset 1 is passed by hand.
        fixture.session().insertLink(hl::NoteLinkKind::Note, hl::NoteLinkTarget{*target.id, target.title}, 1);

        QTRY_VERIFY(lastMessage(messages).startsWith(QStringLiteral("Error ... can't update..")));
        QCOMPARE(recorded.count(), 0);
        QCOMPARE(fixture.controller().document().operations().at(0).insertEmbed(),
                 hl::document::Embed(QStringLiteral("noteLink"), QStringLiteral("Target")));
        QCOMPARE(
            LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.note_relations")),
            QStringLiteral("0"));
    }

    void noteLinkTapByName_data()
    {
        // The body tells apart notes whose titles differ only in case, and an empty one means that
        // no note may be found.
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("expectedBody");
        QTest::addRow("same case") << "Plans"
                                   << "older";
        // "pLANS" fits both "Plans" and "plans" when case is ignored, and the note inserted first
        // must win.
        QTest::addRow("other case") << "pLANS"
                                    << "older";
        QTest::addRow("other user's shared note") << "SHARED"
                                                  << "bob's";
        // A note titled "Old plans" does exist, but it is bob's and not shared, so alice must get
        // nothing.
        QTest::addRow("renamed away") << "Old plans"
                                      << "";
    }

    void noteLinkTapByName()
    {
        QFETCH(QString, linkName);
        QFETCH(QString, expectedBody);
        SessionFixture fixture;
        SessionFixture bob(QStringLiteral("bob"));
        // The order of these two inserts matters, as it makes "Plans" the earlier of the two.
        fixture.insertNote(QStringLiteral("Plans\nolder"));
        fixture.insertNote(QStringLiteral("plans\nnewer"));
        bob.insertNote(QStringLiteral("Shared\nbob's"), true);
        bob.insertNote(QStringLiteral("Old plans\nprivate"));
        QSignalSpy messages(&fixture.session(), &hl::NoteEditorSession::messageRequested);

        const std::optional<NoteModel> found = hl::test::waitFor(fixture.session().findNoteByTitle(linkName));
        if (expectedBody.isEmpty()) {
            QVERIFY(!found);
            QCOMPARE(lastMessage(messages), QStringLiteral("참조된 노트를 찾을 수 없습니다."));
            return;
        }
        QVERIFY(found);
        // The fixture stores a note's text as a single insert, title line included, so the first
        // operation already holds the body.
        QVERIFY(found->content.first()
                    .toObject()
                    .value(QStringLiteral("insert"))
                    .toString()
                    .contains(expectedBody));
        QVERIFY(messages.isEmpty());
    }

    void canvasAndPdfLinkTaps_data()
    {
        // An empty id means that no target fits, and then a message is due; a target that is found
        // must bring none.
        QTest::addColumn<hl::NoteLinkKind>("kind");
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("message");
        QTest::addRow("canvas, other case") << hl::NoteLinkKind::Canvas << "SKETCH"
                                            << "c1"
                                            << "";
        QTest::addRow("canvas renamed") << hl::NoteLinkKind::Canvas << "sketch v1"
                                        << ""
                                        << "Referenced canvas not found";
        QTest::addRow("pdf, first of two") << hl::NoteLinkKind::Pdf << "report.pdf"
                                           << "c1"
                                           << "";
        QTest::addRow("pdf missing") << hl::NoteLinkKind::Pdf << "gone.pdf"
                                     << ""
                                     << "Referenced PDF not found";
        QTest::addRow("note missing") << hl::NoteLinkKind::Note << "gone"
                                      << ""
                                      << "참조된 노트를 찾을 수 없습니다.";
    }

    void canvasAndPdfLinkTaps()
    {
        QFETCH(hl::NoteLinkKind, kind);
        QFETCH(QString, linkName);
        QFETCH(QString, expectedId);
        QFETCH(QString, message);
        SessionFixture fixture;
        const QString name =
            kind == hl::NoteLinkKind::Pdf ? QStringLiteral("Report.pdf") : QStringLiteral("Sketch");
        // The names differ only in case, as "Report.pdf" for c1 and "report.pdf" for c2. The link
        // "report.pdf" equals c2 letter for letter, yet c1 is expected: the order of the list
        // counts for more than an exact match.
        const QList<hl::NoteLinkTarget> targets{{QStringLiteral("c1"), name},
                                                {QStringLiteral("c2"), name.toLower()}};
        QSignalSpy messages(&fixture.session(), &hl::NoteEditorSession::messageRequested);
        const std::optional<hl::NoteLinkTarget> found =
            fixture.session().resolveLinkTarget(kind, targets, linkName);
        QCOMPARE(found ? found->id : QString(), expectedId);
        QCOMPARE(lastMessage(messages), message);
    }

    void navigatingToAnotherUsersSharedNote()
    {
        // Bob's notes are not in the list passed in, so each has to be asked from the backend,
        // where alice may read the shared one only.
        SessionFixture fixture;
        SessionFixture bob(QStringLiteral("bob"));
        const NoteModel mine = fixture.insertNote(QStringLiteral("mine"));
        const NoteModel shared = bob.insertNote(QStringLiteral("bob shared"), true);
        const NoteModel hidden = bob.insertNote(QStringLiteral("bob private"));
        fixture.session().openNote(fixture.controller(), mine, hl::NoteOpening::Sidebar);
        const QList<NoteModel> notes{mine};

        // A note the user cannot read: nothing changes, the editor keeps the open note.
        QVERIFY(!hl::test::waitFor(fixture.session().navigateToNote(*hidden.id, notes)));
        QCOMPARE(fixture.session().openedNote()->id, mine.id);

        const std::optional<NoteModel> target =
            hl::test::waitFor(fixture.session().navigateToNote(*shared.id, notes));
        QVERIFY(target);
        QCOMPARE(target->title, QStringLiteral("bob shared"));
        // navigateToNote hands the note back without opening it; putting it into the editor is the
        // caller's step.
        fixture.session().openNote(fixture.controller(), *target, hl::NoteOpening::Link);
        // The note is shared with alice but was created by bob, so she can read it and not edit
        // it.
        QVERIFY(fixture.session().isReadOnly());
    }

    // ---- Recovery copy ----

    void recoveryCopyGoesWithTheSave()
    {
        // Covers both ends of the copy's life: it appears on disk after typing without any save,
        // and goes once the note is saved.
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("draft"));
        // A short delay keeps the wait below brief; it is set before the note is opened and typed
        // in.
        fixture.session().setRecoveryDelay(10);
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QSignalSpy written(&fixture.session(), &hl::NoteEditorSession::recoveryCopyWritten);
        fixture.typeAtFirstLineEnd(QStringLiteral(" unsaved"));
        QVERIFY(written.wait());
        // The copy is named after the note's id, so each note has a file of its own in the folder.
        const QString copyFile = fixture.recoveryFolder() + u'/' + *note.id + u".json";
        QVERIFY(QFile::exists(copyFile));
        // Still one row: writing the copy adds no note to the database.
        QCOMPARE(LocalBackend::instance().sqlValue(QStringLiteral("select count(*) from public.notes")),
                 QStringLiteral("1"));

        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        // Removed on the store's worker, off the typing's thread.
        QTRY_VERIFY(!QFile::exists(copyFile));
    }
};

// The moc include below goes with a Q_OBJECT class defined in a .cpp file, whose generated code
// must see the class.
HL_REGISTER_TEST(NoteImagesLinksTest);
#include "tst_note_images_links.moc"
