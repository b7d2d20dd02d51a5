#pragma once
// Records what the programs write to the log, for as long as it lives, and
// passes nothing on.
#include <QString>
#include <QtGlobal>

#include <vector>

struct LoggedLine {
    QtMsgType type;
    QString category;
    QString text;
};

class LogRecorder {
public:
    LogRecorder();
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<LoggedLine> lines;
    // The warnings of one category, in the order they came.
    std::vector<QString> warnings(const char* category) const;

private:
    QtMessageHandler FPrevious;
    LogRecorder* FOuter;
};
