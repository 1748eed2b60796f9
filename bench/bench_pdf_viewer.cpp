// A 300-page PDF (written by QPdfWriter, text on every page) in the PDF viewer's page view: opening it
// until the first page shows its text, and a search over all pages until every match is known. Goals:
// open within 500 ms, search within 1 s.
#include "features/pdfviewer/views/pdf_page_view.h"
#include "features/pdfviewer/views/pdf_text_search.h"
#include "support/pdf/sample_pdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 300;

const QString &samplePath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("sample.pdf"));
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(hl::test::samplePdf(kPages));
        return file;
    }();
    return path;
}

// Whether the view shows dark ink (text) yet: pages are rendered in the background.
bool pagesDrawn(hl::PdfPageView &view)
{
    const QImage picture = view.viewport()->grab().toImage();
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            if (qGray(picture.pixel(x, y)) < 80)
                return true;
    return false;
}

void BM_OpenToFirstPage(benchmark::State &state)
{
    const QString path = samplePath();
    for (auto _ : state) {
        QPdfDocument document;
        hl::PdfPageView view;
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        document.load(path);
        view.setDocument(&document);
        while (!pagesDrawn(view) && clock.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (document.pageCount() != kPages)
            state.SkipWithError("the document did not load");
    }
}
BENCHMARK(BM_OpenToFirstPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchAllPages(benchmark::State &state)
{
    QPdfDocument document;
    document.load(samplePath());
    qsizetype found = 0;
    for (auto _ : state) {
        // A new search each time: no page text is known yet.
        hl::PdfTextSearch search;
        search.setDocument(&document);
        bool finished = false;
        QObject::connect(&search, &hl::PdfTextSearch::finished, [&finished] { finished = true; });
        QElapsedTimer clock;
        clock.start();
        search.search(QStringLiteral("zebra"));
        while (!finished)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        found = search.matches().size();
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_SearchAllPages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
