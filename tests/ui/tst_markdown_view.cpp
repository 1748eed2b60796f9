/*
 * Feeds Markdown to hl::MarkdownView and inspects the resulting text document. Code blocks are
 * checked for their header, copy link and font; pictures for where they may come from and what
 * stands in their place. Picture tests run against a FakeWebSite, which serves prepared bytes and
 * records the requests it gets. The view's MarkdownImages moves each URL from Loading to Ready or
 * Failed, and the tests wait for that change before they compare sizes or take a screenshot.
 */
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "support/web_fakes/fake_web_site.h"
#include "ui/markdown_images.h"
#include "ui/markdown_view.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Encodes a plain one-colour picture in memory. A buffer has no file name to take the format from,
// so "PNG" is passed explicitly.
QByteArray pngBytes(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xE9, 0x1E, 0x63));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Asks the document for the image it draws under this URL, which may be the picture itself or a
// box standing in for it.
QImage shownPicture(const hl::MarkdownView &view, const QUrl &url)
{
    return view.document()->resource(QTextDocument::ImageResource, url).value<QImage>();
}

} // namespace

class MarkdownViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aLabelledCodeBlockGetsACopyLink()
    {
        hl::MarkdownView view;
        // Two blocks, one with a language and one without: the single copy link counted below must
        // belong to the first.
        view.setMarkdownText(QStringLiteral("```python\nprint(1)\n```\n\n```\nplain\n```"));
        QString copied;
        connect(&view, &hl::MarkdownView::codeCopied, this,
                [&copied](const QString &code) { copied = code; });
        QVERIFY(view.toPlainText().startsWith(u"python"));
        QCOMPARE(view.toPlainText().count(u"복사"), 1);
        // Emitting the signal takes the place of a mouse click on the link. The code must come
        // back without its fence or a trailing newline.
        Q_EMIT view.anchorClicked(QUrl(QStringLiteral("hl-copy-code:0")));
        QCOMPARE(copied, QStringLiteral("print(1)"));
    }

    void aCodeHeaderFollowsAFontSizedInPixels()
    {
        // A font sized in pixels has a pointSize() of -1. Deriving the header's size from that
        // would make Qt print this warning, which now fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size <= 0")));
        hl::MarkdownView view;
        view.setStyleSheet(QStringLiteral("QTextBrowser { font-size: 16px; }"));
        // Applies the style sheet's font at once, so it is in force before the Markdown is turned
        // into a document.
        view.ensurePolished();
        QCOMPARE(view.font().pixelSize(), 16);
        view.setMarkdownText(QStringLiteral("```python\nprint(1)\n```"));
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QTextBlock header = view.document()->firstBlock();
        QVERIFY(header.text().startsWith(u"python"));
        QTextCursor label(header);
        // charFormat() describes the character before the cursor, so the cursor has to stand one
        // past the start to read the label's first letter.
        label.setPosition(header.position() + 1);
        QCOMPARE(label.charFormat().font().pixelSize(), 14);
    }

    void imagesComeOnlyFromTheWeb_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("state");
        QTest::addColumn<QSize>("shown");
        // The window is 1000 wide: a picture is scaled to fit 700 by 500, keeping its shape.
        QTest::newRow("a wide picture")
            << QStringLiteral("/rose.png") << int(hl::MarkdownImages::State::Ready) << QSize(666, 500);
        // 100 by 200 is limited by its height: 500/200 = 2.5, hence 250 by 500.
        QTest::newRow("a tall picture is fitted")
            << QStringLiteral("/tall.png") << int(hl::MarkdownImages::State::Ready) << QSize(250, 500);
        QTest::newRow("no such page")
            << QStringLiteral("/missing.png") << int(hl::MarkdownImages::State::Failed) << QSize(700, 200);
        QTest::newRow("bytes that are no picture")
            << QStringLiteral("/page.html") << int(hl::MarkdownImages::State::Failed) << QSize(700, 200);
        QTest::newRow("a server that never answers")
            << QStringLiteral("/silent.png") << int(hl::MarkdownImages::State::Failed) << QSize(700, 200);
        // "file" is a marker and not a path; the test swaps it for the URL of a real file on disk.
        QTest::newRow("a local file")
            << QStringLiteral("file") << int(hl::MarkdownImages::State::Failed) << QSize(700, 200);
    }

    void imagesComeOnlyFromTheWeb()
    {
        QFETCH(QString, where);
        QFETCH(int, state);
        QFETCH(QSize, shown);
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/rose.png"), pngBytes(QSize(400, 300)), "image/png");
        site.setPage(QStringLiteral("/tall.png"), pngBytes(QSize(100, 200)), "image/png");
        site.setPage(QStringLiteral("/page.html"), "<html>not a picture</html>");
        site.setSilent(QStringLiteral("/silent.png"));
        QTemporaryDir folder;
        const QString localPath = folder.filePath(QStringLiteral("local.png"));
        QFile local(localPath);
        // The local file holds a valid PNG, so its failure can only come from where it lies and
        // not from its content.
        QVERIFY(local.open(QIODevice::WriteOnly) && local.write(pngBytes(QSize(10, 10))) > 0);
        local.close();
        const QUrl url = where == u"file" ? QUrl::fromLocalFile(localPath) : site.url(where);

        QWidget window;
        window.resize(1000, 800);
        auto *view = new hl::MarkdownView(&window);
        // Set before the text, as the text is what brings the pictures in. 300 ms ends the silent
        // server's row well within the time QTRY_VERIFY waits.
        view->images()->setTimeLimit(std::chrono::milliseconds(300));
        view->setMarkdownText(QStringLiteral("Before\n\n![rose](%1)\n\nAfter").arg(url.toString()));
        // Read before the event loop has run, so no answer from the site can have been handled
        // yet.
        QCOMPARE(shownPicture(*view, url).height(), 200); // a box until it ends
        QTRY_VERIFY(view->images()->state(url) != hl::MarkdownImages::State::Loading);
        QCOMPARE(int(view->images()->state(url)), state);
        QCOMPARE(shownPicture(*view, url).size(), shown);
        // A web picture is fetched exactly once, failed or not, and a local file leads to no
        // request at all.
        QCOMPARE(site.requests().size(), url.isLocalFile() ? 0 : 1);
    }

    void anImageShowsProgressAndErrorBoxes()
    {
        hl::test::FakeWebSite site;
        site.setPage(QStringLiteral("/rose.png"), pngBytes(QSize(300, 160)), "image/png");
        QWidget window;
        window.resize(700, 900);
        auto *view = new hl::MarkdownView(&window);
        view->setGeometry(0, 0, 700, 900);
        const QUrl good = site.url(QStringLiteral("/rose.png"));
        // No page is set for this path, so one document shows a loaded picture and an error box
        // together.
        const QUrl bad = site.url(QStringLiteral("/gone.png"));
        view->setMarkdownText(QStringLiteral("장미 사진:\n\n![rose](%1)\n\n없는 사진:\n\n![gone](%2)")
                                  .arg(good.toString(), bad.toString()));
        window.show();
        // Both pictures must have ended before the screenshot, or it would catch a loading box at
        // some random stage.
        QTRY_VERIFY(view->images()->state(good) == hl::MarkdownImages::State::Ready &&
                    view->images()->state(bad) == hl::MarkdownImages::State::Failed);
        // The helper returns a description of what went wrong; an empty string means the
        // screenshot passed.
        const QString problem = hl::test::checkedScreenshot(window, QStringLiteral("markdown_images.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A known total fills the ring by its share; no total shows the fixed quarter.
        QVERIFY(hl::MarkdownImages::loadingBox(300, 50, 100) != hl::MarkdownImages::loadingBox(300, 10, 100));
        // A total of -1 stands for an unknown length; the box must keep its size in that case too.
        QCOMPARE(hl::MarkdownImages::loadingBox(300, 0, -1).size(), QSize(300, 200));
    }
};

HL_REGISTER_TEST(MarkdownViewTest);
#include "tst_markdown_view.moc"
