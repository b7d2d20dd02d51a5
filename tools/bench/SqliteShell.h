#pragma once
// The sqlite3 shell's side of a benchmark that sets a program's query beside
// the shell: the statement runs in the shell on the same file, once to warm
// the page cache as the program's repeated runs do, then timed by the shell
// itself with its output thrown away; the rows it found become the counter.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

// For a benchmark registered with UseManualTime(); `setup` runs first, untimed
// (an ATTACH).
inline void TimeInSqliteShell(benchmark::State& state, const QString& file, const QString& statement,
                              const char* counter, const QString& setup = {})
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    const QByteArray script = (setup + QStringLiteral("\n.output /dev/null\n") + statement + QStringLiteral(";\n.timer on\n") +
                               statement + QStringLiteral(";\n.timer off\n.output stdout\nSELECT count(*) FROM (") +
                               statement + QStringLiteral(");\n"))
                                  .toUtf8();
    const QRegularExpression timer(QStringLiteral("Run Time: real ([0-9.]+)"));
    double rows = 0;
    for (auto _ : state) {
        QProcess p;
        p.start(shell, {QStringLiteral("-batch"), file});
        p.write(script);
        p.closeWriteChannel();
        p.waitForFinished(-1);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const auto m = timer.match(out);
        if (!m.hasMatch()) {
            state.SkipWithError(qPrintable(QStringLiteral("no timing from the shell: ") + out));
            break;
        }
        state.SetIterationTime(m.captured(1).toDouble());
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        rows = lines.isEmpty() ? 0 : lines.back().toDouble();
    }
    state.counters[counter] = rows;
}
