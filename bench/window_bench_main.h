#pragma once
// The main of a benchmark program that drives the window: Qt offscreen, the
// user's settings (the recent-projects list among them) kept in a folder of
// the run's own so a benchmark never changes the real ones, and the program's
// fixture released while Qt is still there.

#include <QApplication>
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

template <class Release> int RunWindowBenchmarks(int argc, char** argv, Release releaseFixture)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    releaseFixture();
    return 0;
}
