#pragma once

// PNG files put together chunk by chunk for the decoder's tests and its fuzz target: chunks with
// their CRCs, image rows compressed with libdeflate, and any damage a test wants on top.

#include <libdeflate.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace pngfile
{
using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t readBigEndian32 (const std::uint8_t* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | p[3];
}

inline void writeBigEndian32 (std::uint8_t* p, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t> (value >> (24 - 8 * i));
}

inline Bytes signature()
{
    return { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
}

inline void appendChunk (Bytes& file, const char* type, const Bytes& body)
{
    const size_t at = file.size();
    file.resize (at + 12 + body.size());
    writeBigEndian32 (file.data() + at, static_cast<std::uint32_t> (body.size()));
    std::memcpy (file.data() + at + 4, type, 4);
    if (! body.empty())
        std::memcpy (file.data() + at + 8, body.data(), body.size());
    writeBigEndian32 (file.data() + at + 8 + body.size(), libdeflate_crc32 (0, file.data() + at + 4, body.size() + 4));
}

// IHDR's contents; 8-bit RGBA without interlace unless told otherwise.
inline Bytes header (std::uint32_t width, std::uint32_t height, std::uint8_t bitDepth = 8, std::uint8_t colourType = 6,
                     std::uint8_t interlace = 0)
{
    Bytes body (13, 0);
    writeBigEndian32 (body.data(), width);
    writeBigEndian32 (body.data() + 4, height);
    body[8] = bitDepth;
    body[9] = colourType;
    body[12] = interlace;
    return body;
}

inline Bytes zlibStream (const Bytes& raw)
{
    auto* compressor = libdeflate_alloc_compressor (6);
    Bytes stream (libdeflate_zlib_compress_bound (compressor, raw.size()));
    stream.resize (libdeflate_zlib_compress (compressor, raw.data(), raw.size(), stream.data(), stream.size()));
    libdeflate_free_compressor (compressor);
    return stream;
}

// A whole file around an IHDR and a zlib stream, the stream split over `pieces` IDAT chunks.
inline Bytes fileOf (const Bytes& ihdr, const Bytes& stream, size_t pieces = 1)
{
    auto file = signature();
    appendChunk (file, "IHDR", ihdr);

    for (size_t i = 0; i < pieces; ++i)
    {
        const auto begin = stream.begin() + static_cast<std::ptrdiff_t> (stream.size() * i / pieces);
        const auto end = stream.begin() + static_cast<std::ptrdiff_t> (stream.size() * (i + 1) / pieces);
        appendChunk (file, "IDAT", Bytes (begin, end));
    }

    appendChunk (file, "IEND", {});
    return file;
}

// An 8-bit RGBA file of rows as they are stored: each a filter byte and 4 * width bytes.
inline Bytes rgbaFile (std::uint32_t width, std::uint32_t height, const Bytes& rows, size_t pieces = 1)
{
    return fileOf (header (width, height), zlibStream (rows), pieces);
}

// The IHDR contents and the IDAT chunks' contents joined, from the chunks before IEND whose
// lengths fit in the file.
struct Parts
{
    Bytes ihdr, stream;
};

inline Parts partsOf (const Bytes& file)
{
    Parts parts;

    for (size_t at = 8; at + 12 <= file.size();)
    {
        const std::uint32_t length = readBigEndian32 (file.data() + at);

        if (length > file.size() - at - 12)
            break;

        const auto* body = file.data() + at + 8;

        if (std::memcmp (file.data() + at + 4, "IEND", 4) == 0)
            break;

        if (std::memcmp (file.data() + at + 4, "IHDR", 4) == 0)
            parts.ihdr.assign (body, body + length);
        else if (std::memcmp (file.data() + at + 4, "IDAT", 4) == 0)
            parts.stream.insert (parts.stream.end(), body, body + length);

        at += 12 + size_t (length);
    }

    return parts;
}

// Whether libdeflate inflates a stream into exactly the bytes `rows` holds room for, as the
// decoder's fast path has it do.
inline bool libdeflateReads (const Bytes& stream, Bytes& rows)
{
    auto* inflater = libdeflate_alloc_decompressor();
    const auto result = libdeflate_zlib_decompress (inflater, stream.data(), stream.size(), rows.data(), rows.size(),
                                                    nullptr);
    libdeflate_free_decompressor (inflater);
    return result == LIBDEFLATE_SUCCESS;
}

// Whether zlib inflates a stream into `height` rows of `rowBytes` as libpng has it do: a row at a
// time, so that nothing reaches back past the window the stream's header declares.
inline bool zlibReads (const Bytes& stream, size_t rowBytes, size_t height)
{
    z_stream z {};

    if (inflateInit2 (&z, 0) != Z_OK)
        return false;

    Bytes row (rowBytes);
    z.next_in = const_cast<Bytef*> (stream.data());
    z.avail_in = static_cast<uInt> (stream.size());
    auto result = Z_OK;

    for (size_t y = 0; y < height && result == Z_OK; ++y)
    {
        z.next_out = row.data();
        z.avail_out = static_cast<uInt> (row.size());
        result = inflate (&z, Z_SYNC_FLUSH);

        if (z.avail_out != 0)
            result = Z_DATA_ERROR;
    }

    // Nothing may follow the last row but the stream's end.
    std::uint8_t extra;
    z.next_out = &extra;
    z.avail_out = 1;
    if (result == Z_OK)
        result = inflate (&z, Z_FINISH);

    inflateEnd (&z);
    return result == Z_STREAM_END && z.avail_out == 1;
}

// Rewrites the CRC of every chunk whose length fits in the file, as if it were undamaged.
inline void fixCrcs (Bytes& file)
{
    for (size_t at = 8; at + 12 <= file.size();)
    {
        const std::uint32_t length = readBigEndian32 (file.data() + at);

        if (length > file.size() - at - 12)
            return;

        writeBigEndian32 (file.data() + at + 8 + length, libdeflate_crc32 (0, file.data() + at + 4, length + 4u));
        at += 12 + size_t (length);
    }
}
} // namespace pngfile
