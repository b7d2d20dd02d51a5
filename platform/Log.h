#pragma once
// The logging categories, one per module: each module writes only to its own,
// so a developer can switch one on or off with QT_LOGGING_RULES
// ("mirvtl.directory.debug=true").
#include <QLoggingCategory>
#include <QString>

#include <exception>

Q_DECLARE_LOGGING_CATEGORY(lcPlatform)  // "mirvtl.platform"
Q_DECLARE_LOGGING_CATEGORY(lcMap)       // "mirvtl.map"
Q_DECLARE_LOGGING_CATEGORY(lcDirectory) // "mirvtl.directory"
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // "mirvtl.ui"
Q_DECLARE_LOGGING_CATEGORY(lcUpdater)   // "mirvtl.updater"

namespace platform {

// The rows a loop over a table left out, written to the log once when the loop
// is over: a damaged table gives one line, not one per row.
class SkippedRows {
public:
    SkippedRows(const QLoggingCategory& category, const char* what) : FCategory(category), FWhat(what) {}
    ~SkippedRows();
    SkippedRows(const SkippedRows&) = delete;
    SkippedRows& operator=(const SkippedRows&) = delete;

    void add(const std::exception& e);

private:
    const QLoggingCategory& FCategory;
    const char* FWhat;
    int FCount = 0;
    QString FFirst;
};

} // namespace platform
