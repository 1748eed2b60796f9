/*
 * Takes a note session through the moments at which it saves and compares what the backend stored
 * with what the editor still holds. The usual path is to insert a note, open it, change it through
 * the fixture or controller, wait for the save task and read the row back. Data tables cover save
 * moments, titles, read-only state and failure wording. Further tests stop the backend during a
 * save or let saves overlap with typing, picture uploads and a switch of notes. Signal spies and
 * request counts tell whether a save took place.
 */
#include "backend/backend_exception.h"
#include "base/async/spawn.h"
#include "document/embed.h"
#include "features/notes/view_models/note_save_failure.h"
#include "session_fixture.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/stopped_backend.h"
#include "support/test_registry.h"
#include "ui/richtext/rich_text_editor.h"

#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::SessionFixture;

namespace {

// Used as a data column; saveMoments() turns each value into a session call, so a new one needs a
// case there. The long note test treats everything but LinkNavigation as a route exit.
enum class SaveMoment {
    // The workspace's hook before another note, a canvas, a new canvas or the graph is chosen.
    SelectionChange,
    // The router leaving the notes page.
    RouteExit,
    // A note link, a search result or a graph item opening another note.
    LinkNavigation,
    // A PDF opened from the sidebar or a link.
    PdfOpened,
    // A picture's resize ended (the save is started, not awaited).
    ImageResize,
};

// Returns an empty path if the image can't be written. The file lives only as long as the caller's
// folder, which must therefore outlast the upload.
QString writeSessionPicture(const QTemporaryDir &folder)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = folder.filePath(QStringLiteral("drop.png"));
    return picture.save(path, "PNG") ? path : QString();
}

// Unformatted text is expected as a single insert, so this yields the whole body, line breaks
// included. If the first operation is an embed, the result is an empty string.
QString firstInsert(const QJsonArray &content)
{
    return content.first().toObject().value(QStringLiteral("insert")).toString();
}

} // namespace

// Values in QTest columns are carried by metatype. The macro specializes a global template, so it
// has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(SaveMoment)
Q_DECLARE_METATYPE(std::exception_ptr)

class NoteSavingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a row doesn't meet the
    // notes of the one before.
    void init() { LocalBackend::instance().reset(); }

    void saveMoments_data()
    {
        QTest::addColumn<SaveMoment>("moment");
        // Decides which half of the final checks applies: one save with the new text, or no
        // request at all.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addRow("selection change after typing")
            << SaveMoment::SelectionChange << true << "first line more";
        QTest::addRow("selection change, untouched") << SaveMoment::SelectionChange << false << "first line";
        QTest::addRow("route exit after typing") << SaveMoment::RouteExit << true << "first line more";
        QTest::addRow("route exit, untouched") << SaveMoment::RouteExit << false << "first line";
        // A link's persist writes the content but leaves the title for the next full save.
        QTest::addRow("link navigation after typing") << SaveMoment::LinkNavigation << true << "first line";
        QTest::addRow("link navigation, untouched") << SaveMoment::LinkNavigation << false << "first line";
        QTest::addRow("pdf opened after typing") << SaveMoment::PdfOpened << true << "first line more";
        QTest::addRow("pdf opened, untouched") << SaveMoment::PdfOpened << false << "first line";
        QTest::addRow("resize end after typing") << SaveMoment::ImageResize << true << "first line more";
    }

    void saveMoments()
    {
        QFETCH(SaveMoment, moment);
        QFETCH(bool, typed);
        QFETCH(QString, expectedTitle);
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("first line\nbody"));
        const NoteModel other = fixture.insertNote(QStringLiteral("other"));
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        if (typed)
            fixture.typeAtFirstLineEnd(QStringLiteral(" more"));
        // Taken after opening and typing, so that only requests caused by the save moment itself
        // can raise the count.
        const int requestsBefore = fixture.finishedRequests();

        switch (moment) {
        case SaveMoment::SelectionChange:
            // The hook is a callable handed out by the session; the second pair of parentheses
            // runs it and yields the task to wait for.
            hl::test::waitFor(fixture.session().saveOpenContentHook()());
            break;
        case SaveMoment::RouteExit:
            // What the notes page's exit hook runs.
            hl::test::waitFor(fixture.session().saveNoteWrapper());
            break;
        case SaveMoment::LinkNavigation: {
            const QList<NoteModel> notes{note, other};
            // The target is looked up by id among the given notes and handed back to the caller.
            // The session doesn't open it: afterwards it has no open note.
            const std::optional<NoteModel> target =
                hl::test::waitFor(fixture.session().navigateToNote(*other.id, notes));
            QVERIFY(target);
            QCOMPARE(target->id, other.id);
            QVERIFY(!fixture.session().openedNote());
            break;
        }
        case SaveMoment::PdfOpened:
            // The PDF's id comes back once the note has been dealt with, and the note is closed as
            // in link navigation.
            QCOMPARE(hl::test::waitFor(
                         fixture.session().navigateToPdf(QStringLiteral("pdf-1"), QStringLiteral("a.pdf"))),
                     QStringLiteral("pdf-1"));
            QVERIFY(!fixture.session().openedNote());
            break;
        case SaveMoment::ImageResize:
            // Nothing here waits for the task, so its effect is first seen by the polling check
            // below.
            hl::spawn(fixture.session().saveNote(), QStringLiteral("Error updating image size: "));
            break;
        }

        if (typed) {
            // Polls with the event loop running, which the resize case needs because its save may
            // still be under way.
            QTRY_COMPARE(saved.count(), 1);
            // The typed text must be stored for every moment, including link navigation, where the
            // title in the row stays "first line".
            QCOMPARE(firstInsert(SessionFixture::storedContent(*note.id)),
                     QStringLiteral("first line more\nbody\n"));
            QCOMPARE(saved.first().first().value<NoteModel>().title, expectedTitle);
        } else {
            QCOMPARE(saved.count(), 0);
            // Nothing changed: nothing was sent.
            QCOMPARE(fixture.finishedRequests(), requestsBefore);
        }
        QCOMPARE(SessionFixture::storedTitle(*note.id), expectedTitle);
    }

    void typingHeldWhileALongNoteLoadsIsSaved_data()
    {
        QTest::addColumn<SaveMoment>("moment");
        QTest::addRow("link navigation") << SaveMoment::LinkNavigation;
        QTest::addRow("route exit") << SaveMoment::RouteExit;
    }

    // Keys typed into the first lines of a long note are held until the whole note is in; leaving the
    // note at once must still write them.
    void typingHeldWhileALongNoteLoadsIsSaved()
    {
        QFETCH(SaveMoment, moment);
        SessionFixture fixture;
        QStringList lines;
        // Enough lines that openNote returns with the rest still loading; the check below fails if
        // the note is ever loaded in one go.
        for (int line = 0; line < 3000; ++line)
            lines << QStringLiteral("line %1").arg(line);
        const NoteModel note = fixture.insertNote(lines.join(u'\n'));
        const NoteModel other = fixture.insertNote(QStringLiteral("other"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        QVERIFY(fixture.controller().isLoading());
        QWidget window;
        // The window owns the editor and is declared after the fixture, so it is destroyed first
        // and the editor never outlives its controller.
        auto *editor = new hl::richtext::RichTextEditor(&fixture.controller(), {}, nullptr, &window);
        window.show();
        editor->setFocus();
        QTextCursor caret = editor->textCursor();
        caret.setPosition(4); // "line| 0"
        editor->setTextCursor(caret);
        QTest::keyClicks(editor, QStringLiteral("XY"));
        // Asserted again after the keys, since a load that had finished meanwhile would leave
        // nothing held and the test would prove nothing.
        QVERIFY(fixture.controller().isLoading());
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);

        if (moment == SaveMoment::LinkNavigation)
            QVERIFY(hl::test::waitFor(fixture.session().navigateToNote(*other.id, {note, other})));
        else
            hl::test::waitFor(fixture.session().saveNoteWrapper());

        QTRY_COMPARE(saved.count(), 1);
        QVERIFY(firstInsert(SessionFixture::storedContent(*note.id)).startsWith(QStringLiteral("lineXY 0\n")));
    }

    void editUndoneSendsNothing()
    {
        SessionFixture fixture;
        // The row in the backend holds just "x"; the content set below exists only in the model
        // passed to openNote.
        NoteModel note = fixture.insertNote(QStringLiteral("x"));
        const QJsonObject bold{{QStringLiteral("bold"), true}};
        const QJsonObject heading{{QStringLiteral("header"), 1}};
        const QJsonObject picture{{QStringLiteral("image"), QStringLiteral("https://example.com/a.png")}};
        // Stored the way other clients may store it: split runs, a missing final line break.
        note.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("Ti")}},
                                  QJsonObject{{QStringLiteral("insert"), QStringLiteral("tle")}},
                                  QJsonObject{{QStringLiteral("insert"), QStringLiteral("\n")},
                                              {QStringLiteral("attributes"), heading}},
                                  QJsonObject{{QStringLiteral("insert"), QStringLiteral("bold")},
                                              {QStringLiteral("attributes"), bold}},
                                  QJsonObject{{QStringLiteral("insert"), picture}},
                                  QJsonObject{{QStringLiteral("insert"), QStringLiteral("")}},
                                  QJsonObject{{QStringLiteral("insert"), QStringLiteral("tail")}}};
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.type(0, QStringLiteral("new "));
        QVERIFY(fixture.session().hasUnsavedChanges());
        // Takes out exactly the four characters typed before, "new " with its space, which brings
        // the text back to what was opened.
        fixture.controller().replaceText(0, 4, QString(), 0);
        const int requestsBefore = fixture.finishedRequests();
        // Having been edited is not enough to count as changed: the content is compared, and
        // neither the split runs, the empty insert nor the missing final line break may show up as
        // a difference.
        QVERIFY(!fixture.session().hasUnsavedChanges());
        // A save with nothing to write still reports success.
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        QCOMPARE(fixture.finishedRequests(), requestsBefore);
    }

    void titleRule_data()
    {
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<bool>("linkFirst");
        QTest::addColumn<QString>("expectedTitle");
        QTest::addRow("blank line") << "   " << false << "Untitled";
        QTest::addRow("empty line") << "" << false << "Untitled";
        QTest::addRow("blanks around the text") << "  padded words \t" << false << "padded words";
        QTest::addRow("Korean") << "회의 메모" << false << "회의 메모";
        // The link is put in front of " after"; the title passes over the embed and drops the
        // leading space.
        QTest::addRow("link first") << " after" << true << "after";
    }

    void titleRule()
    {
        QFETCH(QString, firstLine);
        QFETCH(bool, linkFirst);
        QFETCH(QString, expectedTitle);
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("x\nbody"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        // Swaps only the "x" and leaves "body" on the second line, so the blank rows also show
        // that the title doesn't fall back to a later line.
        fixture.controller().replaceText(0, 1, firstLine, 0);
        // Replaces zero characters at position 0, which inserts the link before the text and
        // leaves the caret behind it.
        if (linkFirst)
            fixture.controller().replaceEmbed(0, 0, hl::document::Embed::noteLink(QStringLiteral("n")), {},
                                              1);
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        QCOMPARE(SessionFixture::storedTitle(*note.id), expectedTitle);
    }

    void readOnlyRule_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("forkMode");
        QTest::addColumn<hl::NoteOpening>("opening");
        QTest::addColumn<bool>("ownNote");
        // This column and the next are expectations: whether the editor refuses input, and whether
        // the edit reaches the row. They are separate because an editable note isn't necessarily a
        // stored one.
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("written");
        QTest::addRow("private, sidebar")
            << false << false << hl::NoteOpening::Sidebar << true << false << true;
        QTest::addRow("private, link") << false << false << hl::NoteOpening::Link << true << false << true;
        // Without fork mode a published note is read-only even for its owner, whichever way it is
        // opened.
        QTest::addRow("published, sidebar")
            << true << false << hl::NoteOpening::Sidebar << true << true << false;
        QTest::addRow("published, link") << true << false << hl::NoteOpening::Link << true << true << false;
        QTest::addRow("own fork, sidebar")
            << true << true << hl::NoteOpening::Sidebar << true << false << true;
        QTest::addRow("other's fork, sidebar")
            << true << true << hl::NoteOpening::Sidebar << false << true << false;
        // The one row where typing is accepted but not stored: the editor is writable, yet the
        // other user's row keeps its text.
        QTest::addRow("other's fork, link")
            << true << true << hl::NoteOpening::Link << false << false << false;
    }

    void readOnlyRule()
    {
        QFETCH(bool, shared);
        QFETCH(bool, forkMode);
        QFETCH(hl::NoteOpening, opening);
        QFETCH(bool, ownNote);
        QFETCH(bool, readOnly);
        QFETCH(bool, written);
        SessionFixture fixture;
        SessionFixture owner(QStringLiteral("bob"));
        // The inserting fixture determines whose note it is, while the opening session is the
        // first user's in each row.
        const NoteModel note = (ownNote ? fixture : owner).insertNote(QStringLiteral("published"), shared);
        fixture.session().openNote(fixture.controller(), note, opening, forkMode);
        QCOMPARE(fixture.session().isReadOnly(), readOnly);
        QCOMPARE(fixture.controller().isReadOnly(), readOnly);
        // Typed in the read-only rows too, so that they test the refusal and not just the flag.
        fixture.typeAtFirstLineEnd(QStringLiteral(" edited"));
        // The returned flag is left unchecked; the stored title below is what separates the rows.
        hl::test::waitFor(fixture.session().saveNote());
        QCOMPARE(SessionFixture::storedTitle(*note.id),
                 written ? QStringLiteral("published edited") : QStringLiteral("published"));
    }

    // Content passed along on opening takes the place of the stored text in the editor. It counts
    // as unsaved without a key being pressed, and the save derives the title from it as well.
    void forkContentCountsAsChange()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("stored"), true);
        const QJsonArray temporary = hl::test::documentOfText(QStringLiteral("forked text"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Link, true, temporary);
        QVERIFY(fixture.session().hasUnsavedChanges());
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("forked text"));
    }

    void backendStoppedDuringSaveKeepsTextAndRetries()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("kept"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.typeAtFirstLineEnd(QStringLiteral(" typing"));
        QSignalSpy failed(&fixture.session(), &hl::NoteEditorSession::saveFailed);
        {
            // The save's request is on its way when the backend goes.
            QCoro::Task<bool> save = fixture.session().saveNote();
            // Created after the save has started. The backend is reachable again once this block
            // ends, which the reads below depend on.
            const hl::test::StoppedBackend stopped;
            // The task ends with false instead of throwing; the reason travels in the saveFailed
            // signal. Thirty seconds are allowed for the request to give up.
            QVERIFY(!hl::test::waitFor(std::move(save), 30000));
        }
        QCOMPARE(failed.count(), 1);
        const hl::Notice told = failed.first().first().value<hl::Notice>();
        // Only the lead-in is compared here; the wording after it depends on the kind of failure
        // and has its own table below.
        QVERIFY2(told.text.startsWith(QStringLiteral("노트를 저장하지 못했습니다: ")), qPrintable(told.text));
        QCOMPARE(told.severity, hl::Severity::Failure);
        QCOMPARE(fixture.controller().plainText(), QStringLiteral("kept typing\n"));
        // The failed save must not mark the text as stored, or the next save moment would find
        // nothing to send.
        QVERIFY(fixture.session().hasUnsavedChanges());
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("kept"));

        // The next save moment writes it.
        hl::test::waitFor(fixture.session().saveOpenContentHook()());
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("kept typing"));
        // Still one notice: the successful retry adds none.
        QCOMPARE(failed.count(), 1);
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }

    void saveFailuresAreSaidInTheProductsWords_data()
    {
        // Exceptions travel as pointers so that a single column can hold backend, application and
        // standard library types.
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("shown");
        // Tells the user that the next save tries again, a promise the other two texts leave out.
        const QString unreachable = QStringLiteral("노트를 저장하지 못했습니다: 서버에 연결할 수 없습니다. "
                                                   "입력한 내용은 편집기에 그대로 있으며, 다음에 "
                                                   "저장할 때 다시 시도합니다.");
        const QString refused = QStringLiteral("노트를 저장하지 못했습니다: 이 노트를 저장할 권한이 "
                                               "없습니다. 입력한 내용은 편집기에 그대로 있습니다.");
        const QString other = QStringLiteral(
            "노트를 저장하지 못했습니다: 잠시 후 다시 저장해주세요. 입력한 내용은 편집기에 그대로 있습니다.");
        // Status 0 stands for a request that got no answer. Code and message are filled with raw
        // server text to show that none of it reaches the result.
        const auto backendFailure = [](int status, const QString &code, const QString &message) {
            return std::make_exception_ptr(hl::backend::BackendException(status, code, message));
        };
        QTest::addRow("no answer") << backendFailure(0, {}, QStringLiteral("Connection refused"))
                                   << unreachable;
        // A 503 or 504 did get an answer, but reads the same to the user as no connection, so both
        // share the text for status 0.
        QTest::addRow("database down behind the gateway")
            << backendFailure(503, QStringLiteral("08001"),
                              QStringLiteral("The database cannot be reached: Connection refused"))
            << unreachable;
        QTest::addRow("gateway timeout")
            << backendFailure(504, {}, QStringLiteral("Gateway Timeout")) << unreachable;
        // 403 and 401 share one text: a missing right and an expired session are both told as not
        // being allowed to save.
        QTest::addRow("row refused") << backendFailure(403, QStringLiteral("42501"),
                                                       QStringLiteral("permission denied for table notes"))
                                     << refused;
        QTest::addRow("session expired")
            << backendFailure(401, QStringLiteral("PGRST301"), QStringLiteral("JWT expired")) << refused;
        // A 500 is not taken for an unreachable server and gets the general text, just like an
        // exception that isn't a backend one.
        QTest::addRow("server fault")
            << backendFailure(500, QStringLiteral("XX000"), QStringLiteral("internal error in plpgsql"))
            << other;
        QTest::addRow("something else")
            << std::make_exception_ptr(std::runtime_error("bad_alloc in parser")) << other;
        // The session's own failures are worded for the user already.
        QTest::addRow("picture not uploaded")
            << std::make_exception_ptr(
                   hl::AppException(QStringLiteral("이미지를 업로드하지 못했습니다: a.png")))
            << QStringLiteral("노트를 저장하지 못했습니다: 이미지를 업로드하지 못했습니다: a.png");
    }

    // The bar never carries the backend's own text.
    void saveFailuresAreSaidInTheProductsWords()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, shown);
        QCOMPARE(hl::noteSaveFailureText(failure), shown);
    }

    void lateSaveLeavesTheNextNoteAlone()
    {
        SessionFixture fixture;
        // Stays in scope to the end of the test, because the upload reads the picture after
        // dropFiles has returned.
        QTemporaryDir pictures;
        const QString path = writeSessionPicture(pictures);
        const NoteModel first = fixture.insertNote(QStringLiteral("first"));
        const NoteModel second = fixture.insertNote(QStringLiteral("second"));
        fixture.session().openNote(fixture.controller(), first, hl::NoteOpening::Sidebar);
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        // The drop starts a save that uploads the picture and would load the stored document back.
        fixture.controller().updateSelection(5, 5);
        // Returns while the save is still running, which is the state the switch to the second
        // note needs.
        QVERIFY(fixture.session().dropFiles({path}, QStringLiteral("image/png")));
        fixture.session().openNote(fixture.controller(), second, hl::NoteOpening::Sidebar);
        // The one save is that of the first note, finishing after the second has been opened.
        QTRY_COMPARE(saved.count(), 1);

        // A picture adds no text to the first line, so the title is unchanged.
        QCOMPARE(SessionFixture::storedTitle(*first.id), QStringLiteral("first"));
        // Loading the first note's stored document back at this point would replace the second
        // note's text.
        QCOMPARE(fixture.controller().plainText(), QStringLiteral("second\n"));
        QCOMPARE(fixture.session().openedNote()->id, second.id);
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }

    void overlappingSavesWriteTheLatestTyping()
    {
        SessionFixture fixture;
        const NoteModel note = fixture.insertNote(QStringLiteral("a"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.typeAtFirstLineEnd(QStringLiteral("1"));
        // Started but not awaited, so the next key is typed while this save is pending.
        QCoro::Task<bool> firstSave = fixture.session().saveNote();
        fixture.typeAtFirstLineEnd(QStringLiteral("2"));
        QCoro::Task<bool> secondSave = fixture.session().saveNote();
        // Waited for in reverse order: the later save has to finish without the test first waiting
        // for the earlier one.
        QVERIFY(hl::test::waitFor(std::move(secondSave)));
        QVERIFY(hl::test::waitFor(std::move(firstSave)));
        // "a" plus both keys; a first save landing last with its older content would leave "a1"
        // here.
        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("a12"));
        QCOMPARE(fixture.controller().plainText(), QStringLiteral("a12\n"));
        // Neither save may leave the session believing that there is still something to write.
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }

    void overlappingSavesRunOneAfterAnother()
    {
        SessionFixture fixture;
        QTemporaryDir pictures;
        const QString path = writeSessionPicture(pictures);
        const NoteModel note = fixture.insertNote(QStringLiteral("a"));
        fixture.session().openNote(fixture.controller(), note, hl::NoteOpening::Sidebar);
        fixture.controller().updateSelection(1, 1);
        QSignalSpy saved(&fixture.session(), &hl::NoteEditorSession::noteSaved);
        // The drop's save is still uploading when the second save moment comes.
        QVERIFY(fixture.session().dropFiles({path}, QStringLiteral("image/png")));
        // Typed in front of "a" after the drop's save has begun, so that save alone can't be
        // relied on to carry it.
        fixture.type(0, QStringLiteral("2"));
        QVERIFY(hl::test::waitFor(fixture.session().saveNote()));
        // One signal from the drop's own save and one from the explicit save, so the two are not
        // merged into one.
        QTRY_COMPARE(saved.count(), 2);

        QCOMPARE(SessionFixture::storedTitle(*note.id), QStringLiteral("2a"));
        // One upload: the second save waited for the first and reused its object.
        QCOMPARE(LocalBackend::instance().storedObjects().filter(QStringLiteral("note-images/")).size(), 1);
        QVERIFY(!fixture.session().hasUnsavedChanges());
    }
};

// The class is declared in a source file, so its moc output is included below, after the full
// declaration.
HL_REGISTER_TEST(NoteSavingTest);
#include "tst_note_saving.moc"
