#pragma once

// Compressed logs read as the text they hold. The format is told by the first bytes, never by
// the file's name: rotated logs such as "access.log.1" are often gzip.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace harvix {

enum class Compression
{
    None,
    Gzip,
    Xz,
    Zstd,
    Bzip2
};

// How many first bytes DetectCompression needs to decide; fewer only when the input is shorter.
constexpr std::size_t kMagicSize = 10;

Compression DetectCompression(const char* data, std::size_t size);

// The most memory a decoder may take where the format says how much it needs (xz, zstd).
constexpr std::uint64_t kDefaultUnpackLimit = std::uint64_t{128} << 20;

class Decompressor
{
public:
    virtual ~Decompressor() = default;

    // Unpacks from [in, inEnd) into [out, outEnd) and moves both pointers past what was used.
    // When `out` stops short of `outEnd`, everything from the input so far has been handed out.
    // False on data that cannot be unpacked; Error() then says why.
    virtual bool Unpack(const char*& in, const char* inEnd, char*& out, char* outEnd) = 0;

    // After the last input: true when the data ended where a stream ends, false (with Error())
    // when it stops part way.
    virtual bool Complete() = 0;

    const std::string& Error() const { return m_error; }

    // True when all text handed out so far has passed its format's check: at the end of a
    // gzip member (its CRC), of an xz stream, of a zstd frame (its checksum, when it has one)
    // or of a bzip2 stream. Unpack returns at each such end, so that the caller can tell.
    bool Checked() const { return m_checked; }

protected:
    void SetChecked(bool checked) { m_checked = checked; }

    bool Fail(std::string reason)
    {
        m_error = std::move(reason);
        return false;
    }

private:
    std::string m_error;
    bool m_checked = true;
};

// The reasons a compressed file fails, as they appear after the file's name in a message.
inline constexpr const char* kDamaged = "Compressed data is damaged";
inline constexpr const char* kCutOff = "Compressed data ends too early";

// The most memory the xz decoder's own threads may take together; a block that needs more is
// unpacked on the calling thread alone.
constexpr std::uint64_t kThreadedUnpackMemory = std::uint64_t{32} << 20;

// A decoder for `format` (not None). gzip uses ISA-L's igzip where it was built in, unless
// `portableGzip` asks for zlib. With more than one thread, xz files of several blocks (as
// `xz -T` writes them) are unpacked on that many threads of the decoder's own.
std::unique_ptr<Decompressor> MakeDecompressor(Compression format,
                                               std::uint64_t memoryLimit = kDefaultUnpackLimit,
                                               bool portableGzip = false, unsigned threads = 1);

} // namespace harvix
