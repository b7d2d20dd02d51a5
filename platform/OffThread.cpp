#include "platform/OffThread.h"

#include <exception>
#include <thread>

namespace platform {

bool runOffThread(const std::function<void()>& work, const std::function<void()>& stop)
{
    Handoff<std::exception_ptr> done;
    std::thread worker([&] {
        try {
            work();
            done.set(nullptr);
        } catch (...) {
            done.set(std::current_exception());
        }
    });
    const std::optional<std::exception_ptr> failure = done.wait();
    if (!failure && stop)
        stop();
    // The work refers to what its caller owns: it never outlives the call.
    worker.join();
    if (!failure)
        return false;
    if (*failure)
        std::rethrow_exception(*failure);
    return true;
}

} // namespace platform
