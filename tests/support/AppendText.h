/*
 * Turns the result of either form of AppendUrlsToTextFile into one string, so a test checks
 * success and failure with the same comparison.
 */
#pragma once

// The text appender's answer as the sentence a user reads: "" when it succeeded.

#include "core/output/TextAppender.h"

#include <string>

inline std::string AppendText(const std::string& path, const std::vector<std::string_view>& urls,
                              std::size_t chunkSize = harvix::kTextAppendChunkSize)
{
    const harvix::Expected<void> done = harvix::AppendUrlsToTextFile(path, urls, chunkSize);
    return done ? std::string() : done.error().Message();
}

// Fetches addresses by index through urlAt, and leaves the chunk size to the appender.
inline std::string AppendText(const std::string& path, std::size_t count,
                              const std::function<std::string_view(std::size_t)>& urlAt)
{
    const harvix::Expected<void> done = harvix::AppendUrlsToTextFile(path, count, urlAt);
    return done ? std::string() : done.error().Message();
}
