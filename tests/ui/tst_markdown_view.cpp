#include "support/test_registry.h"
#include "ui/markdown_view.h"

#include <QTest>
#include <QTextBlock>
#include <QTextTable>

namespace {

const QString mixed = QStringLiteral("# Title\n\nFirst paragraph with **bold**.\n\n"
                                     "```cpp\nint main() {\n\n    return 0; // done\n}\n```\n\n"
                                     "| a | b |\n|---|---|\n| 1 | 2 |\n\n"
                                     "- [x] done\n- [ ] open\n\nLast line");

QStringList textLines(const hl::MarkdownView &view)
{
    return view.toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

int tableCount(const QTextDocument &document)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        if (QTextTable *table = cursor.currentTable(); table && cursor.position() == table->firstPosition())
            ++count;
    }
    return count;
}

} // namespace

class MarkdownViewTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void aGrowingTextEndsAsTheWholeText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("pieceLength");
        QTest::newRow("mixed, by characters") << mixed << 1;
        QTest::newRow("mixed, by pieces") << mixed << 9;
        QTest::newRow("blank line inside a fence") << QStringLiteral("```\na\n\nb\n```\n\nafter") << 3;
        QTest::newRow("Korean paragraphs") << QStringLiteral("첫 문단입니다.\n\n둘째 문단\n\n셋째") << 2;
    }

    void aGrowingTextEndsAsTheWholeText()
    {
        QFETCH(QString, markdown);
        QFETCH(int, pieceLength);
        hl::MarkdownView growing;
        for (qsizetype end = pieceLength; end < markdown.size() + pieceLength; end += pieceLength)
            growing.setGrowingMarkdownText(markdown.left(end));
        hl::MarkdownView whole;
        whole.setMarkdownText(markdown);
        // Laid out block by block, the empty paragraph after a table goes to the next block.
        QCOMPARE(textLines(growing), textLines(whole));
        QCOMPARE(tableCount(*growing.document()), tableCount(*whole.document()));
    }

    void aTextThatDoesNotContinueIsLaidOutAgain()
    {
        hl::MarkdownView view;
        view.setGrowingMarkdownText(QStringLiteral("Old paragraph\n\nmore"));
        view.setGrowingMarkdownText(QStringLiteral("New"));
        QCOMPARE(view.toPlainText(), QStringLiteral("New"));
    }

    void aLabelledCodeBlockGetsACopyLink()
    {
        hl::MarkdownView view;
        view.setMarkdownText(QStringLiteral("```python\nprint(1)\n```\n\n```\nplain\n```"));
        QString copied;
        connect(&view, &hl::MarkdownView::codeCopied, this,
                [&copied](const QString &code) { copied = code; });
        QVERIFY(view.toPlainText().startsWith(u"python"));
        QCOMPARE(view.toPlainText().count(u"복사"), 1);
        Q_EMIT view.anchorClicked(QUrl(QStringLiteral("hl-copy-code:0")));
        QCOMPARE(copied, QStringLiteral("print(1)"));
    }
};

HL_REGISTER_TEST(MarkdownViewTest);
#include "tst_markdown_view.moc"
