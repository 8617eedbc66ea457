#pragma once

// The reply to one xcb request, freed on scope exit; null when the server
// answered with an error instead (a window that vanished, say). Each request
// carries its own error, so no process-wide error handler is involved.

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <type_traits>

namespace overlay {

struct FreeWithFree {
    void operator()(void *p) const { std::free(p); }
};

template <typename T>
using XcbReply = std::unique_ptr<T, FreeWithFree>;

// xcbReply(c, xcb_get_property_reply, xcb_get_property(c, ...))
template <typename ReplyFn, typename Cookie>
auto xcbReply(xcb_connection_t *c, ReplyFn replyFn, Cookie cookie)
{
    xcb_generic_error_t *error = nullptr;
    using T = std::remove_pointer_t<decltype(replyFn(c, cookie, &error))>;
    XcbReply<T> reply(replyFn(c, cookie, &error));
    std::free(error);
    return reply;
}

// Whether a request sent with its _checked variant succeeded.
inline bool xcbSucceeded(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    xcb_generic_error_t *error = xcb_request_check(c, cookie);
    std::free(error);
    return error == nullptr;
}

} // namespace overlay
