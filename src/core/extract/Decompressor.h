#pragma once

// Compressed logs read as the text they hold. The format is told by the first bytes, never by
// the file's name: rotated logs such as "access.log.1" are often gzip.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

// One block of an xz file, where the file's index places it.
struct XzBlock
{
    std::uint64_t at = 0;       // its header's place in the file
    std::uint64_t unpadded = 0; // header, data and check, as the index counts it
    std::uint64_t total = 0;    // with its padding: the bytes it takes in the file
    std::uint64_t size = 0;     // what it unpacks to
    std::uint32_t check = 0;    // its stream's check
};

// The blocks of the xz file of `size` bytes at `start` in `fd`, in order, as the indexes read
// first from its end place them. Empty where the file is not whole as its stream headers,
// footers and indexes show, or uses a check that cannot be verified here: such a file is read
// from its start, block after block.
std::vector<XzBlock> ReadXzIndex(int fd, std::uint64_t start, std::uint64_t size);

// Unpacks single blocks of an xz file straight into a buffer of their size; one a thread. Each
// block passes the checks a stream's decoder makes of it (its header, sizes as the index has
// them, padding and check) before Unpack returns true.
class XzBlockDecoder
{
public:
    explicit XzBlockDecoder(std::uint64_t memoryLimit = kDefaultUnpackLimit);
    ~XzBlockDecoder();
    XzBlockDecoder(const XzBlockDecoder&) = delete;
    XzBlockDecoder& operator=(const XzBlockDecoder&) = delete;

    // What unpacking `block` takes besides its input and output, from its header; 0 when the
    // header cannot be read.
    std::uint64_t Need(int fd, std::uint64_t start, const XzBlock& block);
    // Reads `block` of the file at `start` in `fd` and unpacks it into `out` (block.size
    // bytes). False on failure: then ErrorNumber() (a failed read) or Error() says why, worded
    // as Decompressor's.
    bool Unpack(int fd, std::uint64_t start, const XzBlock& block, char* out);
    const std::string& Error() const { return m_error; }
    int ErrorNumber() const { return m_errorNumber; }

private:
    struct Coder;
    bool Fail(std::string reason);

    std::unique_ptr<Coder> m_coder;
    std::uint64_t m_limit;
    std::vector<std::uint8_t> m_in;
    std::string m_error;
    int m_errorNumber = 0;
};

} // namespace harvix
