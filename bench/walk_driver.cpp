// Times one folder walk the way the host runs it, so that bench/walk.sh can set it
// beside other tools walking the same tree. Prints one line of key=value pairs:
//   venloc_walk <folder> <extension list> [depth]

#include "venloc/SerchFiles.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <folder> <extension list> [depth]\n", argv[0]);
        return 2;
    }
    const unsigned depth = argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 32;

    const long residentBefore = peakResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const auto walker = std::make_unique<CSerchFiles>(argv[1], argv[2], depth);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const long residentAfter = peakResidentKiB();

    const std::size_t entries = walker->gFc_GetListFiles()->size();
    // The growth of the peak while the list was built is what the list costs; the
    // whole peak also holds the program and its libraries.
    std::printf("entries=%zu folders=%u files=%u walk_ms=%.1f peak_kib=%ld bytes_per_entry=%.1f\n",
                entries, walker->gFc_GetNumOfDir(), walker->gFc_GetNumOfFile(),
                std::chrono::duration<double, std::milli>(elapsed).count(), residentAfter,
                entries ? (residentAfter - residentBefore) * 1024.0 / static_cast<double>(entries) : 0.0);
    return 0;
}
