#pragma once
// main() for benchmarks that need a QApplication: offscreen unless told otherwise.

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>

namespace vm::bench {

/// Runs the registered benchmarks inside a QApplication; `setup` runs once before them.
inline int RunQtBenchmarks(int argc, char** argv, const std::function<void()>& setup = {})
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (setup)
        setup();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace vm::bench
