// bench_outline: one outline rebuild of each tool, timed and counted in X
// requests. Each tool runs in its own program (bench_outline_<tool>, on its
// own Xvfb); this one runs them in turn and passes their output on.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList programs = {QStringLiteral(BENCH_OUTLINE_GUIDELINE), QStringLiteral(BENCH_OUTLINE_RANGERULER),
                                  QStringLiteral(BENCH_OUTLINE_SLOPELINE)};
    int failures = 0;
    for (const QString &program : programs) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, QStringList());
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "bench_outline: %s did not finish: %s\n", qPrintable(program),
                         qPrintable(p.errorString()));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
