/*
 * Routes every Qt log message into the innermost live recorder's lines and forwards nothing.
 * Recorders nest: each keeps the handler and the recorder it replaced and restores both when
 * destroyed, so they must be destroyed in reverse order of creation.
 */
#include "tests/support/LogRecorder.h"

namespace {
LogRecorder* recorder = nullptr; // the log is one per process
}

LogRecorder::LogRecorder() : FOuter(recorder)
{
    recorder = this;
    FPrevious = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (recorder)
            recorder->lines.push_back({type, QString::fromUtf8(context.category), text});
    });
}

LogRecorder::~LogRecorder()
{
    qInstallMessageHandler(FPrevious);
    recorder = FOuter;
}

std::vector<QString> LogRecorder::warnings(const char* category) const
{
    std::vector<QString> found;
    for (const LoggedLine& l : lines)
        if (l.type == QtWarningMsg && l.category == QLatin1String(category))
            found.push_back(l.text);
    return found;
}
