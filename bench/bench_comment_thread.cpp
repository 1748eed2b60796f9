// The comment thread of a note holding 1,000 comments from 20 authors (a third of them replies, some
// several levels deep), once the list and the profiles have arrived: the section made, laid out and
// painted. Reading the rows from the backend is not counted.
#include "base/state/provider.h"
#include "features/accounts/view_models/user_view_model.h"
#include "features/collab/views/note_comment_item.h"
#include "features/collab/views/note_comment_section.h"
#include "features/notes/view_models/note_comment_notifier.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <QCoroAsyncGenerator>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kComments = 1000;
constexpr int kAuthors = 20;
const QString kNoteId = QStringLiteral("note-1");

QString authorId(int i)
{
    return QStringLiteral("6f1c2b7e-0000-4000-8000-%1").arg(i % kAuthors, 12, 10, QLatin1Char('0'));
}

QList<hl::NoteCommentModel> manyComments()
{
    QList<hl::NoteCommentModel> comments;
    const QDateTime start = QDateTime::currentDateTime().addDays(-30);
    for (int i = 0; i < kComments; ++i) {
        hl::NoteCommentModel comment;
        comment.id = QStringLiteral("comment-%1").arg(i);
        comment.noteId = kNoteId;
        comment.creatorId = authorId(i);
        comment.createdAt = start.addSecs(i * 60);
        if (i % 3 == 2) {
            // A reply to the comment before it, which may itself be a reply.
            comment.parentId = QStringLiteral("comment-%1").arg(i - 1);
            comment.content = QStringLiteral("@user%1 좋은 의견 감사합니다. %2번째 답글입니다.")
                                  .arg((i - 1) % kAuthors)
                                  .arg(i);
        } else {
            comment.content = QStringLiteral("이 노트의 %1번 문단에 대해 생각해 보았습니다.").arg(i);
        }
        comments.append(comment);
    }
    return comments;
}

QCoro::AsyncGenerator<QList<hl::NoteCommentModel>> oneList()
{
    QList<hl::NoteCommentModel> comments = manyComments();
    co_yield comments;
}

// A window whose widgets read a container that already holds the comments and their authors.
struct World
{
    World()
    {
        providers.overrideWith(hl::noteCommentStreamProvider(kNoteId), [](hl::Ref &) { return oneList(); });
        for (int i = 0; i < kAuthors; ++i) {
            const QString id = authorId(i);
            providers.overrideWith(hl::userProfileProvider(id), [id, i](hl::Ref &) {
                hl::UserProfileModel author = hl::UserProfileModel::empty();
                author.id = id;
                author.userName = QStringLiteral("user%1").arg(i);
                return hl::AsyncValue<hl::UserProfileModel>::data(author);
            });
        }
        comments = providers.watch(hl::noteCommentStreamProvider(kNoteId), [] {});
        while (!providers.read(hl::noteCommentStreamProvider(kNoteId)).hasValue())
            QApplication::processEvents();
        new QVBoxLayout(&window);
        window.resize(600, 900);
        window.show();
        QApplication::processEvents();
    }

    hl::ProviderContainer providers;
    hl::Subscription comments;
    QWidget window;
};

void BM_OpenThread(benchmark::State &state)
{
    World world;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto section = std::make_unique<hl::NoteCommentSection>(world.providers, authorId(0), kNoteId,
                                                                authorId(1), &world.window);
        world.window.layout()->addWidget(section.get());
        section->show();
        QApplication::processEvents();
        section->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        // Lines are built as they come into view; the thread must still hold every comment.
        if (section->commentCount() != kComments || section->findChildren<hl::NoteCommentItem *>().isEmpty())
            state.SkipWithError("the comments were not all in the thread");
    }
}
BENCHMARK(BM_OpenThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
