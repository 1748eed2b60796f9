/*
 * Checks hl::vectorText, which turns a list of doubles into bracketed, comma-separated text at
 * float precision. A fixed table pins the exact spelling, and a round trip over 1536 seeded random
 * components parses such text back into floats.
 */
#include "features/ai/services/vector_text.h"
#include "support/test_registry.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <charconv>
#include <cmath>
#include <limits>

class VectorTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name less _data and runs that slot once per
    // row.
    void componentsAreWrittenShortest_data()
    {
        QTest::addColumn<QList<double>>("vector");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QList<double>{} << QStringLiteral("[]");
        QTest::newRow("whole numbers") << QList<double>{1, 0, -3} << QStringLiteral("[1,0,-3]");
        // The comparison is on text, so the sign of zero counts; as numbers, -0 and 0 would be
        // equal.
        QTest::newRow("negative zero") << QList<double>{-0.0} << QStringLiteral("[-0]");
        QTest::newRow("fractions") << QList<double>{0.5, -0.125} << QStringLiteral("[0.5,-0.125]");
        QTest::newRow("at single precision")
            << QList<double>{0.1, -0.012345678912345} << QStringLiteral("[0.1,-0.012345679]");
        QTest::newRow("small and large")
            << QList<double>{1.5e-7, -2.5e12} << QStringLiteral("[1.5e-07,-2.5e+12]");
        QTest::newRow("smallest normal float") << QList<double>{-double(std::numeric_limits<float>::min())}
                                               << QStringLiteral("[-1.1754944e-38]");
    }

    void componentsAreWrittenShortest()
    {
        QFETCH(QList<double>, vector);
        QFETCH(QString, text);

        QCOMPARE(hl::vectorText(vector), text);
    }

    // Read back as the column reads it, every component is the float it was written from.
    void theFloatsComeBack()
    {
        QRandomGenerator random(11);
        QList<double> vector;
        // bounded leaves out its upper end, so exponents run from -30 to 29 and magnitudes stay
        // below 1e29, well within the range of a float.
        for (int i = 0; i < 1536; ++i)
            vector.append((random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-30, 30)));

        const QString text = hl::vectorText(vector);

        QVERIFY(text.startsWith(u'[') && text.endsWith(u']'));
        const QStringList components = text.mid(1, text.size() - 2).split(u',');
        QCOMPARE(components.size(), vector.size());
        for (qsizetype i = 0; i < vector.size(); ++i) {
            const QByteArray digits = components[i].toLatin1();
            float read = 0;
            const auto result = std::from_chars(digits.constData(), digits.constData() + digits.size(), read);
            // Parsing must also reach the last character: for 1.5x from_chars reports success but
            // stops at the x.
            QVERIFY(result.ec == std::errc() && result.ptr == digits.constData() + digits.size());
            QCOMPARE(read, float(vector[i]));
        }
    }
};

HL_REGISTER_TEST(VectorTextTest);
#include "tst_vector_text.moc"
