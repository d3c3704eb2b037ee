#pragma once

// Runs a UrlScanner over `input` fed `chunk` bytes at a time, so that every state that crosses
// a chunk boundary is reached on purpose. `text` turns an address's bytes into a QString; with
// `lines`, each address comes as "LINE:ADDRESS".

#include "core/extract/UrlScanner.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

template <typename Rules, typename ToText>
QStringList ScanInChunks(const QByteArray& input, std::size_t chunk, const Rules& rules,
                         ToText text, bool lines)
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
    for (qsizetype at = 0; at < input.size(); at += static_cast<qsizetype>(chunk)) {
        const auto n = std::min<qsizetype>(static_cast<qsizetype>(chunk), input.size() - at);
        if (!scanner->Feed(input.constData() + at, static_cast<std::size_t>(n)))
            return urls;
    }
    scanner->Finish();
    return urls;
}
