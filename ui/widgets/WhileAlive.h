#pragma once
// A handler that a longer-lived object holds (a city map keeps its event
// handlers until it goes with its tab page, after the window's features).
#include <QPointer>

#include <utility>

// `handler` called with the arguments while `owner` lives; nothing once it is gone.
template <class Owner, class Handler>
auto WhileAlive(Owner* owner, Handler handler)
{
    return [guard = QPointer<Owner>(owner), handler = std::move(handler)](auto&&... args) {
        if (guard)
            handler(std::forward<decltype(args)>(args)...);
    };
}
