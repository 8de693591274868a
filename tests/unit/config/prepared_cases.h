#pragma once
// Cases that an end-to-end test hands to this test program through the environment, as
// "PATH=EXPECTED;PATH=EXPECTED..." (paths as single-byte text).
#include <string>
#include <utility>
#include <vector>

namespace testcases {

// The (path, expected) pairs of spec; an item without "=" is returned with an empty path so
// that the caller's test fails on it.
inline std::vector<std::pair<std::wstring, std::string>> ParsePreparedCases(const std::string& spec) {
    std::vector<std::pair<std::wstring, std::string>> cases;
    size_t start = 0;
    while (start < spec.size()) {
        size_t end = spec.find(';', start);
        if (end == std::string::npos) end = spec.size();
        const std::string item = spec.substr(start, end - start);
        const size_t eq = item.rfind('=');
        if (eq == std::string::npos)
            cases.emplace_back(std::wstring(), item);
        else
            cases.emplace_back(std::wstring(item.begin(), item.begin() + eq), item.substr(eq + 1));
        start = end + 1;
    }
    return cases;
}

}  // namespace testcases
