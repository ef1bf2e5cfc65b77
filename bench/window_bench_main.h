#pragma once
// The main of a benchmark program that drives the window: Qt offscreen, and
// the program's fixture released while Qt is still there.

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

template <class Release> int RunWindowBenchmarks(int argc, char** argv, Release releaseFixture)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFixture();
    return 0;
}
