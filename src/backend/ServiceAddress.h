#pragma once

#include <string_view>

namespace backend {

// What a service address is used for, which decides the secure scheme it needs.
enum class AddressKind {
    Http,       // https
    WebSocket,  // wss
};

// The check every service address from the version gateway passes before it is
// used: the secure scheme of its kind (compared ignoring case) and a host. Plain
// http / ws is accepted only when `allowLoopbackHttp` is set and the host is the
// loopback host itself: "localhost", 127.x.x.x or [::1], with no user
// information in front of it (so "http://127.0.0.1@example.com" is not loopback).
class ServiceAddress {
public:
    static bool IsAcceptable(std::string_view url, AddressKind kind, bool allowLoopbackHttp);
    static bool IsLoopback(std::string_view url);
};

}  // namespace backend
