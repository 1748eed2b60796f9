/*
 * Runs the REST query builders against a real local backend, so that filters, access policies,
 * constraints and error codes are judged by the database itself. Before each test function and
 * each data row the backend is reset, two members are created and signed in, and one of them
 * writes eight notes, a single one of them shared. Tests read and write through the two signed-in
 * clients, and step around them with direct SQL when they need bulk data or an independent look at
 * the tables. Expected counts and titles throughout rest on those eight notes.
 */
#include "backend/auth/auth_client.h"
#include "backend/backend_exception.h"
#include "backend/client/response_json.h"
#include "backend/rest/all_rows.h"
#include "backend/rest/like_pattern.h"
#include "backend/supabase_client.h"
#include "base/secrets/memory_secret_store.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/members.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

using hl::backend::BackendException;
using hl::backend::Condition;
using hl::backend::RestQuery;
using hl::backend::SupabaseClient;
using hl::backend::TableQuery;
using hl::test::failureOf;
using hl::test::LocalBackend;

// Builds a read of `notes` for the signed-in user; `bob` is the other user's id.
using NotesQuery = std::function<RestQuery(const TableQuery &notes, const QString &bob)>;
// Needed for a std::function to travel through a QTest data column, which stores its values as
// meta types.
Q_DECLARE_METATYPE(NotesQuery)

namespace {

// Rows arrive in no promised order unless the query asks for one, so titles are compared sorted. A
// row without a title adds an empty string instead of being dropped, and so still shows up in the
// comparison.
QStringList sortedTitles(const QJsonArray &rows)
{
    QStringList titles;
    for (const QJsonValue &row : rows)
        titles.append(row.toObject().value("title").toString());
    titles.sort();
    return titles;
}

// The content is a list with one object whose insert text ends in a newline. Filters reach that
// text with the path content->0->>insert. The explicit QString turns the concatenation into a
// plain string that a JSON value can hold.
QJsonArray deltaOf(const QString &text)
{
    return QJsonArray{QJsonObject{{"insert", QString(text + u'\n')}}};
}

} // namespace

// Each test may change the data freely, since init() rebuilds it; no test may count on what
// another one left behind.
class RestBackendTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        LocalBackend &backend = LocalBackend::instance();
        // The order matters: the reset clears earlier data, the members must exist before anyone
        // can sign in as them, and the notes need both the member's id and her session.
        backend.reset();
        m_alice = hl::test::createMember("alice");
        m_bob = hl::test::createMember("bob");
        m_aliceClient = signedInClient("alice");
        m_bobClient = signedInClient("bob");

        // Alice's notes: titles that need quoting or escaping on the way, and one shared note.
        QJsonArray rows;
        // Each title strains one layer. Comma, dot and parentheses are filter syntax, quotes and
        // backslash need escaping inside a quoted value, percent and underscore are LIKE
        // wildcards, and plus and equals have a meaning in URLs. "axb" is the decoy that "a_b"
        // matches when its underscore is not escaped.
        for (const QString &title : {QStringLiteral("50% off"), QStringLiteral("a_b"), QStringLiteral("axb"),
                                     QStringLiteral("Smith, J. (draft)"), QStringLiteral("say \"hi\" \\o/"),
                                     QStringLiteral("1+1=2"), QStringLiteral("plain")})
            rows.append(QJsonObject{{"title", title}, {"creator_id", m_alice}, {"content", deltaOf(title)}});
        // The only shared note, hence the only one the other member can see. Its text contains a
        // word its title lacks, so a search in the content can be told apart from one in the
        // title.
        rows.append(QJsonObject{{"title", QStringLiteral("공유 메모")},
                                {"creator_id", m_alice},
                                {"is_shared", true},
                                {"content", deltaOf(QStringLiteral("메모 검색 결과"))}});
        // Asking for the ids makes the insert return its rows, so the size shows that all 7 + 1
        // were written. A failed check in init() makes QTest skip the test function.
        QCOMPARE(hl::test::waitFor(m_aliceClient->from("notes").insert(rows).select("id").execute()).size(),
                 8);
    }

    void cleanup()
    {
        // The clients go before the next init() resets the backend they are signed in to.
        m_aliceClient.reset();
        m_bobClient.reset();
    }

    void readsWhatTheFiltersSay_data()
    {
        QTest::addColumn<bool>("asBob");
        QTest::addColumn<NotesQuery>("query");
        QTest::addColumn<QStringList>("titles");

        // In a plain eq the value runs to the end of the parameter, so comma and parentheses are
        // ordinary characters here. The "or" and "in" rows below put the same title where they are
        // syntax.
        QTest::newRow("eq with comma, dot and parentheses")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").eq("title", "Smith, J. (draft)");
               })
            << QStringList{"Smith, J. (draft)"};
        QTest::newRow("eq with plus and equals")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").eq("title", "1+1=2");
               })
            << QStringList{"1+1=2"};
        QTest::newRow("ilike literal percent")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").ilike("title", hl::backend::likeContaining("50%"));
               })
            << QStringList{"50% off"};
        // likeContaining() must escape the underscore. Unescaped, the pattern would also find
        // "axb", as the next row shows on purpose with a raw pattern.
        QTest::newRow("ilike literal underscore")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").ilike("title", hl::backend::likeContaining("a_b"));
               })
            << QStringList{"a_b"};
        QTest::newRow("ilike pattern underscore is a wildcard")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").ilike("title", "a_b");
               })
            << QStringList{"a_b", "axb"};
        // Inside an or-list a comma separates conditions and a parenthesis closes the list, so
        // both values have to be quoted. The second also holds quotes and a backslash, which need
        // escaping within the quotes.
        QTest::newRow("or with quoted values")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").orFilter({Condition::eq("title", "Smith, J. (draft)"),
                                                      Condition::eq("title", "say \"hi\" \\o/")});
               })
            << QStringList{"Smith, J. (draft)", "say \"hi\" \\o/"};
        // The title condition matches nothing, so the note can only be found through the JSON
        // path. The spaces around the searched word are part of the pattern and must survive the
        // encoding.
        QTest::newRow("or over a JSON path") << false << NotesQuery([](const TableQuery &t, const QString &) {
            return t.select("title").orFilter(
                {Condition::ilike("title", "%없는%"), Condition::ilike("content->0->>insert", "% 검색 %")});
        }) << QStringList{"공유 메모"};
        // "nothing" matches no title; a list entry without a row is no error and simply adds
        // nothing.
        QTest::newRow("in list with quoting")
            << false << NotesQuery([](const TableQuery &t, const QString &) {
                   return t.select("title").inFilter("title", {"Smith, J. (draft)", "plain", "nothing"});
               })
            << QStringList{"Smith, J. (draft)", "plain"};
        // Three titles have no "a": "1+1=2", "50% off" and the shared Korean one. The second
        // filter is joined by "and" and removes the shared note, leaving two.
        QTest::newRow("not") << false << NotesQuery([](const TableQuery &t, const QString &) {
            return t.select("title").notFilter(Condition::ilike("title", "%a%")).neq("is_shared", true);
        }) << QStringList{"1+1=2", "50% off"};
        // Bob owns no notes in this data, so his own-notes condition adds nothing and the shared
        // note is all that remains.
        QTest::newRow("access filter: others see only shared notes")
            << true << NotesQuery([](const TableQuery &t, const QString &bob) {
                   return t.select("title").orFilter(
                       {Condition::eq("is_shared", true), Condition::eq("creator_id", bob)});
               })
            << QStringList{"공유 메모"};
        // A group can sit inside an or-list: the shared note passes through the nested "and",
        // since it is shared and its creator is not Bob.
        QTest::newRow("nested and") << true << NotesQuery([](const TableQuery &t, const QString &bob) {
            return t.select("title").orFilter(
                {Condition::eq("creator_id", bob),
                 Condition::allOf({Condition::eq("is_shared", true), Condition::neq("creator_id", bob)})});
        }) << QStringList{"공유 메모"};
        // Both ends of the range count from zero and are included. Descending by code point, the
        // Korean title is at 0, "say" at 1 and "plain" at 2, so range(1, 2) gives the last two.
        QTest::newRow("order and range") << false << NotesQuery([](const TableQuery &t, const QString &) {
            return t.select("title").order("title", {.ascending = false}).range(1, 2);
        }) << QStringList{"say \"hi\" \\o/", "plain"};
    }

    void readsWhatTheFiltersSay()
    {
        QFETCH(bool, asBob);
        QFETCH(NotesQuery, query);
        QFETCH(QStringList, titles);
        // Both sides are sorted, so the expected lists may be written in any order and the "order
        // and range" row checks which rows come back, not their sequence. The next test checks the
        // sequence.
        titles.sort();
        const SupabaseClient &client = asBob ? *m_bobClient : *m_aliceClient;
        QCOMPARE(sortedTitles(hl::test::waitFor(query(client.from("notes"), m_bob).execute())), titles);
    }

    void orderKeepsTheAskedSequence()
    {
        const QJsonArray rows = hl::test::waitFor(m_aliceClient->from("notes")
                                                      .select("title")
                                                      .ilike("title", "%a%")
                                                      .order("title", {.ascending = true})
                                                      .execute());
        QStringList titles;
        for (const QJsonValue &row : rows)
            titles.append(row.toObject().value("title").toString());
        // The cluster sorts by code point: capitals first.
        QCOMPARE(titles, (QStringList{"Smith, J. (draft)", "a_b", "axb", "plain", "say \"hi\" \\o/"}));
    }

    // A page of a thousand rows comes back as one body big enough to be parsed off the event loop
    // thread; the rows must be exactly those read page by page, where every body is small.
    void largeAnswerIsCompleteAndUnchanged()
    {
        // Written by direct SQL to avoid sending 5000 rows through the client. The repeated text
        // is 12 bytes in UTF-8, so 30 copies give each row some 360 bytes, and a page of a
        // thousand rows well over 360 kB.
        LocalBackend::instance().sql("insert into public.notes (title, content, creator_id) "
                                     "select 'bulk ' || i, jsonb_build_array(jsonb_build_object('insert', "
                                     "  repeat('메모 text ', 30) || i || chr(10))), $1::uuid "
                                     "from generate_series(1, 5000) i",
                                     {m_alice});
        // Gives a fresh query on each call, limited by its title pattern to the bulk rows so that
        // the eight notes from init() stay out of the counts.
        const auto bulk = [this] {
            return m_aliceClient->from("notes")
                .select("id, title, content, is_shared")
                .like("title", "bulk %");
        };

        const QJsonArray firstPage = hl::test::waitFor(bulk().order("id").execute());
        // Guards the premise of the test: if the page were smaller than the threshold, it would be
        // parsed on the event loop thread and the comparison below would prove nothing about the
        // other path.
        QVERIFY(QJsonDocument(firstPage).toJson(QJsonDocument::Compact).size() >
                hl::backend::offThreadParseBytes);
        // 5000 rows do not fit into one page, so several requests are joined. Ordering by id gives
        // each row a fixed place; without it, pages could repeat some rows and miss others.
        const QJsonArray whole = hl::test::waitFor(hl::backend::readAllRows(bulk().order("id")));
        QCOMPARE(whole.size(), 5000);

        QJsonArray paged;
        // The upper end is inclusive, hence + 99: 0 to 99, 100 to 199, up to 4900 to 4999, which
        // makes 50 small requests.
        for (int from = 0; from < 5000; from += 100) {
            for (const QJsonValue &row :
                 hl::test::waitFor(bulk().order("id").range(from, from + 99).execute()))
                paged.append(row);
        }
        // Compares each field of each row as well as the sequence, so a damaged character or a
        // swapped page would show.
        QCOMPARE(whole, paged);
    }

    void embedsCountsAndCounts()
    {
        // single() works here because init() shares exactly one note.
        const QString shared =
            hl::test::waitFor(
                m_aliceClient->from("notes").select("id").eq("is_shared", true).single().execute())
                .value("id")
                .toString();
        // Bob writes the like under his own id; Alice then reads the count of it, so the number
        // crosses from one user to the other.
        hl::test::waitFor(m_bobClient->from("note_likes")
                              .insert(QJsonObject{{"note_id", shared}, {"user_id", m_bob}})
                              .execute());

        const QJsonObject note = hl::test::waitFor(m_aliceClient->from("notes")
                                                       .select("*, note_likes: note_likes (count)")
                                                       .eq("id", shared)
                                                       .single()
                                                       .execute());
        // An embedded count arrives as a list holding one object, here [{"count": 1}], not as a
        // bare number.
        QCOMPARE(note.value("note_likes").toArray().first().toObject().value("count").toInt(), 1);

        QCOMPARE(hl::test::waitFor(m_aliceClient->from("notes").select().count().execute()), 8);
        // The same unfiltered query gives 8 for the owner and 1 for Bob. The difference comes from
        // the database's access rules, not from the query.
        QCOMPARE(hl::test::waitFor(m_bobClient->from("notes").select().count().execute()), 1);
    }

    void singleAndMaybeSingle_data()
    {
        QTest::addColumn<QString>("title"); // a pattern matching 0, 1 or 2 rows
        QTest::addColumn<int>("rows");
        // LIKE has to match the whole title: "plain" has no wildcard and finds itself, while "a%b"
        // finds "a_b" and "axb", the titles that start with a and end with b.
        QTest::newRow("no row") << "nothing%" << 0;
        QTest::newRow("one row") << "plain" << 1;
        QTest::newRow("two rows") << "a%b" << 2;
    }

    void singleAndMaybeSingle()
    {
        QFETCH(QString, title);
        QFETCH(int, rows);
        // One const query serves as the base for all requests below. single() and maybeSingle()
        // each derive a new one and leave it unchanged.
        const RestQuery query = m_aliceClient->from("notes").select("title").like("title", title);

        const auto singleFailure = failureOf(query.single().execute());
        // single() refuses both no row and two rows, with the same status and code, so a caller
        // cannot tell the two cases apart by these.
        QCOMPARE(bool(singleFailure), rows != 1);
        if (singleFailure) {
            QCOMPARE(singleFailure->status(), 406);
            QCOMPARE(singleFailure->code(), QStringLiteral("PGRST116"));
        }

        // maybeSingle() differs only for no row, which is a valid answer here. For fewer than two
        // rows the query is run again to look at the value, since failureOf() reports only the
        // error.
        const auto maybeFailure = failureOf(query.maybeSingle().execute());
        QCOMPARE(bool(maybeFailure), rows == 2);
        if (rows < 2)
            QCOMPARE(hl::test::waitFor(query.maybeSingle().execute()).has_value(), rows == 1);
        else
            QCOMPARE(maybeFailure->code(), QStringLiteral("PGRST116"));
    }

    void writesReturnWhatTheyWrote()
    {
        const QJsonObject inserted =
            hl::test::waitFor(m_aliceClient->from("folders")
                                  .insert(QJsonObject{{"creator_id", m_alice}, {"folder_name", "폴더"}})
                                  .select()
                                  .single()
                                  .execute());
        const QString id = inserted.value("id").toString();
        QVERIFY(!id.isEmpty());
        // The column was not sent, yet the answer holds it as an explicit null. A missing key
        // would read as undefined, which is not equal to null, so this also shows that select()
        // returned the column.
        QCOMPARE(inserted.value("parent_id"), QJsonValue(QJsonValue::Null));

        // The whole list is compared, so the answer must be one row with just the selected column.
        const QJsonArray updated = hl::test::waitFor(m_aliceClient->from("folders")
                                                         .update(QJsonObject{{"folder_name", "새 이름"}})
                                                         .eq("id", id)
                                                         .select("folder_name")
                                                         .execute());
        QCOMPARE(updated, (QJsonArray{QJsonObject{{"folder_name", "새 이름"}}}));

        // The id already exists, so the upsert changes that row instead of adding one; the count
        // of 1 below confirms it.
        const QJsonObject upserted = hl::test::waitFor(
            m_aliceClient->from("folders")
                .upsert(QJsonObject{{"id", id}, {"creator_id", m_alice}, {"folder_name", "다시"}})
                .select("folder_name")
                .single()
                .execute());
        QCOMPARE(upserted.value("folder_name").toString(), QStringLiteral("다시"));
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from public.folders"),
                 QStringLiteral("1"));

        // A write asked for at most one row: none touched is "nothing", not an error.
        const std::optional<QJsonObject> untouched =
            hl::test::waitFor(m_aliceClient->from("folders")
                                  .update(QJsonObject{{"folder_name", "x"}})
                                  .eq("id", QUuid::createUuid())
                                  .select()
                                  .maybeSingle()
                                  .execute());
        // The random id matches no folder. With single() in place of maybeSingle() the same update
        // would be reported as an error.
        QVERIFY(!untouched.has_value());

        // Nothing is selected, so the delete returns no rows to look at; the count by SQL shows
        // that it took effect.
        hl::test::waitFor(m_aliceClient->from("folders").deleteRows().eq("id", id).execute());
        QCOMPARE(LocalBackend::instance().sqlValue("select count(*) from public.folders"),
                 QStringLiteral("0"));
    }

    void bulkInsertTakesDefaultsForMissingKeys()
    {
        // The two objects in this one insert have different keys. A column that one object names
        // and the other leaves out must fall back to its default, not make the request fail.
        const QJsonArray rows =
            hl::test::waitFor(m_bobClient->from("notes")
                                  .insert(QJsonArray{QJsonObject{{"creator_id", m_bob}, {"title", "first"}},
                                                     QJsonObject{{"creator_id", m_bob}, {"is_shared", true}}})
                                  .select("title, is_shared")
                                  .execute());
        QCOMPARE(rows.size(), 2);
        // The returned order is not relied on: the row titled "first" is looked up, and the other
        // one is taken as the second.
        const QJsonObject first = rows[0].toObject().value("title").toString() == u"first"
                                      ? rows[0].toObject()
                                      : rows[1].toObject();
        const QJsonObject second = rows[0].toObject().value("title").toString() == u"first"
                                       ? rows[1].toObject()
                                       : rows[0].toObject();
        QCOMPARE(first.value("is_shared").toBool(), false);
        QCOMPARE(second.value("title").toString(), QString());
        QCOMPARE(second.value("is_shared").toBool(), true);
    }

    // Another user's rows are silently out of reach: 0 rows changed, nothing fails.
    void othersRowsAreUntouched()
    {
        // Bob can read the shared note, so the filter does find a row for him. The empty result
        // shows that being allowed to read does not carry over to changing.
        const QJsonArray changed = hl::test::waitFor(m_bobClient->from("notes")
                                                         .update(QJsonObject{{"title", "hacked"}})
                                                         .eq("is_shared", true)
                                                         .select()
                                                         .execute());
        QCOMPARE(changed.size(), 0);
        hl::test::waitFor(m_bobClient->from("notes").deleteRows().eq("is_shared", true).execute());
        // Counted by SQL, outside Bob's session. One note still under its old title shows that
        // neither the update nor the delete touched it.
        QCOMPARE(
            LocalBackend::instance().sqlValue("select count(*) from public.notes where title = '공유 메모'"),
            QStringLiteral("1"));
    }

    // A refused or failing request reports the server's reason and writes nothing.
    void failuresCarryTheReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The codes are PostgreSQL's own error codes, passed through unchanged, each with the HTTP
        // status the REST layer gives it. The row names also select the request in the test below,
        // so the two must be changed together.
        QTest::newRow("unique violation") << 409 << "23505";
        QTest::newRow("policy refuses the insert") << 403 << "42501";
        QTest::newRow("unknown column") << 400 << "42703";
        QTest::newRow("not-null violation") << 400 << "23502";
        QTest::newRow("function refuses") << 403 << "42501";
    }

    void failuresCarryTheReason()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        LocalBackend &backend = LocalBackend::instance();
        // Done for each data row, though only the unique violation needs it: sending the same pair
        // again is what breaks the constraint.
        hl::test::waitFor(m_aliceClient->from("user_follows")
                              .insert(QJsonObject{{"follower_id", m_alice}, {"following_id", m_bob}})
                              .execute());
        // Taken after the setup insert, so it is 8 notes + 1 follow = 9. Any row a failing request
        // left behind would change the sum.
        const QString before = backend.sqlValue(
            "select (select count(*) from public.notes) + (select count(*) from public.user_follows)");

        std::optional<BackendException> error;
        // The tag picks the request. The last branch has no test of its own and stands for
        // "function refuses", so a new or renamed tag would land there unnoticed until its status
        // or code differs.
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        if (tag == u"unique violation")
            error = failureOf(m_aliceClient->from("user_follows")
                                  .insert(QJsonObject{{"follower_id", m_alice}, {"following_id", m_bob}})
                                  .execute());
        else if (tag == u"policy refuses the insert")
            error = failureOf(m_aliceClient->from("notes")
                                  .insert(QJsonObject{{"creator_id", m_bob}, {"title", "forged"}})
                                  .execute());
        else if (tag == u"unknown column")
            error = failureOf(m_aliceClient->from("notes").select("title, no_such_column").execute());
        else if (tag == u"not-null violation")
            error = failureOf(
                m_aliceClient->from("notes")
                    .insert(QJsonArray{QJsonObject{{"creator_id", m_alice}, {"title", "kept?"}},
                                       QJsonObject{{"creator_id", m_alice}, {"title", QJsonValue::Null}}})
                    .execute());
        else
            error =
                failureOf(m_bobClient->rpc("delete_space_complete", QJsonObject{{"space_id_param", m_alice}})
                              .execute());

        QVERIFY(error);
        QCOMPARE(error->status(), status);
        QCOMPARE(error->code(), code);
        QVERIFY(!error->message().isEmpty());
        // This matters most for the not-null case, which sends a valid row ahead of the bad one:
        // the sum stays the same only if the whole insert is undone.
        QCOMPARE(
            backend.sqlValue(
                "select (select count(*) from public.notes) + (select count(*) from public.user_follows)"),
            before);
    }

    void signedOutCallerSeesOnlyWhatAnonMay()
    {
        // This client never signs in, so its requests carry just the anonymous key.
        SupabaseClient anonymous(LocalBackend::instance().url(), LocalBackend::instance().anonKey(),
                                 std::make_unique<hl::MemorySecretStore>());
        // User rows, unlike notes, can be read without signing in, which shows that the refusals
        // below concern the notes and not the client as such.
        const QJsonObject row = hl::test::waitFor(
            anonymous.from("users").select("id").eq("user_name", "alice").limit(1).single().execute());
        QCOMPARE(row.value("id").toString(), m_alice);
        // Notes are not granted to signed-out callers at all: reads are refused like writes.
        const auto refusedRead = failureOf(anonymous.from("notes").select().execute());
        QVERIFY(refusedRead);
        // The same database code gives 401 here but 403 for a signed-in user: without a session,
        // signing in might help; with one, it would not.
        QCOMPARE(refusedRead->status(), 401);
        QCOMPARE(refusedRead->code(), QStringLiteral("42501"));
        const auto refused =
            failureOf(anonymous.from("notes").insert(QJsonObject{{"creator_id", m_alice}}).execute());
        QVERIFY(refused);
        QCOMPARE(refused->status(), 401);
        QCOMPARE(refused->code(), QStringLiteral("42501"));
    }

private:
    // Returns a client whose session is ready for use. The mail address and password must match
    // the account createMember() made for the same name. Each client gets its own secret store, so
    // the two sessions cannot overwrite each other.
    static std::unique_ptr<SupabaseClient> signedInClient(const QString &name)
    {
        auto client = std::make_unique<SupabaseClient>(LocalBackend::instance().url(),
                                                       LocalBackend::instance().anonKey(),
                                                       std::make_unique<hl::MemorySecretStore>());
        // Waited for before returning: a request sent earlier would go out without the user's
        // token and be judged as anonymous.
        hl::test::waitFor(
            client->auth().signInWithPassword(name + u"@example.com", QStringLiteral("password123")));
        return client;
    }

    // Ids of the two members, renewed by each init(); rows name them as creator, follower or
    // liker.
    QString m_alice;
    QString m_bob;
    std::unique_ptr<SupabaseClient> m_aliceClient;
    std::unique_ptr<SupabaseClient> m_bobClient;
};

HL_REGISTER_TEST(RestBackendTest);
#include "tst_rest_backend.moc"
