/*
 * Builds the JSON object of one queued command, member by member in a fixed order, for tests that
 * post queues.
 */
#pragma once

#include <string>

#include "json/Json.h"

namespace devbackend {

// One queue entry as the client writes it.
inline std::string Entry(const std::string& command, const std::string& arguments, const std::string& hashJson,
                         const std::string& endPoint = "/v1/command") {
    json::Writer writer;
    writer.BeginObject();
    writer.Key("command");
    writer.Value(command);
    writer.Key("arguments");
    writer.Value(arguments);
    writer.Key("hash");
    // Written as it stands: the caller passes finished JSON, so a text hash needs its own quotes.
    writer.Raw(hashJson);
    writer.Key("ClientProfile");
    writer.Null();
    writer.Key("evnt");
    writer.Value("");
    writer.Key("ts");
    writer.Value("1709287200");
    writer.Key("endPoint");
    writer.Value(endPoint);
    writer.EndObject();
    return writer.Take();
}

}  // namespace devbackend
