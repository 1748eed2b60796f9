// A streamed chat answer: about 20 KB of Markdown with two fenced code blocks and a table, arriving in
// 2,000 pieces into the answer view as the chat page lays it out (source links shortened block by
// block) and shows it: growing with its text inside a scrolling list 800 by 600 that follows the
// bottom. Each piece is handed over and the event loop run, so layout and repaint are counted. The
// counters compare the first and the last 100 pieces: the goal is a ratio of at most 1.5 (a piece
// costs the same at the end as at the start) and the whole answer within one second.
#include "features/chat/services/source_text.h"
#include "ui/markdown_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPieces = 2000;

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

void BM_StreamAnswer(benchmark::State &state)
{
    const QString text = answer();
    const qsizetype pieceLength = (text.size() + kPieces - 1) / kPieces;
    double first = 0;
    double last = 0;
    double whole = 0;
    for (auto _ : state) {
        QScrollArea list;
        list.setWidgetResizable(true);
        auto *view = new hl::MarkdownView;
        view->setFitsContent(true);
        view->setBlockTransform(&hl::SourceText::_processSourceText);
        list.setWidget(view);
        list.resize(800, 600);
        list.show();
        QScrollBar *bar = list.verticalScrollBar();
        QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar] { bar->setValue(bar->maximum()); });
        QElapsedTimer total;
        total.start();
        double firstMs = 0;
        double lastMs = 0;
        for (int piece = 0; piece < kPieces; ++piece) {
            QElapsedTimer timer;
            timer.start();
            view->setGrowingMarkdownText(text.left((piece + 1) * pieceLength));
            QApplication::processEvents();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (piece < 100)
                firstMs += ms;
            else if (piece >= kPieces - 100)
                lastMs += ms;
        }
        first = firstMs;
        last = lastMs;
        whole = double(total.nsecsElapsed()) / 1e6;
    }
    state.counters["bytes"] = double(text.toUtf8().size());
    state.counters["first100_ms"] = first;
    state.counters["last100_ms"] = last;
    state.counters["last_over_first"] = first > 0 ? last / first : 0;
    state.counters["whole_ms"] = whole;
}

} // namespace

BENCHMARK(BM_StreamAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);
