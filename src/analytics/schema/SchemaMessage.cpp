/*
 * Run-time counterpart of k_propertyName, sharing WritePropertyName so both yield the same keys.
 */
#include "analytics/schema/SchemaMessage.h"

namespace analytics {

std::string PropertyName(std::string_view field) {
    std::string name(field.size(), '\0');
    // Dropped underscores only shorten the name: client_timestamp fills 15 of 16 characters, and
    // the resize cuts the rest.
    name.resize(WritePropertyName(field, name.data()));
    return name;
}

}  // namespace analytics
