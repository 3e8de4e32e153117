#pragma once

#include "online/HttpExchange.h"

#include <chrono>

namespace zor::online::detail
{

using Deadline = std::chrono::steady_clock::time_point;

// One request to `url` and its whole reply, on the calling thread, following no redirect
// (a redirect's absolute target, when the reply is one, goes to `location`). The host name
// is looked up with startNameLookup, and the lookup and the transfer are watched in slices
// of a few milliseconds, so the call returns at `deadline` or just after a cancel whatever
// the name service or the server does.
HttpResponse transferOnce(const HttpRequest& request, const juce::String& url, Deadline deadline,
                          const CancelToken& cancel, juce::String& location);

} // namespace zor::online::detail
