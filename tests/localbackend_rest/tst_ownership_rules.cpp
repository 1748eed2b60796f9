// Rules of the product's schema that keep one user's rows out of another's reach, tried through
// /rest/v1 as two signed-in users: comment threads and the folders rows point at.
#include "support/backend/local_backend.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using hl::test::LocalBackend;

namespace {

QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Compact output puts the object on one line, ready to be sent as a request body.
QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class OwnershipRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this before every test function and again before every data row, so no row sees
    // comments, notes or folders left by an earlier one.
    void init();
    void deletingACommentTakesItsWholeThread();
    void replyParentMustExistInTheSameNote_data();
    void replyParentMustExistInTheSameNote();
    void rowsPointOnlyAtTheCallersFolders_data();
    void rowsPointOnlyAtTheCallersFolders();

private:
    QString createUser(const QString &name);
    // The tests here leave `shared` at its default, so in the thread test Bob's reply goes into a
    // note of Alice's that has is_shared set.
    QString note(const QString &owner, bool shared = true);
    // Hands the reply back unjudged, since some tests need a 201 and others a refusal.
    hl::test::HttpReply comment(const QString &author, const QString &id, const QString &noteId,
                                const QString &parentId = {});
    hl::test::HttpReply removeComment(const QString &author, const QString &id);
    QStringList commentIds();
    // Mints a token per call instead of keeping one, so it can't hold a token for a user from
    // before the last reset.
    QString token(const QString &userId) const { return LocalBackend::instance().mintToken(userId); }

    QString m_alice;
    QString m_bob;
};

void OwnershipRulesTest::init()
{
    LocalBackend::instance().reset();
    m_alice = createUser(QStringLiteral("alice"));
    m_bob = createUser(QStringLiteral("bob"));
}

QString OwnershipRulesTest::createUser(const QString &name)
{
    // Two steps: the backend makes the account and gives its id, then plain SQL adds the profile
    // under that same id. The profile doesn't go through /rest/v1, so the rules under test have no
    // say in the setup.
    auto &backend = LocalBackend::instance();
    const QString email = name + QStringLiteral("@example.com");
    const QString id = backend.createUser(email);
    backend.sql(
        QStringLiteral("insert into private.user_profiles (id, email, user_name) values ($1, $2, $3)"),
        {id, email, name});
    return id;
}

QString OwnershipRulesTest::note(const QString &owner, bool shared)
{
    // The id is chosen here and not read from the reply, so it is returned even when the insert is
    // refused. A refusal only prints a warning; the test then notices at its next status check,
    // such as the 201 expected for a comment in that note.
    const QString id = newId();
    const auto reply = LocalBackend::instance().request(
        "POST", QStringLiteral("/rest/v1/notes"),
        json({{"id", id}, {"title", "n"}, {"creator_id", owner}, {"is_shared", shared}}), token(owner));
    if (reply.status != 201)
        qWarning() << "note insert answered" << reply.status << reply.body;
    return id;
}

hl::test::HttpReply OwnershipRulesTest::comment(const QString &author, const QString &id,
                                                const QString &noteId, const QString &parentId)
{
    QJsonObject row{{"id", id}, {"note_id", noteId}, {"creator_id", author}, {"content", "c"}};
    // parent_id is sent in every case: JSON null for a comment that starts a thread, the parent's
    // id for a reply.
    row.insert(QStringLiteral("parent_id"), parentId.isEmpty() ? QJsonValue() : QJsonValue(parentId));
    return LocalBackend::instance().request("POST", QStringLiteral("/rest/v1/note_comments"), json(row),
                                            token(author));
}

hl::test::HttpReply OwnershipRulesTest::removeComment(const QString &author, const QString &id)
{
    // The row is picked by a filter, so the request also answers 204 when it deletes nothing.
    // Callers that need to know what went must look in the table, as the thread test does with
    // commentIds().
    return LocalBackend::instance().request("DELETE", QStringLiteral("/rest/v1/note_comments?id=eq.") + id,
                                            {}, token(author));
}

// Reads the table over sql(), which takes no user token, so the list doesn't depend on what Alice
// or Bob may see through /rest/v1.
QStringList OwnershipRulesTest::commentIds()
{
    QStringList ids;
    for (const QStringList &row : LocalBackend::instance().sql(
             QStringLiteral("select id::text from public.note_comments order by id")))
        ids << row.first();
    return ids;
}

// Alice's post, Bob's reply to it, Alice's reply to that, and one more post of Alice's.
void OwnershipRulesTest::deletingACommentTakesItsWholeThread()
{
    const QString noteId = note(m_alice);
    const QString post = newId();
    const QString reply = newId();
    const QString replyToReply = newId();
    const QString kept = newId();
    // Parents go in before their replies, because a reply to a comment that doesn't exist yet is
    // refused. The thread is three levels deep, post, reply, replyToReply, so deleting only direct
    // children would leave the last one behind.
    QCOMPARE(comment(m_alice, post, noteId).status, 201);
    QCOMPARE(comment(m_bob, reply, noteId, post).status, 201);
    QCOMPARE(comment(m_alice, replyToReply, noteId, reply).status, 201);
    QCOMPARE(comment(m_alice, kept, noteId).status, 201);

    // One request names only the post, yet three rows have to go, among them Bob's reply, which
    // Alice didn't write.
    QCOMPARE(removeComment(m_alice, post).status, 204);
    // Nothing of the thread stays behind, and nothing outside it goes.
    QCOMPARE(commentIds(), QStringList{kept});

    // Bob re-creates the deleted reply's id and deletes it again: it adopts nothing of Alice's.
    if (comment(m_bob, reply, noteId).status == 201)
        QCOMPARE(removeComment(m_bob, reply).status, 204);
    // Holds on both paths: if the old id was refused nothing was added, and if it was accepted Bob
    // has just removed it again.
    QCOMPARE(commentIds(), QStringList{kept});
    // A live comment's id is taken, and only its author deletes it.
    QVERIFY(comment(m_bob, kept, noteId).status >= 400);
    // 204 here doesn't mean that the comment went: Bob's delete matches no row he may remove,
    // which is no error. The proof is the list read next, which still has the comment.
    QCOMPARE(removeComment(m_bob, kept).status, 204);
    QCOMPARE(commentIds(), QStringList{kept});
}

void OwnershipRulesTest::replyParentMustExistInTheSameNote_data()
{
    // The value is a keyword that the test turns into a parent id once the users and notes of that
    // row exist.
    QTest::addColumn<QString>("parent");
    QTest::newRow("a comment of another note") << QStringLiteral("other note");
    QTest::newRow("a comment that does not exist") << QStringLiteral("missing");
    QTest::newRow("a comment deleted before") << QStringLiteral("deleted");
}

void OwnershipRulesTest::replyParentMustExistInTheSameNote()
{
    QFETCH(QString, parent);
    const QString alicesNote = note(m_alice);
    const QString bobsNote = note(m_bob);
    const QString alicesComment = newId();
    QCOMPARE(comment(m_alice, alicesComment, alicesNote).status, 201);

    // A fresh id that no comment has. "missing" matches neither branch below and keeps it as it
    // is.
    QString parentId = newId();
    if (parent == QLatin1String("other note")) {
        // This parent is a live comment, so the only thing wrong with the reply is that its parent
        // sits in another note.
        parentId = alicesComment;
    } else if (parent == QLatin1String("deleted")) {
        // Written and removed in Bob's own note, so that its being gone is all that sets this
        // parent apart from a valid one.
        QCOMPARE(comment(m_bob, parentId, bobsNote).status, 201);
        QCOMPARE(removeComment(m_bob, parentId).status, 204);
    }
    // Bob writes in his own note under his own name, which leaves the parent as the one reason to
    // refuse him.
    const hl::test::HttpReply refused = comment(m_bob, newId(), bobsNote, parentId);
    // Any 4xx will do, as the cases may be refused with different codes; a 5xx fails the test. The
    // body is printed on failure to show what was answered.
    QVERIFY2(refused.status >= 400 && refused.status < 500, refused.body.constData());

    // Whatever Bob wrote, Alice's deleting her own comment touches nothing of his.
    QCOMPARE(removeComment(m_alice, alicesComment).status, 204);
    // Zero is right for all three cases: the reply was refused, and in the "deleted" case Bob had
    // already removed his one comment. sqlValue() gives the count as text.
    QCOMPARE(LocalBackend::instance().sqlValue(
                 QStringLiteral("select count(*) from public.note_comments where creator_id = $1"), {m_bob}),
             QStringLiteral("0"));
}

void OwnershipRulesTest::rowsPointOnlyAtTheCallersFolders_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("folderColumn");
    QTest::addColumn<QJsonObject>("bobsRow");
    // False writes the foreign folder in the insert itself, true moves an existing row there,
    // because a rule on inserts alone would leave updates open.
    QTest::addColumn<bool>("viaUpdate");

    const auto noteRow = [] {
        return QJsonObject{{"title", "mine"}};
    };
    const QJsonObject canvas{{"title", "drawing"}};
    // The one row with an id of its own, a text instead of a UUID. The same id serves both the
    // created and the moved case, since init() resets the backend between them.
    const QJsonObject pdf{{"id", "pdf_1_bob"}, {"file_name", "bob.pdf"}};
    const QJsonObject folder{{"folder_name", "sub"}};
    // Four tables tried in two ways make eight rows, named for instance "note created" and "note
    // moved".
    for (const bool viaUpdate : {false, true}) {
        const char *how = viaUpdate ? "moved" : "created";
        QTest::addRow("note %s", how) << "notes"
                                      << "folder_id" << noteRow() << viaUpdate;
        QTest::addRow("canvas %s", how) << "canvases"
                                        << "folder_id" << canvas << viaUpdate;
        QTest::addRow("pdf %s", how) << "pdf_documents"
                                     << "folder_id" << pdf << viaUpdate;
        // Folders point at their own table, through parent_id and not folder_id.
        QTest::addRow("sub-folder %s", how) << "folders"
                                            << "parent_id" << folder << viaUpdate;
    }
}

void OwnershipRulesTest::rowsPointOnlyAtTheCallersFolders()
{
    QFETCH(QString, table);
    QFETCH(QString, folderColumn);
    QFETCH(QJsonObject, bobsRow);
    QFETCH(bool, viaUpdate);

    auto &backend = LocalBackend::instance();
    const QString alicesFolder = newId();
    const QString bobsFolder = newId();
    QCOMPARE(backend
                 .request("POST", QStringLiteral("/rest/v1/folders"),
                          json({{"id", alicesFolder}, {"creator_id", m_alice}, {"folder_name", "a"}}),
                          token(m_alice))
                 .status,
             201);
    // Only the moved cases use Bob's folder, as the target that must be accepted.
    QCOMPARE(backend
                 .request("POST", QStringLiteral("/rest/v1/folders"),
                          json({{"id", bobsFolder}, {"creator_id", m_bob}, {"folder_name", "b"}}),
                          token(m_bob))
                 .status,
             201);

    // pdf_documents names its owner column differently from the other three tables.
    const QString owner =
        table == QLatin1String("pdf_documents") ? QStringLiteral("user_id") : QStringLiteral("creator_id");
    // toString() falls back to its argument when the row has no id: the PDF keeps "pdf_1_bob", the
    // other rows get a new UUID.
    const QString rowId = bobsRow.value(QStringLiteral("id")).toString(newId());
    bobsRow.insert(QStringLiteral("id"), rowId);
    bobsRow.insert(owner, m_bob);
    const QString path = QStringLiteral("/rest/v1/") + table;

    hl::test::HttpReply attempt;
    if (viaUpdate) {
        // First inserted without any folder, so that the insert passes and the later refusal can
        // only come from the move.
        QCOMPARE(backend.request("POST", path, json(bobsRow), token(m_bob)).status, 201);
        // Into his own folder is fine; into Alice's is not.
        QCOMPARE(backend
                     .request("PATCH", path + QStringLiteral("?id=eq.") + rowId,
                              json({{folderColumn, bobsFolder}}), token(m_bob))
                     .status,
                 204);
        // The same row, caller and column as the accepted move just before; only the folder's
        // owner differs, so a refusal can't be blamed on the shape of the request.
        attempt = backend.request("PATCH", path + QStringLiteral("?id=eq.") + rowId,
                                  json({{folderColumn, alicesFolder}}), token(m_bob));
    } else {
        bobsRow.insert(folderColumn, alicesFolder);
        attempt = backend.request("POST", path, json(bobsRow), token(m_bob));
    }
    QVERIFY2(attempt.status >= 400 && attempt.status < 500, attempt.body.constData());

    // Alice's folder holds nothing of Bob's, by her own look and by the table's.
    const auto listed = backend.request(
        "GET", path + QStringLiteral("?select=id&") + folderColumn + QStringLiteral("=eq.") + alicesFolder,
        {}, token(m_alice));
    // An empty list could also mean that the rows are there but hidden from Alice, which is why
    // the table itself is counted next.
    QCOMPARE(listed.json().array(), QJsonArray());
    // Table and column names can't be bound as SQL parameters, so arg() puts them into the text as
    // %1 and %2, while the folder's id is bound as $1.
    QCOMPARE(backend.sqlValue(
                 QStringLiteral("select count(*) from public.%1 where %2 = $1").arg(table, folderColumn),
                 {alicesFolder}),
             QStringLiteral("0"));
}

HL_REGISTER_TEST(OwnershipRulesTest);
#include "tst_ownership_rules.moc"
