#include "features/spaces/models/space_file_ids.h"
#include "features/spaces/models/space_file_info.h"
#include "features/spaces/models/space_model.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using hl::SpaceFileInfo;
using hl::SpaceModel;

// The records of spaces and their files as the client reads them from rows, and the file id forms.
class SpaceModelsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ageText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 seconds") << qint64(59) << QStringLiteral("방금 전");
        QTest::newRow("61 seconds") << qint64(61) << QStringLiteral("1분 전");
        QTest::newRow("90 minutes") << qint64(90 * 60) << QStringLiteral("1시간 전");
        QTest::newRow("25 hours") << qint64(25 * 3600) << QStringLiteral("1일 전");
        QTest::newRow("49 hours") << qint64(49 * 3600) << QStringLiteral("2일 전");
        QTest::newRow("in the future") << qint64(-3600) << QStringLiteral("방금 전");
    }
    void ageText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        const QDateTime now = QDateTime::currentDateTime();
        SpaceModel space;
        space.createdAt = now.addSecs(-seconds);
        QCOMPARE(space._getTimeAgo(now), text);
        QCOMPARE(space.toDisplayMap(now).time, text);
    }

    void rowDefaults_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("ownerId");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("members");

        QTest::newRow("empty row: nothing reads as the text null")
            << QJsonObject() << QString() << QString() << QStringLiteral("private")
            << QStringLiteral("비공개") << QStringLiteral("내 공간") << QStringList();
        QTest::newRow("null id and owner")
            << QJsonObject{{QStringLiteral("id"), QJsonValue::Null},
                           {QStringLiteral("owner_id"), QJsonValue::Null}}
            << QString() << QString() << QStringLiteral("private") << QStringLiteral("비공개")
            << QStringLiteral("내 공간") << QStringList();
        QTest::newRow("other visibility kept, no label")
            << QJsonObject{{QStringLiteral("id"), QStringLiteral("s1")},
                           {QStringLiteral("owner_id"), QStringLiteral("u1")},
                           {QStringLiteral("visibility"), QStringLiteral("secret")},
                           {QStringLiteral("category"), QStringLiteral("법률")},
                           {QStringLiteral("members"),
                            QJsonArray{QStringLiteral("u2"), QStringLiteral("u3")}}}
            << QStringLiteral("s1") << QStringLiteral("u1") << QStringLiteral("secret") << QString()
            << QStringLiteral("법률") << QStringList{QStringLiteral("u2"), QStringLiteral("u3")};
        QTest::newRow("members only")
            << QJsonObject{{QStringLiteral("visibility"), QStringLiteral("members_only")}} << QString()
            << QString() << QStringLiteral("members_only") << QStringLiteral("멤버만")
            << QStringLiteral("내 공간") << QStringList();
        QTest::newRow("public") << QJsonObject{{QStringLiteral("visibility"), QStringLiteral("public")}}
                                << QString() << QString() << QStringLiteral("public")
                                << QStringLiteral("공개") << QStringLiteral("내 공간") << QStringList();
    }
    void rowDefaults()
    {
        QFETCH(QJsonObject, row);
        const SpaceModel space = SpaceModel::fromJson(row);
        QTEST(space.id, "id");
        QTEST(space.ownerId, "ownerId");
        QTEST(space.visibility, "visibility");
        QTEST(space.toDisplayMap().visibility, "label");
        QTEST(space.category, "category");
        QTEST(space.members, "members");
    }

    void rowWithoutCreationTimeIsJustNow()
    {
        const SpaceModel space = SpaceModel::fromJson({{QStringLiteral("title"), QStringLiteral("t")}});
        QCOMPARE(space._getTimeAgo(), QStringLiteral("방금 전"));
    }

    void creationTimeIsRead()
    {
        const SpaceModel space = SpaceModel::fromJson(
            {{QStringLiteral("created_at"), QStringLiteral("2026-12-01T10:00:00+00:00")}});
        QCOMPARE(space.createdAt.toUTC(), QDateTime(QDate(2026, 12, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(space._getTimeAgo(QDateTime(QDate(2026, 12, 3), QTime(11, 0), Qt::UTC)),
                 QStringLiteral("2일 전"));
    }

    void toJsonWritesTheSixColumns()
    {
        SpaceModel space;
        space.id = QStringLiteral("s1");
        space.title = QStringLiteral("제목");
        space.storageId = QStringLiteral("user_u_1");
        space.ownerId = QStringLiteral("u");
        space.members = {QStringLiteral("m")};
        const QJsonObject json = space.toJson();
        QCOMPARE(json.keys(), (QStringList{QStringLiteral("category"), QStringLiteral("description"),
                                           QStringLiteral("owner_id"), QStringLiteral("storage_id"),
                                           QStringLiteral("title"), QStringLiteral("visibility")}));
        QCOMPARE(json.value(QStringLiteral("category")).toString(), QStringLiteral("내 공간"));
    }

    void fileInfo_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("hasUrl");
        QTest::addColumn<bool>("isYouTube");
        QTest::newRow("null file name") << QJsonObject{{QStringLiteral("file_id"), QStringLiteral("f")},
                                                       {QStringLiteral("file_name"), QJsonValue::Null}}
                                        << QString() << false << false;
        QTest::newRow("empty url") << QJsonObject{{QStringLiteral("file_name"), QStringLiteral("v")},
                                                  {QStringLiteral("url"), QString()}}
                                   << QStringLiteral("v") << true << false;
        QTest::newRow("no url key") << QJsonObject{{QStringLiteral("file_name"), QStringLiteral("a.pdf")}}
                                    << QStringLiteral("a.pdf") << false << false;
        QTest::newRow("video") << QJsonObject{{QStringLiteral("file_name"), QStringLiteral("v")},
                                              {QStringLiteral("url"), QStringLiteral("https://youtu.be/x")}}
                               << QStringLiteral("v") << true << true;
    }
    void fileInfo()
    {
        QFETCH(QJsonObject, row);
        const SpaceFileInfo info = SpaceFileInfo::fromJson(row);
        QTEST(info.fileName, "fileName");
        QTEST(info.url.has_value(), "hasUrl");
        QTEST(info.isYouTube(), "isYouTube");
    }

    void fileExtension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("last dot, case kept") << QStringLiteral("Report.final.PDF") << QStringLiteral("PDF");
        QTest::newRow("no dot: the whole name") << QStringLiteral("README") << QStringLiteral("README");
        QTest::newRow("trailing dot") << QStringLiteral("notes.") << QString();
    }
    void fileExtension()
    {
        QFETCH(QString, name);
        QTEST(hl::space_file_ids::fileExtension(name), "extension");
    }

    void noteIdOfFileId_data()
    {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("noteId");
        const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        QTest::newRow("note") << hl::space_file_ids::noteFileId(uuid, 1765800000000) << uuid;
        QTest::newRow("video") << hl::space_file_ids::youtubeFileId(QStringLiteral("abc"), 1) << QString();
        QTest::newRow("upload") << QStringLiteral("1765800000000_12345") << QString();
        QTest::newRow("no stamp") << QStringLiteral("note_") + uuid << QString();
    }
    void noteIdOfFileId()
    {
        QFETCH(QString, fileId);
        QFETCH(QString, noteId);
        QCOMPARE(hl::space_file_ids::noteIdOf(fileId).value_or(QString()), noteId);
    }

    void idForms()
    {
        QCOMPARE(hl::space_file_ids::storageFolderId(QStringLiteral("u1"), 42), QStringLiteral("user_u1_42"));
        QCOMPARE(hl::space_file_ids::youtubeFileId(QStringLiteral("vid"), 7),
                 QStringLiteral("youtube_vid_7"));
        QCOMPARE(hl::space_file_ids::objectPath(QStringLiteral("user_u1_42"), QStringLiteral("f")),
                 QStringLiteral("user_u1_42/f"));
    }
};

HL_REGISTER_TEST(SpaceModelsTest);
#include "tst_space_models.moc"
