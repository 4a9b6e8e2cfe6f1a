#pragma once

// What every fuzz target shares: a check that stops the run with its reason (libFuzzer
// then keeps the input that broke it, and a corpus replay fails its test), and the
// cutting of an input into lines, the unit most targets read their input in.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

inline std::string_view InputText(const std::uint8_t* data, std::size_t size)
{
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input cut at every "\n", at most maxLines pieces; the last piece keeps the rest,
// line breaks included.
inline std::vector<std::string_view> SplitLines(std::string_view input, std::size_t maxLines)
{
    std::vector<std::string_view> lines;
    while (lines.size() + 1 < maxLines) {
        const std::size_t end = input.find('\n');
        if (end == std::string_view::npos)
            break;
        lines.push_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    lines.push_back(input);
    return lines;
}
