/*
 * Checks how KEY=value text becomes an ordered map and how such text is loaded from disk. Table
 * rows go through parseEnv(), and entries() flattens the map into lines, so one list comparison
 * covers keys, values and order together. The tests that touch the disk work in a temporary
 * directory of their own, which is deleted when the test returns. A failed load is expected as a
 * thrown EnvFileError that names the path.
 */
#include "base/config/env_file.h"
#include "base/config/env_file_error.h"
#include "base/config/env_parser.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A map as "KEY=value" lines in file order, so a failure shows the whole outcome.
QStringList entries(const hl::EnvMap &map)
{
    QStringList lines;
    // A key with an empty value reads "KEY=", while "<absent>" shows up if keys() lists a key that
    // value() cannot find, so the two cases stay apart.
    for (const QString &key : map.keys())
        lines << key + u'=' + map.value(key).value_or(QStringLiteral("<absent>"));
    return lines;
}

} // namespace

class EnvTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");

        QTest::addRow("plain pairs") << "SUPABASE_URL=http://127.0.0.1:54321\nSUPABASE_ANON_KEY=abc.def"
                                     << QStringList{"SUPABASE_URL=http://127.0.0.1:54321",
                                                    "SUPABASE_ANON_KEY=abc.def"};
        QTest::addRow("comments and blank lines") << "# backend\n\n   \nA=1\n  # indented comment\nB=2\n"
                                                  << QStringList{"A=1", "B=2"};
        QTest::addRow("equals inside the value") << "KEY=a=b==c" << QStringList{"KEY=a=b==c"};
        // A key with nothing after the equals sign is still an entry, and the line break ends its
        // value.
        QTest::addRow("present but empty")
            << "SUPABASE_URL=\nOTHER=" << QStringList{"SUPABASE_URL=", "OTHER="};
        QTest::addRow("double quotes") << "A=\"hello world\"" << QStringList{"A=hello world"};
        QTest::addRow("single quotes") << "A='x # not a comment'" << QStringList{"A=x # not a comment"};
        // Just the outer pair goes: the value starts and ends with a quote, and the quotes around
        // hi stay.
        QTest::addRow("quotes inside kept") << "A=\"say \"hi\" now\"" << QStringList{"A=say \"hi\" now"};
        QTest::addRow("comment after quotes") << "A=\"v\"  # note" << QStringList{"A=v"};
        // Quotes are stripped as a matching pair or not at all. In the three rows from here there
        // is no closing quote, one of the other kind, and a single character that cannot open and
        // close at once.
        QTest::addRow("unbalanced quote literal") << "A=\"open" << QStringList{"A=\"open"};
        QTest::addRow("mismatched quotes literal") << "A='x\"" << QStringList{"A='x\""};
        QTest::addRow("lone quote") << "A=\"" << QStringList{"A=\""};
        QTest::addRow("empty quotes") << "A=\"\"" << QStringList{"A="};
        // A hash starts a comment when a blank stands before it; in the next row it follows "p"
        // and belongs to the value.
        QTest::addRow("inline comment after blank") << "A=value # note" << QStringList{"A=value"};
        QTest::addRow("hash without blank kept") << "A=http://h/p#frag" << QStringList{"A=http://h/p#frag"};
        QTest::addRow("blanks around key and value") << "  KEY  =   v  " << QStringList{"KEY=v"};
        // The word is dropped when a blank or a tab follows it. In the next row an equals sign
        // follows, so there it is the key itself.
        QTest::addRow("export prefix") << "export A=1\nexport\tB=2" << QStringList{"A=1", "B=2"};
        QTest::addRow("key named export") << "export=1" << QStringList{"export=1"};
        // Three lines fall away without spoiling the good one: no equals sign, an empty key, and a
        // key with a blank inside.
        QTest::addRow("line without equals skipped") << "JUNK\nA=1\n=2\nMY KEY=3" << QStringList{"A=1"};
        // A carriage return left behind would show up here as part of a value, such as "1\r".
        QTest::addRow("CRLF and CR line ends") << "A=1\r\nB=2\rC=3\r\n" << QStringList{"A=1", "B=2", "C=3"};
        // The mark would otherwise become part of the first key, and a lookup of "A" would miss
        // it.
        QTest::addRow("byte order mark") << QString(QChar(0xFEFF)) + "A=1" << QStringList{"A=1"};
        // A repeated key overwrites the value in its old place, so A stays ahead of B with the
        // value 3.
        QTest::addRow("later value wins, first place kept") << "A=1\nB=2\nA=3" << QStringList{"A=3", "B=2"};
        QTest::addRow("Korean value") << "TITLE=\"한글 값\"" << QStringList{"TITLE=한글 값"};
        QTest::addRow("empty text") << "" << QStringList{};
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(entries(hl::parseEnv(text)), expected);
    }

    void absentKeyIsNotPresent()
    {
        const hl::EnvMap map = hl::parseEnv(u"SUPABASE_URL=");
        QVERIFY(map.contains(QStringLiteral("SUPABASE_URL")));
        QVERIFY(!map.contains(QStringLiteral("SUPABASE_ANON_KEY")));
        QCOMPARE(map.value(QStringLiteral("SUPABASE_ANON_KEY")), std::nullopt);
    }

    void loadsUtf8File()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral(".env"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The escapes are the three UTF-8 bytes of U+D55C, written raw so that decoding is left to
        // the loader.
        file.write("SUPABASE_URL=http://localhost\nNAME=\xED\x95\x9C\n");
        // Closing flushes the buffered bytes, which must be on disk before the loader opens the
        // same path.
        file.close();
        QCOMPARE(entries(hl::loadEnvFile(path)), (QStringList{"SUPABASE_URL=http://localhost", "NAME=한"}));
    }

    void unreadableFileIsReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::addRow("missing") << "absent.env"
                                 << "does not exist";
        QTest::addRow("a directory") << "folder"
                                     << "";
    }

    void unreadableFileIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // Both rows get the folder; the missing-file row just asks for another name.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        const QString path = dir.filePath(name);
        try {
            hl::loadEnvFile(path);
            // Reached when the load returns normally, which is the failure this test looks for.
            QFAIL("no error for an unreadable file");
        } catch (const hl::EnvFileError &error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
            QVERIFY2(error.message().contains(reason), qPrintable(error.message()));
        }
    }
};

HL_REGISTER_TEST(EnvTest);
#include "tst_env.moc"
