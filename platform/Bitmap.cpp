#include "platform/Bitmap.h"

#include "platform/Files.h"
#include "platform/PictureRefusal.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

namespace {

// How the reason for a picture refused for its size reads; isSizeRefusal knows it by that.
constexpr std::string_view sizeRefusedStart = ": picture size ";
constexpr std::string_view sizeRefusedEnd = " refused";

enum class PictureFormat { Bmp, Png, Jpeg, Gif, Ico };

const char* loaderName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "bmp";
    case PictureFormat::Png:
        return "png";
    case PictureFormat::Jpeg:
        return "jpeg";
    case PictureFormat::Gif:
        return "gif";
    case PictureFormat::Ico:
        return "ico";
    }
    return "";
}

struct FrameSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// What the header of a picture file says, read before any decoder sees the file: the decoder
// does not tell the stored colour depth (it hands out 8 bits per channel for every file), and a
// size that we refuse must be refused before a decoder allocates it.
struct PictureInfo {
    PictureFormat format = PictureFormat::Bmp;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int32_t bitsPerPixel = 24;
    // JPEG and GIF: the first frame beyond the size limits, if any. The decoder allocates for
    // every frame that it meets, whatever size the first one gives.
    std::optional<FrameSize> oversizeFrame;
    // BMP only: where the rows start, their order, and the mask of the alpha bits of 32-bit rows.
    std::size_t bmpPixelOffset = 0;
    bool bmpTopDown = false;
    bool bmpCompressed = false;
    std::uint32_t bmpAlphaMask = 0;
};

std::uint32_t le16(std::string_view b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8);
}
std::uint32_t le32(std::string_view b, std::size_t at) {
    return le16(b, at) | (le16(b, at + 2) << 16);
}
std::uint32_t be16(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at])) << 8) | static_cast<std::uint8_t>(b[at + 1]);
}
std::uint32_t be32(std::string_view b, std::size_t at) {
    return (be16(b, at) << 16) | be16(b, at + 2);
}

bool frameTooLarge(std::int64_t width, std::int64_t height) {
    return width > Bitmap::maxSide || height > Bitmap::maxSide || width * height > Bitmap::maxPixels;
}

// The palette lies between the header and the rows. The decoder reserves room for as many
// colours as the header lists before it reads one, so a count that the depth cannot index or the
// file cannot hold is refused here. No count means every colour of a depth of 8 bits or less.
bool paletteFits(std::uint64_t listed, std::int32_t bitsPerPixel, std::uint64_t paletteStart, std::uint64_t end) {
    const bool indexed = bitsPerPixel <= 8;
    const std::uint64_t colours = listed != 0 ? listed : indexed ? std::uint64_t{1} << bitsPerPixel : 0;
    if (colours == 0) {
        return true;
    }
    if (indexed && colours > std::uint64_t{1} << bitsPerPixel) {
        return false;
    }
    return paletteStart <= end && colours <= (end - paletteStart) / 4;
}

std::optional<PictureInfo> readBmpInfo(std::string_view b) {
    if (b.size() < 26) {
        return std::nullopt;
    }
    PictureInfo info;
    info.format = PictureFormat::Bmp;
    info.bmpPixelOffset = le32(b, 10);
    const std::uint32_t headerSize = le32(b, 14);
    // The decoder draws compressed rows from past the end as black instead of failing.
    if (headerSize > b.size() - 14 || info.bmpPixelOffset > b.size()) {
        return std::nullopt;
    }
    if (headerSize == 12) {
        info.width = le16(b, 18);
        info.height = le16(b, 20);
        info.bitsPerPixel = static_cast<std::int32_t>(le16(b, 24));
        return info;
    }
    if (headerSize < 40 || b.size() < 14 + 40) {
        return std::nullopt;
    }
    info.width = static_cast<std::int32_t>(le32(b, 18));
    const auto height = static_cast<std::int32_t>(le32(b, 22));
    info.bmpTopDown = height < 0;
    info.height = height < 0 ? -static_cast<std::int64_t>(height) : height;
    info.bitsPerPixel = static_cast<std::int32_t>(le16(b, 28));
    const std::uint32_t compression = le32(b, 30);
    constexpr std::uint32_t plainRgb = 0;
    constexpr std::uint32_t bitFields = 3;
    constexpr std::uint32_t alphaBitFields = 6;
    info.bmpCompressed = compression != plainRgb && compression != bitFields && compression != alphaBitFields;
    // After the short header the colour masks come before the palette.
    std::uint64_t paletteStart = 14 + static_cast<std::uint64_t>(headerSize);
    if (headerSize == 40 && compression == bitFields) {
        paletteStart += 12;
    } else if (headerSize == 40 && compression == alphaBitFields) {
        paletteStart += 16;
    }
    if (!paletteFits(le32(b, 46), info.bitsPerPixel, paletteStart, info.bmpPixelOffset)) {
        return std::nullopt;
    }
    if (info.bitsPerPixel == 32) {
        if (compression == plainRgb) {
            info.bmpAlphaMask = 0xFF000000;
        } else if ((compression == bitFields && headerSize >= 56) || compression == alphaBitFields) {
            // The alpha mask follows the three colour masks, inside a long header or after a short one.
            if (b.size() >= 14 + 40 + 16) {
                info.bmpAlphaMask = le32(b, 14 + 40 + 12);
            }
        }
    }
    return info;
}

std::optional<PictureInfo> readPngInfo(std::string_view b) {
    if (b.size() < 26 || b.substr(12, 4) != "IHDR") {
        return std::nullopt;
    }
    PictureInfo info;
    info.format = PictureFormat::Png;
    info.width = be32(b, 16);
    info.height = be32(b, 20);
    const int depth = static_cast<std::uint8_t>(b[24]);
    switch (static_cast<std::uint8_t>(b[25])) {
    case 0: // grey
    case 3: // palette
        info.bitsPerPixel = depth;
        break;
    case 2: // RGB
        info.bitsPerPixel = 24;
        break;
    default: // grey or RGB with alpha
        info.bitsPerPixel = 32;
        break;
    }
    return info;
}

// Steps over a chain of data blocks, each a count byte and that many bytes, up to the empty one.
std::size_t skipGifBlocks(std::string_view b, std::size_t at) {
    while (at < b.size()) {
        const std::uint8_t count = static_cast<std::uint8_t>(b[at]);
        at += 1 + count;
        if (count == 0) {
            break;
        }
    }
    return at;
}

std::size_t gifPaletteBytes(std::uint8_t flags) {
    return (flags & 0x80) != 0 ? 3 * (std::size_t{2} << (flags & 0x07)) : 0;
}

// Walks the blocks as the decoder does, to check every frame: the decoder sizes its buffers by
// the frame, not by the screen. Like the decoder, it steps over bytes that start no block, and
// takes the first data block of a graphic control or application extension whole, even when
// its count is 0.
std::optional<PictureInfo> readGifInfo(std::string_view b) {
    if (b.size() < 10) {
        return std::nullopt;
    }
    PictureInfo info;
    info.format = PictureFormat::Gif;
    info.width = le16(b, 6);
    info.height = le16(b, 8);
    info.bitsPerPixel = 8;
    std::size_t at = 13 + (b.size() > 10 ? gifPaletteBytes(static_cast<std::uint8_t>(b[10])) : 0);
    while (at < b.size()) {
        const char introducer = b[at++];
        if (introducer == ';') {
            break;
        }
        if (introducer == '!') {
            if (at >= b.size()) {
                break;
            }
            const std::uint8_t label = static_cast<std::uint8_t>(b[at++]);
            if ((label == 0xF9 || label == 0xFF) && at < b.size()) {
                at += 1 + static_cast<std::uint8_t>(b[at]);
            }
            at = skipGifBlocks(b, at);
        } else if (introducer == ',') {
            if (at + 9 > b.size()) {
                break;
            }
            const std::int64_t width = le16(b, at + 4);
            const std::int64_t height = le16(b, at + 6);
            if (!info.oversizeFrame && frameTooLarge(width, height)) {
                info.oversizeFrame = FrameSize{width, height};
            }
            at += 9 + gifPaletteBytes(static_cast<std::uint8_t>(b[at + 8]));
            at = skipGifBlocks(b, at + 1); // past the code size
        }
    }
    return info;
}

// The markers followed by a length. All others stand alone: TEM and the restart markers carry
// none, and the decoder gives up on the reserved ones, so their bytes are searched for markers.
bool jpegMarkerHasLength(std::uint8_t marker) {
    return (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xDD) ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// Walks the markers as the decoder finds them, up to the end of the picture: the first frame
// header gives size and component count, and every frame header is held to the size limits.
// Between segments and inside coded data the decoder searches for the next marker: it skips
// bytes other than FF, any number of fill bytes FF, and FF 00, which is a stuffed data byte.
std::optional<PictureInfo> readJpegInfo(std::string_view b) {
    std::optional<PictureInfo> info;
    std::size_t at = 2;
    while (true) {
        std::size_t next = b.find('\xFF', at);
        while (next != std::string_view::npos && next + 1 < b.size() && b[next + 1] == '\xFF') {
            ++next;
        }
        if (next == std::string_view::npos || next + 1 >= b.size()) {
            break;
        }
        const std::uint8_t marker = static_cast<std::uint8_t>(b[next + 1]);
        at = next + 2;
        if (marker == 0xD9) {
            break; // the decoder reads nothing after the end of the picture
        }
        if (marker == 0x00 || !jpegMarkerHasLength(marker)) {
            continue;
        }
        if (at + 2 > b.size()) {
            break;
        }
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (at + 8 > b.size()) {
                break;
            }
            const std::int64_t height = be16(b, at + 3);
            const std::int64_t width = be16(b, at + 5);
            if (!info) {
                info = PictureInfo{};
                info->format = PictureFormat::Jpeg;
                info->width = width;
                info->height = height;
                info->bitsPerPixel = static_cast<std::uint8_t>(b[at + 7]) == 1 ? 8 : 24;
            }
            if (!info->oversizeFrame && frameTooLarge(width, height)) {
                info->oversizeFrame = FrameSize{width, height};
            }
        }
        // A length below 2 covers only itself, as the decoder takes it.
        at += std::max<std::size_t>(be16(b, at), 2);
    }
    return info;
}

std::optional<PictureInfo> readIcoInfo(std::string_view b) {
    const std::uint32_t count = b.size() >= 6 ? le16(b, 4) : 0;
    if (count == 0 || b.size() < 6 + 16 * static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    PictureInfo info;
    info.format = PictureFormat::Ico;
    constexpr std::size_t pictureHeaderSize = 40;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        const std::int64_t w = static_cast<std::uint8_t>(b[entry]) == 0 ? 256 : static_cast<std::uint8_t>(b[entry]);
        const std::int64_t h =
            static_cast<std::uint8_t>(b[entry + 1]) == 0 ? 256 : static_cast<std::uint8_t>(b[entry + 1]);
        info.width = std::max(info.width, w);
        info.height = std::max(info.height, h);
        // The decoder reserves room up to the header of an entry's picture, and then for the
        // palette that header lists, before it reads them.
        const std::size_t header = le32(b, entry + 12);
        if (header > b.size() || b.size() - header < pictureHeaderSize) {
            return std::nullopt;
        }
        // A picture with a compression field (a PNG reads as one there) is passed over by the decoder.
        const bool uncompressed = le32(b, header + 16) == 0;
        const auto bitsPerPixel = static_cast<std::int32_t>(le16(b, header + 14));
        if (uncompressed && !paletteFits(le32(b, header + 32), bitsPerPixel, header + pictureHeaderSize, b.size())) {
            return std::nullopt;
        }
    }
    // Icons are drawn with their alpha channel, whatever depth their pictures were stored in.
    info.bitsPerPixel = 32;
    return info;
}

std::optional<PictureFormat> formatOf(std::string_view b) {
    if (b.starts_with("BM")) {
        return PictureFormat::Bmp;
    }
    if (b.starts_with("\x89PNG\r\n\x1A\n")) {
        return PictureFormat::Png;
    }
    if (b.starts_with("GIF87a") || b.starts_with("GIF89a")) {
        return PictureFormat::Gif;
    }
    if (b.starts_with("\xFF\xD8")) {
        return PictureFormat::Jpeg;
    }
    if (b.starts_with(std::string_view("\0\0\1\0", 4))) {
        return PictureFormat::Ico;
    }
    return std::nullopt;
}

std::optional<PictureInfo> readPictureInfo(PictureFormat format, std::string_view b) {
    switch (format) {
    case PictureFormat::Bmp:
        return readBmpInfo(b);
    case PictureFormat::Png:
        return readPngInfo(b);
    case PictureFormat::Gif:
        return readGifInfo(b);
    case PictureFormat::Jpeg:
        return readJpegInfo(b);
    case PictureFormat::Ico:
        return readIcoInfo(b);
    }
    return std::nullopt;
}

// The decoder fills missing rows of a cut BMP with black instead of failing.
bool bmpRowsComplete(std::string_view bytes, const PictureInfo& info) {
    if (info.format != PictureFormat::Bmp || info.bmpCompressed) {
        return true;
    }
    const std::int64_t rowBytes = (info.width * info.bitsPerPixel + 31) / 32 * 4;
    return static_cast<std::int64_t>(info.bmpPixelOffset) + rowBytes * info.height <=
           static_cast<std::int64_t>(bytes.size());
}

std::string describe(const std::filesystem::path& path) {
    return "picture file \"" + path.string() + "\"";
}

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T> using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorHolder {
    GError* error = nullptr;
    ~GErrorHolder() {
        if (error) {
            g_error_free(error);
        }
    }
    std::string message() const { return error && error->message ? error->message : "unknown error"; }
};

// gdk-pixbuf hands out 32-bit BMP pixels as opaque; their stored alpha is read here. Pictures
// whose alpha bytes are all zero were written by programs that leave that byte unused: they stay
// opaque, or they would not show at all.
void applyBmpAlpha(std::string_view bytes, const PictureInfo& info, std::vector<std::uint32_t>& pixels) {
    if (info.bitsPerPixel != 32 || info.bmpAlphaMask == 0) {
        return;
    }
    const auto width = static_cast<std::size_t>(info.width);
    const auto height = static_cast<std::size_t>(info.height);
    const std::size_t rowBytes = width * 4;
    if (info.bmpPixelOffset > bytes.size() || (bytes.size() - info.bmpPixelOffset) / rowBytes < height) {
        return;
    }
    int shift = 0;
    while (((info.bmpAlphaMask >> shift) & 1u) == 0) {
        ++shift;
    }
    const std::uint32_t maxValue = info.bmpAlphaMask >> shift;
    std::vector<std::uint8_t> alpha(width * height);
    bool anyAlpha = false;
    for (std::size_t y = 0; y < height; ++y) {
        const std::size_t fileRow = info.bmpTopDown ? y : height - 1 - y;
        const std::size_t start = info.bmpPixelOffset + fileRow * rowBytes;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t value = (le32(bytes, start + 4 * x) & info.bmpAlphaMask) >> shift;
            const auto a = static_cast<std::uint8_t>(maxValue == 255 ? value : (value * 255 + maxValue / 2) / maxValue);
            alpha[y * width + x] = a;
            anyAlpha = anyAlpha || a != 0;
        }
    }
    if (!anyAlpha) {
        return;
    }
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha[i]) << 24);
    }
}

bool hasTransparency(const Bitmap& bitmap) {
    const std::uint32_t* p = bitmap.data();
    const std::size_t count = static_cast<std::size_t>(bitmap.width()) * static_cast<std::size_t>(bitmap.height());
    return std::any_of(p, p + count, [](std::uint32_t argb) { return (argb >> 24) != 0xFF; });
}

GPtr<GdkPixbuf> toPixbuf(const Bitmap& bitmap, bool withAlpha) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, withAlpha, 8, bitmap.width(), bitmap.height());
    if (!pixbuf) {
        return nullptr;
    }
    guchar* bytes = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = withAlpha ? 4 : 3;
    for (std::int32_t y = 0; y < bitmap.height(); ++y) {
        const std::uint32_t* in = bitmap.row(y);
        guchar* out = bytes + static_cast<std::ptrdiff_t>(y) * stride;
        for (std::int32_t x = 0; x < bitmap.width(); ++x, out += channels) {
            out[0] = static_cast<guchar>(in[x] >> 16);
            out[1] = static_cast<guchar>(in[x] >> 8);
            out[2] = static_cast<guchar>(in[x]);
            if (withAlpha) {
                out[3] = static_cast<guchar>(in[x] >> 24);
            }
        }
    }
    return GPtr<GdkPixbuf>(pixbuf);
}

SaveResult encodeAndWrite(const Bitmap& bitmap, const std::filesystem::path& path, const char* type, bool withAlpha,
                          const char* optionKey, const char* optionValue) {
    if (bitmap.isEmpty()) {
        return {describe(path) + ": an empty bitmap cannot be saved"};
    }
    const GPtr<GdkPixbuf> pixbuf = toPixbuf(bitmap, withAlpha);
    if (!pixbuf) {
        return {describe(path) + ": not enough memory to encode the picture"};
    }
    gchar* buffer = nullptr;
    gsize size = 0;
    GErrorHolder error;
    const gboolean encoded = gdk_pixbuf_save_to_buffer(pixbuf.get(), &buffer, &size, type, &error.error, optionKey,
                                                       optionValue, static_cast<const char*>(nullptr));
    if (!encoded) {
        return {describe(path) + ": cannot encode as " + type + ": " + error.message()};
    }
    std::string why;
    const bool written = writeFileAtomic(path, std::string_view(buffer, size), &why);
    g_free(buffer);
    if (!written) {
        return {describe(path) + ": cannot be written (" + why + ")"};
    }
    return {};
}

} // namespace

bool Bitmap::sizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && !frameTooLarge(width, height);
}

BitmapResult Bitmap::create(std::int32_t width, std::int32_t height) {
    if (!sizeAllowed(width, height)) {
        return {Bitmap{}, "bitmap size " + std::to_string(width) + " x " + std::to_string(height) + " refused"};
    }
    BitmapResult result;
    result.bitmap.width_ = width;
    result.bitmap.height_ = height;
    result.bitmap.pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0xFF000000u);
    return result;
}

bool isSizeRefusal(std::string_view loadError) {
    return loadError.ends_with(sizeRefusedEnd) && loadError.find(sizeRefusedStart) != std::string_view::npos;
}

BitmapResult Bitmap::load(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        return {Bitmap{}, describe(path) + " is a folder"};
    }
    // A device or a pipe would be read without end, or wait for a writer that never comes.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return {Bitmap{}, describe(path) + " is not a file"};
    }
    const std::optional<std::string> bytes = readFileBytes(path);
    if (!bytes) {
        const bool exists = std::filesystem::exists(path, ec);
        return {Bitmap{}, describe(path) + (exists ? " cannot be read" : " does not exist")};
    }
    const std::optional<PictureFormat> format = formatOf(*bytes);
    if (!format) {
        return {Bitmap{}, describe(path) + " is not a BMP, PNG, JPEG, GIF or ICO picture"};
    }
    const std::optional<PictureInfo> info = readPictureInfo(*format, *bytes);
    if (!info) {
        return {Bitmap{},
                describe(path) + " is damaged: its " + loaderName(*format) + " header is cut or out of bounds"};
    }
    std::optional<FrameSize> refused = info->oversizeFrame;
    if (!sizeAllowed(info->width, info->height)) {
        refused = FrameSize{info->width, info->height};
    }
    if (refused) {
        return {Bitmap{}, describe(path) + std::string(sizeRefusedStart) + std::to_string(refused->width) + " x " +
                              std::to_string(refused->height) + std::string(sizeRefusedEnd)};
    }
    if (!bmpRowsComplete(*bytes, *info)) {
        return {Bitmap{}, describe(path) + " is damaged: it ends before its last row"};
    }

    GErrorHolder error;
    const GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type(loaderName(info->format), &error.error));
    if (!loader) {
        return {Bitmap{}, describe(path) + ": no decoder: " + error.message()};
    }
    // The PNG decoder ends a file that stops early without an error, leaving the missing rows
    // black; the rows it reports decoded tell.
    gint rowsDecoded = 0;
    void (*const onRows)(GdkPixbufLoader*, gint, gint, gint, gint, gpointer) = [](GdkPixbufLoader*, gint, gint y, gint,
                                                                                  gint rows, gpointer end) {
        *static_cast<gint*>(end) = std::max(*static_cast<gint*>(end), y + rows);
    };
    g_signal_connect(loader.get(), "area-updated", G_CALLBACK(onRows), &rowsDecoded);
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(bytes->data()),
                                                 bytes->size(), &error.error);
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &error.error : nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!written || !closed || !pixbuf) {
        return {Bitmap{}, describe(path) + " is damaged: " + error.message()};
    }
    if (info->format == PictureFormat::Png && rowsDecoded < gdk_pixbuf_get_height(pixbuf)) {
        return {Bitmap{}, describe(path) + " is damaged: it ends before its last row"};
    }

    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (!sizeAllowed(width, height) || gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) {
        return {Bitmap{}, describe(path) + ": unsupported picture layout"};
    }
    BitmapResult result = create(width, height);
    Bitmap& bitmap = result.bitmap;
    bitmap.bitsPerPixel_ = info->bitsPerPixel;
    const guchar* bytesIn = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    for (int y = 0; y < height; ++y) {
        const guchar* in = bytesIn + static_cast<std::ptrdiff_t>(y) * stride;
        std::uint32_t* out = bitmap.row(y);
        for (int x = 0; x < width; ++x, in += channels) {
            const std::uint32_t a = alpha ? in[3] : 0xFF;
            out[x] = (a << 24) | (static_cast<std::uint32_t>(in[0]) << 16) | (static_cast<std::uint32_t>(in[1]) << 8) |
                     in[2];
        }
    }
    if (info->format == PictureFormat::Bmp && info->width == width && info->height == height) {
        applyBmpAlpha(*bytes, *info, bitmap.pixels_);
    }
    return result;
}

SaveResult Bitmap::savePng(const std::filesystem::path& path) const {
    return encodeAndWrite(*this, path, "png", !isEmpty() && hasTransparency(*this), nullptr, nullptr);
}

SaveResult Bitmap::savePng(const std::filesystem::path& path, int compressionLevel) const {
    const std::string value = std::to_string(std::clamp(compressionLevel, 0, 9));
    return encodeAndWrite(*this, path, "png", !isEmpty() && hasTransparency(*this), "compression", value.c_str());
}

SaveResult Bitmap::saveJpeg(const std::filesystem::path& path, int quality) const {
    const std::string value = std::to_string(std::clamp(quality, 0, 100));
    return encodeAndWrite(*this, path, "jpeg", false, "quality", value.c_str());
}

SaveResult Bitmap::saveBmp(const std::filesystem::path& path) const {
    return encodeAndWrite(*this, path, "bmp", false, nullptr, nullptr);
}

} // namespace platform
