/*
 * Checks how drawing scenes are built, handed to a page and exported, without a web view or a
 * backend. The scene tests feed JSON text to fromChange and handOver and compare the resulting
 * JSON, the reported lines or the thrown exception. The export test writes real bytes into a
 * temporary folder and reads the directory back. Most tests are pairs: Qt Test runs the function
 * ending in _data first, then the test of the same name once for each row, so tests share no
 * state.
 */
#include "base/error/app_exception.h"
#include "features/canvas/views/drawing_scene.h"
#include "features/canvas/views/export_file.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace scene = hl::drawing_scene;

// The scene the host saves from a change, and what it hands the page of a stored one.
class DrawingSceneTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QFETCH finds a column by its name and type, so both must match between this table and the
    // test below.
    void aChangeBecomesAWholeScene_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("expected"); // elements, appState, files of the scene
        QTest::newRow("only elements")
            << R"({"elements":[{"id":"a"}]})" << true
            << R"({"elements":[{"id":"a"}],"appState":{"viewBackgroundColor":"#ffffff"},"files":{}})";
        // One known key is enough to make a scene, and the absent ones are filled in: here
        // elements becomes [] and appState gets the white background.
        QTest::newRow("only files")
            << R"({"files":{"f":{}}})" << true
            << R"({"elements":[],"appState":{"viewBackgroundColor":"#ffffff"},"files":{"f":{}}})";
        QTest::newRow("none of the three") << R"({"other":1})" << false << QString();
        // A key holding null counts as absent, so three nulls give no scene, just like a payload
        // without the keys.
        QTest::newRow("all null") << R"({"elements":null,"appState":null,"files":null})" << false
                                  << QString();
        QTest::newRow("not an object") << R"([1,2])" << false << QString();
    }

    void aChangeBecomesAWholeScene()
    {
        QFETCH(QString, payload);
        QFETCH(bool, saved);
        QFETCH(QString, expected);
        const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8());
        // The array case is wrapped separately because object() on an array document gives an
        // empty object, and the row with [1,2] would then no longer test a non-object.
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        const std::optional<QJsonObject> built = scene::fromChange(value);
        QCOMPARE(built.has_value(), saved);
        // The rows without a scene stop here, since the checks below dereference the optional.
        if (!saved)
            return;
        QCOMPARE(built->value(QStringLiteral("type")).toString(), QStringLiteral("excalidraw"));
        QCOMPARE(built->value(QStringLiteral("version")).toInt(), 2);
        QCOMPARE(built->value(QStringLiteral("source")).toString(), scene::source());
        const QJsonObject wanted = QJsonDocument::fromJson(expected.toUtf8()).object();
        // Compared key by key because the expected text leaves out type, version and source, which
        // are checked above.
        for (const QString &key :
             {QStringLiteral("elements"), QStringLiteral("appState"), QStringLiteral("files")})
            QCOMPARE(built->value(key), wanted.value(key));
    }

    void theStoredViewSettingsGoOverTheDefaults()
    {
        const scene::HandOver handed = scene::handOver(
            QStringLiteral(
                R"({"elements":[],"appState":{"theme":"dark","collaborators":{"x":1},"zoom":{"value":2}}})"),
            1000);
        QCOMPARE(handed.appState.value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QVERIFY(!handed.appState.contains(QStringLiteral("collaborators")));
        QCOMPARE(
            handed.appState.value(QStringLiteral("zoom")).toObject().value(QStringLiteral("value")).toInt(),
            2);
        const QJsonObject defaults = scene::defaultAppState();
        // Each default the stored appState does not override must come through unchanged. Theme is
        // skipped because the input sets it; another override that differs from its default would
        // need skipping too.
        for (auto it = defaults.begin(); it != defaults.end(); ++it) {
            if (it.key() != QLatin1String("theme"))
                QCOMPARE(handed.appState.value(it.key()), it.value());
        }
    }

    void onlyWellFormedFilesReachThePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("line");
        QTest::newRow("base64 data URL")
            << R"({"dataURL":"data:image/png;base64,AAAA","mimeType":"image/png"})" << true
            << "파일 f 정규화 완료";
        QTest::newRow("web address") << R"({"dataURL":"https://example.com/a.png","mimeType":"image/png"})"
                                     << false << "파일 f: 유효하지 않은 dataURL 또는 mimeType 제외됨";
        // A missing key and a null value are reported differently: this row expects the
        // missing-field line, the null row below the invalid-value line.
        QTest::newRow("no type") << R"({"dataURL":"data:image/png;base64,AAAA"})" << false
                                 << "파일 f: 필수 필드(dataURL, mimeType) 누락으로 제외됨";
        QTest::newRow("null data URL") << R"({"dataURL":null,"mimeType":"image/png"})" << false
                                       << "파일 f: 유효하지 않은 dataURL 또는 mimeType 제외됨";
        QTest::newRow("not an object")
            << R"("data:image/png;base64,AAAA")" << false << "파일 f: 올바르지 않은 객체 형식으로 제외됨";
    }

    void onlyWellFormedFilesReachThePage()
    {
        QFETCH(QString, file);
        QFETCH(bool, kept);
        QFETCH(QString, line);
        // The row's text is inserted as raw JSON, so a row can also put a bare string where the
        // file object belongs.
        const QString content = QStringLiteral(R"({"elements":[],"files":{"f":%1}})").arg(file);
        const scene::HandOver handed = scene::handOver(content, 1234);
        QCOMPARE(handed.files.contains(QStringLiteral("f")), kept);
        // The match is on a whole line, so the Korean wording in the table must be exact. On
        // failure all the lines are printed.
        QVERIFY2(handed.lines.contains(line), qPrintable(handed.lines.join(u'\n')));
        if (kept) {
            const QJsonObject entry = handed.files.value(QStringLiteral("f")).toObject();
            QCOMPARE(entry.value(QStringLiteral("id")).toString(), QStringLiteral("f"));
            // The creation time is the 1234 passed to handOver, not the clock.
            QCOMPARE(entry.value(QStringLiteral("created")).toDouble(), 1234.0);
        }
    }

    void aSceneThatCannotBeHandedOverThrows_data()
    {
        QTest::addColumn<QString>("content");
        QTest::newRow("not JSON") << "{\"elements\": [";
        QTest::newRow("not an object") << "[1, 2]";
        QTest::newRow("elements not a list") << R"({"elements": 5})";
        // A number as dataURL makes the whole hand-over throw, while null only drops that one file
        // with a line.
        QTest::newRow("data URL of the wrong kind")
            << R"({"elements": [], "files": {"f": {"dataURL": 5, "mimeType": "image/png"}}})";
    }

    void aSceneThatCannotBeHandedOverThrows()
    {
        QFETCH(QString, content);
        QVERIFY_THROWS_EXCEPTION(hl::AppException, scene::handOver(content, 0));
    }

    void exportNamesStayInsideThePickedFolder_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "excalidraw.png"
                               << "excalidraw.png";
        // Only the last path component survives: ../../escape.png is written as escape.png.
        // Backslashes separate components too, and a name with nothing usable left, such as .. or
        // an empty one, becomes excalidraw-file.
        QTest::newRow("up and out") << "../../escape.png"
                                    << "escape.png";
        QTest::newRow("absolute") << "/tmp/elsewhere.svg"
                                  << "elsewhere.svg";
        QTest::newRow("backslashes") << "..\\..\\win.json"
                                     << "win.json";
        QTest::newRow("only dots") << ".."
                                   << "excalidraw-file";
        QTest::newRow("empty") << ""
                               << "excalidraw-file";
    }

    void exportNamesStayInsideThePickedFolder()
    {
        QFETCH(QString, requested);
        QFETCH(QString, written);
        QTemporaryDir root;
        // The picked folder sits one level below the temporary root, so the root itself can be
        // checked for stray files.
        QDir(root.path()).mkdir(QStringLiteral("picked"));
        const QString folder = root.filePath(QStringLiteral("picked"));
        // Waiting here finishes the write before the folder is listed and before root goes out of
        // scope and deletes the tree.
        const QString path =
            hl::test::waitFor(hl::export_file::write(folder, requested, QByteArrayLiteral("bytes")));
        QCOMPARE(path, QDir(folder).filePath(written));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{written});
        // QDir::Files leaves out directories, so the picked folder does not count and the list
        // must be empty.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList());
    }
};

HL_REGISTER_TEST(DrawingSceneTest);
#include "tst_drawing_scene.moc"
