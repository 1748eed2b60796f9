// A streamed chat answer: about 20 KB of Markdown with two fenced code blocks and a table, arriving in
// 2,000 pieces into the conversation list as the chat page shows it (its page look, source links
// shortened), one answer row of a list 800 by 600 that follows the bottom. The goal: the whole answer
// within one second of UI-thread time; last100_ms over first100_ms tells how a piece's cost grows
// with the answer (each layout lays out the whole answer's document).
//
// Two feeds: "burst" hands each piece over and runs the event loop once, as fast as the machine
// goes; "paced" hands one piece over every 2 ms from a timer, as a model streaming quickly does.
// Each runs with the list laying out every piece (coalesced=0) or at most one a frame, the newest
// text of the frame (coalesced=1), and the stream's end laid out at once as the chat page does. The
// times are the UI thread's CPU time; wall_ms is the wall-clock time until the whole answer shows.
#include "features/ai/view_models/conversation_row.h"
#include "features/ai/views/conversation/chat_message_list.h"
#include "features/chat/models/source_text.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QStandardItemModel>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr int kPieces = 2000;
constexpr int kPacedIntervalMs = 2;

QString answer()
{
    QString text;
    for (int section = 0; text.size() < 20000; ++section) {
        text += QStringLiteral("## 단계 %1\n\n").arg(section);
        text += QStringLiteral(
                    "This paragraph explains step %1 of the plan in plain words, with **bold** and "
                    "`inline code`, and a source [🔗 뉴스, [기사 링크](https://www.example.com/a%1)].\n\n")
                    .arg(section);
        if (section == 3 || section == 12)
            text += QStringLiteral(
                        "```python\ndef step_%1(value):\n    # keep it short\n    return value * %1\n```\n\n")
                        .arg(section);
        if (section == 8)
            text +=
                QStringLiteral("| 항목 | 값 |\n|---|---|\n| 하나 | 1<br>첫째 |\n| 둘 | 2 |\n| 셋 | 3 |\n\n");
    }
    return text;
}

double streamThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Counts the paints of the answer's viewport.
class StreamPaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The answer as the one row of a conversation list, following the bottom.
struct StreamedAnswerList
{
    QStandardItemModel model;
    QStandardItem *row = new QStandardItem;
    hl::ChatMessageList list{&model, {}, QMargins(14, 20, 14, 120), Qt::white};
    StreamPaintCounter paints;
    bool coalesced = false;

    explicit StreamedAnswerList(bool coalesce) : coalesced(coalesce)
    {
        list.delegate()->setBlockTransform(&hl::SourceText::_processSourceText);
        list.setState({.isAnswerComplete = false, .look = hl::ChatListLook::Page});
        model.appendRow(row);
        feed(QString());
        list.resize(800, 600);
        list.show();
        list.viewport()->installEventFilter(&paints);
        QApplication::processEvents();
    }

    void feed(const QString &text)
    {
        hl::ConversationRow answer;
        answer.id = 1;
        answer.text = text;
        answer.waiting = text.isEmpty();
        row->setData(QVariant::fromValue(answer), hl::ConversationRow::role);
        if (!coalesced)
            list.flushChanges();
    }

    // The stream has ended: its newest text shows now.
    void finish()
    {
        list.flushChanges();
        QApplication::processEvents();
    }
};

struct StreamFigures
{
    double first = 0;
    double last = 0;
    double cpu = 0;
    double wall = 0;
    int paints = 0;
};

StreamFigures streamInBurst(const QString &text, bool coalesce)
{
    StreamedAnswerList answerList(coalesce);
    StreamFigures figures;
    QElapsedTimer wall;
    wall.start();
    const double start = streamThreadCpuMs();
    for (int piece = 0; piece < kPieces; ++piece) {
        const double before = streamThreadCpuMs();
        answerList.feed(text.left(text.size() * (piece + 1) / kPieces));
        QApplication::processEvents();
        const double ms = streamThreadCpuMs() - before;
        if (piece < 100)
            figures.first += ms;
        else if (piece >= kPieces - 100)
            figures.last += ms;
    }
    const double beforeEnd = streamThreadCpuMs();
    answerList.finish();
    figures.last += streamThreadCpuMs() - beforeEnd;
    figures.cpu = streamThreadCpuMs() - start;
    figures.wall = double(wall.nsecsElapsed()) / 1e6;
    figures.paints = answerList.paints.paints;
    return figures;
}

StreamFigures streamPaced(const QString &text, bool coalesce)
{
    StreamedAnswerList answerList(coalesce);
    StreamFigures figures;
    QList<double> cpuAtPiece;
    QEventLoop loop;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    pace.setInterval(kPacedIntervalMs);
    int piece = 0;
    QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
        cpuAtPiece.append(streamThreadCpuMs());
        answerList.feed(text.left(text.size() * (piece + 1) / kPieces));
        if (++piece == kPieces) {
            pace.stop();
            loop.quit();
        }
    });
    QElapsedTimer wall;
    wall.start();
    const double start = streamThreadCpuMs();
    pace.start();
    loop.exec();
    answerList.finish();
    const double end = streamThreadCpuMs();
    figures.first = cpuAtPiece.at(100) - cpuAtPiece.at(0);
    figures.last = end - cpuAtPiece.at(kPieces - 100);
    figures.cpu = end - start;
    figures.wall = double(wall.nsecsElapsed()) / 1e6;
    figures.paints = answerList.paints.paints;
    return figures;
}

void reportStream(benchmark::State &state, const QString &text, const StreamFigures &figures)
{
    state.counters["bytes"] = double(text.toUtf8().size());
    state.counters["first100_ms"] = figures.first;
    state.counters["last100_ms"] = figures.last;
    state.counters["last_over_first"] = figures.first > 0 ? figures.last / figures.first : 0;
    state.counters["cpu_ms"] = figures.cpu;
    state.counters["wall_ms"] = figures.wall;
    state.counters["paints"] = figures.paints;
}

void BM_StreamAnswer(benchmark::State &state)
{
    const QString text = answer();
    const bool coalesce = state.range(0) != 0;
    StreamFigures figures;
    for (auto _ : state)
        figures = streamInBurst(text, coalesce);
    reportStream(state, text, figures);
}

void BM_StreamAnswerPaced(benchmark::State &state)
{
    const QString text = answer();
    const bool coalesce = state.range(0) != 0;
    StreamFigures figures;
    for (auto _ : state)
        figures = streamPaced(text, coalesce);
    reportStream(state, text, figures);
}

} // namespace

BENCHMARK(BM_StreamAnswer)
    ->ArgName("coalesced")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StreamAnswerPaced)
    ->ArgName("coalesced")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
