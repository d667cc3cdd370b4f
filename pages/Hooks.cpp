/*
 * Keeps the string-info hook in a function-local static, empty until it is assigned.
 */
#include "pages/Hooks.h"

namespace kvdemo {

std::function<void(const std::string&, const std::string&)>& StringInfoHook()
{
    static std::function<void(const std::string&, const std::string&)> hook;
    return hook;
}

}  // namespace kvdemo
