// GLib's headers come before any of Qt's, whose "signals" keyword they use as a name.
#include <gio/gio.h>

#include "platform/DesktopViewers.h"

#include <memory>

namespace platform {

bool desktopHasViewerFor(const QString& mimeType)
{
    if (mimeType.isEmpty())
        return false;
    const std::unique_ptr<gchar, decltype(&g_free)> type(g_content_type_from_mime_type(mimeType.toUtf8().constData()),
                                                         &g_free);
    if (!type)
        return false;
    const std::unique_ptr<GAppInfo, decltype(&g_object_unref)> viewer(g_app_info_get_default_for_type(type.get(), FALSE),
                                                                      &g_object_unref);
    return viewer != nullptr;
}

} // namespace platform
