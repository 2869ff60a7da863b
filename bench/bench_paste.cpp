// Google Benchmark, offscreen: pasting one long line into the result box and pressing
// "Проверить", the line either words or one unbroken run, until the box has drawn itself;
// copying such a line and reading it back.
#include "Unit1.h"
#include "offscreen_main.h"
#include "widgets/ResultBox.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

enum Kind { Words, Run };

QString singleLine(int length, Kind kind)
{
    QString line(length, QLatin1Char('x'));
    // For Words, indices 7, 15, 23 and so on become spaces, giving runs of seven letters with
    // places to wrap; Run stays one unbroken string.
    if (kind == Words)
        for (int i = 7; i < length; i += 8)
            line[i] = QLatin1Char(' ');
    return line;
}

void BM_PasteAndCheck(benchmark::State &state)
{
    const QString pasted = singleLine(int(state.range(0)), Kind(state.range(1)));
    QGuiApplication::clipboard()->setText(pasted);
    for (auto _ : state) {
        // A fresh form each iteration keeps earlier pastes out of the box; building, showing and
        // destroying it fall outside the manually reported time.
        TForm1 form(96);
        form.show();
        form.memo1->setFocus();
        // Handles the events pending from show and focus before the clock starts, so they are not
        // charged to the paste.
        QCoreApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        form.memo1->paste();
        // repaint() paints before it returns, where update() would only schedule it, so drawing
        // the pasted text falls inside the measured interval.
        form.memo1->repaint();
        form.Button1Click();
        form.memo1->repaint();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (form.memo1->document()->characterCount() < pasted.size())
            state.SkipWithError("the paste did not arrive");
    }
    state.SetLabel(state.range(1) == Words ? "words" : "unbroken run");
    state.counters["bytes"] = double(state.range(0));
}
BENCHMARK(BM_PasteAndCheck)
    ->ArgsProduct({{100 << 10, 1 << 20}, {Words, Run}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_PasteAndCheck)
    ->ArgsProduct({{10 << 20}, {Words, Run}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A line of the box selected and copied, then read back from the clipboard as another
// program reads it: the copy's text is made then.
void BM_CopyAndRead(benchmark::State &state)
{
    const QString line = singleLine(int(state.range(0)), Kind(state.range(1)));
    for (auto _ : state) {
        TForm1 form(96);
        form.memo1->setPlainText(line);
        const auto start = std::chrono::steady_clock::now();
        form.memo1->selectAll();
        form.memo1->copy();
        const QString copied = QGuiApplication::clipboard()->mimeData()->text();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (copied.size() != line.size())
            state.SkipWithError("the copy lost text");
    }
    state.SetLabel(state.range(1) == Words ? "words" : "unbroken run");
    state.counters["bytes"] = double(state.range(0));
}
BENCHMARK(BM_CopyAndRead)
    ->ArgsProduct({{100 << 10, 1 << 20}, {Words, Run}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv); }
