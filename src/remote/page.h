#pragma once
// The phone remote's page (src/remote/page/index.html, built into the program).
#include <string_view>

namespace vocari::remote {
std::string_view page_html();
}
