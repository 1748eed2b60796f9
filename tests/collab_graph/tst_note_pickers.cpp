/*
 * Runs two pickers inside a plain host widget and checks what they list, what their callbacks
 * receive and how they are drawn. For the overlay the test plays the host's part: a change of the
 * search field calls back into the test, which matches its fixed list of notes and returns the
 * hits through setNotes(), and the overlay splits them into the user's own and other people's. The
 * item picker receives its models at construction and filters them itself. Both widgets are
 * children of m_host, which cleanup() destroys before the users.
 */
#include "features/collab/view_models/note_text_search.h"
#include "features/collab/views/note_search_list_model.h"
#include "features/collab/views/search_note_widget.h"
#include "features/collab/views/shared_note_delegate.h"
#include "features/notes/views/editing/item_search_dropdown.h"
#include "graph_test_items.h"
#include "support/backend/local_backend.h"
#include "support/notes/notes_user.h"
#include "support/screenshot.h"
#include "support/test_registry.h"
#include "ui/row_view.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <memory>

using hl::ItemSearchDropdown;
using hl::NoteModel;
using hl::SearchableItem;
using hl::SearchNoteWidget;
using hl::test::LocalBackend;
using hl::test::NotesUser;

namespace {

// Reads the display role, the default of data(), so this is the text the model offers for each
// row, whether or not the row is scrolled into view.
QStringList titlesIn(const hl::RowView &list)
{
    QStringList titles;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        titles.append(list.model()->index(row, 0).data().toString());
    return titles;
}

// Joins kind and name, as in "note:Garden Plan", so one comparison covers both and the order of
// the items.
QStringList namesOf(const QList<SearchableItem> &items)
{
    QStringList names;
    for (const SearchableItem &item : items)
        names.append(item.type + u':' + item.fileName);
    return names;
}

bool showsLabel(const QWidget &root, const QString &text)
{
    // isVisibleTo() asks whether the label would show if the root did, so a label on a tab page
    // that is not current does not count.
    for (const QLabel *label : root.findChildren<QLabel *>())
        if (label->isVisibleTo(&root) && label->text() == text)
            return true;
    return false;
}

} // namespace

// The note search overlay over two users' notes in the local backend, and the "@" item picker.
class NotePickersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Done before the users are made, so each test begins with an empty backend.
        LocalBackend::instance().reset();
        m_alice = std::make_unique<NotesUser>(QStringLiteral("alice"));
        m_bob = std::make_unique<NotesUser>(QStringLiteral("bob"));
        m_host = std::make_unique<QWidget>();
        m_host->resize(1100, 800);
    }

    void cleanup()
    {
        // The widgets go before the users because the overlay works with Alice's providers;
        // sending the deferred deletions in between finishes off widgets that were only scheduled
        // to go.
        m_host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_bob.reset();
        m_alice.reset();
    }

    // The host searches the notes it holds by their text on every change and rebuilds the overlay.
    void overlayFindsNotesByTextNotByStoredKeys()
    {
        // The three notes cover the cases: Alice's own shared note, her own unshared one, and a
        // shared note of Bob's. The word for tomato stands in the first and the third.
        const NoteModel mine = hl::test::insertNoteWithText(*m_alice, QStringLiteral("장보기"),
                                                            QStringLiteral("토마토 씨앗"), true);
        const NoteModel privateOne =
            hl::test::insertNoteWithText(*m_alice, QStringLiteral("일기"), QStringLiteral("비 오는 날"));
        // One copy of this text has 64 characters and would fit into a preview of 80; two copies
        // make 128 and force the cut checked below.
        const NoteModel bobs = hl::test::insertNoteWithText(
            *m_bob, QStringLiteral("텃밭 일지"),
            QStringLiteral(
                "토마토 모종을 심었다. 물은 아침마다 주고, 지지대는 다음 주에 세운다. 잎이 노랗게 되면 "
                "거름을 조금 더 준다. ")
                .repeated(2),
            true);
        const QList<NoteModel> notes{mine, privateOne, bobs};

        QStringList searches;
        QStringList chosen;
        int closes = 0;
        // Declared before it is created because the search callback refers to the overlay itself;
        // capturing by reference lets the lambda see the pointer assigned on the next line.
        SearchNoteWidget *overlay = nullptr;
        overlay = new SearchNoteWidget(m_alice->providers(), m_alice->id(),
                                       {.onSearchChanged =
                                            [&](const QString &text) {
                                                searches.append(text);
                                                overlay->setNotes(hl::notesMatchingText(notes, text));
                                            },
                                        .onSelect = [&](const QString &id) { chosen.append(id); },
                                        .onClose =
                                            [&] {
                                                ++closes;
                                            }},
                                       m_host.get());
        overlay->resize(overlay->sizeHint());
        QCOMPARE(overlay->size(), QSize(660, 560));
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));

        hl::RowView *myList = overlay->myNotesList();
        // The testers check the models' signals and indexes whenever the models change and report
        // a breach as a test failure. They are attached before the first search so that every
        // refill below is covered.
        QAbstractItemModelTester myTester(myList->model(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester sharedTester(overlay->sharedNotesList()->model(),
                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This word is the key of the stored text operations in all three notes but stands in no
        // title or text, so both lists must stay empty.
        overlay->searchField()->setText(QStringLiteral("insert"));
        QVERIFY(overlay->_myNotes().isEmpty());
        QVERIFY(overlay->_sharedNotes().isEmpty());
        QVERIFY(showsLabel(*overlay, QStringLiteral("No My Notes Found")));

        overlay->searchField()->setText(QStringLiteral("토마토"));
        // Exactly one callback for each setText(), in order; a repeated call would lengthen the
        // list.
        QCOMPARE(searches, (QStringList{QStringLiteral("insert"), QStringLiteral("토마토")}));
        // Bob's note matches too but belongs on the other tab.
        QCOMPARE(titlesIn(*myList), QStringList{QStringLiteral("장보기")});
        // The hint appears here because this note of Alice's was stored as shared.
        QCOMPARE(myList->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Shared Note"));
        QCOMPARE(overlay->tabs()->tabText(0), QStringLiteral("✅  My Notes"));
        QCOMPARE(overlay->tabs()->tabText(1), QStringLiteral("✅  Shared Notes"));

        // The second list must be on the current page before its rows can be measured, drawn and
        // clicked.
        overlay->tabs()->setCurrentIndex(1);
        hl::RowView *others = overlay->sharedNotesList();
        QCOMPARE(others->model()->rowCount(), 1);
        const QModelIndex entry = others->model()->index(0, 0);
        const QString preview = entry.data(hl::NoteSearchListModel::PreviewRole).toString();
        QVERIFY(preview.endsWith(QStringLiteral("...")));
        // 80 characters of text and the three dots.
        QCOMPARE(preview.size(), 83);
        // The name is not part of the note, which holds just its creator's id, so it is polled
        // until it has been looked up.
        QTRY_COMPARE_WITH_TIMEOUT(entry.data(hl::NoteSearchListModel::AuthorNameRole).toString(),
                                  QStringLiteral("bob"), 10000);
        const QStyleOptionViewItem option = others->optionFor(entry);
        QRect title = hl::SharedNoteDelegate::titleRect(option);
        // The delegate answers in the list viewport's coordinates, while the picture is taken of
        // the whole overlay, so the corner is moved into the overlay's coordinates.
        title.moveTopLeft(others->viewport()->mapTo(overlay, title.topLeft()));
        const QString shot = hl::test::checkedScreenshot(
            *overlay, QStringLiteral("search_note_overlay.png"),
            {QStringLiteral("텃밭 일지"), title, hl::SharedNoteDelegate::titleFont(option)});
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        QTest::mouseClick(others->viewport(), Qt::LeftButton, {},
                          others->visualRect(entry).topLeft() + QPoint(20, 10));
        // One click yields both callbacks: the note's id and a request to close.
        QCOMPARE(chosen, QStringList{*bobs.id});
        QCOMPARE(closes, 1);

        overlay->tabs()->setCurrentIndex(0);
        const QRect row = myList->visualRect(myList->model()->index(0, 0));
        QTest::mouseClick(myList->viewport(), Qt::LeftButton, {}, row.center());
        // The overlay is still there for a second choice because the close callback of this test
        // merely counts.
        QCOMPARE(chosen, (QStringList{*bobs.id, *mine.id}));
        QCOMPARE(closes, 2);

        // An empty search matches no note, so the hint returns. It can be seen because the first
        // tab was made current above.
        overlay->searchField()->clear();
        QCOMPARE(searches.last(), QString());
        QVERIFY(showsLabel(*overlay, QStringLiteral("No My Notes Found")));
    }

    void pickerFiltersNamesAndReturnsTheChoice()
    {
        // These models are made in memory and not stored: the picker is given finished lists and
        // no providers.
        NoteModel plan;
        plan.id = QStringLiteral("n1");
        plan.title = QStringLiteral("Garden Plan");
        plan.content = QJsonArray{QJsonObject{{QStringLiteral("insert"), QStringLiteral("canvas sketch\n")}}};
        // Has no id, so it could not be linked to; the picker leaves it out, as the expected list
        // below shows.
        NoteModel unsaved;
        unsaved.title = QStringLiteral("Not saved yet");
        hl::CanvasModel sketch;
        sketch.id = QStringLiteral("c1");
        sketch.title = QStringLiteral("정원 스케치");
        const QJsonObject manual{{QStringLiteral("id"), QStringLiteral("p1")},
                                 {QStringLiteral("file_name"), QStringLiteral("PLANTING manual.pdf")}};

        QList<SearchableItem> chosen;
        auto *picker = new ItemSearchDropdown(
            {plan, unsaved}, {sketch}, {manual}, [&](const SearchableItem &item) { chosen.append(item); },
            m_host.get());
        picker->resize(420, 360);
        m_host->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
        // Notes come first, then canvases, then PDFs, in the order of the constructor's arguments.
        const QStringList all{QStringLiteral("note:Garden Plan"), QStringLiteral("canvas:정원 스케치"),
                              QStringLiteral("pdf:PLANTING manual.pdf")};
        QCOMPARE(namesOf(picker->shownItems()), all);
        QCOMPARE(picker->filterField()->placeholderText(), QStringLiteral("노트, 캔버스, PDF 검색..."));
        const QString shot = hl::test::checkedScreenshot(*picker, QStringLiteral("item_search_dropdown.png"));
        QVERIFY2(shot.isEmpty(), qPrintable(shot));

        // Names only, any case, anywhere: the note's text "canvas sketch" matches nothing.
        picker->filterField()->setText(QStringLiteral("plan"));
        // "plan" is found at the end of "Garden Plan" and at the start of "PLANTING", which shows
        // that neither case nor word boundaries matter.
        QCOMPARE(namesOf(picker->shownItems()), (QStringList{QStringLiteral("note:Garden Plan"),
                                                             QStringLiteral("pdf:PLANTING manual.pdf")}));
        picker->filterField()->setText(QStringLiteral("sketch"));
        QVERIFY(picker->shownItems().isEmpty());
        picker->filterField()->setText(QStringLiteral("manual"));
        // The filter has left one row, so item 0 is the PDF; its rectangle is in viewport
        // coordinates, which is why the click goes to the viewport.
        const QRect row = picker->list()->visualItemRect(picker->list()->item(0));
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(chosen.size(), 1);
        // The fields are id, name and kind, in that order.
        QCOMPARE(chosen.first(), (SearchableItem{QStringLiteral("p1"), QStringLiteral("PLANTING manual.pdf"),
                                                 QStringLiteral("pdf")}));

        picker->filterField()->clear();
        // Clearing the field brings back the full list in its first order; neither filtering nor
        // choosing has removed an entry.
        QCOMPARE(namesOf(picker->shownItems()), all);
    }

private:
    std::unique_ptr<NotesUser> m_alice;
    std::unique_ptr<NotesUser> m_bob;
    // Parent of the widget under test, and so its owner.
    std::unique_ptr<QWidget> m_host;
};

HL_REGISTER_TEST(NotePickersTest);
#include "tst_note_pickers.moc"
