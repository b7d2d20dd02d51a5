#pragma once
// The base of the exceptions this project throws: a feature's boundary catches
// it and reports the failure, while errors of the language and the library
// (a broken invariant, a bad index) go on to where they show.
#include <stdexcept>

namespace platform {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
