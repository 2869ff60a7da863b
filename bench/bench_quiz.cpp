// Google Benchmark, offscreen: the cost of one check as the result box grows, a long run of
// checks, and decoding the picture next to a bare libjpeg-turbo decode of the same bytes.
#include "Unit1.h"
#include "Unit1Design.h"
#include "offscreen_main.h"
#include "picture/JpegDecoder.h"
#include "reference_decode.h"
#include "widgets/ResultBox.h"

#include <QApplication>
#include <QResource>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

QByteArray picture() { return QResource(QStringLiteral(":/assets/background.jpg")).uncompressedData(); }

std::unique_ptr<TForm1> formWithLines(int lines)
{
    auto form = std::make_unique<TForm1>(96);
    form->show();
    for (int i = 0; i < lines; ++i)
        form->memo1->addLine(QStringLiteral("Ответил верно на 0 из 5-и вопросов"));
    QCoreApplication::processEvents();
    return form;
}

// One press of "Проверить" when the box already holds range(0) lines. Every 100 presses the
// lines they added are taken out again, untimed, so the box stays at the size being measured.
void BM_Check(benchmark::State &state)
{
    auto form = formWithLines(int(state.range(0)));
    QTextDocument *document = form->memo1->document();
    const int length = document->characterCount() - 1;
    int pending = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        form->Button1Click();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (++pending == 100) {
            QTextCursor added(document);
            added.setPosition(length);
            added.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            added.removeSelectedText();
            pending = 0;
        }
    }
    state.counters["lines"] = double(state.range(0));
}
BENCHMARK(BM_Check)->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 100 000 checks in a row on a fresh window.
void BM_HundredThousandChecks(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto form = formWithLines(0);
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i)
            form->Button1Click();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HundredThousandChecks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The size of the picture control in the design: the part of the picture it shows.
QSize pictureControlSize()
{
    for (const ControlDesign &row : Form1Controls)
        if (row.kind == ControlKind::Picture)
            return QSize(row.width, row.height);
    return QSize();
}

// As the picture control decodes it on the first paint: only the part it shows.
void BM_DecodePicture(benchmark::State &state)
{
    const QByteArray data = picture();
    const QSize visible = pictureControlSize();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJpeg(data, 24, visible));
}
BENCHMARK(BM_DecodePicture)->Unit(benchmark::kMillisecond);

void BM_DecodeWholePicture(benchmark::State &state)
{
    const QByteArray data = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJpeg(data, 24));
}
BENCHMARK(BM_DecodeWholePicture)->Unit(benchmark::kMillisecond);

// libjpeg-turbo alone: the same bytes and settings into a plain buffer, errors left to libjpeg.
void BM_BareLibjpegDecode(benchmark::State &state)
{
    const QByteArray data = picture();
    // A new bitmap each time, as a picture that is decoded has to have.
    for (auto _ : state)
        benchmark::DoNotOptimize(referenceDecode(data, false).pixels.get());
}
BENCHMARK(BM_BareLibjpegDecode)->Unit(benchmark::kMillisecond);

void BM_DecodePictureQuantised(benchmark::State &state)
{
    const QByteArray data = picture();
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeJpeg(data, 8));
}
BENCHMARK(BM_DecodePictureQuantised)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runOffscreenBenchmarks(argc, argv); }
