#include "json/PaddedText.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace json {
namespace {

// Mapping the pages in ahead of a fill must never touch what storage already holds: not
// the bytes of the range, nor those of the partial pages around it that other storage
// may own. Ranges start and end off page boundaries, and one is too small to map.
TEST(PrefaultPages, LeavesEveryByteOfTheStorageAsItWas) {
    constexpr std::size_t k_storage = 3u << 20;
    std::string storage(k_storage, '\0');
    for (std::size_t i = 0; i < storage.size(); ++i) storage[i] = static_cast<char>('a' + i % 23);
    const std::string before = storage;
    struct Row {
        const char* name;
        std::size_t offset;
        std::size_t size;
    };
    const Row rows[] = {
        {"OffPageBoundaries", 1234, (2u << 20) + 777},
        {"TheWholeStorage", 0, k_storage},
        {"UnderAMegabyte", 5, 4096 * 3},
        {"Empty", 100, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PrefaultPages(storage.data() + row.offset, row.size);
        EXPECT_TRUE(storage == before);
    }
    PrefaultPages(nullptr, k_storage);
}

}  // namespace
}  // namespace json
