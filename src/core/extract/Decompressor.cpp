#include "core/extract/Decompressor.h"

#include <algorithm>
#include <bzlib.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <lzma.h>
#include <unistd.h>
#include <zlib.h>
// For the frame header and the memory a frame needs.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>
#if defined(HARVIX_HAVE_ISAL)
#include <isa-l/crc64.h>
#include <isa-l/igzip_lib.h>
#endif

namespace harvix {
namespace {

bool StartsWith(const char* data, std::size_t size, std::initializer_list<unsigned char> magic)
{
    if (size < magic.size())
        return false;
    std::size_t i = 0;
    for (const unsigned char byte : magic) {
        if (static_cast<unsigned char>(data[i++]) != byte)
            return false;
    }
    return true;
}

// The six bytes at `data` are `magic` but for at most two changed bits.
bool NearlyStartsWith(const char* data, std::initializer_list<unsigned char> magic)
{
    int changed = 0;
    std::size_t i = 0;
    for (const unsigned char byte : magic)
        changed += __builtin_popcount(static_cast<unsigned char>(data[i++]) ^ byte);
    return changed <= 2;
}

std::string MemoryReason(std::uint64_t needed, std::uint64_t limit)
{
    const auto mib = [](std::uint64_t bytes) {
        return std::to_string((bytes + (1 << 20) - 1) >> 20);
    };
    if (needed == 0)
        return "Compressed data needs more than the " + mib(limit) +
               " MiB of memory allowed to unpack";
    return "Compressed data needs " + mib(needed) + " MiB of memory to unpack, more than the " +
           mib(limit) + " MiB allowed";
}

// Pieces handed to the libraries are cut to what their counters hold.
unsigned Clamp(std::ptrdiff_t n)
{
    return static_cast<unsigned>(std::min<std::ptrdiff_t>(n, UINT_MAX));
}

// gzip allows members one after another (as `cat a.gz b.gz` makes) and zero bytes after the
// last one (as tapes pad). This runs the members; a backend inflates one at a time.
class GzipMembers : public Decompressor
{
public:
    bool Unpack(const char*& in, const char* inEnd, char*& out, char* outEnd) override
    {
        for (;;) {
            if (m_state != State::InMember) {
                if (in == inEnd)
                    return true;
                if (*in == '\0') {
                    m_state = State::Padding;
                    ++in;
                    continue;
                }
                if (m_state == State::Padding)
                    return Fail(kDamaged);
                StartMember();
                m_state = State::InMember;
                m_headerAt = 0;
            }
            if (out == outEnd)
                return true;
            // Flags the format reserves may mean fields that change how the rest reads: gzip
            // refuses them, and so does zlib, but igzip would go on.
            if (m_headerAt <= kFlagsAt &&
                static_cast<std::size_t>(inEnd - in) > kFlagsAt - m_headerAt &&
                (static_cast<unsigned char>(in[kFlagsAt - m_headerAt]) & kReservedFlags) != 0)
                return Fail(kDamaged);
            const char* inBefore = in;
            const char* outBefore = out;
            bool ended = false;
            if (!Inflate(in, inEnd, out, outEnd, ended))
                return false;
            m_headerAt += static_cast<std::size_t>(in - inBefore);
            if (out != outBefore)
                SetChecked(false);
            if (ended) {
                m_state = State::BetweenMembers;
                m_members = true;
                SetChecked(true);
                return true;
            }
            if (in == inBefore && out == outBefore)
                return true;
        }
    }

    bool Complete() override
    {
        return m_state != State::InMember && m_members ? true : Fail(kCutOff);
    }

protected:
    virtual void StartMember() = 0;
    virtual bool Inflate(const char*& in, const char* inEnd, char*& out, char* outEnd,
                         bool& ended) = 0;

private:
    enum class State
    {
        BetweenMembers,
        InMember,
        Padding
    };
    static constexpr std::size_t kFlagsAt = 3;
    static constexpr unsigned kReservedFlags = 0xE0;

    State m_state = State::BetweenMembers;
    bool m_members = false;     // a member ended
    std::size_t m_headerAt = 0; // bytes of the current member taken so far
};

class ZlibGzip final : public GzipMembers
{
public:
    ZlibGzip()
    {
        if (inflateInit2(&m_stream, 15 + 16) != Z_OK)
            throw std::bad_alloc();
    }
    ~ZlibGzip() override { inflateEnd(&m_stream); }

private:
    void StartMember() override { inflateReset(&m_stream); }

    bool Inflate(const char*& in, const char* inEnd, char*& out, char* outEnd, bool& ended) override
    {
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in));
        m_stream.avail_in = Clamp(inEnd - in);
        m_stream.next_out = reinterpret_cast<Bytef*>(out);
        m_stream.avail_out = Clamp(outEnd - out);
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        in = reinterpret_cast<const char*>(m_stream.next_in);
        out = reinterpret_cast<char*>(m_stream.next_out);
        switch (status) {
        case Z_STREAM_END:
            ended = true;
            return true;
        case Z_OK:
        case Z_BUF_ERROR: // no progress possible: more input or room needed
            return true;
        case Z_MEM_ERROR:
            return Fail(std::strerror(ENOMEM));
        default:
            return Fail(kDamaged);
        }
    }

    z_stream m_stream{};
};

#if defined(HARVIX_HAVE_ISAL)
// ISA-L's igzip inflates about three times as fast as zlib here.
class IsalGzip final : public GzipMembers
{
public:
    IsalGzip() : m_state(std::make_unique<inflate_state>()) {}

private:
    void StartMember() override
    {
        isal_inflate_init(m_state.get());
        m_state->crc_flag = ISAL_GZIP;
    }

    bool Inflate(const char*& in, const char* inEnd, char*& out, char* outEnd, bool& ended) override
    {
        m_state->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(in));
        m_state->avail_in = Clamp(inEnd - in);
        m_state->next_out = reinterpret_cast<std::uint8_t*>(out);
        m_state->avail_out = Clamp(outEnd - out);
        const int status = isal_inflate(m_state.get());
        in = reinterpret_cast<const char*>(m_state->next_in);
        out = reinterpret_cast<char*>(m_state->next_out);
        if (status < 0 || status == ISAL_NEED_DICT)
            return Fail(kDamaged);
        ended = m_state->block_state == ISAL_BLOCK_FINISH;
        return true;
    }

    std::unique_ptr<inflate_state> m_state;
};
#endif

// What the first block of an xz stream needs to unpack, from the stream's first bytes (its
// header and the block's), or 0 when they do not tell.
std::uint64_t FirstBlockNeed(const std::string& head)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(head.data());
    lzma_stream_flags flags{};
    if (head.size() <= LZMA_STREAM_HEADER_SIZE ||
        lzma_stream_header_decode(&flags, bytes) != LZMA_OK)
        return 0;
    const std::uint8_t* header = bytes + LZMA_STREAM_HEADER_SIZE;
    if (header[0] == 0) // no block: the index follows
        return 0;
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    lzma_block block{};
    block.check = flags.check;
    block.filters = filters;
    block.header_size = lzma_block_header_size_decode(header[0]);
    if (head.size() < LZMA_STREAM_HEADER_SIZE + block.header_size ||
        lzma_block_header_decode(&block, nullptr, header) != LZMA_OK)
        return 0;
    const std::uint64_t need = lzma_raw_decoder_memusage(filters);
    for (std::size_t i = 0; filters[i].id != LZMA_VLI_UNKNOWN; ++i)
        std::free(filters[i].options);
    return need == UINT64_MAX ? 0 : need;
}

class Xz final : public Decompressor
{
public:
    // Streams are decoded one at a time (rather than as liblzma's concatenated decoder does),
    // so that the end of each, where its checks have passed, is seen.
    Xz(std::uint64_t limit, unsigned threads) : m_limit(limit), m_threads(threads) { Start(); }
    ~Xz() override { lzma_end(&m_stream); }

    bool Unpack(const char*& in, const char* inEnd, char*& out, char* outEnd) override
    {
        if (out == outEnd)
            return true;
        if (!m_inStream) {
            // Streams may be padded with zero bytes, four at a time.
            while (in != inEnd && *in == '\0') {
                ++in;
                ++m_padding;
            }
            if (in == inEnd)
                return true;
            if (m_padding % 4 != 0)
                return Fail(kDamaged);
            Start();
        }
        lzma_ret status = Code(in, inEnd, out, outEnd);
        // The threaded decoder may still hold text of the input it took. Asked again without
        // new input it waits for that text, so that, as with one thread, output that stops
        // short of the end means everything so far has been handed out.
        while (m_threads > 1 && status == LZMA_OK && in == inEnd && out != outEnd) {
            const char* before = out;
            status = Code(in, inEnd, out, outEnd);
            if (out == before)
                break;
        }
        if (status == LZMA_STREAM_END) {
            m_inStream = false;
            m_streams = true;
            m_padding = 0;
            SetChecked(true);
            return true;
        }
        return Check(status);
    }

    bool Complete() override
    {
        if (!m_inStream)
            return m_streams && m_padding % 4 == 0 ? true : Fail(m_streams ? kDamaged : kCutOff);
        std::uint8_t spare[1];
        m_stream.avail_in = 0;
        m_stream.next_out = spare;
        m_stream.avail_out = sizeof spare;
        const lzma_ret status = lzma_code(&m_stream, LZMA_FINISH);
        if (status == LZMA_STREAM_END)
            return true;
        return Check(status) ? Fail(kCutOff) : false;
    }

private:
    lzma_ret Code(const char*& in, const char* inEnd, char*& out, char* outEnd)
    {
        m_stream.next_in = reinterpret_cast<const std::uint8_t*>(in);
        m_stream.avail_in = static_cast<std::size_t>(inEnd - in);
        m_stream.next_out = reinterpret_cast<std::uint8_t*>(out);
        m_stream.avail_out = static_cast<std::size_t>(outEnd - out);
        const lzma_ret status = lzma_code(&m_stream, LZMA_RUN);
        if (reinterpret_cast<char*>(m_stream.next_out) != out)
            SetChecked(false);
        const char* taken = reinterpret_cast<const char*>(m_stream.next_in);
        if (m_threads > 1 && m_head.size() < kHeadSize)
            m_head.append(in, std::min<std::size_t>(static_cast<std::size_t>(taken - in),
                                                    kHeadSize - m_head.size()));
        in = taken;
        out = reinterpret_cast<char*>(m_stream.next_out);
        return status;
    }

    bool Check(lzma_ret status)
    {
        switch (status) {
        case LZMA_OK:
        case LZMA_STREAM_END:
        case LZMA_BUF_ERROR:
            return true;
        case LZMA_MEMLIMIT_ERROR: {
            // The threaded decoder counts only what it holds, not what the refused block needs.
            std::uint64_t needed = lzma_memusage(&m_stream);
            if (m_threads > 1 && needed <= m_limit) {
                needed = FirstBlockNeed(m_head);
                if (needed <= m_limit)
                    needed = 0;
            }
            return Fail(MemoryReason(needed, m_limit));
        }
        case LZMA_MEM_ERROR:
            return Fail(std::strerror(ENOMEM));
        default:
            return Fail(kDamaged);
        }
    }

    void Start()
    {
        lzma_ret status = LZMA_OK;
        if (m_threads > 1) {
            lzma_mt options{};
            options.threads = m_threads;
            options.timeout = 0; // wait as long as it takes: this runs on a thread of its own
            options.memlimit_stop = m_limit;
            options.memlimit_threading = std::min(m_limit, kThreadedUnpackMemory);
            status = lzma_stream_decoder_mt(&m_stream, &options);
        } else {
            status = lzma_stream_decoder(&m_stream, m_limit, 0);
        }
        if (status != LZMA_OK)
            throw std::bad_alloc();
        m_inStream = true;
        m_head.clear();
    }

    // The first bytes of a stream: its header and that of its first block, at most 1024.
    static constexpr std::size_t kHeadSize = LZMA_STREAM_HEADER_SIZE + 1024;

    lzma_stream m_stream = LZMA_STREAM_INIT;
    std::uint64_t m_limit;
    unsigned m_threads;
    bool m_inStream = false;
    bool m_streams = false;      // a stream ended
    std::uint64_t m_padding = 0; // zero bytes since it ended
    std::string m_head;          // of the stream in progress, kept for a refusal's message
};

class Zstd final : public Decompressor
{
public:
    explicit Zstd(std::uint64_t limit) : m_limit(limit), m_context(ZSTD_createDCtx())
    {
        if (m_context == nullptr)
            throw std::bad_alloc();
        // The window is what a frame needs to keep; the cap is the largest power of two that
        // fits in the limit.
        int windowLog = 10;
        while (windowLog < 31 && (std::uint64_t{1} << (windowLog + 1)) <= limit)
            ++windowLog;
        ZSTD_DCtx_setParameter(m_context, ZSTD_d_windowLogMax, windowLog);
    }
    ~Zstd() override { ZSTD_freeDCtx(m_context); }

    bool Unpack(const char*& in, const char* inEnd, char*& out, char* outEnd) override
    {
        while (out != outEnd) {
            if (m_atFrameStart) {
                // The frame header holds the window, so a refusal can say what it needs.
                ZSTD_frameHeader header{};
                if (ZSTD_getFrameHeader(&header, in, static_cast<std::size_t>(inEnd - in)) == 0) {
                    m_needed =
                        header.frameType == ZSTD_frame
                            ? ZSTD_estimateDStreamSize(static_cast<std::size_t>(header.windowSize))
                            : 0;
                    m_atFrameStart = false;
                }
            }
            ZSTD_inBuffer source{in, static_cast<std::size_t>(inEnd - in), 0};
            ZSTD_outBuffer target{out, static_cast<std::size_t>(outEnd - out), 0};
            const std::size_t status = ZSTD_decompressStream(m_context, &target, &source);
            if (ZSTD_isError(status)) {
                switch (ZSTD_getErrorCode(status)) {
                case ZSTD_error_frameParameter_windowTooLarge:
                    return Fail(MemoryReason(m_needed, m_limit));
                case ZSTD_error_memory_allocation:
                    return Fail(std::strerror(ENOMEM));
                default:
                    return Fail(kDamaged);
                }
            }
            in += source.pos;
            out += target.pos;
            if (target.pos != 0)
                SetChecked(false);
            if (source.pos != 0)
                m_atFrameStart = false; // a header cut between two pieces is not read again
            if (source.pos != 0 || target.pos != 0) {
                m_frameEnded = status == 0;
                if (m_frameEnded) {
                    m_atFrameStart = true;
                    m_needed = 0;
                    SetChecked(true);
                    return true;
                }
            }
            if (source.pos == 0 && target.pos == 0)
                return true;
        }
        return true;
    }

    bool Complete() override { return m_frameEnded ? true : Fail(kCutOff); }

private:
    std::uint64_t m_limit;
    ZSTD_DCtx* m_context;
    bool m_frameEnded = false;
    bool m_atFrameStart = true;
    std::uint64_t m_needed = 0; // what the current frame needs, when its header said
};

class Bzip2 final : public Decompressor
{
public:
    Bzip2() { Start(); }
    ~Bzip2() override { BZ2_bzDecompressEnd(&m_stream); }

    bool Unpack(const char*& in, const char* inEnd, char*& out, char* outEnd) override
    {
        while (out != outEnd) {
            if (m_ended) {
                // Streams may follow one another, as parallel compressors write them.
                if (in == inEnd)
                    return true;
                BZ2_bzDecompressEnd(&m_stream);
                Start();
            }
            m_stream.next_in = const_cast<char*>(in);
            m_stream.avail_in = Clamp(inEnd - in);
            m_stream.next_out = out;
            m_stream.avail_out = Clamp(outEnd - out);
            const int status = BZ2_bzDecompress(&m_stream);
            const bool progress = m_stream.next_in != in || m_stream.next_out != out;
            if (m_stream.next_out != out)
                SetChecked(false);
            in = m_stream.next_in;
            out = m_stream.next_out;
            if (status == BZ_STREAM_END) {
                m_ended = true;
                SetChecked(true);
                return true;
            } else if (status == BZ_MEM_ERROR)
                return Fail(std::strerror(ENOMEM));
            else if (status != BZ_OK)
                return Fail(kDamaged);
            else if (!progress)
                return true;
        }
        return true;
    }

    bool Complete() override { return m_ended ? true : Fail(kCutOff); }

private:
    void Start()
    {
        m_stream = bz_stream{};
        if (BZ2_bzDecompressInit(&m_stream, 0, 0) != BZ_OK)
            throw std::bad_alloc();
        m_ended = false;
    }

    bz_stream m_stream{};
    bool m_ended = false;
};

// Reads up to `size` bytes at `at`; fewer only at the end of the file. -1 with errno on failure.
ssize_t ReadAt(int fd, void* into, std::size_t size, std::uint64_t at)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n =
            ::pread(fd, static_cast<char*>(into) + got, size - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// The filters of a block header, freed with it.
struct BlockHeader
{
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    lzma_block block{};

    // Reads the header at the start of `data`, of `size` bytes, of a block of a stream with
    // `check`. False where it is no sound header.
    bool Read(const std::uint8_t* data, std::size_t size, std::uint32_t check)
    {
        filters[0].id = LZMA_VLI_UNKNOWN;
        if (size == 0 || data[0] == 0) // the index's mark, where a block should start
            return false;
        block.version = 1;
        block.check = static_cast<lzma_check>(check);
        block.filters = filters;
        block.header_size = lzma_block_header_size_decode(data[0]);
        return block.header_size <= size &&
               lzma_block_header_decode(&block, nullptr, data) == LZMA_OK;
    }
    ~BlockHeader()
    {
        for (std::size_t i = 0; filters[i].id != LZMA_VLI_UNKNOWN; ++i)
            std::free(filters[i].options);
    }
};

} // namespace

std::vector<XzBlock> ReadXzIndex(int fd, std::uint64_t start, std::uint64_t size)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    // An index of a few thousand blocks takes well under a MiB.
    if (lzma_file_info_decoder(&stream, &index, kThreadedUnpackMemory, size) != LZMA_OK)
        return {};
    std::uint8_t buffer[8192];
    std::uint64_t at = 0;
    lzma_ret status = LZMA_OK;
    for (;;) {
        if (stream.avail_in == 0) {
            const ssize_t n = ReadAt(fd, buffer, sizeof buffer, start + at);
            if (n <= 0)
                break;
            stream.next_in = buffer;
            stream.avail_in = static_cast<std::size_t>(n);
            at += static_cast<std::uint64_t>(n);
        }
        status = lzma_code(&stream, LZMA_RUN);
        if (status == LZMA_SEEK_NEEDED) {
            at = stream.seek_pos;
            stream.avail_in = 0;
            continue;
        }
        if (status != LZMA_OK)
            break;
    }
    lzma_end(&stream);
    std::vector<XzBlock> blocks;
    if (status != LZMA_STREAM_END) {
        lzma_index_end(index, nullptr);
        return blocks;
    }
    lzma_index_iter iter;
    lzma_index_iter_init(&iter, index);
    while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_BLOCK)) {
        const lzma_check check = iter.stream.flags->check;
        if (!lzma_check_is_supported(check)) {
            blocks.clear();
            break;
        }
        blocks.push_back({iter.block.compressed_file_offset, iter.block.unpadded_size,
                          iter.block.total_size, iter.block.uncompressed_size,
                          static_cast<std::uint32_t>(check)});
    }
    lzma_index_end(index, nullptr);
    return blocks;
}

struct XzBlockDecoder::Coder
{
    lzma_stream stream = LZMA_STREAM_INIT;
    ~Coder() { lzma_end(&stream); }
};

XzBlockDecoder::XzBlockDecoder(std::uint64_t memoryLimit)
    : m_coder(std::make_unique<Coder>()), m_limit(memoryLimit)
{
}

XzBlockDecoder::~XzBlockDecoder() = default;

bool XzBlockDecoder::Fail(std::string reason)
{
    m_error = std::move(reason);
    return false;
}

std::uint64_t XzBlockDecoder::Need(int fd, std::uint64_t start, const XzBlock& block)
{
    std::uint8_t data[LZMA_BLOCK_HEADER_SIZE_MAX];
    const ssize_t n =
        ReadAt(fd, data, std::min<std::uint64_t>(sizeof data, block.total), start + block.at);
    BlockHeader header;
    if (n <= 0 || !header.Read(data, static_cast<std::size_t>(n), block.check))
        return 0;
    const std::uint64_t need = lzma_raw_decoder_memusage(header.filters);
    return need == UINT64_MAX ? 0 : need;
}

bool XzBlockDecoder::Unpack(int fd, std::uint64_t start, const XzBlock& block, char* out)
{
    m_errorNumber = 0;
    m_in.resize(block.total);
    const ssize_t n = ReadAt(fd, m_in.data(), m_in.size(), start + block.at);
    if (n < 0) {
        m_errorNumber = errno;
        return false;
    }
    if (static_cast<std::size_t>(n) < m_in.size())
        return Fail(kCutOff); // the file was cut short meanwhile
    BlockHeader header;
    if (!header.Read(m_in.data(), m_in.size(), block.check) ||
        lzma_block_compressed_size(&header.block, block.unpadded) != LZMA_OK ||
        (header.block.uncompressed_size != LZMA_VLI_UNKNOWN &&
         header.block.uncompressed_size != block.size))
        return Fail(kDamaged);
    header.block.uncompressed_size = block.size;
#if defined(HARVIX_HAVE_ISAL)
    // liblzma takes its CRC64 a byte at a time through tables (about 5 GB/s here), ISA-L sixteen
    // bytes at a time by carry-less multiplication (about 40 GB/s): the block's check is made
    // here instead, of the whole block once it is unpacked.
    const bool ownCheck = block.check == LZMA_CHECK_CRC64;
    header.block.ignore_check = ownCheck;
#else
    constexpr bool ownCheck = false;
#endif
    const std::uint64_t need = lzma_raw_decoder_memusage(header.filters);
    if (need == UINT64_MAX)
        return Fail(kDamaged);
    if (need > m_limit)
        return Fail(MemoryReason(need, m_limit));
    lzma_stream& stream = m_coder->stream;
    switch (lzma_block_decoder(&stream, &header.block)) {
    case LZMA_OK:
        break;
    case LZMA_MEM_ERROR:
        return Fail(std::strerror(ENOMEM));
    default:
        return Fail(kDamaged);
    }
    stream.next_in = m_in.data() + header.block.header_size;
    stream.avail_in = m_in.size() - header.block.header_size;
    stream.next_out = reinterpret_cast<std::uint8_t*>(out);
    stream.avail_out = block.size;
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK)
        status = lzma_code(&stream, LZMA_FINISH);
    // The data, its padding and its check take the whole block, and unpack to its size.
    if (status == LZMA_STREAM_END && stream.avail_in == 0 && stream.avail_out == 0) {
        if (!ownCheck)
            return true;
#if defined(HARVIX_HAVE_ISAL)
        std::uint64_t stored = 0; // as the block holds it: little-endian
        for (int i = 7; i >= 0; --i)
            stored = stored << 8 | header.block.raw_check[i];
        if (crc64_ecma_refl(0, reinterpret_cast<const unsigned char*>(out), block.size) == stored)
            return true;
#endif
        return Fail(kDamaged);
    }
    if (status == LZMA_MEM_ERROR)
        return Fail(std::strerror(ENOMEM));
    return Fail(kDamaged);
}

Compression DetectCompression(const char* data, std::size_t size)
{
    if (StartsWith(data, size, {0x1F, 0x8B, 0x08}))
        return Compression::Gzip;
    if (StartsWith(data, size, {0xFD, '7', 'z', 'X', 'Z', 0x00}))
        return Compression::Xz;
    if (StartsWith(data, size, {0x28, 0xB5, 0x2F, 0xFD}))
        return Compression::Zstd;
    // A zstd file may open with a skippable frame (magic 0x184D2A50 to 0x184D2A5F).
    if (size >= 4 && (static_cast<unsigned char>(data[0]) & 0xF0) == 0x50 &&
        StartsWith(data + 1, size - 1, {0x2A, 0x4D, 0x18}))
        return Compression::Zstd;
    // "BZh" and a block size could start a text line, so the first block's magic (or that of
    // the end of an empty stream) must follow: within a few bits, so that a damaged magic is
    // read, and refused, as the damaged bzip2 data it is rather than as a binary file.
    if (size >= 10 && StartsWith(data, size, {'B', 'Z', 'h'}) && data[3] >= '1' && data[3] <= '9' &&
        (NearlyStartsWith(data + 4, {0x31, 0x41, 0x59, 0x26, 0x53, 0x59}) ||
         NearlyStartsWith(data + 4, {0x17, 0x72, 0x45, 0x38, 0x50, 0x90})))
        return Compression::Bzip2;
    return Compression::None;
}

std::unique_ptr<Decompressor> MakeDecompressor(Compression format, std::uint64_t memoryLimit,
                                               bool portableGzip, unsigned threads)
{
    switch (format) {
    case Compression::Gzip:
#if defined(HARVIX_HAVE_ISAL)
        if (!portableGzip)
            return std::make_unique<IsalGzip>();
#endif
        (void)portableGzip;
        return std::make_unique<ZlibGzip>();
    case Compression::Xz:
        return std::make_unique<Xz>(memoryLimit, std::max(threads, 1u));
    case Compression::Zstd:
        return std::make_unique<Zstd>(memoryLimit);
    case Compression::Bzip2:
        return std::make_unique<Bzip2>();
    case Compression::None:
        break;
    }
    return nullptr;
}

} // namespace harvix
