// Runs the schema's SQL check scripts (row-level security with several users, the vector type and
// its index) with psql against the local backend's own cluster, as applied by the gateway.
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTest>

class SchemaChecksTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { hl::test::LocalBackend::instance().reset(); }

    void scriptPasses_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("passLine");
        QTest::newRow("policies") << QStringLiteral("policies.sql")
                                  << QStringLiteral("schema policy checks passed");
        QTest::newRow("vector") << QStringLiteral("vector.sql") << QStringLiteral("vector checks passed");
    }

    void scriptPasses()
    {
        QFETCH(QString, script);
        QFETCH(QString, passLine);
        auto &backend = hl::test::LocalBackend::instance();
        const QString connection = QStringLiteral("host='%1' dbname=postgres user=postgres")
                                       .arg(backend.dataDir() + QStringLiteral("/run"));

        QProcess psql;
        psql.start(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), connection, QStringLiteral("-f"),
                    QStringLiteral(HL_SOURCE_DIR "/tests/schema/") + script});
        QVERIFY2(psql.waitForStarted(), qPrintable(psql.errorString()));
        // A hang guard only: the scripts take a few seconds.
        QVERIFY(psql.waitForFinished(300000));
        const QString errors = QString::fromUtf8(psql.readAllStandardError());
        QVERIFY2(psql.exitStatus() == QProcess::NormalExit && psql.exitCode() == 0, qPrintable(errors));
        QVERIFY2(QString::fromUtf8(psql.readAllStandardOutput()).contains(passLine), qPrintable(errors));
    }
};

HL_REGISTER_TEST(SchemaChecksTest);
#include "tst_schema_checks.moc"
