/*
 * Pins down what hl::AsyncValue answers when it is loading, holds data or holds an error, and what
 * changes once withPrevious() hands it an earlier value. Two of the tests are table-driven: Qt
 * Test fills the table from the _data slot, then runs the slot of the same name once per row,
 * where QFETCH picks the columns by name. The samples loaded and failed() feed both the tables and
 * the direct checks.
 */
#include "base/error/app_exception.h"
#include "base/state/async_value.h"
#include "support/test_registry.h"

#include <QString>
#include <QTest>

#include <stdexcept>

namespace {

using Profile = hl::AsyncValue<QString>;

const Profile loaded = Profile::data(QStringLiteral("민지"));

Profile failed()
{
    return Profile::error(
        std::make_exception_ptr(hl::AppException(QStringLiteral("User not authenticated"))));
}

} // namespace

class AsyncValueTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void whenShowsWhatAScreenShows_data()
    {
        QTest::addColumn<Profile>("state");
        QTest::addColumn<QString>("shown");

        QTest::newRow("loading") << Profile::loading() << QStringLiteral("spinner");
        QTest::newRow("data") << loaded << QStringLiteral("민지");
        QTest::newRow("error") << failed() << QStringLiteral("Error: User not authenticated");
        // A reload that still carries data shows that data, not the spinner.
        QTest::newRow("reloading") << Profile::loading().withPrevious(loaded) << QStringLiteral("민지");
        // An error wins over the carried data in when(), though value() can still reach that data.
        QTest::newRow("failed reload")
            << failed().withPrevious(loaded) << QStringLiteral("Error: User not authenticated");
        // An empty string is data too, so the earlier name must not show through.
        QTest::newRow("data ignores previous") << Profile::data(QString()).withPrevious(loaded) << QString();
    }

    void whenShowsWhatAScreenShows()
    {
        QFETCH(Profile, state);
        QFETCH(QString, shown);

        const QString text = state.when([](const QString &name) { return name; },
                                        [](const std::exception_ptr &error) -> QString {
                                            return QStringLiteral("Error: ") + hl::errorText(error);
                                        },
                                        [] { return QStringLiteral("spinner"); });
        QCOMPARE(text, shown);
    }

    void valueWithoutOneThrows_data()
    {
        QTest::addColumn<Profile>("state");
        QTest::addColumn<QString>("message");
        QTest::newRow("loading") << Profile::loading() << QStringLiteral("The value is still loading.");
        QTest::newRow("error") << failed() << QStringLiteral("User not authenticated");
    }

    void valueWithoutOneThrows()
    {
        QFETCH(Profile, state);
        QFETCH(QString, message);

        QVERIFY(!state.valueOrNull());
        try {
            state.value();
            // Reached only when value() returns normally; an AppException jumps past it to the
            // message check.
            QFAIL("value() should throw");
        } catch (const hl::AppException &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void whenDataMapsValueAndKeepsState()
    {
        const auto length = [](const QString &text) {
            return int(text.size());
        };

        // The sample name is two Hangul syllables of one UTF-16 unit each, so size() gives 2.
        QCOMPARE(loaded.whenData(length), hl::AsyncValue<int>::data(2));
        QVERIFY(Profile::loading().whenData(length).isLoading());
        // The carried value is mapped along with the error: value() gives 2 here, while a failed()
        // without a previous value throws.
        const hl::AsyncValue<int> failedReload = failed().withPrevious(loaded).whenData(length);
        QVERIFY(failedReload.hasError());
        QCOMPARE(failedReload.value(), 2);
        QCOMPARE(failedReload.errorText(), QStringLiteral("User not authenticated"));
    }

    void errorTextOfForeignExceptions()
    {
        QCOMPARE(Profile::error(std::make_exception_ptr(std::runtime_error("disk full"))).errorText(),
                 QStringLiteral("disk full"));
        // An int is no std::exception and has no what() to quote, so the fixed text stands in.
        QCOMPARE(Profile::error(std::make_exception_ptr(42)).errorText(), QStringLiteral("Unknown error"));
        QCOMPARE(loaded.errorText(), QString());
    }
};

HL_REGISTER_TEST(AsyncValueTest);
#include "tst_async_value.moc"
