#pragma once
// What a benchmark program that drives the window shares: the window's
// context over folders of the run's own, the fixture made at its first use,
// and the main: Qt offscreen, the user's settings (the recent-projects list
// among them) kept in a folder of the run's own so a benchmark never changes
// the real ones, and the fixture released while Qt is still there.

#include "app/shell/app_context.h"

#include <QApplication>
#include <QByteArray>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

inline AppContext WindowBenchContext(const QString& programFolder, const QTemporaryDir& dir,
                                     platform::Dialogs& dialogs, TdmMain& dm)
{
    AppContext context;
    context.programFolder = programFolder;
    context.executableName = QStringLiteral("karvelin");
    context.userSettingsFolder = dir.filePath(QStringLiteral("user"));
    context.dialogs = &dialogs;
    context.dm = &dm;
    return context;
}

template <class Fixture> std::unique_ptr<Fixture>& WindowFixtureSlot()
{
    static std::unique_ptr<Fixture> slot;
    return slot;
}

template <class Fixture> Fixture& WindowFixture()
{
    std::unique_ptr<Fixture>& slot = WindowFixtureSlot<Fixture>();
    if (!slot)
        slot = std::make_unique<Fixture>();
    return *slot;
}

template <class Fixture> int RunWindowBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    WindowFixtureSlot<Fixture>().reset();
    return 0;
}
