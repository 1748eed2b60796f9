#include "drawing_page_fixture.h"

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

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files);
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

    void cleanup() { m_alice.reset(); }

    void anExportedPngLandsInThePickedFolder_data()
    {
        QTest::addColumn<QString>("downloadName");
        QTest::addColumn<bool>("inDocument");
        QTest::addColumn<QString>("written");
        QTest::newRow("the app's own link") << "drawing.png" << false << "drawing.png.png";
        QTest::newRow("a name that climbs out") << "../../escape.png" << false << "escape.png.png";
        QTest::newRow("a link in the document, in a folder") << "nested/picture" << true << "picture.png";
    }

    void anExportedPngLandsInThePickedFolder()
    {
        QFETCH(QString, downloadName);
        QFETCH(bool, inDocument);
        QFETCH(QString, written);
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("내보내기"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        const QString name =
            QString::fromUtf8(QJsonDocument(QJsonArray{downloadName}).toJson(QJsonDocument::Compact));
        QCOMPARE(
            host.evaluateAsync(exportThroughLink.arg(
                name.mid(1, name.size() - 2), inDocument ? QStringLiteral("true") : QStringLiteral("false"))),
            QStringLiteral("\"image/png\""));

        const QString path = QDir(host.exportFolder()).filePath(written);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(host.screen().statusMessage(),
                                  written + QStringLiteral(" 파일이 저장되었습니다."), 30000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(filesIn(host.exportFolder()), QStringList{written});
        QCOMPARE(filesIn(host.exportRoot()), QStringList());
    }

    void handlerArgumentsAndDefaults_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("written"); // empty: nothing
        QTest::newRow("saveFile with only the data")
            << "hearthloomHost.callHandler('saveFile', btoa('hello'))"
            << "true"
            << "excalidraw.png";
        QTest::newRow("saveFile with a name")
            << "hearthloomHost.callHandler('saveFile', btoa('{}'), 'scene.json', 'application/json')"
            << "true"
            << "scene.json";
        QTest::newRow("saveFile without arguments") << "hearthloomHost.callHandler('saveFile')"
                                                    << "false" << QString();
        QTest::newRow("saveFile with a number") << "hearthloomHost.callHandler('saveFile', 5)"
                                                << "false" << QString();
        QTest::newRow("handleBlobUrl without arguments") << "hearthloomHost.callHandler('handleBlobUrl')"
                                                         << "false" << QString();
        QTest::newRow("saveDiagram") << "hearthloomHost.callHandler('saveDiagram')"
                                     << "true" << QString();
    }

    void handlerArgumentsAndDefaults()
    {
        QFETCH(QString, call);
        QFETCH(QString, answer);
        QFETCH(QString, written);
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(host.evaluateAsync(call), answer);
        QCOMPARE(filesIn(host.exportFolder()), written.isEmpty() ? QStringList() : QStringList{written});
    }

    void aCancelledPickerWritesNothingAndSaysSo()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas, true);
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(
            host.evaluateAsync(QStringLiteral("hearthloomHost.callHandler('saveFile', btoa('x'), 'a.png')")),
            QStringLiteral("true"));
        QCOMPARE(host.screen().statusMessage(), QStringLiteral("저장이 취소되었습니다."));
        QCOMPARE(filesIn(host.exportFolder()), QStringList());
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
        host.evaluate(
            QStringLiteral("ExcalidrawApp.updateScene({ elements: ExcalidrawLib.convertToExcalidrawElements("
                           "[{ type: 'diamond', x: 10, y: 10, width: 90, height: 90 }]) }); true"));
        QWidget *input = host.screen().webView()->focusProxy();
        QVERIFY(input);
        input->setFocus();
        QTest::mouseClick(input, Qt::LeftButton, Qt::NoModifier, QPoint(700, 500));
        QTest::keyClick(input, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!filesIn(host.exportFolder()).isEmpty(), 30000);
        const QStringList written = filesIn(host.exportFolder());
        QCOMPARE(written.size(), 1);
        QVERIFY2(written.first().endsWith(QLatin1String(".excalidraw.json")), qPrintable(written.first()));
        QFile file(QDir(host.exportFolder()).filePath(written.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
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
        QTRY_COMPARE_WITH_TIMEOUT(host.screen().statusMessage(),
                                  QStringLiteral("page.html 파일이 다운로드되었습니다."), 30000);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("<div id=\"app\">"));
        QCOMPARE(filesIn(host.exportFolder()), QStringList{QStringLiteral("page.html")});
        QCOMPARE(filesIn(host.exportRoot()), QStringList());
    }

    void aMalformedFileFailsWithAStatus()
    {
        auto canvas = hl::test::storedCanvas(*m_alice, QStringLiteral("t"), QString());
        DrawingScreenHost host(*m_alice, canvas);
        QVERIFY(host.waitUntilLoaded());
        QCOMPARE(host.evaluateAsync(
                     QStringLiteral("hearthloomHost.callHandler('saveFile', '%%%not base64', 'a.png')")),
                 QStringLiteral("true"));
        QVERIFY(
            host.screen().statusMessage().value_or(QString()).startsWith(QStringLiteral("파일 저장 실패: ")));
        QCOMPARE(filesIn(host.exportFolder()), QStringList());
    }

private:
    std::unique_ptr<SignedInUser> m_alice;
};

HL_REGISTER_TEST(DrawingExportsTest);
#include "tst_drawing_exports.moc"
