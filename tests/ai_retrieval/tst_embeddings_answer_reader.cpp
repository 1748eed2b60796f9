/*
 * Checks the reader that turns the JSON body of an embeddings answer into lists of doubles. One
 * table pairs bodies with the vectors they must give, a second pairs faulty bodies with the exact
 * error message, and a last test sends thousands of random doubles through Qt's JSON writer and
 * back. The reader gets the number of texts along with the body, so an answer of the wrong size is
 * a fault too. Offsets in the messages count bytes from zero, so editing a body in the table can
 * move them.
 */
#include "base/error/app_exception.h"
#include "features/ai/services/embeddings_answer_reader.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>

using Vectors = QList<QList<double>>;

namespace {

// Test bodies are written with single quotes, which no body here holds otherwise.
QByteArray json(const char *text)
{
    // One byte replaces one byte, so an offset counted in the single-quoted text also holds for
    // the body.
    return QByteArray(text).replace('\'', '"');
}

// An empty result means the body was read without an AppException. Every row of the fault table
// expects some text, so a body that is wrongly accepted fails its row.
QString failureOf(const QByteArray &body, qsizetype expected)
{
    try {
        hl::EmbeddingsAnswerReader::read(body, expected);
    } catch (const hl::AppException &error) {
        return error.message();
    }
    return {};
}

} // namespace

class EmbeddingsAnswerReaderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersAreRead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Vectors>("expected");

        QTest::newRow("one vector") << json("{'data':[{'index':0,'embedding':[0.5,-1.25,3]}]}")
                                    << Vectors{{0.5, -1.25, 3.0}};
        QTest::newRow("exponents")
            << json("{'data':[{'index':0,'embedding':[1e-3,-2.5E+2,3e0,1.5e-7,6.02E23]}]}")
            << Vectors{{0.001, -250.0, 3.0, 1.5e-7, 6.02e23}};
        // The lists are compared with ==, for which -0.0 and 0.0 are equal, so the sign of a zero
        // plays no part in this row.
        QTest::newRow("zeros and whole numbers")
            << json("{'data':[{'index':0,'embedding':[-0,0,0.0,7,-12]}]}")
            << Vectors{{-0.0, 0.0, 0.0, 7.0, -12.0}};
        QTest::newRow("single-precision digits")
            << json("{'data':[{'index':0,'embedding':[-0.012345679,0.0023908473]}]}")
            << Vectors{{-0.012345679, 0.0023908473}};
        // The item listed first has index 1 and must land second.
        QTest::newRow("order from the indexes")
            << json("{'data':[{'index':1,'embedding':[2]},{'index':0,'embedding':[1]}]}")
            << Vectors{{1.0}, {2.0}};
        // Unknown members stand before, inside and after the data, the embedding comes before its
        // index, and there is white space between the tokens. The unused strings and nested values
        // must be passed over correctly for the vector to be found.
        QTest::newRow("members around and between, in any order")
            << QByteArray(" {\n \"object\" : \"list\" , \"data\" : [ { \"embedding\" : [ 1 , 2 ] ,\t"
                          "\"object\":\"embedding\", \"index\" : 0 } ] ,\r\n \"model\":\"m \\\" \\u00e9\","
                          " \"usage\": {\"prompt_tokens\": 3, \"extra\": [true, false, null, {}, []]} } ")
            << Vectors{{1.0, 2.0}};
        QTest::newRow("escaped key") << json("{'\\u0064ata':[{'index':0,'embedding':[4]}]}")
                                     << Vectors{{4.0}};
        // This expects one vector without numbers, so expected.size() is 1; the next row expects
        // no vector at all and passes 0.
        QTest::newRow("empty embedding") << json("{'data':[{'index':0,'embedding':[]}]}") << Vectors{{}};
        QTest::newRow("no texts, no data") << json("{'data':[]}") << Vectors{};
    }

    void answersAreRead()
    {
        QFETCH(QByteArray, body);
        QFETCH(Vectors, expected);

        // The number of expected vectors doubles as the number of texts the reader is told about,
        // so the count always fits in this table.
        QCOMPARE(hl::EmbeddingsAnswerReader::read(body, expected.size()), expected);
    }

    void faultsAreNamed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("error");

        const QString invalid = QStringLiteral("The embeddings answer is no valid JSON: ");
        QTest::newRow("too few") << json("{'data':[{'index':0,'embedding':[1]}]}") << 2
                                 << QStringLiteral("The embeddings answer holds 1 embeddings for 2 texts.");
        // A missing "data" member counts as zero embeddings and is no fault of syntax.
        QTest::newRow("no data") << json("{'object':'list'}") << 1
                                 << QStringLiteral("The embeddings answer holds 0 embeddings for 1 texts.");
        QTest::newRow("no index") << json("{'data':[{'embedding':[1]}]}") << 1
                                  << QStringLiteral("The embeddings answer numbers its embeddings wrongly.");
        // Two items for two texts pass the count, so only the repeated 0, which leaves index 1
        // without a vector, can cause the fault.
        QTest::newRow("index twice")
            << json("{'data':[{'index':0,'embedding':[1]},{'index':0,'embedding':[2]}]}") << 2
            << QStringLiteral("The embeddings answer numbers its embeddings wrongly.");
        // With one text, 0 is the only index allowed.
        QTest::newRow("index out of range")
            << json("{'data':[{'index':1,'embedding':[1]}]}") << 1
            << QStringLiteral("The embeddings answer numbers its embeddings wrongly.");
        // The body is valid JSON and its count fits: an item that is no object is reported as a
        // numbering fault.
        QTest::newRow("item no object")
            << json("{'data':[[1]]}") << 1
            << QStringLiteral("The embeddings answer numbers its embeddings wrongly.");
        QTest::newRow("embedding null") << json("{'data':[{'index':0,'embedding':null}]}") << 1
                                        << QStringLiteral("The embeddings answer holds no embedding.");
        QTest::newRow("embedding as text") << json("{'data':[{'index':0,'embedding':'AAAA'}]}") << 1
                                           << QStringLiteral("The embeddings answer holds no embedding.");
        // A number in quotes is not converted, even when its text would read as one.
        QTest::newRow("string in the vector")
            << json("{'data':[{'index':0,'embedding':[1,'2']}]}") << 1
            << QStringLiteral("The embeddings answer holds a value that is no number.");
        QTest::newRow("null in the vector")
            << json("{'data':[{'index':0,'embedding':[null]}]}") << 1
            << QStringLiteral("The embeddings answer holds a value that is no number.");
        QTest::newRow("empty body") << QByteArray() << 1
                                    << invalid +
                                           QStringLiteral("a value expected before the end at offset 0");
        // The opening bracket of the vector is at offset 32, so its first number starts at 33.
        // Here 1 is at 33, the comma at 34 and 2 at 35, and the body ends at 36. Most rows below
        // count from the same 33.
        QTest::newRow("cut off") << json("{'data':[{'index':0,'embedding':[1,2") << 1
                                 << invalid + QStringLiteral("',' or ']' expected at offset 36");
        // Offset 35 is the closing bracket, found where the comma at 34 promised another value.
        QTest::newRow("trailing comma") << json("{'data':[{'index':0,'embedding':[1,]}]}") << 1
                                        << invalid + QStringLiteral("a value expected at offset 35");
        // The fault is reported at the start of the number, 33, not at the point or the bracket
        // after it.
        QTest::newRow("point without digits")
            << json("{'data':[{'index':0,'embedding':[1.]}]}") << 1
            << invalid + QStringLiteral("a digit expected after '.' at offset 33");
        // Unlike the row above, the number counts as finished after its 1, and the e at 34 is then
        // the unexpected byte.
        QTest::newRow("exponent without digits")
            << json("{'data':[{'index':0,'embedding':[1e]}]}") << 1
            << invalid + QStringLiteral("',' or ']' expected at offset 34");
        QTest::newRow("leading zero")
            << json("{'data':[{'index':0,'embedding':[01]}]}") << 1
            << invalid + QStringLiteral("a number with a leading zero at offset 33");
        QTest::newRow("plus sign") << json("{'data':[{'index':0,'embedding':[+1]}]}") << 1
                                   << invalid + QStringLiteral("a value expected at offset 33");
        QTest::newRow("not a number") << json("{'data':[{'index':0,'embedding':[NaN]}]}") << 1
                                      << invalid + QStringLiteral("a value expected at offset 33");
        // The minus sign at 33 opens a number, so the message asks for a digit and not for a
        // value, as it does for NaN.
        QTest::newRow("minus infinity") << json("{'data':[{'index':0,'embedding':[-inf]}]}") << 1
                                        << invalid + QStringLiteral("a digit expected at offset 33");
        // The largest double is about 1.8e308; a number beyond it is refused and does not become
        // infinity.
        QTest::newRow("too large") << json("{'data':[{'index':0,'embedding':[1e999]}]}") << 1
                                   << invalid + QStringLiteral("a number out of range at offset 33");
        // Empty data for 0 texts is a correct answer, as the last row of the first table shows, so
        // in the rows with 0 the syntax is the only fault. The x stands at offset 12, after the
        // blank at 11.
        QTest::newRow("text after") << json("{'data':[]} x") << 0
                                    << invalid + QStringLiteral("text after the answer at offset 12");
        // The fault sits behind the data, in a member that yields no vector: the rest of the body
        // is checked too. The backslash is at 17 and the offset names the x after it.
        QTest::newRow("bad escape") << json("{'data':[], 'm':'\\x'}") << 0
                                    << invalid + QStringLiteral("an unknown escape at offset 18");
        // The string opens at 16 and its three letters fill 17 to 19, so 20 is the end of the
        // body.
        QTest::newRow("unterminated string")
            << json("{'data':[], 'm':'abc") << 0
            << invalid + QStringLiteral("an unterminated string at offset 20");
        // The first of the 200 brackets is at offset 5, so 69 is the 65th: 64 arrays are open and
        // the next one is refused.
        QTest::newRow("deep nesting")
            << QByteArray("{\"m\":" + QByteArray(200, '[') + QByteArray(200, ']') + "}") << 0
            << invalid + QStringLiteral("values nested too deep at offset 69");
    }

    void faultsAreNamed()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        QFETCH(QString, error);

        QCOMPARE(failureOf(body, expected), error);
    }

    // Whatever a JSON writer makes of doubles comes back as the very same doubles.
    void writtenDoublesComeBackExactly()
    {
        // The fixed seed gives the same sequence on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        QJsonArray data;
        Vectors written;
        for (int index = 0; index < 3; ++index) {
            QList<double> vector;
            QJsonArray numbers;
            for (int i = 0; i < 1536; ++i) {
                // The factor lies from -0.5 up to but not including 0.5, and bounded() leaves out
                // its upper limit, so the exponent runs from -9 to 3. Draws of 0.75 and 3 give
                // 0.25 * 1000 = 250; no value exceeds 500 in size.
                const double value = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-9, 4));
                vector.append(value);
                numbers.append(value);
            }
            written.append(vector);
            data.append(QJsonObject{{"object", "embedding"}, {"index", index}, {"embedding", numbers}});
        }
        // Indented output puts line breaks and blanks between the numbers, so the reader also
        // meets white space inside long vectors.
        const QByteArray body = QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Indented);

        // List equality compares the doubles with ==, so a difference in the last bit fails, where
        // QCOMPARE on two plain doubles would let it pass.
        QCOMPARE(hl::EmbeddingsAnswerReader::read(body, 3), written);
    }
};

HL_REGISTER_TEST(EmbeddingsAnswerReaderTest);
#include "tst_embeddings_answer_reader.moc"
