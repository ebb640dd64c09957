#pragma once

#include <string>
#include <string_view>

namespace engine {

// Lower-case hexadecimal MD5 digest (RFC 1321) of the bytes.
std::string Md5Hex(std::string_view data);

}  // namespace engine
