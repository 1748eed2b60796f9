/*
 * Checks that form fields encoded by hl::formBody come back unchanged through a small reader
 * written here. Each data row gives a list of name and value pairs; the test encodes them, decodes
 * the body with readFormBack and compares both lists, so order counts too.
 */
#include "base/net/form_body.h"
#include "support/test_registry.h"

#include <QTest>
#include <QUrl>

namespace {

using FormFields = QList<std::pair<QString, QString>>;

// Reads a form body back the way a server does: '&' between fields, '=' after the name, '+' for a
// space, then percent-decoding.
FormFields readFormBack(const QByteArray &body)
{
    FormFields fields;
    for (const QByteArray &field : body.split('&')) {
        // The cut is at the first '=', so an unescaped '=' in a name would push the rest of that
        // name into the value.
        const qsizetype equals = field.indexOf('=');
        const auto decoded = [](QByteArray text) {
            // Plus signs must go before percent-decoding: an encoded %2B then still reads as a
            // plus and not as a space.
            return QUrl::fromPercentEncoding(text.replace('+', ' '));
        };
        fields.append({decoded(field.first(equals)), decoded(field.sliced(equals + 1))});
    }
    return fields;
}

} // namespace

class FormBodyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsBackAsSent_data()
    {
        QTest::addColumn<FormFields>("fields");
        QTest::addRow("plain") << FormFields{{QStringLiteral("q"), QStringLiteral("weather")}};
        QTest::addRow("separators in a value")
            << FormFields{{QStringLiteral("q"), QStringLiteral("a&b=c+d e")}, {QStringLiteral("kl"), {}}};
        QTest::addRow("separators in a name") << FormFields{{QStringLiteral("a=b&c"), QStringLiteral("1")}};
        QTest::addRow("Korean and percent")
            << FormFields{{QStringLiteral("q"), QStringLiteral("서울 날씨 100%")}, {QStringLiteral("x"), {}}};
    }

    void readsBackAsSent()
    {
        QFETCH(FormFields, fields);
        QCOMPARE(readFormBack(hl::formBody(fields)), fields);
    }

    // Tested apart from the rows because splitting an empty body gives one empty field with no
    // '='.
    void emptyFormIsAnEmptyBody() { QVERIFY(hl::formBody({}).isEmpty()); }
};

HL_REGISTER_TEST(FormBodyTest);
#include "tst_form_body.moc"
