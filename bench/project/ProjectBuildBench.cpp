// The IDE's Build of one project, timed in-process: a project made around
// the given script (bench/compile/generate.py writes one of about 1,000
// lines) is built as the project window builds it, with its debug table,
// `repeats` times. Prints "build_ms" with the median and "first_ms" with the
// first Build. Not a test: it asserts nothing.
//
//   build/bench/project_build_bench SCRIPT.zos [repeats]
#include "ZorvProject.h"
#include "ZorvProjectBuild.h"
#include "ZorvProjectResources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: project_build_bench SCRIPT.zos [repeats]\n");
        return 2;
    }
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 21;
    zorvProjectInitResources();
    QTemporaryDir folder;
    const QString script = folder.filePath(QStringLiteral("main.zos"));
    if (!folder.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[1]), script)) {
        std::fprintf(stderr, "project_build_bench: cannot copy %s\n", argv[1]);
        return 1;
    }
    std::unique_ptr<ZorvProject> project(
        ZorvProject::create(script, {}, QStringLiteral("bench"), QString(), QString()));
    if (!project || !project->save(folder.filePath(QStringLiteral("bench.zcpro")))) {
        std::fprintf(stderr, "project_build_bench: cannot create the project\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer clock;
        clock.start();
        const ZorvProjectBuild::Outcome outcome =
            ZorvProjectBuild::run(project.get(), nullptr, {}, [] { return true; });
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        if (!outcome.ok) {
            for (const ZorvProjectBuild::Line &line : outcome.lines)
                std::fprintf(stderr, "%s\n", qPrintable(line.text));
            return 1;
        }
    }
    const double first = times.front();
    std::sort(times.begin(), times.end());
    std::printf("build_ms %.2f\nfirst_ms %.2f\n", times[times.size() / 2], first);
    return 0;
}
