/*
 * Checks how post bodies and comments are prepared for storing and showing, without a window or a
 * backend. Pictures are treated differently on the two paths: a body to be stored loses entries
 * with unacceptable sources, while a body to be shown keeps the entry with an empty source. The
 * other cases cover the nesting of a comment thread, what a comment row reveals about its author,
 * and how a reply's leading mention is split off. The helpers at the top build the entries and
 * comments that these cases share.
 */
#include "features/board/models/board_post_images.h"
#include "features/board/models/comment_thread.h"
#include "features/board/views/comment_thread_model.h"
#include "support/test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using hl::CommentModel;

namespace {

// Shares scheme, host and port with `backendAddress` below, which makes it acceptable as a picture
// of the own storage. `outside` is an https address on another host and serves as the counterpart.
const QString storedImage =
    QStringLiteral("http://127.0.0.1:54321/storage/v1/object/public/board_images/a.png");
const QString outside = QStringLiteral("https://example.org/b.png");
const QUrl backendAddress(QStringLiteral("http://127.0.0.1:54321"));

QJsonObject image(const QString &source)
{
    // The width is always present, so comparing whole entries also proves that a picture keeps its
    // attributes when its source is replaced.
    return {{QStringLiteral("insert"), QJsonObject{{QStringLiteral("image"), source}}},
            {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("width"), 320}}}};
}

QJsonObject text(const QString &value)
{
    return {{QStringLiteral("insert"), value}};
}

CommentModel comment(const QString &id, const std::optional<QString> &parent = std::nullopt)
{
    // The id doubles as the content, and all comments belong to the same post "p". A comment
    // without a parent stands at the top level.
    return CommentModel{.id = id, .boardId = QStringLiteral("p"), .parentId = parent, .content = id};
}

} // namespace

// What a post's body may hold once stored and shown, and the order of its comment thread.
class BoardPostContentTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedBodiesKeepOnlyPicturesEveryoneCanSee_data()
    {
        QTest::addColumn<QJsonArray>("body");
        QTest::addColumn<QJsonArray>("expected");
        // The local path is a key of the upload map, so it is replaced by the stored address while
        // the text before it stays untouched.
        QTest::newRow("an uploaded picture takes its address, keeping its size")
            << QJsonArray{text(QStringLiteral("hi\n")), image(QStringLiteral("/home/me/a.png"))}
            << QJsonArray{text(QStringLiteral("hi\n")), image(storedImage)};
        QTest::newRow("stored pictures stay, those of other hosts go")
            << QJsonArray{image(storedImage), image(outside)} << QJsonArray{image(storedImage)};
        // This path has no entry in the upload map. The whole picture entry goes, not just its
        // source, and the text moves up to first place.
        QTest::newRow("a path nobody uploaded is left out")
            << QJsonArray{image(QStringLiteral("C:/secret/b.png")), text(QStringLiteral("x\n"))}
            << QJsonArray{text(QStringLiteral("x\n"))};
        QTest::newRow("a plain http address is left out")
            << QJsonArray{image(QStringLiteral("http://example.org/c.png"))} << QJsonArray{};
    }

    void storedBodiesKeepOnlyPicturesEveryoneCanSee()
    {
        QFETCH(QJsonArray, body);
        QFETCH(QJsonArray, expected);
        // Maps a local path to the address it received on upload. Any row using a different local
        // path therefore tests a file that was not uploaded.
        const QHash<QString, QString> uploads{{QStringLiteral("/home/me/a.png"), storedImage}};
        QCOMPARE(hl::withImageSources(body, uploads, backendAddress), expected);
    }

    void readersNeverGetAPathToRead_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("storedImage") << storedImage << storedImage;
        QTest::newRow("another host") << outside << QString();
        QTest::newRow("local path") << QStringLiteral("/etc/passwd") << QString();
        QTest::newRow("file url") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("unc path") << QStringLiteral("//server/share/x.png") << QString();
    }

    void readersNeverGetAPathToRead()
    {
        QFETCH(QString, source);
        QFETCH(QString, shown);
        const QJsonArray body{image(source), text(QStringLiteral("after\n"))};
        const QJsonArray drawn = hl::drawableContent(body, backendAddress);
        // A refused source still yields one item, an empty string, because the entry stays in the
        // body. Hence the attributes can be compared at index 0 and the following text at index 1.
        QCOMPARE(hl::imageSources(drawn), QStringList{shown});
        QCOMPARE(drawn.at(0).toObject().value(QStringLiteral("attributes")),
                 body.at(0).toObject().value(QStringLiteral("attributes")));
        QCOMPARE(drawn.at(1), body.at(1));
    }

    void threadsShowRepliesUnderWhatTheyAnswer()
    {
        // In the order the backend gives them, oldest first.
        const QList<CommentModel> comments{
            comment(QStringLiteral("a")),
            comment(QStringLiteral("b")),
            comment(QStringLiteral("a1"), QStringLiteral("a")),
            comment(QStringLiteral("b1"), QStringLiteral("b")),
            comment(QStringLiteral("a1x"), QStringLiteral("a1")),
            comment(QStringLiteral("a2"), QStringLiteral("a")),
            comment(QStringLiteral("orphan"), QStringLiteral("gone")),
        };
        QStringList shown;
        // The depth is written as leading ">" signs: a1x answers a1, which answers a, so its depth
        // is 2 and it reads ">>a1x".
        for (const hl::ThreadLine &line : hl::threadLines(comments))
            shown << QString(line.depth, u'>') + *line.comment->id;
        // Replies come right after what they answer, so a2 precedes b although b was written
        // earlier. The comment whose parent "gone" is not in the list does not appear.
        QCOMPARE(shown, (QStringList{QStringLiteral("a"), QStringLiteral(">a1"), QStringLiteral(">>a1x"),
                                     QStringLiteral(">a2"), QStringLiteral("b"), QStringLiteral(">b1")}));
        // a1 is itself a reply but has a1x below it, so replies are found at any level; a2 has
        // none.
        QVERIFY(hl::hasReplies(comments, QStringLiteral("a1")));
        QVERIFY(!hl::hasReplies(comments, QStringLiteral("a2")));
    }

    void commentLinesNameOnlyWhatTheViewerMayKnow_data()
    {
        QTest::addColumn<bool>("anonymous");
        QTest::addColumn<std::optional<QString>>("creator");
        QTest::addColumn<std::optional<QString>>("postAuthor");
        QTest::addColumn<std::optional<QString>>("profileShown");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<bool>("markedAsPostAuthor");
        const std::optional<QString> none;
        const std::optional<QString> bob = QStringLiteral("bob-id");
        // The creator equals the post's author, so the profile is shown and the row carries the
        // author mark.
        QTest::newRow("named comment by the post's author")
            << false << bob << bob << bob << QString() << true;
        QTest::newRow("someone's anonymous comment")
            << true << none << bob << none << QStringLiteral("ghost") << false;
        // The viewer's own anonymous comment still loads no profile and shows the alias.
        QTest::newRow("own anonymous comment")
            << true << bob << bob << none << QStringLiteral("ghost") << true;
        // Without a known post author there is nothing to match, so the mark must be absent
        // although the commenter is known.
        QTest::newRow("anonymous post's author unknown") << false << bob << none << bob << QString() << false;
    }

    void commentLinesNameOnlyWhatTheViewerMayKnow()
    {
        QFETCH(bool, anonymous);
        QFETCH(std::optional<QString>, creator);
        QFETCH(std::optional<QString>, postAuthor);
        QFETCH(std::optional<QString>, profileShown);
        QFETCH(QString, alias);
        QFETCH(bool, markedAsPostAuthor);
        CommentModel written = comment(QStringLiteral("c"));
        written.isAnonymous = anonymous;
        written.creatorId = creator;
        written.anonymousName = anonymous ? std::optional<QString>(QStringLiteral("ghost")) : std::nullopt;
        // Depth 0 makes this a top-level comment, hence `isReply` is false. The last argument
        // holds the comment's own id, which is what makes `liked` true in each row.
        const hl::CommentRow row = hl::CommentRow::of(written, 0, postAuthor, {QStringLiteral("c")});
        QCOMPARE(row.authorId, profileShown);
        // For named comments the alias is not compared, so the empty alias in their rows states no
        // expectation.
        if (anonymous)
            QCOMPARE(row.alias, alias);
        QCOMPARE(row.byPostAuthor, markedAsPostAuthor);
        QVERIFY(row.liked);
        QVERIFY(!row.isReply);
    }

    void replyTextsSplitTheirChip_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("rest");
        // The cut comes before the first blank, and the blank stays with the rest, so chip and
        // rest joined give the original text back.
        QTest::newRow("reply") << QStringLiteral("@bob thanks") << QStringLiteral("@bob")
                               << QStringLiteral(" thanks");
        // A name that contains a blank is cut as well: the chip is just "@Kim", and nothing of the
        // text is lost.
        QTest::newRow("name with a blank") << QStringLiteral("@Kim Minsu 네 맞아요") << QStringLiteral("@Kim")
                                           << QStringLiteral(" Minsu 네 맞아요");
        // A mention with no blank after it is not split, even though it starts with "@".
        QTest::newRow("no blank") << QStringLiteral("@bob") << QString() << QStringLiteral("@bob");
        QTest::newRow("plain") << QStringLiteral("hello @bob") << QString() << QStringLiteral("hello @bob");
    }

    void replyTextsSplitTheirChip()
    {
        QFETCH(QString, content);
        QFETCH(QString, chip);
        QFETCH(QString, rest);
        const hl::ReplyText split = hl::splitReplyText(content);
        QCOMPARE(split.chip, chip);
        QCOMPARE(split.rest, rest);
    }
};

// The class is declared in a source file and uses Q_OBJECT, so the moc include below is needed for
// its slots to be known to Qt Test.
HL_REGISTER_TEST(BoardPostContentTest);
#include "tst_board_post_content.moc"
