/*
 * Defines one logging category per module and SkippedRows, which keeps only the first failure's
 * text and writes one warning with the row count when it is destroyed.
 */
#include "platform/Log.h"

Q_LOGGING_CATEGORY(lcPlatform, "mirvtl.platform")
Q_LOGGING_CATEGORY(lcMap, "mirvtl.map")
Q_LOGGING_CATEGORY(lcDirectory, "mirvtl.directory")
Q_LOGGING_CATEGORY(lcUi, "mirvtl.ui")
Q_LOGGING_CATEGORY(lcUpdater, "mirvtl.updater")

namespace platform {

void SkippedRows::add(const std::exception& e)
{
    if (FCount++ == 0)
        FFirst = QString::fromUtf8(e.what());
}

SkippedRows::~SkippedRows()
{
    if (FCount > 0)
        qCWarning(FCategory).noquote() << FCount << "rows of" << FWhat << "left out; the first:" << FFirst;
}

} // namespace platform
