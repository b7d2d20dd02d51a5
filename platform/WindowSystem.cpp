#include "platform/WindowSystem.h"

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

namespace platform {

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* c)
{
    const xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    return it.rem ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The 32-bit values of a property of `w` of `type`, at most `count` of them.
std::vector<uint32_t> values(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t count)
{
    if (property == XCB_ATOM_NONE)
        return {};
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, count), nullptr));
    if (!reply || reply->type != type || reply->format != 32)
        return {};
    const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
}

// The window a WINDOW property of `w` names, if it holds one.
std::optional<xcb_window_t> windowProperty(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property)
{
    const std::vector<uint32_t> v = values(c, w, property, XCB_ATOM_WINDOW, 1);
    return v.size() == 1 ? std::optional<xcb_window_t>(v[0]) : std::nullopt;
}

bool managerRunning(xcb_connection_t* c)
{
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE)
        return false;
    // The root names the manager's own window, which names itself: a manager
    // that ended leaves the root's property naming a window that is gone.
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
        const std::optional<xcb_window_t> own = windowProperty(c, it.data->root, check);
        if (own && windowProperty(c, *own, check) == own)
            return true;
    }
    return false;
}

// The window's outermost ancestor below the root: the frame a manager put it in.
xcb_window_t outermost(xcb_connection_t* c, xcb_window_t root, xcb_window_t w)
{
    for (int depth = 0; depth < 16; ++depth) {
        const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return w;
        w = tree->parent;
    }
    return w;
}

std::optional<QRect> geometry(xcb_connection_t* c, xcb_window_t w)
{
    const Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr));
    if (!g)
        return std::nullopt;
    return QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
}

} // namespace

bool windowManagerRunning()
{
    xcb_connection_t* c = connection();
    return !c || managerRunning(c);
}

std::optional<QRect> keyboardWindowFrame()
{
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const xcb_window_t root = rootWindow(c);
    xcb_window_t w = XCB_WINDOW_NONE;
    if (managerRunning(c)) {
        w = windowProperty(c, root, atom(c, "_NET_ACTIVE_WINDOW")).value_or(XCB_WINDOW_NONE);
    } else {
        const Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        // Not the pointer's root, nor none: a window of its own.
        if (focus && focus->focus != XCB_INPUT_FOCUS_POINTER_ROOT)
            w = focus->focus;
    }
    if (w == XCB_WINDOW_NONE || w == root)
        return std::nullopt;
    const std::optional<QRect> frame = geometry(c, outermost(c, root, w));
    if (!frame)
        return std::nullopt;
    const qreal ratio = qGuiApp->devicePixelRatio();
    return QRect(QPoint(int(frame->x() / ratio), int(frame->y() / ratio)),
                 QSize(int(frame->width() / ratio), int(frame->height() / ratio)));
}

QPoint cornerAside(const QRect& area, const QSize& frame, const QPoint& pointer, const std::optional<QRect>& busy)
{
    // Room between the window and the screen's edge, and around the pointer.
    constexpr int margin = 8;
    constexpr int pointerRoom = 48;
    const QRect inner = area.adjusted(margin, margin, -margin, -margin);
    const int right = std::max(inner.left(), inner.right() + 1 - frame.width());
    const int bottom = std::max(inner.top(), inner.bottom() + 1 - frame.height());
    // In the order notices are looked for: bottom right, as a desktop's come, then
    // the other corners, the left and top ones last, where a program's own panels
    // and tool bars begin.
    const QPoint corners[] = {{right, bottom}, {right, inner.top()}, {inner.left(), bottom}, {inner.left(), inner.top()}};
    const auto cost = [&](int i) {
        const QRect r(corners[i], frame);
        const bool coversPointer = r.adjusted(-pointerRoom, -pointerRoom, pointerRoom, pointerRoom).contains(pointer);
        const QRect overlap = busy ? r.intersected(*busy) : QRect();
        const qint64 covered = overlap.isEmpty() ? 0 : qint64(overlap.width()) * overlap.height();
        return std::tuple(coversPointer, covered, i);
    };
    int best = 0;
    for (int i = 1; i < int(std::size(corners)); ++i)
        if (cost(i) < cost(best))
            best = i;
    return corners[best];
}

bool bringForward(const std::vector<pid_t>& pids)
{
    xcb_connection_t* c = connection();
    if (!c || pids.empty())
        return false;
    const xcb_window_t root = rootWindow(c);
    const bool manager = managerRunning(c);
    // The windows a manager looks after, or without one the root's children.
    std::vector<uint32_t> windows;
    if (manager) {
        windows = values(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 4096);
    } else if (const Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
               tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    xcb_window_t best = XCB_WINDOW_NONE;
    qint64 bestArea = 0;
    for (const xcb_window_t w : windows) {
        const std::vector<uint32_t> pid = values(c, w, pidAtom, XCB_ATOM_CARDINAL, 1);
        if (pid.size() != 1 || std::find(pids.begin(), pids.end(), pid_t(pid[0])) == pids.end())
            continue;
        // Dialogs and tool windows come with the window they belong to.
        if (windowProperty(c, w, XCB_ATOM_WM_TRANSIENT_FOR))
            continue;
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
        if (!attributes || attributes->override_redirect
            || (!manager && attributes->map_state != XCB_MAP_STATE_VIEWABLE))
            continue;
        // The main window is the largest of them; a splash is smaller.
        const std::optional<QRect> g = geometry(c, w);
        const qint64 area = g ? qint64(g->width()) * g->height() : 0;
        if (best == XCB_WINDOW_NONE || area > bestArea) {
            best = w;
            bestArea = area;
        }
    }
    if (best == XCB_WINDOW_NONE)
        return false;
    if (manager) {
        // Asked for as a task bar asks (source 2), which managers grant at once;
        // a minimised window comes back.
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = best;
        message.type = atom(c, "_NET_ACTIVE_WINDOW");
        message.data.data32[0] = 2;
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, best, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, best, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return true;
}

} // namespace platform
