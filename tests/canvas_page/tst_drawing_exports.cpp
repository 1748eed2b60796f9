/*
 * Drives the drawing page in a hosted web view and checks which files its exports leave on disk
 * and what status the user sees. A test stores a canvas for alice, opens a DrawingScreenHost on
 * it, waits for the page to load and then acts in it by script or by key press. Files reach the
 * host as a blob behind a download link, as a direct call to a hearthloomHost handler, or as an
 * ordinary download. They belong in exportFolder(), while exportRoot() is checked for files that
 * escaped through a crafted name. Script results come back as JSON text, so an expected string
 * carries its own quotes.
 */
#include "support/drawing/drawing_page_fixture.h"

#include "support/ai_session/signed_in_user.h"
#include "support/backend/local_backend.h"
#include "support/screenshot.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using hl::test::DrawingScreenHost;
using hl::test::LocalBackend;
using hl::test::SignedInUser;

namespace {

// A PNG of the shown scene, made by the drawing app, handed out through a download link as the app's
// own export does. %1: the link's download name; %2: whether the link is in the document.
const QString exportThroughLink = QStringLiteral(R"JS((async () => {
  const elements = ExcalidrawLib.convertToExcalidrawElements([
    { type: "rectangle", x: 0, y: 0, width: 120, height: 80, backgroundColor: "#b2f2bb" },
  ]);
  ExcalidrawApp.updateScene({ elements });
  const blob = await ExcalidrawLib.exportToBlob({
    elements: ExcalidrawApp.getSceneElements(), files: ExcalidrawApp.getFiles(), mimeType: "image/png",
  });
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = %1;
  if (%2) document.body.appendChild(link);
  link.click();
  return blob.type;
})())JS");

// Gives bare names and leaves out directories, so a folder inside the listed one does not count as
// a stray file.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// Removes the files in `folder`, for the next export on the same page.
bool emptied(const QString &folder)
{
    for (const QString &name : filesIn(folder)) {
        if (!QDir(folder).remove(name))
            return false;
    }
    // Lists the folder again, so a file that turned up during the removal makes the result false
    // instead of spoiling the next export's checks.
    return filesIn(folder).isEmpty();
}

} // namespace

// Exports of the page written into the folder the user picks, under their base name only.
class DrawingExportsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend::instance().reset();
        m_alice = std::make_unique<SignedInUser>(QStringLiteral("alice@example.com"));
    }

    // Runs after the test function has returned, so the local DrawingScreenHost built on *m_alice
    // is gone before the user is.
    void cleanup() { m_alice.reset(); }

    // Each export in turn on one page (a page load is most of each), the folder emptied between two.
    void anExportedPngLandsInThePickedFolder()
    {
        struct Export
        {
            QString downloadName;
            bool inDocument;
            QString written;
        };
        // A blob export keeps the last part of the download name and gets ".png" appended, even
        // when it already ends that way. So "../../escape.png" is cut to "escape.png" and written
        // as "escape.png.png", and "nested/picture" becomes "picture.png".
        const Export exports[] = {
            {QStringLiteral("drawing.png"), false, QStringLiteral("drawing.png.png")},
            {QStringLiteral("../../escape.png"), false, QStringLiteral("escape.png.png")},
            {QStringLiteral("nested/picture"), true, QStringLiteral("picture.png")},
        };
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("내보내기"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        for (const Export &e : exports) {
            QVERIFY(emptied(host.exportFolder()));
            // Turns the name into a quoted and escaped JavaScript literal. QJsonDocument takes an
            // array or object at its top level, so the name is wrapped in an array and the
            // brackets are cut off afterwards: ["drawing.png"] has 15 characters, and mid(1, 13)
            // leaves "drawing.png" with its quotes.
            const QString name =
                QString::fromUtf8(QJsonDocument(QJsonArray{e.downloadName}).toJson(QJsonDocument::Compact));
            // Both placeholders go into one arg() call, which fills them in a single pass, so a
            // percent sign in the name would not be taken for a placeholder. The answer shows that
            // the link was clicked, not that the file is written; that is awaited below.
            QCOMPARE(host.evaluateAsync(exportThroughLink.arg(name.mid(1, name.size() - 2),
                                                              e.inDocument ? QStringLiteral("true")
                                                                           : QStringLiteral("false"))),
                     QStringLiteral("\"image/png\""));

            const QString path = QDir(host.exportFolder()).filePath(e.written);
            QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(path), qPrintable(e.downloadName), 30000);
            // A file can exist before its last byte is written, so the status is awaited as well
            // before the file is opened.
            QTRY_COMPARE_WITH_TIMEOUT(host.screen().statusMessage(),
                                      e.written + QStringLiteral(" 파일이 저장되었습니다."), 30000);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Compares the eight-byte PNG signature, so a file with the right name but other
            // content fails.
            QVERIFY(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
            // Exactly one file in the picked folder and none in the root: a second copy or a name
            // that climbed out would show up here.
            QCOMPARE(filesIn(host.exportFolder()), QStringList{e.written});
            QCOMPARE(filesIn(host.exportRoot()), QStringList());
        }
    }

    // Each call in turn on one page, the folder emptied between two.
    void handlerArgumentsAndDefaults()
    {
        struct Call
        {
            QString call;
            QString answer;
            QString written; // empty: nothing
        };
        // The data is base64, which btoa() produces. Without a name the file becomes
        // "excalidraw.png", and "scene.json" keeps its name with no second extension. Missing data
        // or a number answers false and writes nothing, whereas saveDiagram answers true and
        // writes nothing either.
        const Call calls[] = {
            {QStringLiteral("hearthloomHost.callHandler('saveFile', btoa('hello'))"), QStringLiteral("true"),
             QStringLiteral("excalidraw.png")},
            {QStringLiteral(
                 "hearthloomHost.callHandler('saveFile', btoa('{}'), 'scene.json', 'application/json')"),
             QStringLiteral("true"), QStringLiteral("scene.json")},
            {QStringLiteral("hearthloomHost.callHandler('saveFile')"), QStringLiteral("false"), QString()},
            {QStringLiteral("hearthloomHost.callHandler('saveFile', 5)"), QStringLiteral("false"), QString()},
            {QStringLiteral("hearthloomHost.callHandler('handleBlobUrl')"), QStringLiteral("false"),
             QString()},
            {QStringLiteral("hearthloomHost.callHandler('saveDiagram')"), QStringLiteral("true"), QString()},
        };
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        for (const Call &c : calls) {
            QVERIFY(emptied(host.exportFolder()));
            QVERIFY2(host.evaluateAsync(c.call) == c.answer, qPrintable(c.call));
            // There is no wait here: the check relies on the handler answering only once the file
            // is in place.
            QVERIFY2(filesIn(host.exportFolder()) ==
                         (c.written.isEmpty() ? QStringList() : QStringList{c.written}),
                     qPrintable(c.call + QStringLiteral(" wrote ") +
                                filesIn(host.exportFolder()).join(QStringLiteral(", "))));
        }
    }

    void aCancelledPickerWritesNothingAndSaysSo()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        // The last argument makes the folder picker of this host come back cancelled.
        DrawingScreenHost host(*m_alice, canvas, true);
        QVERIFY(host.waitUntilLoaded());
        // Cancelling still answers true to the page; the user learns of it from the status text
        // alone.
        QCOMPARE(
            host.evaluateAsync(QStringLiteral("hearthloomHost.callHandler('saveFile', btoa('x'), 'a.png')")),
            QStringLiteral("true"));
        QCOMPARE(host.screen().statusMessage(), QStringLiteral("저장이 취소되었습니다."));
        QCOMPARE(filesIn(host.exportFolder()), QStringList());
        // Returns a description of what is wrong with the picture, or an empty string when it
        // passes.
        const QString problem =
            hl::test::checkedScreenshot(host.screen(), QStringLiteral("excalidraw_screen_status.png"),
                                        QStringLiteral("저장이 취소되었습니다."));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The app's own "save to disk" (Ctrl+S), pressed by the user, ends as a scene file in the folder.
    void savingFromTheAppWritesTheSceneFile()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        // The trailing "true" gives the script a plain value to return. The single diamond is what
        // the element count at the end looks for.
        host.evaluate(
            QStringLiteral("ExcalidrawApp.updateScene({ elements: ExcalidrawLib.convertToExcalidrawElements("
                           "[{ type: 'diamond', x: 10, y: 10, width: 90, height: 90 }]) }); true"));
        // QWebEngineView passes its input on to an inner widget, its focus proxy. Mouse and key
        // events sent to the view itself would not reach the page.
        QWidget *input = host.screen().webView()->focusProxy();
        QVERIFY(input);
        input->setFocus();
        // The click puts the focus inside the page, so the shortcut that follows goes to the
        // drawing app.
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
        QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(host.exportFolder()).isEmpty(), 30000);
        // The app picks the name itself, so it is read from the folder and just its ending is
        // checked.
        const QStringList written = filesIn(host.exportFolder());
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().endsWith(QLatin1String(".excalidraw.json")), qPrintable(written.first()));
        QFile file(QDir(host.exportFolder()).filePath(written.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Text that does not parse gives an empty object, which the type check below then rejects.
        const QJsonObject scene = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(scene.value(QStringLiteral("type")).toString(), QStringLiteral("excalidraw"));
        QCOMPARE(scene.value(QStringLiteral("elements")).toArray().size(), 1);
    }

    // A download the page starts itself (not a blob) is fetched by the host and written under its base
    // name into the picked folder.
    void aPageDownloadIsFetchedIntoThePickedFolder()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        host.evaluate(QStringLiteral("const link = document.createElement('a'); link.href = '/index.html'; "
                                     "link.download = '../../page.html'; document.body.appendChild(link); "
                                     "link.click(); true"));
        const QString path = QDir(host.exportFolder()).filePath(QStringLiteral("page.html"));
        // The script returns as soon as the link is clicked, so the status text is the sign that
        // the download has ended and the file can be read.
        QTRY_COMPARE_WITH_TIMEOUT(host.screen().statusMessage(),
                                  QStringLiteral("page.html 파일이 다운로드되었습니다."), 30000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The link points at the page's own index.html, so this element shows that the real
        // document was fetched and not some error reply.
        QVERIFY(file.readAll().contains("<div id=\"app\">"));
        QCOMPARE(filesIn(host.exportFolder()), QStringList{QStringLiteral("page.html")});
        QCOMPARE(filesIn(host.exportRoot()), QStringList());
    }

    void aMalformedFileFailsWithAStatus()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        // The data is a string but not valid base64. Unlike a missing or numeric argument it is
        // answered with true, and the failure is told through the status.
        QCOMPARE(host.evaluateAsync(
                     QStringLiteral("hearthloomHost.callHandler('saveFile', '%%%not base64', 'a.png')")),
                 QStringLiteral("true"));
        // With no status set, value_or() gives an empty string, which fails the prefix check. The
        // text after the prefix is left open.
        QVERIFY(
            host.screen().statusMessage().value_or(QString()).startsWith(QStringLiteral("파일 저장 실패: ")));
        QCOMPARE(filesIn(host.exportFolder()), QStringList());
    }

private:
    std::unique_ptr<SignedInUser> m_alice;
};

HL_REGISTER_TEST(DrawingExportsTest);
#include "tst_drawing_exports.moc"
