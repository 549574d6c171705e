/*
 * Derives a quest's index key from its descriptor; null gives an empty key.
 */
#include "data/LootRecords.h"

namespace data {

std::string LiveOpsInfo::DescriptorKey() const {
    if (descriptor.IsString() || descriptor.IsNumber()) return descriptor.Text();
    if (descriptor.IsNull()) return {};
    return json::Write(descriptor);
}

} // namespace data
