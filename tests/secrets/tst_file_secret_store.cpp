/*
 * Checks that secrets written through a file-backed store can be read back, that their file is
 * private to its owner, and how the store copes with missing, damaged and unwritable files. QtTest
 * calls init() before each test function and again before each data row, so each run gets a fresh
 * temporary folder and a path whose parent folder does not exist yet. The store's calls are
 * asynchronous; waitFor finishes one before the next line starts, so steps happen in the order
 * written.
 */
#include "base/error/app_exception.h"
#include "base/secrets/file_secret_store.h"
#include "support/async_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Returns the permission bits, or -1 if stat fails, which no real mode equals, so a missing file
// cannot pass for 0600. The mask drops the file type: 0100600 becomes 0600.
int modeOf(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class FileSecretStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Replacing the old QTemporaryDir also deletes its folder, with whatever the previous run
        // left there.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("config/secrets.json"));
    }

    void valueSurvivesANewStore_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addRow("ascii") << QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig");
        QTest::addRow("hangul") << QStringLiteral("비밀번호 재설정 토큰 값");
        QTest::addRow("json text") << QStringLiteral("{\"access_token\":\"a\\\"b\",\"n\":\"line\\nbreak\"}");
        // A null QString compares equal to an empty one, so this row asks for a present value
        // without text, not for nullness to survive.
        QTest::addRow("empty") << QString();
    }
    void valueSurvivesANewStore()
    {
        QFETCH(QString, value);
        hl::FileSecretStore writer(m_path);
        hl::test::waitFor(writer.write(QStringLiteral("supabase.session"), value));

        // A second object on the same path, so the value cannot come from anything the writer
        // holds in its members.
        hl::FileSecretStore reader(m_path);
        const std::optional<QString> stored =
            hl::test::waitFor(reader.read(QStringLiteral("supabase.session")));
        QVERIFY(stored.has_value());
        QCOMPARE(*stored, value);
    }

    void fileIsOwnerOnly_data()
    {
        QTest::addColumn<bool>("existsReadableByAll");
        QTest::addRow("new file") << false;
        QTest::addRow("existing world-readable file") << true;
    }
    void fileIsOwnerOnly()
    {
        QFETCH(bool, existsReadableByAll);
        if (existsReadableByAll) {
            QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
            QFile file(m_path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}");
            file.close();
            // Set explicitly because the umask decides a new file's mode: under 077 the file would
            // already be 0600 and this row would prove nothing.
            QVERIFY(::chmod(QFile::encodeName(m_path).constData(), 0644) == 0);
        }
        hl::FileSecretStore store(m_path);
        hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("secret")));
        QCOMPARE(modeOf(m_path), 0600);
    }

    void removeDropsOnlyThatName()
    {
        hl::FileSecretStore store(m_path);
        hl::test::waitFor(store.write(QStringLiteral("a"), QStringLiteral("first")));
        hl::test::waitFor(store.write(QStringLiteral("b"), QStringLiteral("second")));
        hl::test::waitFor(store.remove(QStringLiteral("a")));
        // Removing an unknown name has to succeed quietly; an exception here would fail the test.
        hl::test::waitFor(store.remove(QStringLiteral("never-written")));

        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("a"))), std::nullopt);
        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("b"))),
                 std::optional<QString>(QStringLiteral("second")));
    }

    void missingFileHoldsNothing()
    {
        hl::FileSecretStore store(m_path);
        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("anything"))), std::nullopt);
        // Reading must not create the file as a side effect.
        QVERIFY(!QFile::exists(m_path));
    }

    void damagedFileFailsToReadAndIsRepairedByAWrite()
    {
        QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()));
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // JSON cut off after a key: the read has to throw, not report the name as absent.
        file.write("{\"truncated\": ");
        file.close();

        hl::FileSecretStore store(m_path);
        QVERIFY_THROWS_EXCEPTION(hl::AppException,
                                 hl::test::waitFor(store.read(QStringLiteral("truncated"))));
        hl::test::waitFor(store.write(QStringLiteral("fresh"), QStringLiteral("value")));
        QCOMPARE(hl::test::waitFor(store.read(QStringLiteral("fresh"))),
                 std::optional<QString>(QStringLiteral("value")));
    }

    void unwritableLocationFailsWithoutTheValueInTheMessage()
    {
        // A plain file where the folder should be: the store cannot create its file.
        QFile blocker(m_dir->filePath(QStringLiteral("config")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        hl::FileSecretStore store(m_path);
        try {
            hl::test::waitFor(store.write(QStringLiteral("token"), QStringLiteral("do-not-print-me")));
            QFAIL("the write should have failed");
        } catch (const hl::AppException &error) {
            QVERIFY(!error.message().contains(QStringLiteral("do-not-print-me")));
        }
    }

private:
    std::optional<QTemporaryDir> m_dir;
    QString m_path;
};

HL_REGISTER_TEST(FileSecretStoreTest);
#include "tst_file_secret_store.moc"
