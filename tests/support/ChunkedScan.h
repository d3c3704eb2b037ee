#pragma once

// Runs a UrlScanner over `input` fed `chunk` bytes at a time, so that every state that crosses
// a chunk boundary is reached on purpose. `text` turns an address's bytes into a QString; with
// `lines`, each address comes as "LINE:ADDRESS".
// Each chunk is fed from a copy of its own that is written over after Feed, as a reader's
// buffer is.

#include "core/extract/UrlScanner.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace chunked_scan {

// One run; with `groups`, addresses within a chunk come through UrlScanner::SendGroups, and
// each chunk is a copy that is written over once Feed returns, so that a group handed over
// after its chunk has gone would show as garbage.
template <typename Rules, typename ToText>
QStringList Run(const QByteArray& input, std::size_t chunk, const Rules& rules, ToText text,
                bool lines, bool groups)
{
    QStringList urls;
    std::optional<harvix::UrlScanner> scanner;
    if (lines)
        scanner.emplace(
            [&](std::string_view url, std::uint64_t line) {
                urls << QString::number(line) + ':' + text(url);
            },
            rules);
    else
        scanner.emplace([&](std::string_view url) { urls << text(url); }, rules);
    if (groups && lines)
        scanner->SendLineGroups(
            [&](const std::string_view* group, const std::uint64_t* at, std::size_t count) {
                for (std::size_t i = 0; i < count; ++i)
                    urls << QString::number(at[i]) + ':' + text(group[i]);
            });
    else if (groups)
        scanner->SendGroups([&](const std::string_view* group, std::size_t count) {
            for (std::size_t i = 0; i < count; ++i)
                urls << text(group[i]);
        });
    QByteArray piece;
    for (qsizetype at = 0; at < input.size(); at += static_cast<qsizetype>(chunk)) {
        const auto n = std::min<qsizetype>(static_cast<qsizetype>(chunk), input.size() - at);
        piece = input.mid(at, n);
        const bool more = scanner->Feed(piece.constData(), static_cast<std::size_t>(n));
        piece.fill('#');
        if (!more)
            return urls;
    }
    scanner->Finish();
    return urls;
}

} // namespace chunked_scan

// The addresses are taken both by the sink alone and in groups, which must agree.
template <typename Rules, typename ToText>
QStringList ScanInChunks(const QByteArray& input, std::size_t chunk, const Rules& rules,
                         ToText text, bool lines)
{
    QStringList urls = chunked_scan::Run(input, chunk, rules, text, lines, false);
    const QStringList grouped = chunked_scan::Run(input, chunk, rules, text, lines, true);
    if (grouped != urls)
        urls << QStringLiteral("(in groups:)") << grouped;
    return urls;
}
