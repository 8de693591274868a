#pragma once
// Runs a delta's file rebuilds on a few threads: hashing and decoding a day's changes take
// several times what unpacking a full release on 7z.dll's threads takes when done on one. A
// budget keeps the bytes in memory at once (reference and result of each file in flight)
// within what the 32-bit process affords; a file above the budget runs alone.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace install {

// The bytes files in flight may hold together.
constexpr uint64_t kRebuildMemoryBudget = 160ull << 20;

// The threads for reading, hashing and rebuilding files: one per processor, at most eight.
unsigned RebuildThreads();

// Calls work(i) for every i below bytes.size() on up to threads threads (at least one: the
// calling thread works too), each while bytes[i] is reserved from the budget. work returns 0
// or a code; after the first code other than 0 no further work starts. Returns the code of the
// lowest index that failed, else 0; codes receives each index's code (-1 for work not started).
int RunRebuilds(const std::vector<uint64_t>& bytes, unsigned threads, const std::function<int(size_t)>& work,
                std::vector<int>& codes);

}  // namespace install
