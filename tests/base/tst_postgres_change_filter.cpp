/*
 * Checks the text forms of a Postgres change filter: the one for realtime, the operand for REST,
 * and the parser that reads the realtime form back. The round-trip cases write a filter, compare
 * both texts and parse the first into the same column, operator and values. The remaining cases
 * feed the parser text that the writer would spell differently, or that it must refuse.
 */
#include "base/realtime/postgres_change_filter.h"
#include "support/test_registry.h"

#include <QTest>

using hl::PostgresChangeFilter;
using Op = PostgresChangeFilter::Operator;

class PostgresChangeFilterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void writesAndReadsBack_data()
    {
        QTest::addColumn<QString>("column");
        // The operator travels as an `int`, a type QTest already knows, and is cast back in the
        // test body.
        QTest::addColumn<int>("op");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("realtime");
        QTest::addColumn<QString>("rest");

        QTest::newRow("eq uuid") << "folder_id" << int(Op::Eq) << QStringList{"5f0c-11"}
                                 << "folder_id=eq.5f0c-11"
                                 << "eq.5f0c-11";
        QTest::newRow("neq") << "n" << int(Op::Neq) << QStringList{"3"} << "n=neq.3"
                             << "neq.3";
        QTest::newRow("lt") << "n" << int(Op::Lt) << QStringList{"3"} << "n=lt.3"
                            << "lt.3";
        QTest::newRow("lte") << "n" << int(Op::Lte) << QStringList{"3"} << "n=lte.3"
                             << "lte.3";
        QTest::newRow("gt") << "n" << int(Op::Gt) << QStringList{"3"} << "n=gt.3"
                            << "gt.3";
        QTest::newRow("gte") << "n" << int(Op::Gte) << QStringList{"3"} << "n=gte.3"
                             << "gte.3";
        // Only the first equals sign and the first dot after it separate the parts:
        // `title=eq.a.b=c` reads as column `title`, operator `eq`, value `a.b=c`.
        QTest::newRow("dots and equals stay raw")
            << "title" << int(Op::Eq) << QStringList{"a.b=c"} << "title=eq.a.b=c"
            << "eq.a.b=c";
        QTest::newRow("comma is quoted for realtime only")
            << "title" << int(Op::Eq) << QStringList{"a,b"} << "title=eq.\"a,b\""
            << "eq.a,b";
        // Inside the quotes each quote and each backslash gets a backslash before it, so the
        // single backslash in the value becomes two. The REST operand carries the value unchanged.
        QTest::newRow("quote and backslash escaped")
            << "title" << int(Op::Eq) << QStringList{"say \"hi\" \\o/"}
            << "title=eq.\"say \\\"hi\\\" \\\\o/\""
            << "eq.say \"hi\" \\o/";
        // The quotes keep the outer spaces part of the value when it is read back.
        QTest::newRow("edge space kept") << "title" << int(Op::Eq) << QStringList{" x "} << "title=eq.\" x \""
                                         << "eq. x ";
        QTest::newRow("korean") << "title" << int(Op::Eq) << QStringList{"회의 (오후)"}
                                << "title=eq.\"회의 (오후)\""
                                << "eq.회의 (오후)";
        // List items are quoted in both forms, even the plain `1`. The comma in `a,b` and the
        // parenthesis in `c)` must not end an item, so three values come back.
        QTest::newRow("in list quoted")
            << "id" << int(Op::In) << QStringList{"1", "a,b", "c)"} << "id=in.(\"1\",\"a,b\",\"c)\")"
            << "in.(\"1\",\"a,b\",\"c)\")";
        // Empty parentheses mean no values, not one empty value.
        QTest::newRow("empty in list") << "id" << int(Op::In) << QStringList{} << "id=in.()"
                                       << "in.()";
    }

    void writesAndReadsBack()
    {
        QFETCH(QString, column);
        QFETCH(int, op);
        QFETCH(QStringList, values);
        QFETCH(QString, realtime);
        QFETCH(QString, rest);

        const PostgresChangeFilter filter{column, Op(op), values};
        QCOMPARE(filter.toString(), realtime);
        QCOMPARE(filter.restOperand(), rest);
        const std::optional<PostgresChangeFilter> parsed = PostgresChangeFilter::parse(realtime);
        // `QVERIFY` returns from the test on failure, so the lines below never dereference an
        // empty optional.
        QVERIFY(parsed);
        QCOMPARE(parsed->column, column);
        QCOMPARE(int(parsed->op), op);
        QCOMPARE(parsed->values, values);
    }

    void readsOtherSpellings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");

        // Spaces around an unquoted item are dropped, so ` 2 ` reads as `2`.
        QTest::newRow("unquoted list items trimmed") << "id=in.(1, 2 ,3)" << QStringList{"1", "2", "3"};
        QTest::newRow("raw scalar with inner quote") << "t=eq.a\"b" << QStringList{"a\"b"};
        // An opening quote with no closing one is an ordinary character in a single value; inside
        // a list the same slip is refused, as `refusesMalformed` shows.
        QTest::newRow("unclosed quote is raw") << "t=eq.\"abc" << QStringList{"\"abc"};
        // A single value may be empty, which gives a list holding one empty string.
        QTest::newRow("empty value") << "t=eq." << QStringList{""};
    }

    void readsOtherSpellings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        const std::optional<PostgresChangeFilter> parsed = PostgresChangeFilter::parse(text);
        QVERIFY(parsed);
        QCOMPARE(parsed->values, values);
    }

    void refusesMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no equals") << "id";
        QTest::newRow("no column") << "=eq.1";
        QTest::newRow("no operator dot") << "id=eq";
        QTest::newRow("unknown operator") << "id=like.a%";
        QTest::newRow("list without parentheses") << "id=in.1,2";
        // The open quote takes in the closing parenthesis, so neither the item nor the list ends.
        QTest::newRow("unclosed quoted item") << "id=in.(\"a)";
        QTest::newRow("text after quoted item") << "id=in.(\"a\"b)";
    }

    void refusesMalformed()
    {
        QFETCH(QString, text);
        QVERIFY(!PostgresChangeFilter::parse(text));
    }
};

HL_REGISTER_TEST(PostgresChangeFilterTest);
#include "tst_postgres_change_filter.moc"
