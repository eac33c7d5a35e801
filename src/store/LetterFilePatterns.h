#pragma once

#include <string_view>

// The names of Postlyne's own queue files, as a wildcard pattern over the bytes of a
// name, for the parts of the program that read letters without the window libraries.
namespace store {

inline constexpr std::string_view QueueFilePattern = "~o$t*.bby";

} // namespace store
