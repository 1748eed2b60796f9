/*
 * Tests the note search against a local backend and, for its scoring and filtering rules, against
 * the ranking class alone. The backend tests create users, store rows through SQL and then call
 * the repository, comparing its answer with fixed titles, with the rows of plain notes requests,
 * or with rows filtered locally by the ranking. The data path under test runs from like patterns
 * for the keyword, through a fallback that reads the readable notes when those patterns find
 * nothing, to a ranking by the question. Console output is captured as well, because log lines
 * show whether the fallback ran and whether a failure was reported. Much of the data sits close to
 * a limit: three word matches, three words in ten, ten results, a thousand rows in one answer.
 */
#include "backend/rest/condition.h"
#include "base/error/app_exception.h"
#include "base/text/pattern_text.h"
#include "document/similarity/text_similarity.h"
#include "features/notes/repo/counted_likes.h"
#include "features/notes/repo/note_search_patterns.h"
#include "features/notes/repo/note_search_ranking.h"
#include "support/async_wait.h"
#include "support/backend/backend_failure.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/console_capture.h"
#include "support/notes/notes_user.h"
#include "support/test_registry.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <optional>

using hl::NoteModel;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Who a seeded note belongs to and whether it is shared. A note of Me is stored unshared, so it is
// readable through its creator alone; OtherShared is readable through the shared flag alone, and
// OtherPrivate through neither.
enum class Owner { Me, OtherShared, OtherPrivate };

// One stored note: its title and the text inserts of its document.
struct Seed
{
    QString title;
    // Each text becomes an insert operation of its own. The like patterns look at the first
    // operation only, so a word placed in the second text can be found by the fallback but not by
    // the patterns.
    QStringList texts;
    Owner owner = Owner::Me;
};

using Seeds = QList<Seed>;

// Inserts the note with SQL, so a test needs no repository call to set up its rows. The order is
// added as seconds to a fixed instant: order 20 is stored as 00:00:20 of that day, which gives the
// notes distinct creation times that do not depend on the clock.
void store(const Seed &seed, const QString &me, const QString &other, int order)
{
    QJsonArray document;
    for (const QString &text : seed.texts)
        document.append(QJsonObject{{QStringLiteral("insert"), text}});
    const QString content = QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
    const bool mine = seed.owner == Owner::Me;
    // The document and the shared flag travel as text and are cast in the statement, which is why
    // the flag is spelled out as a word rather than passed as a bool.
    LocalBackend::instance().sql(
        QStringLiteral("insert into public.notes (title, content, creator_id, is_shared, created_at) "
                       "values ($1, $2::jsonb, $3, $4::boolean, "
                       "timestamptz '2026-12-14 00:00:00+00' + make_interval(secs => $5::int))"),
        {seed.title, content, mine ? me : other,
         seed.owner == Owner::OtherShared ? QStringLiteral("true") : QStringLiteral("false"), order});
}

QStringList titles(const QList<NoteModel> &notes)
{
    QStringList out;
    for (const NoteModel &note : notes)
        out.append(note.title);
    return out;
}

// The default document is a lone line break, so the title is the only place where a keyword can be
// found, and the content counts as blank in the score.
Seed mine(const QString &title, const QStringList &texts = {QStringLiteral("\n")})
{
    return Seed{title, texts, Owner::Me};
}

// The notes matching any of the like patterns in their title or first text, read the way the search
// once asked for them: one notes request with the access filter and the patterns as or-filters.
QJsonArray notesMatchingByRequest(NotesUser &user, const QStringList &patterns)
{
    using hl::backend::Condition;
    QList<Condition> matching;
    for (const QString &pattern : patterns) {
        matching.append(Condition::ilike(QStringLiteral("title"), pattern));
        // The path takes the first element of the document and reads its insert as text. Where the
        // document is a map, a bare text or an empty list it gives null, and such a note can match
        // by its title alone.
        matching.append(Condition::ilike(QStringLiteral("content->0->>insert"), pattern));
    }
    auto query = user.client().from(QStringLiteral("notes")).select(hl::notesWithLikesColumns());
    // The two or-filters are joined by "and": a row must be readable and must match a pattern. Put
    // into one filter, they would let in every shared note whatever its text. Ordering by id gives
    // the reference a fixed order to compare with.
    query
        .orFilter({Condition::eq(QStringLiteral("is_shared"), true),
                   Condition::eq(QStringLiteral("creator_id"), user.id())})
        .orFilter(matching)
        .order(QStringLiteral("id"));
    return hl::test::waitFor(query.execute());
}

// The search's first candidates as two requests found them: the word matches, and when fewer than
// three, the loose matches not yet listed after them.
QJsonArray candidatesByRequests(NotesUser &user, const QString &keyword)
{
    const hl::NoteSearchPatterns patterns = hl::NoteSearchPatterns::forKeyword(keyword);
    QJsonArray candidates = notesMatchingByRequest(user, patterns.words);
    // The limit counts word matches only. With three of them the loose patterns are not asked at
    // all, so a note holding the keyword merely inside a longer word stays out.
    if (candidates.size() >= 3)
        return candidates;
    // A note found by a word pattern is usually found by the loose ones too. Remembering the ids
    // keeps it at its earlier place among the word matches and out of the second part. The loose
    // rows come from one request and are distinct among themselves, so the set needs no update
    // while they are appended.
    QSet<QString> listed;
    for (const QJsonValue &row : std::as_const(candidates))
        listed.insert(row[QStringLiteral("id")].toString());
    const QJsonArray loose = notesMatchingByRequest(user, {patterns.contains, patterns.flexible});
    for (const QJsonValue &row : loose) {
        if (!listed.contains(row[QStringLiteral("id")].toString()))
            candidates.append(row);
    }
    return candidates;
}

} // namespace

// Makes the seed list known to Qt's meta type system, through which the data columns are stored
// and fetched. The macro has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Seeds)

class NoteSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before every data row as well as before every test function. The tests
    // count on the empty table: they reuse the same user names, compare total counts, and one of
    // them selects the id of "the" note without a condition.
    void init() { LocalBackend::instance().reset(); }

    // The keyword decides which notes become candidates, the question which of them stay and in
    // what order. Each row therefore checks the finding, the filtering or the ranking by keeping
    // the other inputs plain.
    void findsAndRanks_data()
    {
        QTest::addColumn<Seeds>("seeds");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("question");
        // The first `ranked` titles in rank order; the rest tie, and are compared sorted.
        QTest::addColumn<QStringList>("expected");
        // With 0 the whole result is compared sorted; with 1 the first place must be right and the
        // others may come in whatever order.
        QTest::addColumn<int>("ranked");
        // Whether the patterns found nothing and the search went on to read the readable notes
        // itself.
        QTest::addColumn<bool>("loadsEverything");

        // A blank question keeps every candidate, so the result shows what the backend found.
        QTest::newRow("three word matches: the longer word stays unasked")
            << Seeds{mine("plan one"), mine("the plan"), mine("plan"), mine("planning")}
            << QStringLiteral("plan") << QString() << QStringList{"plan", "plan one", "the plan"} << 0
            << false;
        // One word match is fewer than three, so the loose patterns are asked too and bring
        // "planning". The blanks around the keyword must not take part, since "planning" has none.
        QTest::newRow("few word matches: the longer word joins once")
            << Seeds{mine("plan one"), mine("planning"), mine("misc")} << QStringLiteral(" plan ")
            << QString() << QStringList{"plan one", "planning"} << 0 << false;
        // The word stands in the second operation, out of the patterns' reach, so the fallback has
        // to find it. "Hidden" has the same text but belongs to another user unshared, and must be
        // missing even from the fallback.
        QTest::newRow("found nowhere: every readable note filtered locally")
            << Seeds{mine("Budget", {"first line\n", "the zebra\n"}), mine("Other"),
                     Seed{"Shared", {"intro\n", "zebra\n"}, Owner::OtherShared},
                     Seed{"Hidden", {"intro\n", "zebra\n"}, Owner::OtherPrivate}}
            << QStringLiteral("zebra") << QStringLiteral("where is it") << QStringList{"Budget", "Shared"}
            << 0 << true;
        // The same "Budget" note as above, but now a title matches the patterns. One candidate is
        // enough to skip the fallback, so the deeper text is not found.
        QTest::newRow("text after the first operation loses to a backend match")
            << Seeds{mine("Budget", {"first line\n", "the zebra\n"}), mine("zebra facts")}
            << QStringLiteral("zebra") << QStringLiteral("facts") << QStringList{"zebra facts"} << 0 << false;
        // Particles are dropped from the question's words. What is left is no word at all, yet the
        // question is not blank either, so it keeps nothing, unlike a blank question, which keeps
        // everything.
        QTest::newRow("question of particles only")
            << Seeds{mine("Apple"), mine("Pear")} << QStringLiteral("kiwi") << QStringLiteral("의 이 가 및")
            << QStringList() << 0 << true;
        QTest::newRow("question without leading blank: no word found")
            << Seeds{mine("Apple"), mine("Pear")} << QStringLiteral("kiwi") << QStringLiteral("zzz")
            << QStringList() << 0 << true;
        // Splitting at the blank gives an empty word before "zzz". An empty word is found in every
        // text, so one word of two is found, 0.5, which is above the share of 0.3 needed to keep a
        // note.
        QTest::newRow("question with leading blank: the empty word counts")
            << Seeds{mine("Apple"), mine("Pear")} << QStringLiteral("kiwi") << QStringLiteral(" zzz")
            << QStringList{"Apple", "Pear"} << 0 << true;
        // Case, the double blank and the exclamation mark do not count, so this title equals the
        // question. The other three titles differ from it and tie, which is why a single place is
        // ranked.
        QTest::newRow("title equal to the question ranks first")
            << Seeds{mine("budget notes"), mine("budget"), mine("Budget  review"), mine("budget plan")}
            << QStringLiteral("budget") << QStringLiteral("budget review!")
            << QStringList{"Budget  review", "budget", "budget notes", "budget plan"} << 1 << false;
        // Content weighs 0.7 and the title 0.3, on top of 0.2 for each note. Taking equal text as
        // 1 and different text as 0, the places are 0.7 + 0.2 = 0.9, then 0.3 + 0.2 = 0.5, then
        // 0.2.
        QTest::newRow("content equal to the question outranks the title")
            << Seeds{mine("kiwi report", {"kiwi season\n"}), mine("Kiwi Season", {"other\n"}), mine("kiwi")}
            << QStringLiteral("kiwi") << QStringLiteral("Kiwi season")
            << QStringList{"kiwi report", "Kiwi Season", "kiwi"} << 3 << false;
        // The measure drops Hangul letters. The question and the title "회의 메모" both come down to
        // nothing and so are equal, while "회의 plan" still has "plan" left and differs.
        QTest::newRow("Hangul-only titles match a Hangul question")
            << Seeds{mine("회의 plan", {"x1\n"}), mine("회의 메모", {"x2\n"})} << QStringLiteral("회의")
            << QStringLiteral("회의 일정") << QStringList{"회의 메모", "회의 plan"} << 2 << false;
        // Read as a wildcard, the percent sign would let the keyword match "xyz abc" and "x" as
        // well.
        QTest::newRow("percent is literal")
            << Seeds{mine("x% y"), mine("xyz abc"), mine("x")} << QStringLiteral("x%") << QString()
            << QStringList{"x% y"} << 0 << false;
        QTest::newRow("underscore is literal") << Seeds{mine("a_b c"), mine("axb c")} << QStringLiteral("a_b")
                                               << QString() << QStringList{"a_b c"} << 0 << false;
        // Commas, dots and stars have a meaning in the request's filter syntax. Unquoted, this
        // keyword would end after "q" and go on as a second condition that matches any title,
        // bringing in the other two notes.
        QTest::newRow("separators in the keyword stay inside the value")
            << Seeds{mine("q,title.ilike.* z"), mine("hello world"), mine("a) b")}
            << QStringLiteral("q,title.ilike.*") << QString() << QStringList{"q,title.ilike.* z"} << 0
            << false;
        // The brackets and commas must stay part of the searched text. No title holds that text,
        // so the fallback runs, and the blank question keeps whatever it reads: a private note of
        // the other user would show up in the result at once.
        QTest::newRow("a keyword cannot widen the access filter")
            << Seeds{mine("mine x"), Seed{"theirs x", {"\n"}, Owner::OtherPrivate}}
            << QStringLiteral("x),creator_id.neq.(0") << QString() << QStringList{"mine x"} << 0 << true;
    }

    void findsAndRanks()
    {
        QFETCH(Seeds, seeds);
        QFETCH(QString, keyword);
        QFETCH(QString, question);
        QFETCH(QStringList, expected);
        QFETCH(int, ranked);
        QFETCH(bool, loadsEverything);
        NotesUser me(QStringLiteral("me"));
        NotesUser other(QStringLiteral("other"));
        for (qsizetype i = 0; i < seeds.size(); ++i)
            store(seeds.at(i), me.id(), other.id(), int(i));

        // Capturing starts after the seeding, so the lines checked below come from the search.
        hl::test::ConsoleCapture console;
        const QList<NoteModel> found =
            hl::test::waitFor(me.repository().searchNotes(keyword, question, me.id()));
        QStringList got = titles(found);
        // Sorts the places after the ranked ones, where equal scores leave the order open. The
        // size check keeps the start of the range within the list when fewer titles came back than
        // are ranked.
        if (got.size() > ranked)
            std::sort(got.begin() + ranked, got.end());
        const QStringList lines = console.lines();
        QVERIFY2(got == expected, qPrintable(got.join(u'|') + u" <- " + lines.join(u'\n')));
        QVERIFY2(!lines.contains(QStringLiteral("Error in note search: "), Qt::CaseSensitive),
                 qPrintable(lines.join(u'\n')));
        // The check above compares whole lines; an error line goes on with a message after this
        // prefix, and that is what the loop catches.
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QStringLiteral("Error in note search")), qPrintable(line));
        // The log line is the visible trace of the fallback and is compared character for
        // character. If its wording changes, the rows expecting true fail while those expecting
        // false go on passing, so the text here must follow the log.
        QCOMPARE(lines.contains(QStringLiteral("////// Search Note response (second query - all notes)////")),
                 loadsEverything);
    }

    // The database's two roads against what they replace, on one table of awkward notes: printed
    // embeds, numbers, a document that is a bare text or a map, Unicode case and blanks, wildcard
    // characters, another user's shared and private notes. The keep-filter must keep what the
    // ranking's own filter keeps; the title and first-text matches must be the rows the two notes
    // requests gave, in their order.
    void backendKeepsWhatTheRankingKeeps_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("question");
        // A fixed count beside the comparison with the ranking: if both sides changed in the same
        // way they would still agree with each other, but not with this number.
        QTest::addColumn<int>("kept");
        // The titles of the first candidates, in order.
        QTest::addColumn<QStringList>("matched");

        QTest::newRow("word in a shared title, private one left out")
            << QStringLiteral("zeppelin") << QStringLiteral("where is the hangar") << 1
            << QStringList{"ZEPPELIN trip"};
        // Thirteen notes of the user's own and one shared by the other user make 14; the other
        // user's private note is not among them.
        QTest::newRow("blank question keeps every readable note")
            << QStringLiteral("nothing") << QString() << 14 << QStringList();
        QTest::newRow("keyword in title and text")
            << QStringLiteral("budget") << QStringLiteral("???") << 2 << QStringList{"Budget plan"};
        // The keyword occurs nowhere. One of the question's three words, "회의", is found in a
        // title, and 1 / 3 is above the needed share.
        QTest::newRow("Hangul words of the question")
            << QStringLiteral("없는말") << QStringLiteral("회의 일정은 언제") << 1 << QStringList();
        QTest::newRow("Hangul word in a title")
            << QStringLiteral("회의") << QStringLiteral("???") << 1 << QStringList{"회의 메모"};
        QTest::newRow("printed embed")
            << QStringLiteral("image") << QStringLiteral("???") << 1 << QStringList();
        // The printed inserts are joined with nothing between them, so 1.5 followed by true reads
        // "1.5true". The patterns see the first insert only, "1.5", and find nothing.
        QTest::newRow("printed numbers and literals")
            << QStringLiteral("1.5true") << QStringLiteral("???") << 1 << QStringList();
        QTest::newRow("printed list")
            << QStringLiteral("[1, two]") << QStringLiteral("???") << 1 << QStringList();
        QTest::newRow("document that is a bare text")
            << QStringLiteral("plain string") << QStringLiteral("???") << 1 << QStringList();
        QTest::newRow("document that is a map")
            << QStringLiteral("{insert: odd}") << QStringLiteral("???") << 1 << QStringList();
        QTest::newRow("Unicode lower case")
            << QStringLiteral("ÉCOLE") << QStringLiteral("ΣΊΣΥΦΟΣ") << 1 << QStringList{"Ünïcode École"};
        QTest::newRow("wildcards are literal")
            << QStringLiteral("x%") << QStringLiteral("done_now") << 1 << QStringList{"x% y_z"};
        // The keep-filter looks for the star itself, which no note holds, hence 0. In the like
        // patterns it matches the percent sign of "x% y_z", hence one candidate.
        QTest::newRow("a star stands for one character")
            << QStringLiteral("x*") << QStringLiteral("???") << 0 << QStringList{"x% y_z"};
        // The keyword keeps the shared note, whose words are parted by U+3000 and U+00A0. Of the
        // question's two words one is enough, and "plan" occurs in five more notes: "Budget plan",
        // "Spaced  words", "Trip", "plan" and "Planet". That makes 6.
        QTest::newRow("blanks ignored, Unicode blanks too")
            << QStringLiteral("hangar visit notes") << QStringLiteral("budget plan") << 6
            << QStringList{"ZEPPELIN trip"};
        // 3 / 10 is exactly the share that keeps a note; 2 / 10 is not.
        QTest::newRow("three words of ten")
            << QStringLiteral("nothing") << QStringLiteral("quarterly budget plan w4 w5 w6 w7 w8 w9 w10") << 1
            << QStringList();
        QTest::newRow("two words of ten")
            << QStringLiteral("nothing") << QStringLiteral("quarterly budget w3 w4 w5 w6 w7 w8 w9 w10") << 0
            << QStringList();
        QTest::newRow("leading blank: the empty word counts")
            << QStringLiteral("nothing") << QStringLiteral(" zzz") << 14 << QStringList();
        QTest::newRow("particles only")
            << QStringLiteral("nothing") << QStringLiteral("의 이 가") << 0 << QStringList();
        // Five notes hold "plan" somewhere, but three have it as a word by the patterns. "Planet"
        // has it inside a longer word and "Spaced  words" has it after a tab, and with three
        // matches neither is asked for.
        QTest::newRow("three word matches: nothing looser is asked for")
            << QStringLiteral("plan") << QStringLiteral("???") << 5
            << QStringList{"Budget plan", "Trip", "plan"};
        QTest::newRow("word matches first, a longer word after them")
            << QStringLiteral("planet") << QStringLiteral("???") << 2 << QStringList{"Planet", "Trip"};
        QTest::newRow("a note found both ways is listed once")
            << QStringLiteral("trip") << QStringLiteral("???") << 2 << QStringList{"Trip", "ZEPPELIN trip"};
        // "kiwi" stands in the second operation of "Trip": the keep-filter reads the whole
        // document and finds it, the patterns do not.
        QTest::newRow("text after the first operation is not matched")
            << QStringLiteral("kiwi") << QStringLiteral("???") << 1 << QStringList();
        // An empty keyword is contained in every text, so all 14 notes are kept. Two match as
        // words, "Embeds" with its text "see " and "Spaced  words" with its double blank; two is
        // fewer than three, so the loose patterns add the other twelve.
        QTest::newRow("empty keyword: blank-edged texts, then every note")
            << QString() << QStringLiteral("???") << 14
            << QStringList{"Embeds", "Spaced  words", "Budget plan",   "회의 메모",    "Numbers",
                           "Plain",  "Map",           "Ünïcode École", "x% y_z",       "Empty",
                           "Trip",   "plan",          "Planet",        "ZEPPELIN trip"};
    }

    void backendKeepsWhatTheRankingKeeps()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, question);
        QFETCH(int, kept);
        QFETCH(QStringList, matched);
        NotesUser me(QStringLiteral("me"));
        NotesUser other(QStringLiteral("other"));
        // Documents are given as raw JSON, since a seed can describe nothing but text inserts. The
        // list holds the shapes a document can take in the column, including a bare text, a map,
        // an empty list and operations without an insert.
        const QList<std::pair<QString, QString>> mineToStore{
            {QStringLiteral("Budget plan"), QStringLiteral(R"([{"insert":"Quarterly budget\n"}])")},
            {QStringLiteral("회의 메모"), QStringLiteral(R"([{"insert":"다음 주 예산 회의\n"}])")},
            {QStringLiteral("Embeds"),
             QStringLiteral(R"([{"insert":"see "},{"insert":{"image":"https://example.com/a.png"}},)"
                            R"({"insert":"\n","attributes":{"header":1}}])")},
            {QStringLiteral("Numbers"),
             QStringLiteral(R"([{"insert":1.5},{"insert":true},{"insert":null},{"insert":[1,"two"]},)"
                            R"({"attributes":{"bold":true}},"stray",{"insert":"\n"}])")},
            {QStringLiteral("Plain"), QStringLiteral(R"("a plain string document")")},
            {QStringLiteral("Map"), QStringLiteral(R"({"insert":"odd"})")},
            {QStringLiteral("Ünïcode École"), QStringLiteral(R"([{"insert":"Straße Σίσυφος\n"}])")},
            {QStringLiteral("x% y_z"), QStringLiteral(R"([{"insert":"100% done_now\n"}])")},
            {QStringLiteral("Spaced  words"), QStringLiteral(R"([{"insert":"bud get\tplan\n"}])")},
            {QStringLiteral("Empty"), QStringLiteral("[]")},
            {QStringLiteral("Trip"),
             QStringLiteral(R"([{"insert":"Planetary plan for the trip\n"},{"insert":"kiwi later\n"}])")},
            {QStringLiteral("plan"), QStringLiteral("[]")},
            {QStringLiteral("Planet"), QStringLiteral(R"([{"insert":"PLANETS\n"}])")},
        };
        auto &backend = LocalBackend::instance();
        for (const auto &[title, content] : mineToStore)
            backend.sql(
                QStringLiteral(
                    "insert into public.notes (title, content, creator_id) values ($1, $2::jsonb, $3)"),
                {title, content, me.id()});
        // The same words in a shared and in a private note of the other user: the first must be
        // found, the second must not. The wide and the non-breaking blank go into the document as
        // characters, not as escapes.
        backend.sql(
            QStringLiteral("insert into public.notes (title, content, creator_id, is_shared) values "
                           "('ZEPPELIN trip', $1::jsonb, $2, true), ('secret zeppelin', '[]', $2, false)"),
            {QStringLiteral("[{\"insert\":\"Hangar\u3000visit\u00a0notes\\n\"}]"), other.id()});

        // The reference: every readable note read back in the order of the notes' ids, filtered by
        // the ranking.
        const QJsonArray everything = hl::test::waitFor(me.client()
                                                            .from(QStringLiteral("notes"))
                                                            .select(hl::notesWithLikesColumns())
                                                            .order(QStringLiteral("id"))
                                                            .execute());
        const hl::TextSimilarity similarity;
        const hl::NoteSearchRanking ranking(keyword, question, similarity);
        QJsonArray expected;
        for (const QJsonValue &row : everything) {
            if (ranking.keeps(row.toObject()))
                expected.append(row);
        }

        const QJsonArray got =
            hl::test::waitFor(me.repository().notesKeptBySearch(keyword, question, me.id()));
        // Whole rows are compared, in order. The database function must therefore return the same
        // columns as the notes request, with the same values, sorted by id.
        QCOMPARE(got, expected);
        QCOMPARE(got.size(), kept);

        const QJsonArray requested = candidatesByRequests(me, keyword);
        const QJsonArray candidates =
            hl::test::waitFor(me.repository().notesMatchingSearch(keyword, me.id()));
        // This compares the order too: word matches by id first, then the loose ones by id. The
        // titles can be sorted for the last check because the order has been settled here.
        QCOMPARE(candidates, requested);
        // Which notes; their order is the requests' above.
        QStringList candidateTitles;
        for (const QJsonValue &row : candidates)
            candidateTitles.append(row[QStringLiteral("title")].toString());
        candidateTitles.sort();
        matched.sort();
        QCOMPARE(candidateTitles, matched);
    }

    // The question test on stored rows, read from the document as it is stored: the keyword is found
    // nowhere, so only the question decides. Words overlap, repeat, start alike, or come in other
    // scripts; some lower through the case tables.
    void keepsByTheQuestion_data()
    {
        QTest::addColumn<QString>("title");
        // The stored document, as JSON.
        QTest::addColumn<QString>("content");
        // A note is kept when at least 3 in 10 of the question's words are found in its title or
        // content, or when the whole question is found. That asks for one word of three, but two
        // of four or five.
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("kept");

        const QString empty = QStringLiteral("[]");
        // Two of four words are needed.
        QTest::newRow("overlapping words both count")
            << QStringLiteral("planet") << empty << QStringLiteral("plan anet x1 x2") << true;
        QTest::newRow("one of four words is too few")
            << QStringLiteral("planet") << empty << QStringLiteral("plan x1 x2 x3") << false;
        QTest::newRow("words sharing their start")
            << QStringLiteral("notes") << QStringLiteral(R"([{"insert":"a planet\n"}])")
            << QStringLiteral("planets planet plan x1") << true;
        // Two of five are needed: a word listed twice counts twice, found or not.
        QTest::newRow("a repeated word found counts twice")
            << QStringLiteral("kiwi") << empty << QStringLiteral("kiwi kiwi x1 x2 x3") << true;
        // Found 1 of 5, 0.2. With repeats removed it would be 1 of 3, enough to keep the note, so
        // this row and the one above it fix the counting from both sides.
        QTest::newRow("repeated words missing count against")
            << QStringLiteral("kiwi") << empty << QStringLiteral("x1 x1 kiwi x2 x2") << false;
        // Title and content are searched apart; "ki" and "wi" must not join into "kiwi" at the
        // seam.
        QTest::newRow("a word is not found across title and content")
            << QStringLiteral("ki") << QStringLiteral(R"([{"insert":"wi\n"}])") << QStringLiteral("kiwi")
            << false;
        // "kiwi" is found in the content and "notes" in the title: the two places count together,
        // 2 of 5. Either one alone would be 1 of 5 and too few.
        QTest::newRow("a word found in a later insert")
            << QStringLiteral("notes") << QStringLiteral(R"([{"insert":"first\n"},{"insert":"KIWI tea\n"}])")
            << QStringLiteral("kiwi cake x1 x2 notes") << true;
        QTest::newRow("a word across two inserts")
            << QStringLiteral("notes") << QStringLiteral(R"([{"insert":"KI"},{"insert":"WI\n"}])")
            << QStringLiteral("kiwi") << true;
        QTest::newRow("Kelvin sign lowers to k")
            << QStringLiteral("tea") << QStringLiteral(R"([{"insert":"first\n"},{"insert":"\u212AIWI\n"}])")
            << QStringLiteral("kiwi cake") << true;
        // This letter lowers to an i followed by a combining dot. The dot stands between "i" and
        // "stanbul", so "istanbul" is not found, while "stanbul" in the next row is.
        QTest::newRow("dotted capital I keeps its dot when lowered")
            << QStringLiteral("İstanbul trip") << empty << QStringLiteral("istanbul") << false;
        QTest::newRow("dotted capital I, the rest of the word found")
            << QStringLiteral("İstanbul trip") << empty << QStringLiteral("stanbul") << true;
        QTest::newRow("Hangul word in the content")
            << QStringLiteral("메모") << QStringLiteral(R"([{"insert":"다음 주 회의\n"}])")
            << QStringLiteral("회의 일정은 언제") << true;
        QTest::newRow("Hangul words missing")
            << QStringLiteral("메모") << QStringLiteral(R"([{"insert":"다음 주 회의\n"}])")
            << QStringLiteral("일정은 언제 예산") << false;
        // Three of the six words are particles. Without them one of three is found and the note is
        // kept; counted in, they would make it one of six and drop it.
        QTest::newRow("Hangul particles left out of the count")
            << QStringLiteral("예산") << empty << QStringLiteral("회의 및 예산 x1 의 를") << true;
        QTest::newRow("mixed scripts in one word")
            << QStringLiteral("2026년 Q1계획") << empty << QStringLiteral("q1계획 budget x1") << true;
        QTest::newRow("Greek in one insert, ASCII in the next")
            << QStringLiteral("notes") << QStringLiteral(R"([{"insert":"ΣΊΣΥΦΟΣ "},{"insert":"PLAN\n"}])")
            << QStringLiteral("ΣΊΣΥΦΟΣ plan x1 x2") << true;
        // The embed prints as "{noteLink: Plan}". The question splits at its blanks into
        // "{notelink:", "plan}", "x1" and "x2", and the first two are found in the lowered text: 2
        // of 4.
        QTest::newRow("printed embed")
            << QStringLiteral("notes")
            << QStringLiteral(R"([{"insert":"see "},{"insert":{"noteLink":"Plan"}}])")
            << QStringLiteral("{notelink: plan} x1 x2") << true;
        QTest::newRow("document that is a bare text")
            << QStringLiteral("notes") << QStringLiteral(R"("Plain KIWI text")") << QStringLiteral("kiwi")
            << true;
        // Neither "whereis" nor "thekiwi" occurs in the text as written. The note is kept because
        // the whole question, with blanks removed on both sides, is found as one piece.
        QTest::newRow("the whole question with blanks and case ignored")
            << QStringLiteral("notes") << QStringLiteral(R"([{"insert":"Where is\tthe KIWI\n"}])")
            << QStringLiteral("WhereIs theKiwi") << true;
    }

    void keepsByTheQuestion()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, question);
        QFETCH(bool, kept);
        QJsonParseError error;
        // The content is wrapped into an object because a JSON document in Qt has to be an object
        // or an array, and one row stores a bare text. The parse error is checked next, so a
        // typing mistake in the data does not pass as an empty row.
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArrayLiteral("{\"content\":") + content.toUtf8() + '}', &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        QJsonObject row = document.object();
        row.insert(QStringLiteral("title"), title);
        const hl::TextSimilarity similarity;
        // The keyword must not occur in any title or content of the table, or the keyword would
        // keep the note and the question would go untested.
        const hl::NoteSearchRanking ranking(QStringLiteral("nowhere"), question, similarity);
        QCOMPARE(ranking.keeps(row), kept);
    }

    // The ranking's scores against the measure itself, read as the rule states it: 0.3 × t + 0.7 × c +
    // 0.2, t and c the similarity of the title and of the content to the question, each with its white
    // space removed, 0 when either side is blank.
    void scoresAsTheMeasureReads_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("question");

        QTest::newRow("title equal but for case, blanks and punctuation")
            << QStringLiteral("Budget  Review!") << QStringLiteral("other\n")
            << QStringLiteral("budget review?");
        QTest::newRow("content equal, title not")
            << QStringLiteral("Kiwi report") << QStringLiteral("Kiwi\tSeason\n")
            << QStringLiteral("kiwi season");
        // All three texts come down to "plana". With both similarities at 1 the score is 0.3 + 0.7
        // + 0.2 = 1.2, so a score is not limited to 1.
        QTest::newRow("both equal") << QStringLiteral("Plan A") << QStringLiteral(" plan-a ")
                                    << QStringLiteral("PLAN a");
        QTest::newRow("neither equal")
            << QStringLiteral("Plan B") << QStringLiteral("plan c\n") << QStringLiteral("plan a");
        QTest::newRow("Hangul only on both sides reads as the same empty word")
            << QStringLiteral("회의 메모") << QStringLiteral("다음 주 예산 회의\n")
            << QStringLiteral("회의 일정은 언제");
        QTest::newRow("Hangul question, title with ASCII")
            << QStringLiteral("회의 plan") << QStringLiteral("메모\n") << QStringLiteral("회의 일정");
        // The title leaves "2026q1", the same as the question. The content leaves the same pieces
        // the other way round, "q12026", and is not equal.
        QTest::newRow("Hangul and ASCII mixed, equal in ASCII")
            << QStringLiteral("2026년 Q1 계획") << QStringLiteral("Q1 계획: 2026\n")
            << QStringLiteral("2026 q1");
        // White space alone is nothing to compare, so both similarities are 0 and the score is the
        // constant 0.2. This differs from a Hangul-only text, which is not blank and does reach
        // the measure.
        QTest::newRow("blank title and content score nothing")
            << QStringLiteral(" \u3000") << QStringLiteral("\n") << QStringLiteral("anything");
        QTest::newRow("blank question scores nothing")
            << QStringLiteral("Plan") << QStringLiteral("plan\n") << QStringLiteral("\u00a0 ");
        QTest::newRow("Kelvin sign and dotted capital I lower to ASCII")
            << QStringLiteral("\u212Aİwi") << QStringLiteral("KIWI\n") << QStringLiteral("kiwi");
        QTest::newRow("Hangul before a Kelvin sign and dotted capital I")
            << QStringLiteral("회의 \u212Aiwi") << QStringLiteral("메모 KİWI\n") << QStringLiteral("kiwi");
        // The title loses its first letter and leaves "iwi", not equal to the question. The
        // content loses the whole fullwidth word and the Hangul one and leaves "kiwi", which is
        // equal.
        QTest::newRow("fullwidth capitals lower but drop out")
            << QStringLiteral("\uFF2Biwi") << QStringLiteral("회의 ＫＩＷＩ kiwi\n")
            << QStringLiteral("KIWI");
        // The underscore stays and the hyphen goes: the title leaves "snake_case42", equal to the
        // question, the content "snakecase42", not equal.
        QTest::newRow("underscore and digits are word characters")
            << QStringLiteral("snake_case 42") << QStringLiteral("snake-case42\n")
            << QStringLiteral("snake_case42");
        QTest::newRow("a longer title holding the question is not equal")
            << QStringLiteral("budget review notes") << QStringLiteral("budget review\n")
            << QStringLiteral("budget review");
        QTest::newRow("Greek and German letters drop out")
            << QStringLiteral("Straße Σίσυφος") << QStringLiteral("Strae\n") << QStringLiteral("STRAE");
    }

    void scoresAsTheMeasureReads()
    {
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, question);
        const hl::TextSimilarity similarity;
        using hl::pattern_text::withoutWhiteSpace;
        const QString questionCompact = withoutWhiteSpace(question);
        const auto measured = [&](const QString &text) {
            const QString compact = withoutWhiteSpace(text);
            // The blank test comes before the measure, on the text with its white space removed. A
            // text of letters that the measure drops is not empty here and is still measured.
            return compact.isEmpty() || questionCompact.isEmpty()
                       ? 0.0
                       : similarity.check(compact, questionCompact).similarity;
        };
        // The terms are added in the order of the rule. Another order could round the last digit
        // differently, and the comparison below is exact.
        const double expected = 0.3 * measured(title) + 0.7 * measured(content) + 0.2;

        // The keyword appears in some of the rows but not in the expected value: it decides which
        // notes are kept and must not change their score.
        const hl::NoteSearchRanking ranking(QStringLiteral("kiwi"), question, similarity);
        const double got = ranking.score(title, content);
        // Exactly, not within a tolerance: ties and the order of equal scores depend on it.
        QVERIFY2(got == expected,
                 qPrintable(QString::number(got, 'g', 17) + u" != " + QString::number(expected, 'g', 17)));
    }

    void keepsTheTenBest()
    {
        NotesUser me(QStringLiteral("me"));
        // Twelve notes and "Plan Z" make 13 matches, so three have to fall away. "Plan Z" has the
        // title equal to the question and must be among the ten, in first place.
        for (int i = 0; i < 12; ++i)
            store(mine(QStringLiteral("plan %1").arg(i)), me.id(), {}, i);
        store(mine(QStringLiteral("Plan Z")), me.id(), {}, 20);
        const QList<NoteModel> found = hl::test::waitFor(
            me.repository().searchNotes(QStringLiteral("plan"), QStringLiteral("plan z"), me.id()));
        QCOMPARE(found.size(), 10);
        QCOMPARE(found.first().title, QStringLiteral("Plan Z"));
    }

    // Notes of equal score keep the order the rows came in, whichever it is, below a better one
    // that came last.
    void equalScoresKeepTheRowsOrder()
    {
        NotesUser me(QStringLiteral("me"));
        for (int i = 0; i < 13; ++i)
            store(mine(QStringLiteral("plan %1").arg(i)), me.id(), {}, i);
        store(mine(QStringLiteral("Plan Z")), me.id(), {}, 20);
        // No order is asked for. The rows may come in whatever order they do, because the expected
        // titles are worked out from the same array.
        const QJsonArray rows = hl::test::waitFor(
            me.client().from(QStringLiteral("notes")).select(hl::notesWithLikesColumns()).execute());
        QJsonArray reversed;
        for (const QJsonValue &row : rows)
            reversed.prepend(row);
        const hl::TextSimilarity similarity;
        const hl::NoteSearchRanking ranking(QStringLiteral("plan"), QStringLiteral("plan z"), similarity);
        // Ranking the rows forwards and backwards shows that ties follow the input. A sort that is
        // not stable, or a hidden second sort key, could pass one direction but not both.
        for (const QJsonArray &order : {rows, reversed}) {
            QStringList expected{QStringLiteral("Plan Z")};
            for (const QJsonValue &row : order) {
                const QString title = row[QStringLiteral("title")].toString();
                // "Plan Z" already holds the first place; the next nine titles in row order fill
                // the list up to ten.
                if (title != u"Plan Z" && expected.size() < 10)
                    expected.append(title);
            }
            const hl::NoteSearchRanking::Result result = ranking.rank(order);
            QCOMPARE(titles(result.notes), expected);
            // The count covers the notes that passed the filter, here 13 and "Plan Z", not the ten
            // that are returned.
            QCOMPARE(result.keptCount, 14);
        }
    }

    // Only the best ten kept rows become notes, yet any kept row that is no note fails the whole
    // search, wherever it ranks; a row that is not kept is never read as a note.
    void failsOnAnyRowThatIsNoNote_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("fails");
        // Adds each case twice, once for the best note and once for a note outside the ten. The
        // ending of the row name tells the test which one to change, so the two words for the
        // place must stay in step with it.
        const auto kind = [](const char *name, const char *column, const QJsonValue &value, bool fails) {
            for (const char *place : {"best", "beyond the ten"})
                QTest::addRow("%s, %s", name, place) << QString::fromLatin1(column) << value << fails;
        };
        // An undefined value means that the column is removed from the row, not set to null.
        kind("title missing", "title", QJsonValue::Undefined, true);
        kind("title as a number", "title", 7, true);
        kind("content as a text", "content", QStringLiteral("kiwi pie"), true);
        kind("creator missing", "creator_id", QJsonValue::Undefined, true);
        kind("id as a list", "id", QJsonArray(), true);
        kind("folder as a number", "folder_id", 3, true);
        kind("shared as a text", "is_shared", QStringLiteral("true"), true);
        kind("fork as a number", "can_fork", 0, true);
        // Well formed, but February has no 30th day: the date has to be checked, not just its
        // pattern.
        kind("date unreadable", "created_at", QStringLiteral("2026-02-30T10:00:00Z"), true);
        kind("date as a number", "created_at", 1765670400, true);
        kind("like count fractional", "note_likes", QJsonArray{QJsonObject{{"count", 1.5}}}, true);
        // The embedded count stands in for the column, and one that is no number counts none.
        kind("likes column as a text", "likes_count", QStringLiteral("many"), false);
        kind("like count as a text", "note_likes", QJsonArray{QJsonObject{{"count", "2"}}}, false);
    }

    void failsOnAnyRowThatIsNoNote()
    {
        QFETCH(QString, column);
        QFETCH(QJsonValue, value);
        QFETCH(bool, fails);
        NotesUser me(QStringLiteral("me"));
        for (int i = 0; i < 12; ++i)
            store(mine(QStringLiteral("plan %1").arg(i)), me.id(), {}, i);
        store(mine(QStringLiteral("Plan Z")), me.id(), {}, 20);
        store(mine(QStringLiteral("kiwi")), me.id(), {}, 30);
        QJsonArray rows = hl::test::waitFor(
            me.client().from(QStringLiteral("notes")).select(hl::notesWithLikesColumns()).execute());
        const hl::TextSimilarity similarity;
        const hl::NoteSearchRanking ranking(QStringLiteral("plan"), QStringLiteral("plan z"), similarity);
        // The result with the rows intact. It serves as the expected order for the harmless
        // changes, and it tells which notes are outside the ten.
        const QStringList best = titles(ranking.rank(rows).notes);
        QCOMPARE(best.first(), QStringLiteral("Plan Z"));

        QString target = QStringLiteral("Plan Z");
        if (!QString::fromLatin1(QTest::currentDataTag()).endsWith(u"best")) {
            // Of the 13 kept notes "Plan Z" and nine others are in the ten, so three of "plan 0"
            // to "plan 11" are not, and the loop ends at the first of these.
            for (int i = 0; best.contains(target); ++i)
                target = QStringLiteral("plan %1").arg(i);
        }
        // Returns a copy of the rows in which the note with this title has the tested column
        // replaced or removed. The rows themselves stay intact and in order, so the function can
        // be used twice and ties fall the same way.
        const auto misfit = [&](const QString &title) {
            QJsonArray changed;
            for (const QJsonValue &row : rows) {
                QJsonObject note = row.toObject();
                if (note.value(QStringLiteral("title")).toString() == title) {
                    if (value.isUndefined())
                        note.remove(column);
                    else
                        note.insert(column, value);
                }
                changed.append(note);
            }
            return changed;
        };
        // Stays empty when the ranking throws. An exception of another type is not caught and
        // fails the test, since the search is expected to report bad rows as an AppException.
        std::optional<hl::NoteSearchRanking::Result> result;
        try {
            result = ranking.rank(misfit(target));
        } catch (const hl::AppException &) {
        }
        QCOMPARE(!result, fails);
        if (!fails)
            QCOMPARE(titles(result->notes), best);
        // The same row outside what the search keeps is never read as a note.
        if (column != u"title")
            QCOMPARE(titles(ranking.rank(misfit(QStringLiteral("kiwi"))).notes), best);
    }

    // The server answers one call of a function with at most 1,000 rows, as it does a table read:
    // both searches read a longer answer page by page, every row once, in the function's order.
    void searchesReadPastOneAnswer()
    {
        NotesUser me(QStringLiteral("me"));
        // More than one full answer and less than two: 1,000 rows and then 234. Reading must go on
        // after the full page and stop after the short one.
        constexpr int stored = 1234;
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.notes (title, content, creator_id) "
                           "select 'budget ' || i, '[{\"insert\":\"plan\\n\"}]'::jsonb, $1 "
                           "from generate_series(1, $2::int) as i order by i"),
            {me.id(), stored});
        // In the order of the notes' ids, which a note's saving does not change.
        const QStringList expected =
            LocalBackend::instance()
                .sqlValue(QStringLiteral("select string_agg(title, E'\\n' order by id) from public.notes"))
                .split(u'\n');
        QCOMPARE(expected.size(), stored);

        const auto titlesOf = [](const QJsonArray &rows) {
            QStringList out;
            for (const QJsonValue &row : rows)
                out.append(row[QStringLiteral("title")].toString());
            return out;
        };
        QCOMPARE(titlesOf(hl::test::waitFor(
                     me.repository().notesMatchingSearch(QStringLiteral("budget"), me.id()))),
                 expected);
        QCOMPARE(titlesOf(hl::test::waitFor(me.repository().notesKeptBySearch(
                     QStringLiteral("budget"), QStringLiteral("???"), me.id()))),
                 expected);
    }

    // Notes saved between two page reads of a search stay where they were: every match comes once.
    // A search logs what it found by id: the found notes' titles and texts, private ones among them,
    // never reach the log.
    void aSearchLogsIdsNeverTheText()
    {
        NotesUser me(QStringLiteral("me"));
        // The title and the text hold words beyond the keyword. The log may well show the keyword
        // itself, so the checks below look for "zebra-quartz" and "apple diary", which can come
        // from the note alone.
        store(Seed{QStringLiteral("apple diary"), {QStringLiteral("apple pie and the quiet zebra-quartz\n")}},
              me.id(), me.id(), 0);
        hl::test::ConsoleCapture console;
        const QList<NoteModel> found =
            hl::test::waitFor(me.repository().searchNotes(QStringLiteral("apple"), QString(), me.id()));
        QCOMPARE(found.size(), 1);
        const QString log = console.lines().join(u'\n');
        QVERIFY2(log.contains(found.first().id.value_or(QString())), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("zebra-quartz")), qPrintable(log));
        QVERIFY2(!log.contains(QStringLiteral("apple diary")), qPrintable(log));
    }

    void pagesHoldStillWhileNotesAreSaved_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("arguments"); // besides user_id_param
        QTest::newRow("matching") << "notes_matching_search"
                                  << QJsonObject{{"word_patterns", QJsonArray{"budget%"}},
                                                 {"loose_patterns", QJsonArray{"%budget%"}}};
        QTest::newRow("kept") << "notes_kept_by_search"
                              << QJsonObject{{"keyword_compact", "budget"},
                                             {"question_compact", "???"},
                                             {"question_words", QJsonArray{}}};
    }

    // Calls the database functions over HTTP, page by page, instead of through the repository.
    // That is what lets the test save notes between the first page and the second.
    void pagesHoldStillWhileNotesAreSaved()
    {
        QFETCH(QString, function);
        QFETCH(QJsonObject, arguments);
        LocalBackend &backend = LocalBackend::instance();
        NotesUser me(QStringLiteral("me"));
        constexpr int stored = 1500;
        constexpr int pageRows = 1000;
        backend.sql(QStringLiteral("insert into public.notes (title, content, creator_id) "
                                   "select 'budget ' || i, '[{\"insert\":\"plan\\n\"}]'::jsonb, $1 "
                                   "from generate_series(1, $2::int) as i order by i"),
                    {me.id(), stored});
        // Added here and not in the data table, because the user and its id exist only once the
        // test is running.
        arguments.insert(QStringLiteral("user_id_param"), me.id());
        const QByteArray body = QJsonDocument(arguments).toJson(QJsonDocument::Compact);
        const QString token = backend.mintToken(me.id());
        const auto page = [&](int offset) {
            const hl::test::HttpReply reply =
                backend.request("POST",
                                u"/rest/v1/rpc/" + function + u"?limit=" + QString::number(pageRows) +
                                    u"&offset=" + QString::number(offset),
                                body, token);
            // The status is printed as a help; a refused request gives an empty array, and the
            // size checks then fail.
            if (reply.status != 200)
                qWarning() << reply.status << reply.body;
            return QJsonDocument::fromJson(reply.body).array();
        };

        QJsonArray rows = page(0);
        QCOMPARE(rows.size(), pageRows);
        // Five notes of the first page are saved before the second page is read.
        for (int i = 0; i < 5; ++i) {
            // An update in PostgreSQL writes a new version of the row, which can change the place
            // where a plain scan meets it. If the pages followed that order, rows would shift
            // across the page border, and some would come twice while others are missed.
            backend.sql(
                QStringLiteral("update public.notes set content = '[{\"insert\":\"plan, saved\\n\"}]' "
                               "where id = $1"),
                {rows[i * 100][QStringLiteral("id")].toString()});
        }
        for (const QJsonValue &row : page(pageRows))
            rows.append(row);

        // Both sizes are needed: 1,500 rows in total show that the second page was complete, and
        // 1,500 distinct ids show that no row was repeated in place of another.
        QHash<QString, int> seen;
        for (const QJsonValue &row : std::as_const(rows))
            ++seen[row[QStringLiteral("id")].toString()];
        QCOMPARE(rows.size(), stored);
        QCOMPARE(seen.size(), stored);
    }

    void countsLikesAndPassesFailuresOn()
    {
        NotesUser me(QStringLiteral("me"));
        NotesUser other(QStringLiteral("other"));
        // The one note in the table, so the id can be read below without a condition. It belongs
        // to the other user and is shared, which lets this user find and like it.
        store(Seed{"shared plan", {"\n"}, Owner::OtherShared}, me.id(), other.id(), 0);
        const QString noteId =
            LocalBackend::instance().sqlValue(QStringLiteral("select id from public.notes"));
        // The note starts without a like, so one toggle sets it and the search must report a count
        // of 1.
        hl::test::waitFor(me.repository().toggleNoteLike(noteId, me.id()));
        const QList<NoteModel> found =
            hl::test::waitFor(me.repository().searchNotes(QStringLiteral("plan"), QString(), me.id()));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().likesCount, 1);

        // A backend that refuses the request is a failure, never "nothing found".
        std::optional<hl::test::RefusedPrivilege> refused;
        // Reading the notes table is refused from here until the reset below, just around the
        // failing search. The optional makes that end explicit, before the first check that could
        // leave the function.
        refused.emplace(QStringLiteral("select"), QStringLiteral("public.notes"));
        hl::test::ConsoleCapture console;
        const auto failure =
            hl::test::failureOf(me.repository().searchNotes(QStringLiteral("plan"), QString(), me.id()));
        refused.reset();
        QVERIFY(failure);
        // The code is PostgreSQL's own for insufficient privilege. It must reach the caller
        // unchanged, which shows that the error was passed on and not replaced by a general one.
        QCOMPARE(failure->code(), QStringLiteral("42501"));
        // Filtering looks for the text within the lines, so this counts the reports: the failure
        // is logged once, not again at each level it passes through.
        QVERIFY(console.lines().filter(QStringLiteral("Error in note search: ")).size() == 1);
    }
};

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file, where no header exists for it to be compiled from.
HL_REGISTER_TEST(NoteSearchTest);
#include "tst_note_search.moc"
