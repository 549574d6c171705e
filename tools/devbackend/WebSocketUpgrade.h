#pragma once

#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace devbackend {

// A WebSocket upgrade request as the HTTP server read it, offered to whoever
// serves WebSocket connections. Taking the connection over means releasing the
// socket from `stream`; otherwise the server answers the refusal it is given.
struct WebSocketUpgrade {
    boost::beast::http::request<boost::beast::http::string_body>& request;
    boost::beast::tcp_stream& stream;
};

}  // namespace devbackend
