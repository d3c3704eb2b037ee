#pragma once

// The cleaned form of an address, so that the same page logged in different spellings is kept
// once: scheme and host in lower case (ASCII letters, and the Latin, Greek and Cyrillic ones
// whose lower case is as long in UTF-8), a port without leading zeros, the scheme's default
// port (":80" for http, ":443" for https) and an empty one dropped, an empty path written "/",
// and the query's empty and tracking parameters dropped (a "?" left with nothing after it goes
// too; one written with nothing after it stays). An address without a host keeps its
// authority as written. Everything else stays byte for byte.

#include "core/extract/UrlBytes.h"

#include <string>
#include <string_view>

namespace harvix {

// True for the names of the parameters that only track a visit: utm_* and a few of the large
// advertisers' (fbclid, gclid, ...). Names are compared as written, case and all.
bool IsTrackingParameter(std::string_view name);

// Writes the cleaned form of `url` into `out`, which is cleared first. Text without "://"
// comes out unchanged.
void CleanUrl(std::string_view url, std::string& out);
// The same into a buffer that a list can take over; the cleaned form is at most one byte
// longer than `url` (an empty path written "/").
void CleanUrl(std::string_view url, UrlBytes& out);
std::string CleanUrl(std::string_view url);

// The cleaned form of `url`: `url` itself when cleaning would change nothing (the common case,
// told in one pass without a copy), else the cleaned form written into `scratch`.
std::string_view CleanedUrl(std::string_view url, std::string& scratch);
std::string_view CleanedUrl(std::string_view url, UrlBytes& scratch);
// The cleaned form of the first `size` bytes of `bytes`, written over them: `bytes` then holds
// it alone. A huge address thus costs no second buffer; it may take one byte more of room
// (an empty path written "/").
std::string_view CleanedInPlace(UrlBytes& bytes, std::size_t size);

} // namespace harvix
