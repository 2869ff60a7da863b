#pragma once

#include "Unit1.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// The benchmarks' main: widgets on Qt's offscreen platform, then Google Benchmark.
inline int runOffscreenBenchmarks(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TForm1::setUpApplication(96); // as the program does
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
