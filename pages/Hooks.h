// Library services the pages call that have not joined the library yet.
// Each hook does nothing until it is set; when the service lands the page
// calls it directly and the hook goes.
#pragma once

#include <functional>
#include <string>

namespace kvdemo {

// Shows the characters of a string in a font (the library's KvStringInfo).
std::function<void(const std::string& cString, const std::string& cFont)>& StringInfoHook();

}  // namespace kvdemo
