/*
 * Tests what the chat shows and how it reacts to clicks, from small parts up to the whole panel.
 * The link functions, the row delegate, the entries model and the dialogs are fed with hand-made
 * data; ShownList puts a conversation through its model into a real list, where clicks are aimed
 * with textPoint() and partRect(). The later tests open a NoteChatPanel or a room list on a
 * signed-in session with the local backend and fake servers. cleanup() here removes just leftover
 * widgets, so a test that sets endpoints or keys has to reset them itself.
 */
#include "base/error/failure_cause.h"
#include "base/state/provider_container.h"
#include "features/ai/services/chat_service.h"
#include "features/ai/view_models/answer_links.h"
#include "features/ai/view_models/chat_conversation.h"
#include "features/ai/view_models/chat_entries_model.h"
#include "features/ai/view_models/llm_chat_room_view_model.h"
#include "features/ai/views/chat_input_widget.h"
#include "features/ai/views/chat_room_list_dialog.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/ai/views/conversation/chat_row_delegate.h"
#include "features/ai/views/conversation_controls.h"
#include "features/ai/views/note_references_dialog.h"
#include "features/ai/views/url_sources_dialog.h"
#include "features/collab/view_models/note_chat_view_model.h"
#include "features/collab/views/note_chat_panel.h"
#include "features/collab/views/pdf_chunks_dialog.h"
#include "llm/providers/llm_endpoints.h"
#include "support/ai_session/backend_keys.h"
#include "support/app_session/app_session.h"
#include "support/app_session/page_host.h"
#include "support/async_wait.h"
#include "support/backend/local_backend.h"
#include "support/backend/refused_privilege.h"
#include "support/chat_list/chat_list_layout.h"
#include "support/llm_fakes/fake_openai_server.h"
#include "support/screenshot.h"
#include "support/test_providers.h"
#include "support/test_registry.h"
#include "support/web_chat_fake/fake_web_chat_server.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHelpEvent>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

using hl::ChatEntry;
using hl::ChatRowDrawing;
using hl::test::ChatScript;
using hl::test::LocalBackend;
using hl::test::WebChatScript;

namespace {

// Keeps the order of the drawing's buttons, so comparing the result also checks the order of the
// pills. Other parts, such as the copy action, are left out.
QStringList pillLabels(const ChatRowDrawing &drawing)
{
    QStringList labels;
    for (const ChatRowDrawing::Button &button : drawing.buttons)
        if (button.part == ChatRowDrawing::Part::NotesPill || button.part == ChatRowDrawing::Part::UrlsPill ||
            button.part == ChatRowDrawing::Part::ChunksPill)
            labels.append(button.label);
    return labels;
}

bool hasPart(const ChatRowDrawing &drawing, ChatRowDrawing::Part part)
{
    return std::any_of(drawing.buttons.cbegin(), drawing.buttons.cend(),
                       [part](const ChatRowDrawing::Button &button) { return button.part == part; });
}

// Finds labels by object name at any depth, whether visible or not. The tests compare the texts in
// the order in which the labels are found.
QStringList labelTexts(const QWidget &widget, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>(name))
        texts.append(label->text());
    return texts;
}

// The title serves as the id as well, so two notes of one test need different titles.
hl::NoteReference note(const QString &title, qint64 likes)
{
    hl::NoteReference reference;
    reference.id = title;
    reference.title = title;
    reference.likesCount = likes;
    return reference;
}

// The target of the first link of a document whose target starts with `prefix`, and where it is.
std::pair<QString, int> firstAnchor(const QTextDocument &document, const QString &prefix = QString())
{
    // Walks the document block by block and, within a block, fragment by fragment; a link is a
    // fragment whose character format is an anchor.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Returns a place just behind the link's first character and not its edge, so a click
            // aimed there hits the link. With the default empty prefix the first link of the
            // document is taken.
            if (fragment.charFormat().isAnchor() && fragment.charFormat().anchorHref().startsWith(prefix))
                return {fragment.charFormat().anchorHref(), fragment.position() + 1};
        }
    }
    // No match gives an empty target and position 0, so callers check the target before they trust
    // the position.
    return {};
}

// A conversation of its own shown in a list, in a window of its own.
struct ShownList
{
    explicit ShownList(QSize size = QSize(460, 500))
    {
        window.resize(size);
        // The window is the parent of both the model and the list, so destroying it deletes them.
        // No layout is used, which is why the geometry is set by hand below.
        list = new hl::ChatMessageList(new hl::ChatEntriesModel(conversation, &window), {},
                                       QMargins(16, 16, 16, 16), Qt::white, &window);
        // Sends the text through the rewriting of source citations that sourceTextIsRewritten()
        // checks on its own.
        list->delegate()->setBlockTransform(&hl::AnswerLinks::_processSourceText);
        list->setGeometry(window.rect());
        // Marks the conversation as having no answer pending, without which the copy and mind map
        // actions of an answer would not be drawn.
        list->setState({.isAnswerComplete = true, .maxBubbleWidth = 300});
        window.show();
    }

    quint64 add(ChatEntry::Role role, const QString &text)
    {
        return conversation->append(ChatEntry{.role = role, .text = text});
    }
    const ChatRowDrawing &drawing(int row) const { return list->rowDrawing(row); }
    // A row that is drawn without a document gives an empty string.
    QString text(int row) const
    {
        const ChatRowDrawing &shown = drawing(row);
        return shown.document ? shown.document->toPlainText() : QString();
    }

    // Declared before the window, so it is destroyed after it: the model, a child of the window,
    // goes before the conversation it shows.
    std::shared_ptr<hl::ChatConversation> conversation =
        std::make_shared<hl::ChatConversation>(hl::test::providers(), hl::ConversationNotes());
    QWidget window;
    hl::ChatMessageList *list = nullptr;
};

// Builds one answer with notes, web sources and PDF chunks at once. The id is fixed, so two calls
// describe the same message and the delegate can recognize it.
ChatEntry answerWithEverySource()
{
    ChatEntry entry;
    entry.id = 7;
    entry.text = QStringLiteral(
        "## 요약\n장미는 **아침마다** 물을 주세요. [🔗 가드닝, [기사 링크](https://www.garden.example/a)]");
    entry.noteData =
        hl::ChatResponseWithNotes{.ai = entry.text, .notes = {note("정원 계획", 3), note("물 주기", 1)}};
    entry.urlData =
        hl::ChatResponse{.referencedUrls = {hl::UrlInfo{"Rose care", "https://www.garden.example/a", ""}},
                         .searchResultUrls = {}};
    entry.pdfData = QList<QJsonObject>{QJsonObject{{"chunk_index", 0}, {"content", "Water roses."}}};
    return entry;
}

} // namespace

// Takes the web pages the desktop is asked to open instead of starting a browser.
class RecordedPages : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its name, so open() has to be a slot that takes a QUrl. Both web
    // schemes are caught; other schemes are not.
    RecordedPages()
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    }
    // The handlers are registered for the whole application, so they have to be removed before
    // this object is gone.
    ~RecordedPages() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    QList<QUrl> pages;

public Q_SLOTS:
    void open(const QUrl &url) { pages.append(url); }
};

class NoteChatViewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after the test function has returned, so widgets on its stack are already gone and just
    // those left on the heap remain. No event loop runs at this point, so the pending deletions
    // are carried out by hand; otherwise they would reach into the next test.
    void cleanup()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
            widget->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void sourceTextIsRewritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // The link form also matches a citation on one line, which therefore stays as it is; only a
        // citation broken across lines is rewritten.
        QTest::newRow("citation on one line stays")
            << "See [🔗 뉴스, [기사 링크](https://www.news.example/x)] now"
            << "See [🔗 뉴스, [기사 링크](https://www.news.example/x)] now";
        QTest::newRow("citations across line breaks become domain links")
            << "See [🔗 뉴스,\n[기사 링크](https://www.news.example/x)] and [🔗 b,\n "
               "[기사링크](http://b.example)]"
            << "See [🔗 news.example](https://www.news.example/x)] and [🔗 b.example](http://b.example)]";
        // The ready-made link and the one-line citation both come out as they went in.
        QTest::newRow("a link already there keeps the text")
            << "[🔗 site](https://x.example) and [🔗 뉴스, [기사 링크](https://y.example)]"
            << "[🔗 site](https://x.example) and [🔗 뉴스, [기사 링크](https://y.example)]";
        QTest::newRow("no citation") << "plain answer"
                                     << "plain answer";
    }

    void sourceTextIsRewritten()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(hl::AnswerLinks::_processSourceText(text), shown);
    }

    // "domain" is what is shown for an address. Where no host can be taken out, as with mail or a
    // script, the text itself is expected back.
    void domainsAndOpenableLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("openable");
        QTest::newRow("www dropped") << "https://www.example.org/a"
                                     << "example.org" << true;
        QTest::newRow("mail") << "mailto:someone@example.org"
                              << "mailto:someone@example.org" << true;
        QTest::newRow("not a url") << "not a url"
                                   << "not a url" << false;
        // Can be parsed as an address, so it is the scheme and not the syntax that has to rule it
        // out. The same goes for the local file below.
        QTest::newRow("script scheme") << "javascript:alert(1)"
                                       << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "file:///etc/passwd" << false;
    }

    void domainsAndOpenableLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(bool, openable);
        QCOMPARE(hl::AnswerLinks::_extractDomain(url), domain);
        // Strict mode matters for "not a url": Qt's tolerant mode would repair the blanks and hand
        // on a valid relative address.
        QCOMPARE(hl::AnswerLinks::isOpenable(QUrl(url, QUrl::StrictMode)), openable);
    }

    // Pills in their order; the actions only while no answer is pending.
    void anAnswerShowsItsSourcesAndActions()
    {
        hl::ChatRowDelegate delegate;
        delegate.setState({.isAnswerComplete = true});
        // rowFor() turns the entry into a row without a conversation or a list behind it, so the
        // delegate is tested alone at a width of 400.
        const ChatRowDrawing &complete =
            delegate.drawing(hl::ChatEntriesModel::rowFor(answerWithEverySource()), 400);
        QCOMPARE(pillLabels(complete), QStringList({"참조된 노트 2개", "출처 확인하기", "청크 확인하기"}));
        QVERIFY(hasPart(complete, ChatRowDrawing::Part::CopyAnswer));
        QVERIFY(hasPart(complete, ChatRowDrawing::Part::MindMap));

        // Pointer and height are taken out before the next call, because `complete` refers to a
        // drawing the delegate keeps and may change with it.
        const QTextDocument *text = complete.document.get();
        const int height = complete.height;
        // Another answer pending hides the actions; the answer's text keeps its layout.
        delegate.setState({.isAnswerComplete = false});
        const ChatRowDrawing &pending =
            delegate.drawing(hl::ChatEntriesModel::rowFor(answerWithEverySource()), 400);
        QVERIFY(!hasPart(pending, ChatRowDrawing::Part::CopyAnswer));
        // The same document object and not just equal text: changing the state must not lay out
        // the answer again.
        QCOMPARE(pending.document.get(), text);
        // The row gets shorter by the space of the actions.
        QVERIFY(pending.height < height);

        ChatEntry plain;
        plain.id = 8;
        plain.text = QStringLiteral("no sources");
        // The record of web sources is there but holds no entries. A pill depends on the entries,
        // so none is drawn.
        plain.urlData = hl::ChatResponse{};
        delegate.setState({.isAnswerComplete = true});
        QVERIFY(pillLabels(delegate.drawing(hl::ChatEntriesModel::rowFor(plain), 400)).isEmpty());
    }

    // An answer naming a local file as its image reads nothing from the disk.
    void answerImagesNeverReadLocalFiles()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("secret.png"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The picture must really exist on the disk, since a missing file would let the last check
        // pass for the wrong reason.
        QVERIFY(picture.save(path));
        const QUrl local = QUrl::fromLocalFile(path);
        ChatEntry entry;
        entry.id = 11;
        entry.text = QStringLiteral("보세요 ![비밀](%1)").arg(local.toString());
        hl::ChatRowDelegate delegate;
        const ChatRowDrawing &drawn = delegate.drawing(hl::ChatEntriesModel::rowFor(entry), 400);
        // Asked for a resource it does not hold, a plain QTextDocument tries to read the file
        // behind a local address. An invalid result therefore shows that the row's document
        // refuses to.
        QVERIFY(!drawn.document->resource(QTextDocument::ImageResource, local).isValid());
    }

    // The rows follow the conversation one by one, as a model's rows must.
    void entriesModelFollowsTheConversationByRow()
    {
        auto conversation =
            std::make_shared<hl::ChatConversation>(hl::test::providers(), hl::ConversationNotes());
        hl::ChatEntriesModel model(conversation);
        // Watches the model through the whole test and reports a failure when its signals and its
        // rows do not agree.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

        // Starting a request adds two entries, the question and a still empty answer, one
        // insertion each.
        const std::shared_ptr<hl::ChatRequest> request =
            conversation->beginRequest(QStringLiteral("언제 물을 줘?"), QStringLiteral("user"));
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(inserted.size(), 2);
        // Row 1 counts as waiting while the answer has no text. The update below gives it text,
        // and the role turns false without further steps.
        QCOMPARE(model.index(1).data(hl::ChatEntriesModel::WaitingRole).toBool(), true);
        // The entry is found by its id and not by its row. The change must come out as a single
        // dataChanged for row 1.
        conversation->updateEntry(request->answerId,
                                  [](ChatEntry &shown) { shown.text = QStringLiteral("아침에"); });
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), 1);
        QCOMPARE(model.index(1).data().toString(), QStringLiteral("아침에"));
        QCOMPARE(model.index(1).data(hl::ChatEntriesModel::WaitingRole).toBool(), false);
        QCOMPARE(model.index(0).data(hl::ChatEntriesModel::EntryRoleRole).toInt(),
                 int(ChatEntry::Role::Human));
        // Up to here no reset has been sent. A reset would make a view drop its rows and build
        // them anew while an answer streams.
        QCOMPARE(reset.size(), 0);

        // Emptying the conversation is the one step here that is told as a reset.
        conversation->_startNewChat();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.rowCount(), 0);
        // After the reset the model must still follow the conversation.
        conversation->append(ChatEntry{.role = ChatEntry::Role::System, .text = QStringLiteral("✅ Cell 1")});
        QCOMPARE(model.rowCount(), 1);
    }

    // A tapped link of an answer opens only a web or mail address; anything else says why not.
    void answerLinksOpenOnlyWebAndMail_data()
    {
        // In each row one of "bar" and "opened" is empty: a click either opens the page or shows a
        // notice, not both.
        QTest::addColumn<QString>("href");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("opened");
        QTest::newRow("web page") << "https://www.garden.example/a" << QString()
                                  << "https://www.garden.example/a";
        QTest::newRow("script") << "javascript:alert(1)"
                                << "Could not launch javascript:alert(1)" << QString();
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "Could not launch file:///etc/passwd" << QString();
        // %25 is an encoded percent sign, so decoding gives "%zz", which is not a valid escape.
        // The address looks fine as written and fails once it is decoded.
        QTest::newRow("unparsable once decoded") << "https://x.example/%25zz"
                                                 << "Invalid URL: https://x.example/%25zz" << QString();
    }

    void answerLinksOpenOnlyWebAndMail()
    {
        QFETCH(QString, href);
        QFETCH(QString, bar);
        QFETCH(QString, opened);
        ShownList shown;
        shown.add(ChatEntry::Role::AI, QStringLiteral("참고: [링크](%1)").arg(href));
        // The click needs the link's place in the text, which depends on how the Markdown was laid
        // out, so it is read from the finished document.
        const auto [target, position] = firstAnchor(*shown.drawing(0).document);
        // The link the row's document holds is the one tapped.
        QCOMPARE(target, href);
        // In place before the click, so no browser is started by the row that opens a page.
        RecordedPages recorded;
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.list->textPoint(0, position));
        if (bar.isEmpty()) {
            QCOMPARE(recorded.pages.size(), 1);
            QCOMPARE(recorded.pages.first().toString(), opened);
        } else {
            QCOMPARE(hl::test::messageBarText(&shown.window), bar);
            QVERIFY(recorded.pages.isEmpty());
        }
        // A click on a link must not leave a selection behind.
        QVERIFY(shown.list->selectedText().isEmpty());
    }

    // Fenced code in an answer gets a header with its language and copy link, which copies the code
    // alone; the row is as tall as its text with the header.
    void answerCodeBlocksHaveTheirHeaderAndCopy()
    {
        // A narrow window of a fixed size, so the code block is laid out the same way for the
        // screenshot.
        ShownList shown(QSize(420, 420));
        shown.add(ChatEntry::Role::AI,
                  QStringLiteral("물 주기 스크립트입니다.\n\n```python\nprint(\"water\")\n```\n"));
        const QString plain = shown.text(0);
        QVERIFY2(plain.contains(QStringLiteral("python")), qPrintable(plain));
        QVERIFY2(plain.contains(QStringLiteral("print(\"water\")")), qPrintable(plain));
        // The document's height includes the header of the code block. A row lower than that would
        // cut off the last lines.
        QVERIFY(shown.list->rowRect(0).height() >= int(shown.drawing(0).document->size().height()));
        // The helper returns a description of what is wrong with the picture, or an empty string
        // if nothing is.
        const QString problem =
            hl::test::checkedScreenshot(shown.window, QStringLiteral("note_chat_code_block.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Cleared first, so the text found afterwards must come from this click.
        QGuiApplication::clipboard()->clear();
        // The prefix picks the copy link of the code block, whatever other links the answer may
        // hold.
        const auto [target, position] =
            firstAnchor(*shown.drawing(0).document, hl::ChatRowDelegate::copyScheme);
        QVERIFY(!target.isEmpty());
        QTest::mouseClick(shown.list->viewport(), Qt::LeftButton, {}, shown.list->textPoint(0, position));
        // Just the code: no fences, no language and no line break at the end.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("print(\"water\")"));
        QCOMPARE(hl::test::messageBarText(&shown.window),
                 QStringLiteral("코드가 클립보드에 복사되었습니다."));

        // The painted actions are named by tool tips, as their buttons were.
        const QPoint copyAnswer = shown.list->partRect(0, ChatRowDrawing::Part::CopyAnswer).center();
        // The event is built by hand, because a tool tip otherwise appears only after the mouse
        // has rested for a while. It carries the place in the viewport and the same place on the
        // screen.
        QHelpEvent help(QEvent::ToolTip, copyAnswer, shown.list->viewport()->mapToGlobal(copyAnswer));
        QCoreApplication::sendEvent(shown.list->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("복사하기"));
        // Hidden again so that the tip does not stay open over what comes next.
        QToolTip::hideText();
    }

    // A drag selects text from one message into the next; Ctrl+C copies what it covers, a message
    // apart from the next by a blank line; a click elsewhere drops the selection.
    void dragSelectsAcrossMessagesAndCopies()
    {
        ShownList shown;
        shown.add(ChatEntry::Role::Human, QStringLiteral("장미는 언제 물을 줘?"));
        shown.add(ChatEntry::Role::AI, QStringLiteral("Water them **every morning** before the heat."));
        hl::ChatMessageList &list = *shown.list;
        // In a scroll area the mouse events arrive at the viewport and not at the list itself.
        QWidget *viewport = list.viewport();
        const QString answer = shown.text(1);
        // The place just behind "morning", counted in the shown text, where the Markdown stars no
        // longer exist.
        const int morning = int(answer.indexOf(u"morning") + QStringLiteral("morning").size());
        // Position 4 lies behind "장미는 ", so the selection starts at "언제".
        QTest::mousePress(viewport, Qt::LeftButton, {}, list.textPoint(0, 4));
        // Two moves, as in a real drag: the selection has to follow to the last place and not stop
        // at the first.
        QTest::mouseMove(viewport, list.textPoint(1, 10));
        QTest::mouseMove(viewport, list.textPoint(1, morning));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, list.textPoint(1, morning));
        QCOMPARE(list.selectedText(), QStringLiteral("언제 물을 줘?\n\nWater them every morning"));

        QGuiApplication::clipboard()->clear();
        // The key press goes to the list, which needs the focus for its shortcut.
        list.setFocus();
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("언제 물을 줘?\n\nWater them every morning"));

        // The context menu's "Copy" copies it too.
        QGuiApplication::clipboard()->clear();
        // Sent straight to the viewport, at a place inside the selected text, so that the
        // selection is still there when the menu opens.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, list.textPoint(1, 2),
                                    viewport->mapToGlobal(list.textPoint(1, 2)));
        QCoreApplication::sendEvent(viewport, &menuEvent);
        // The call above returns with the menu still open, and the menu is a child of the list,
        // which is how it can be found here.
        auto *menu = list.findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        const auto copy = std::find_if(actions.cbegin(), actions.cend(),
                                       [](const QAction *action) { return action->text() == u"Copy"; });
        // The end is ruled out before the iterator is read. The action must also be enabled, as
        // triggering a disabled one does nothing.
        QVERIFY(copy != actions.cend() && (*copy)->isEnabled());
        (*copy)->trigger();
        menu->close();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("언제 물을 줘?\n\nWater them every morning"));

        // A plain click, even inside the selected text, drops the selection.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, list.textPoint(1, 2));
        QVERIFY(list.selectedText().isEmpty());
    }

    // A reader resting at the bottom follows new messages; one who scrolled up keeps reading where
    // they were while messages arrive.
    void aReaderAtTheBottomFollowsOneScrolledUpStays()
    {
        ShownList shown(QSize(400, 300));
        // Thirty notices are more than a window 300 high can show. The check of the maximum below
        // makes sure there is something to scroll.
        for (int i = 0; i < 30; ++i)
            shown.add(ChatEntry::Role::System, QStringLiteral("notice %1").arg(i));
        QScrollBar *bar = shown.list->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The list has followed the messages down while they were added, without being scrolled by
        // the test.
        QCOMPARE(bar->value(), bar->maximum());
        shown.add(ChatEntry::Role::System, QStringLiteral("one more"));
        QCOMPARE(bar->value(), bar->maximum());

        // Half way up, the reader is clearly not at the bottom, so the next message must not move
        // the view.
        bar->setValue(bar->maximum() / 2);
        const int reading = bar->value();
        // Row 10 is measured as well as the scroll value: if rows above it were laid out anew, the
        // value could stay the same while the text moved.
        const QRect before = shown.list->rowRect(10);
        shown.add(ChatEntry::Role::System, QStringLiteral("and another"));
        QCOMPARE(bar->value(), reading);
        // The new message made the range longer, so the unmoved reader is still short of the end.
        QVERIFY(bar->value() < bar->maximum());
        QCOMPARE(shown.list->rowRect(10), before);
    }

    void pdfChunksAreNumbered()
    {
        const QList<QJsonObject> chunks{
            QJsonObject{{"chunk_index", 4}, {"content", "다섯 번째 청크의 내용입니다."}},
            QJsonObject{{"content", "번호가 없는 청크"}}};
        hl::PdfChunksDialog dialog(chunks, QStringLiteral("정원 안내서.pdf"));
        // Index 4 is shown as 5. The second chunk has no index and takes its place in the list
        // instead, which is 2.
        QCOMPARE(labelTexts(dialog, QStringLiteral("chunkBadge")), QStringList({"청크 5", "청크 2"}));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("PDF 청크 내용 (2개)"));
        dialog.show();
        const QString problem =
            hl::test::checkedScreenshot(dialog, QStringLiteral("pdf_chunks_dialog.png"), "청크 정보");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void urlCardsOpenOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("bar");
        QTest::newRow("script") << "javascript:alert(1)"
                                << "Could not launch javascript:alert(1)";
        QTest::newRow("local file") << "file:///etc/passwd"
                                    << "Could not launch file:///etc/passwd";
        // A blank inside the host makes the address invalid, so this row gets the other notice: it
        // fails at parsing and not at the scheme.
        QTest::newRow("unparsable") << "http://exa mple.org"
                                    << "Invalid URL: http://exa mple.org";
    }

    void urlCardsOpenOnlyWebAndMailLinks()
    {
        QFETCH(QString, url);
        QFETCH(QString, bar);
        // The title is left empty on purpose, which also covers the "Untitled" shown in its place.
        hl::UrlSourcesDialog dialog(
            hl::ChatResponse{.referencedUrls = {hl::UrlInfo{"", url, ""}}, .searchResultUrls = {}});
        dialog.show();
        QWidget *card = dialog.findChild<QWidget *>(QStringLiteral("sourceCard"));
        QVERIFY(card);
        QCOMPARE(labelTexts(dialog, QStringLiteral("urlTitle")), QStringList{"Untitled"});
        QTest::mouseClick(card, Qt::LeftButton);
        // The notice appears over the dialog itself, not over a window behind it.
        QCOMPARE(hl::test::messageBarText(&dialog), bar);
    }

    void sourceDialogScreenshots()
    {
        hl::UrlSourcesDialog urls(hl::ChatResponse{
            .referencedUrls = {hl::UrlInfo{"장미 키우기 안내", "https://www.garden.example/roses",
                                           "아침마다 물을 주고 햇볕이 드는 곳에 두세요."}},
            .searchResultUrls = {hl::UrlInfo{"Tulips", "https://flowers.example/tulips", ""}}});
        QCOMPARE(labelTexts(urls, QStringLiteral("urlDomain")),
                 QStringList({"garden.example", "flowers.example"}));
        urls.show();
        QString problem =
            hl::test::checkedScreenshot(urls, QStringLiteral("url_sources_dialog.png"), "장미 키우기 안내");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        hl::NoteReferencesDialog notes(
            hl::ChatResponseWithNotes{.ai = {}, .notes = {note("정원 계획", 3), note("물 주기", 1)}});
        QCOMPARE(notes.windowTitle(), QStringLiteral("Referenced Notes (2)"));
        QCOMPARE(labelTexts(notes, QStringLiteral("noteLikes")), QStringList({"3 likes", "1 likes"}));
        notes.show();
        problem =
            hl::test::checkedScreenshot(notes, QStringLiteral("note_references_dialog.png"), "정원 계획");
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    // The dialog lists what the provider holds, redraws when it changes, and hands on a pick.
    void roomListShowsRoomsAndHandsOnAPick()
    {
        LocalBackend::instance().reset();
        hl::test::AppSession session;
        const QString userId =
            hl::test::createAccount(QStringLiteral("rooms@example.com"), QStringLiteral("rooms"));
        session.signIn(QStringLiteral("rooms@example.com"));
        hl::LlmChatRoomViewModel *rooms = hl::test::providers().notifier(hl::llmChatRoomProvider);
        // Fills the provider before the dialog is made. The account is new, so the list is empty
        // and the dialog shows its empty text.
        hl::test::waitFor(rooms->loadChatRooms(userId));

        // Declared before the dialog, whose callback refers to it, so it outlives the dialog.
        QStringList picked;
        auto dialog = std::make_unique<hl::ChatRoomListDialog>(hl::test::providers(),
                                                               [&](const QString &id) { picked.append(id); });
        dialog->show();
        QCOMPARE(labelTexts(*dialog, QStringLiteral("roomsEmpty")), QStringList{"No chat rooms found."});
        QString problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("chat_room_list_empty.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // Just before midnight UTC: the date is the local one.
        const QString late = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.llm_chats (user_id, title, created_at) values ($1, '늦은 밤의 대화', "
                "'2026-03-06 23:50:00+00') returning id"),
            {userId});
        // The room above went in by SQL, unknown to the provider. Creating this one through the
        // provider is what makes the open dialog redraw, and both rooms must then be there.
        const QString roomId =
            hl::test::waitFor(rooms->createChatRoom(userId, QStringLiteral("장미 관리 질문")));
        QTRY_COMPARE(labelTexts(*dialog, QStringLiteral("roomTitle")),
                     QStringList({"장미 관리 질문", "늦은 밤의 대화"}));
        // Widgets put into a shown layout are shown once the event loop runs.
        QCoreApplication::sendPostedEvents();
        // Carries out pending deletions, so the lookups below do not find entries that a redraw
        // has already replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The expected date is worked out in the zone of the machine that runs the test. At UTC+9,
        // for example, 23:50 on the 6th is 08:50 on the 7th, while in UTC it stays the 6th.
        const QString localDate = QDateTime::fromString(QStringLiteral("2026-03-06T23:50:00Z"), Qt::ISODate)
                                      .toLocalTime()
                                      .toString(u"yyyy-MM-dd");
        QCOMPARE(labelTexts(*dialog, QStringLiteral("roomDate")).last(), localDate);
        problem = hl::test::checkedScreenshot(*dialog, QStringLiteral("chat_room_list_dialog.png"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // The last entry is the late-night room, as the order of the titles above shows.
        QTest::mouseClick(dialog->findChildren<QWidget *>(QStringLiteral("chatRoomEntry")).last(),
                          Qt::LeftButton);
        QCOMPARE(picked, QStringList{late});
        // A pick closes the dialog, so it cannot be picked from twice.
        QVERIFY(!dialog->isVisible());
        QVERIFY(!roomId.isEmpty());
    }

    // A room picked from the history whose messages cannot be read says so over the panel.
    void aRoomThatCannotBeReadSaysSo()
    {
        LocalBackend::instance().reset();
        hl::test::AppSession session;
        const QString userId =
            hl::test::createAccount(QStringLiteral("rooms@example.com"), QStringLiteral("rooms"));
        session.signIn(QStringLiteral("rooms@example.com"));
        LocalBackend::instance().sql(
            QStringLiteral("insert into public.llm_chats (user_id, title) values ($1, '읽을 수 없는 방')"),
            {userId});
        // The room was stored by SQL, so the provider has to load the list before the dialog can
        // offer it.
        hl::test::waitFor(hl::test::providers().notifier(hl::llmChatRoomProvider)->loadChatRooms(userId));
        // The panel's start() is not called: opening a room needs just the panel's conversation,
        // and no chat model.
        const auto panel =
            std::make_shared<hl::NoteChatViewModel>(hl::test::providers(), std::nullopt, std::nullopt);
        QWidget window;
        window.resize(450, 600);
        window.show();
        hl::conversation_controls::showChatRoomList(hl::test::providers(), panel->conversation(), &window);
        hl::ChatRoomListDialog *dialog = nullptr;
        // Waits for the dialog and for its entries, and keeps the pointer for the click below. The
        // pointer is tested first, so the entries are not looked up on a null dialog.
        QTRY_VERIFY((dialog = window.findChild<hl::ChatRoomListDialog *>()) &&
                    !dialog->findChildren<QWidget *>(QStringLiteral("chatRoomEntry")).isEmpty());

        // Taken away only now, when the list is filled, and for the messages alone: the room can
        // be seen and picked, but not read.
        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.llm_chat_messages"));
        QTest::mouseClick(dialog->findChildren<QWidget *>(QStringLiteral("chatRoomEntry")).last(),
                          Qt::LeftButton);
        QTRY_VERIFY2(
            hl::test::messageBarText(&window).startsWith(hl::conversation_controls::roomNotOpenedText),
            qPrintable(hl::test::messageBarText(&window)));
    }

    void aSearchModeThatCannotSwitchSaysSo_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("web search") << QStringLiteral("web");
        QTest::newRow("note search") << QStringLiteral("note");
    }

    // Switching a search mode keeps the open room's memory, read again from the backend: a refused read
    // says so over the panel, and the mode stays as it was.
    void aSearchModeThatCannotSwitchSaysSo()
    {
        // The mode decides which toggle is clicked. Everything else is the same for both rows.
        QFETCH(QString, mode);
        LocalBackend::instance().reset();
        hl::test::setBackendKey(QStringLiteral("openrouter"), QStringLiteral("sk-router"));
        hl::test::FakeOpenAIServer model(QStringLiteral("/api/v1"));
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, model.baseUrl());
        // Runs on early returns too, so a failed check does not leave a wrong address or key to
        // later tests. Locals are destroyed in reverse order, so it runs after the session is gone
        // and before the model server is.
        const auto restore = qScopeGuard([] {
            hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
            hl::test::clearBackendKeys();
        });
        hl::test::AppSession session;
        const QString userId =
            hl::test::createAccount(QStringLiteral("modes@example.com"), QStringLiteral("modes"));
        session.signIn(QStringLiteral("modes@example.com"));
        const QString roomId = LocalBackend::instance().sqlValue(
            QStringLiteral(
                "insert into public.llm_chats (user_id, title) values ($1, '검색 방') returning id"),
            {userId});
        auto *panel = new hl::NoteChatPanel(hl::test::providers(), std::nullopt, std::nullopt);
        hl::test::PageHost host(panel);
        host.show();
        // The panel starts its view model by itself; the toggles are used once the chat model is
        // there.
        QTRY_VERIFY_WITH_TIMEOUT(panel->viewModel().hasChatModel(), 20000);
        // A room has to be open, since it is the reading of its messages for the memory that will
        // be refused. This pick reads them too, so it comes before the refusal.
        hl::test::waitFor(panel->viewModel().conversation()->_selectExistingChatRoom(roomId));
        // Kept for comparison after the failed switch, so the test does not depend on the wording
        // for "no mode".
        const QString modeBefore = panel->input()->_getActiveSearchModeText();

        const hl::test::RefusedPrivilege refused(QStringLiteral("select"),
                                                 QStringLiteral("public.llm_chat_messages"));
        QToolButton *toggle = mode == u"web" ? panel->input()->webToggle() : panel->input()->noteToggle();
        QTest::mouseClick(toggle, Qt::LeftButton);
        // What did not happen, and why: the server refused.
        QTRY_COMPARE(host.messageBarText(), hl::conversation_controls::searchModeNotSwitchedText + u' ' +
                                                hl::failureCauseText(hl::FailureCause::Refused));
        // Both the input's label and the conversation's own flags are checked: neither may have
        // moved ahead of the failed switch.
        QCOMPARE(panel->input()->_getActiveSearchModeText(), modeBefore);
        QVERIFY(!panel->viewModel().conversation()->isWebSearchMode());
        QVERIFY(!panel->viewModel().conversation()->isNoteSearchMode());
    }

    // The panel as the notes screen shows it: placeholder first, then an answer with its sources.
    void panelShowsAnAnswerWithSources()
    {
        LocalBackend::instance().reset();
        hl::test::setBackendKey(QStringLiteral("openrouter"), QStringLiteral("sk-router"));
        hl::test::FakeOpenAIServer model(QStringLiteral("/api/v1"));
        hl::test::FakeWebChatServer web;
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, model.baseUrl());
        {
            // Session, host and panel live in this inner scope, so they are gone before the
            // endpoints and keys are reset at the end.
            hl::test::AppSession session;
            hl::test::providers().overrideWith(hl::webChatBaseUrlProvider,
                                               [url = web.baseUrl()](hl::Ref &) { return url; });
            hl::test::createAccount(QStringLiteral("panel@example.com"), QStringLiteral("panel"));
            session.signIn(QStringLiteral("panel@example.com"));

            auto *panel = new hl::NoteChatPanel(hl::test::providers(), std::nullopt, std::nullopt);
            hl::test::PageHost host(panel);
            host.show();
            QVERIFY(panel->findChild<QLabel *>(QStringLiteral("placeholderText"))->isVisible());
            // Becoming ready takes a while after showing the panel, so the test waits for the chat
            // model before it switches a mode.
            QTRY_VERIFY_WITH_TIMEOUT(panel->viewModel().hasChatModel(), 20000);

            hl::test::waitFor(panel->viewModel()._toggleWebSearchMode());
            // The mode was switched on the view model and not by a click, so the input has to
            // follow it.
            QCOMPARE(panel->input()->_getActiveSearchModeText(), QStringLiteral("Web Search"));
            // The list of search results is left out here, so the reply has to be readable with
            // the referenced pages alone.
            web.setScript(
                WebChatScript()
                    .urls({{"referenced_urls",
                            QJsonArray{QJsonObject{{"title", "장미 키우기 안내"},
                                                   {"url", "https://www.garden.example/roses"}}}}})
                    .text("## 장미 물 주기\n\n장미는 **아침마다** 물을 주는 것이 좋습니다.\n\n- 흙이 마르면 "
                          "충분히\n- 잎에는 닿지 않게")
                    .done());
            hl::test::waitFor(panel->viewModel()._onSubmitted(QStringLiteral("장미는 언제 물을 줘야 해?")),
                              20000);
            QTRY_VERIFY(!panel->findChild<QLabel *>(QStringLiteral("placeholderText"))->isVisible());
            hl::ChatMessageList &list = *panel->messageList();
            QTRY_VERIFY(list.isVisible());
            // One row for the question and one for the answer.
            QCOMPARE(list.model()->rowCount(), 2);
            QCOMPARE(list.rowData(0).kind, hl::ConversationRow::Kind::Question);
            // Both rows fit the panel, so the question must still be in sight after the answer has
            // come in.
            QVERIFY(list.viewport()->rect().contains(list.rowRect(0)));
            const ChatRowDrawing &answer = list.rowDrawing(1);
            // Just the web sources get a pill, as this answer brought neither notes nor PDF
            // chunks.
            QCOMPARE(pillLabels(answer), QStringList{"출처 확인하기"});
            QVERIFY(!list.partRect(1, ChatRowDrawing::Part::CopyAnswer).isEmpty());
            const ChatRowDrawing &question = list.rowDrawing(0);
            // Where the question's text stands in the host's coordinates: the row's corner plus
            // the document's offset in the row, mapped from the viewport. The screenshot check
            // needs it to know where to look.
            const QRect questionText(
                list.viewport()->mapTo(&host, list.rowRect(0).topLeft() + question.documentAt),
                question.document->size().toSize());
            const QString problem = hl::test::checkedScreenshot(
                host, QStringLiteral("note_chat_panel.png"),
                hl::test::DrawnText{QStringLiteral("장미는 언제 물을 줘야 해?"), questionText,
                                    question.document->defaultFont()});
            QVERIFY2(problem.isEmpty(), qPrintable(problem));

            // The pill opens the sources.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                              list.partRect(1, ChatRowDrawing::Part::UrlsPill).center());
            // The pill is part of the painted row and no widget, so the sources dialog is the sign
            // that the click was recognized.
            QTRY_VERIFY(panel->findChild<hl::UrlSourcesDialog *>());

            // "New Chat" brings the placeholder back.
            QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("New Chat")), Qt::LeftButton);
            QVERIFY(panel->viewModel().messages().isEmpty());
            QVERIFY(panel->findChild<QLabel *>(QStringLiteral("placeholderText"))->isVisible());
            QCOMPARE(host.messageBarText(), QStringLiteral("새로운 채팅이 시작되었습니다."));
        }
        // Comes after the scope, so no panel is left that could still use these endpoints.
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        hl::test::clearBackendKeys();
    }

    // A streamed answer is drawn into its own item: the question's item and drawing stay as they were,
    // no other item appears, and a new chat empties the list.
    void panelStreamsAnAnswerIntoOneItem()
    {
        LocalBackend::instance().reset();
        hl::test::setBackendKey(QStringLiteral("openrouter"), QStringLiteral("sk-router"));
        hl::test::FakeOpenAIServer model(QStringLiteral("/api/v1"));
        hl::test::providers()
            .read(hl::llm::llmEndpointsProvider)
            ->setBaseUrl(hl::llm::LlmService::OpenRouter, model.baseUrl());
        {
            hl::test::AppSession session;
            // A plain question does not use web search, so no web server is started. The override
            // still keeps the address on this machine.
            hl::test::providers().overrideWith(hl::webChatBaseUrlProvider, [](hl::Ref &) {
                return QUrl(QStringLiteral("http://127.0.0.1:9"));
            });
            hl::test::createAccount(QStringLiteral("stream@example.com"), QStringLiteral("stream"));
            session.signIn(QStringLiteral("stream@example.com"));

            auto *panel = new hl::NoteChatPanel(hl::test::providers(), std::nullopt, std::nullopt);
            hl::test::PageHost host(panel);
            host.show();
            QTRY_VERIFY_WITH_TIMEOUT(panel->viewModel().hasChatModel(), 20000);

            // The answer stops after "물은 " until the hold is released, so the list can be looked
            // at in the middle of the stream.
            model.queueScript(ChatScript().text("물은 ").hold().text("아침에 주세요."));
            auto done = std::make_shared<bool>(false);
            // Passed as parameters and not captured, because the lambda object is gone after this
            // statement while the coroutine is still waiting.
            [](std::shared_ptr<hl::NoteChatViewModel> viewModel,
               std::shared_ptr<bool> finished) -> QCoro::Task<void> {
                co_await viewModel->_onSubmitted(QStringLiteral("언제 물을 줘?"));
                *finished = true;
            }(panel->viewModel().shared_from_this(), done);

            const hl::ChatMessageList &list = *panel->messageList();
            // Connected right after the submit has begun. The 2 insertions expected below are
            // counted in full only if no row is added before the submit first waits.
            QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
            QSignalSpy reset(list.model(), &QAbstractItemModel::modelReset);
            // Asks the list again at each use, since a drawing may be replaced while the answer
            // grows.
            const auto drawn = [&list](int row) -> const ChatRowDrawing & {
                return list.rowDrawing(row);
            };
            // The held text ends in a blank, so it is trimmed. Before the answer has a document
            // the result is empty, which lets the wait below go on.
            const auto answerText = [&] {
                const ChatRowDrawing &answer = drawn(1);
                return answer.document ? answer.document->toPlainText().trimmed() : QString();
            };
            QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), 2, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(answerText(), QStringLiteral("물은"), 10000);
            // The address of the question's document is kept to recognize it after the stream has
            // ended.
            const QTextDocument *question = drawn(0).document.get();
            QVERIFY(question);

            model.releaseHold();
            QTRY_VERIFY_WITH_TIMEOUT(*done, 10000);
            QCOMPARE(answerText(), QStringLiteral("물은 아침에 주세요."));
            // Question and answer, one insertion each: the pieces of the stream changed the
            // answer's row and added none.
            QCOMPARE(inserted.size(), 2);
            QCOMPARE(reset.size(), 0);
            // The same object must still be in use. A question laid out again would look alike,
            // but cost work with each piece that arrives.
            QVERIFY2(drawn(0).document.get() == question, "the question was drawn again");
            // The answer grew as it streamed; the list stacked it again below the question.
            QString problem;
            // The rows may be stacked a little later than the text changes, so the check is
            // repeated until it finds nothing wrong. The last problem found is kept for the
            // message.
            QVERIFY2(hl::test::waitUntil(
                         [&] { return (problem = hl::test::chatListLayoutProblem(list)).isEmpty(); }),
                     qPrintable(problem));

            // Empties the list through the button, as a user would; no row may be left right after
            // the click.
            QTest::mouseClick(panel->findChild<QToolButton *>(QStringLiteral("New Chat")), Qt::LeftButton);
            QCOMPARE(list.model()->rowCount(), 0);
        }
        // The panel is gone by now, while the fake server still exists until the function returns.
        hl::test::providers().read(hl::llm::llmEndpointsProvider)->resetBaseUrls();
        hl::test::clearBackendKeys();
    }
};

HL_REGISTER_TEST(NoteChatViewsTest);
#include "tst_note_chat_views.moc"
