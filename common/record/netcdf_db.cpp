#include "common/record/netcdf_db.h"

#include "interfaces/ElementValueCodec.h"
#include "interfaces/StructValueForm.h"
#include "platform/Codec.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TerminationSignals.h"

#include <netcdf.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

// How an element's value is kept in the file.
enum class RecordStorage : uint8_t { none, byteValue, shortValue, intValue, floatValue, doubleValue, text };

namespace {

// The netCDF library keeps process-wide tables of its open files and may not be entered from two
// threads at once, also for different files: the recording thread writes one file while the user
// interface reads another. Every call into it is made under this one lock, which is always taken
// last (inside a file's own lock, never around one). It is constant-initialised: nothing is made
// when the program loads.
constinit std::mutex netcdfLibrary;
using LibraryLock = std::lock_guard<std::mutex>;

constexpr int recordLimitAtStart = 16'777'216;
constexpr const char* recordAxisName = "endless";
constexpr const char* timeName = "timeline";
constexpr const char* dateName = "dateline";

using Storage = RecordStorage;

// By type index: BYTE, FLOAT, STRING, DATE, TIME, SHORT, LONG, DOUBLE, CHAR, USHORT, ULONG.
Storage storageOf(int type) {
    static constexpr Storage byType[] = {Storage::byteValue,  Storage::floatValue,  Storage::text,
                                         Storage::intValue,   Storage::intValue,    Storage::shortValue,
                                         Storage::intValue,   Storage::doubleValue, Storage::byteValue,
                                         Storage::shortValue, Storage::intValue};
    return type >= 0 && type < static_cast<int>(std::size(byType)) ? byType[type] : Storage::none;
}

// How a file keeps the value of an element of the list: by its type, except where the type word
// does not tell. A FLOAT or DOUBLE line is a number of the controller of the line's size unless the
// model forces a float or a double: one of four bytes is kept as the int it is (a float would
// lose digits past 2^24 and showed its bits to every reader as a float's), a narrower one as the
// type's number, which holds it exactly, as files have always kept it.
Storage storageOf(int type, int size, int16_t forcedType) {
    const Storage byType = storageOf(type);
    if (type != structFloat && type != structDouble) {
        return byType;
    }
    switch (valueFormOf(type, size, forcedType)) {
    case valueFormFloat:
        return Storage::floatValue;
    case valueFormDouble:
        return Storage::doubleValue;
    case valueFormSigned:
        return size == 4 ? Storage::intValue : byType;
    default:
        return byType;
    }
}

nc_type netcdfTypeOf(Storage storage) {
    switch (storage) {
    case Storage::byteValue:
        return NC_BYTE;
    case Storage::shortValue:
        return NC_SHORT;
    case Storage::intValue:
        return NC_INT;
    case Storage::floatValue:
        return NC_FLOAT;
    case Storage::doubleValue:
        return NC_DOUBLE;
    case Storage::text:
        return NC_CHAR;
    case Storage::none:
        break;
    }
    return NC_NAT;
}

std::string variableName(int id) {
    return "g" + std::to_string(static_cast<unsigned>(id));
}

// Reads the fields of a classic netCDF head in order, each only when the file still holds it, and
// tells what the head announces beyond the file's end.
class HeadWalk {
public:
    HeadWalk(std::ifstream& in, std::uint64_t size, int version)
        : in_(in), left_(size), countSize_(version == 5 ? 8 : 4), offsetSize_(version == 1 ? 4 : 8) {}

    std::optional<std::string> problem() const { return problem_; }

    // The magic and the record count.
    bool start() { return skip(4, "der Kopf") && number(countSize_, records_); }

    // A list of dimensions, attributes or variables: its tag, its count and its entries.
    bool dimensions() {
        return list(dimensionTag, "Dimensionen", 2 * countSize_, [this] {
            std::uint64_t length = 0;
            if (!name() || !number(countSize_, length)) {
                return false;
            }
            dimensionLengths_.push_back(length);
            return true;
        });
    }
    bool attributes() {
        return list(attributeTag, "Attribute", 2 * countSize_ + 4, [this] { return name() && values(); });
    }
    bool variables() {
        // A name, the dimension count, an absent attribute list, the type, the size and the start.
        const std::uint64_t smallest = countSize_ + countSize_ + (4 + countSize_) + 4 + countSize_ + offsetSize_;
        return list(variableTag, "Variablen", smallest, [this] {
            Variable variable;
            std::uint64_t dimensionCount = 0;
            if (!name() || !number(countSize_, dimensionCount) ||
                !bounded(dimensionCount, countSize_, "Dimensionen einer Variablen")) {
                return false;
            }
            variable.dimensions.resize(dimensionCount);
            for (std::uint64_t& dimension : variable.dimensions) {
                if (!number(countSize_, dimension)) {
                    return false;
                }
            }
            std::uint64_t storedSize = 0;
            if (!attributes() || !number(4, variable.type) || !number(countSize_, storedSize) ||
                !number(offsetSize_, variable.begin)) {
                return false;
            }
            variables_.push_back(std::move(variable));
            return true;
        });
    }

    // After a whole walk: whether the values the head places, each variable's and every record the
    // head counts, lie inside the file of `size` bytes. The library would take the record count as
    // it stands and answer records that were never written. A head the library refuses on its own
    // (an unknown type or dimension) is left to it.
    bool extents(std::uint64_t size) {
        static constexpr const char* beyondEnd = "der Kopf legt eine Variable \xFC"
                                                 "ber das Ende der Datei";
        std::optional<std::uint64_t> unlimited;
        for (std::size_t i = 0; i < dimensionLengths_.size(); ++i) {
            if (dimensionLengths_[i] == 0) {
                unlimited = i;
                break;
            }
        }
        std::uint64_t recordSize = 0;
        std::uint64_t firstRecordBytes = 0;
        std::optional<std::uint64_t> recordsBegin;
        for (const Variable& variable : variables_) {
            const bool perRecord = unlimited && !variable.dimensions.empty() && variable.dimensions[0] == *unlimited;
            const std::optional<std::uint64_t> bytes = bytesOf(variable, perRecord, size);
            if (!bytes) {
                if (perRecord && records_ == 0) {
                    continue;
                }
                problem_ = beyondEnd;
                return false;
            }
            if (!perRecord) {
                if (*bytes > 0 && (variable.begin > size || *bytes > size - variable.begin)) {
                    problem_ = beyondEnd;
                    return false;
                }
                continue;
            }
            if (!recordsBegin) {
                firstRecordBytes = *bytes;
            }
            recordsBegin = std::min(recordsBegin.value_or(variable.begin), variable.begin);
            recordSize += padded(*bytes);
        }
        // One variable alone in a record is kept without the padding, as the library lays it.
        if (recordsBegin && recordSize == padded(firstRecordBytes)) {
            recordSize = firstRecordBytes;
        }
        if (records_ == 0 || !recordsBegin || recordSize == 0) {
            return true;
        }
        // A record whose start lies in the file counts as held: the padding after the last value
        // of a record need not have been written.
        const std::uint64_t held = *recordsBegin >= size ? 0 : 1 + (size - *recordsBegin - 1) / recordSize;
        if (records_ > held) {
            problem_ = "der Kopf nennt " + std::to_string(records_) + " Datens\xE4tze, die Datei fasst " +
                       std::to_string(held);
            return false;
        }
        return true;
    }

private:
    struct Variable {
        std::vector<std::uint64_t> dimensions;
        std::uint64_t type = 0;
        std::uint64_t begin = 0;
    };

    // By type: BYTE, CHAR, SHORT, INT, FLOAT, DOUBLE, UBYTE, USHORT, UINT, INT64, UINT64.
    static constexpr std::uint64_t typeSizes[] = {1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};

    // The bytes a variable's values take (in one record for a record variable), or nothing when
    // they could not fit into a file of `size` bytes. A type or dimension the head does not have
    // counts as nothing: the library refuses the file for it.
    std::optional<std::uint64_t> bytesOf(const Variable& variable, bool perRecord, std::uint64_t size) const {
        if (variable.type < 1 || variable.type > std::size(typeSizes)) {
            return 0;
        }
        std::uint64_t bytes = typeSizes[variable.type - 1];
        for (std::size_t i = perRecord ? 1 : 0; i < variable.dimensions.size(); ++i) {
            if (variable.dimensions[i] >= dimensionLengths_.size()) {
                return 0;
            }
            const std::uint64_t length = dimensionLengths_[variable.dimensions[i]];
            if (length == 0) {
                return 0;
            }
            if (length > size / bytes) {
                return std::nullopt;
            }
            bytes *= length;
        }
        return bytes;
    }

    static constexpr std::uint64_t dimensionTag = 10;
    static constexpr std::uint64_t variableTag = 11;
    static constexpr std::uint64_t attributeTag = 12;

    // Whether `count` entries of at least `each` bytes fit into what is left of the file.
    bool bounded(std::uint64_t count, std::uint64_t each, const char* what) {
        if (count > left_ / each) {
            problem_ = "der Kopf nennt " + std::to_string(count) + " " + what + ", mehr als die Datei fassen kann";
            return false;
        }
        return true;
    }

    bool number(std::uint64_t width, std::uint64_t& value) {
        unsigned char bytes[8] = {};
        if (!take(width, "der Kopf", bytes)) {
            return false;
        }
        value = 0;
        for (std::uint64_t i = 0; i < width; ++i) {
            value = (value << 8) | bytes[i];
        }
        return true;
    }

    bool take(std::uint64_t width, const char* what, unsigned char* bytes) {
        if (width > left_ || !in_.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(width))) {
            return cut(what);
        }
        left_ -= width;
        return true;
    }

    bool skip(std::uint64_t width, const char* what) {
        if (width > left_ || !in_.seekg(static_cast<std::streamoff>(width), std::ios::cur)) {
            return cut(what);
        }
        left_ -= width;
        return true;
    }

    bool cut(const char* what) {
        problem_ = std::string(what) + " ist l\xE4nger als die Datei";
        return false;
    }

    static std::uint64_t padded(std::uint64_t bytes) { return (bytes + 3) / 4 * 4; }

    // A name: its length, then its bytes padded to four.
    bool name() {
        std::uint64_t length = 0;
        if (!number(countSize_, length)) {
            return false;
        }
        if (length > left_) {
            problem_ =
                "der Kopf nennt einen Namen von " + std::to_string(length) + " Bytes, mehr als die Datei fassen kann";
            return false;
        }
        return skip(padded(length), "ein Name");
    }

    // An attribute's type, its value count and its values padded to four.
    bool values() {
        std::uint64_t type = 0;
        std::uint64_t count = 0;
        if (!number(4, type) || !number(countSize_, count)) {
            return false;
        }
        const std::uint64_t types = countSize_ == 8 ? std::size(typeSizes) : 6;
        if (type < 1 || type > types) {
            problem_ = "der Kopf nennt einen Attributtyp " + std::to_string(type);
            return false;
        }
        const std::uint64_t size = typeSizes[type - 1];
        return bounded(count, size, "Werte eines Attributs") && skip(padded(count * size), "ein Attribut");
    }

    template <typename Entry> bool list(std::uint64_t tag, const char* what, std::uint64_t smallest, Entry entry) {
        std::uint64_t found = 0;
        std::uint64_t count = 0;
        if (!number(4, found) || !number(countSize_, count)) {
            return false;
        }
        if (found == 0 && count == 0) {
            return true;
        }
        if (found != tag) {
            problem_ = "der Kopf hat an Stelle der " + std::string(what) + " die Marke " + std::to_string(found);
            return false;
        }
        if (!bounded(count, smallest, what)) {
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            if (!entry()) {
                return false;
            }
        }
        return true;
    }

    std::ifstream& in_;
    std::uint64_t left_;
    const std::uint64_t countSize_;
    const std::uint64_t offsetSize_;
    std::uint64_t records_ = 0;
    std::vector<std::uint64_t> dimensionLengths_;
    std::vector<Variable> variables_;
    std::optional<std::string> problem_;
};

// The largest chunk a variable may be read in: the library's own default chunk size, so that a
// file it made with its defaults always fits. The recorder itself writes no chunks; a reading
// holds one chunk of each variable unpacked, and a chunk as large as the file would be unpacked
// again for every block of records (a 48 MB one took a minute to export).
constexpr std::uint64_t chunkLimit = 4 * 1024 * 1024;
// The largest the chunks of all variables may be together: what a reading holds unpacked at once,
// and what it may unpack for one block of records before it looks at a request to end again.
constexpr std::uint64_t chunksLimit = 64 * 1024 * 1024;

// The fewest records a chunk along the record axis must hold on average (a chunk that spans only
// part of a record counts as that part). The library spends some microseconds on every chunk it
// reads, which in chunks of one record made a reading fourteen times slower than of a classic file;
// from 256 records on it stays within twice that. Its own default chunks for a variable of one value
// per record hold 512 records or more.
constexpr std::uint64_t chunkRecordsLeast = 256;

// Whether a variable chunked in `chunk` over `lengths`, the first of them the record axis, holds
// at least `chunkRecordsLeast` records per chunk read. A variable whose records hold no values
// reads no chunk.
bool chunksHoldEnoughRecords(const std::vector<std::size_t>& lengths, const std::vector<std::size_t>& chunk) {
    // The chunks one record spans, counted only as far as they decide the answer.
    std::uint64_t perRecord = 1;
    for (std::size_t i = 1; i < lengths.size(); ++i) {
        if (lengths[i] == 0) {
            return true;
        }
        if (chunk[i] == 0) {
            return false;
        }
        // A record over more chunks than a chunk holds records is refused before the count could
        // pass its type, whatever the length a file with no records gives.
        const std::uint64_t across = (lengths[i] - 1) / chunk[i] + 1;
        if (across > chunk[0] / perRecord) {
            return false;
        }
        perRecord *= across;
    }
    return chunk[0] >= chunkRecordsLeast * perRecord;
}

// The product of `factors` times `bytes`, or nothing when it passes `limit`.
std::optional<std::uint64_t> boundedProduct(const std::vector<std::size_t>& factors, std::uint64_t bytes,
                                            std::uint64_t limit) {
    for (const std::size_t factor : factors) {
        if (factor == 0) {
            return 0;
        }
        if (bytes > limit / factor) {
            return std::nullopt;
        }
        bytes *= factor;
    }
    return bytes <= limit ? std::optional(bytes) : std::nullopt;
}

// "a x b x c", for the counts of a variable's dimensions.
std::string shapeText(const std::vector<std::size_t>& lengths) {
    std::string text;
    for (const std::size_t length : lengths) {
        text += (text.empty() ? "" : " x ") + std::to_string(length);
    }
    return text.empty() ? "1" : text;
}

// Called with the library's lock held, on a file the library opened read-only in a format other
// than the classic ones (netCDF-4 and its HDF5 files), whose head it read without reading values.
// The values are held to what the classic check holds them: every variable's values, with every
// record the record axis counts, must fit into the file's `size` bytes as they stand, so that no
// count can have a reader run through records that were never written; and no chunk, which the
// library reads and unpacks whole to give one value, may be larger than the file or the library's
// default chunk, nor all chunks together larger than a reading may hold, and no chunk along the
// record axis so small that reading it by chunk would be slow.
std::optional<std::string> libraryHeadProblem(int file, std::uint64_t size) {
    int variables = 0;
    if (nc_inq_nvars(file, &variables) != NC_NOERR) {
        return std::nullopt;
    }
    int recordAxis = -1;
    if (nc_inq_unlimdim(file, &recordAxis) != NC_NOERR) {
        recordAxis = -1;
    }
    std::uint64_t total = 0;
    std::uint64_t chunks = 0;
    for (int variable = 0; variable < variables; ++variable) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = NC_NAT;
        int dimensionCount = 0;
        std::size_t typeSize = 0;
        if (nc_inq_var(file, variable, name, &type, &dimensionCount, nullptr, nullptr) != NC_NOERR ||
            dimensionCount < 0 || dimensionCount > NC_MAX_VAR_DIMS ||
            nc_inq_type(file, type, nullptr, &typeSize) != NC_NOERR) {
            return std::nullopt;
        }
        std::vector<int> dimensions(static_cast<std::size_t>(dimensionCount));
        std::vector<std::size_t> lengths(dimensions.size());
        if (nc_inq_vardimid(file, variable, dimensions.data()) != NC_NOERR) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < dimensions.size(); ++i) {
            if (nc_inq_dimlen(file, dimensions[i], &lengths[i]) != NC_NOERR) {
                return std::nullopt;
            }
        }
        const std::optional<std::uint64_t> bytes = boundedProduct(lengths, std::max<std::size_t>(typeSize, 1), size);
        if (!bytes || *bytes > size - total) {
            return "die Variable " + std::string(name) + " nennt " + shapeText(lengths) + " Werte, mehr als die " +
                   std::to_string(size) + " Bytes der Datei fassen";
        }
        total += *bytes;
        int storage = NC_CONTIGUOUS;
        std::vector<std::size_t> chunk(dimensions.size());
        if (dimensions.empty() || nc_inq_var_chunking(file, variable, &storage, chunk.data()) != NC_NOERR ||
            storage != NC_CHUNKED) {
            continue;
        }
        const std::optional<std::uint64_t> chunkBytes =
            boundedProduct(chunk, std::max<std::size_t>(typeSize, 1), std::max(size, chunkLimit));
        if (!chunkBytes) {
            return "die Variable " + std::string(name) +
                   " wird in Bl\xF6"
                   "cken von " +
                   shapeText(chunk) +
                   " Werten gelesen, gr\xF6\xDF"
                   "er als die Datei";
        }
        if (*chunkBytes > chunkLimit) {
            return "die Variable " + std::string(name) +
                   " wird in Bl\xF6"
                   "cken von " +
                   shapeText(chunk) + " Werten gelesen, " + std::to_string(*chunkBytes) + " Bytes, mehr als " +
                   std::to_string(chunkLimit);
        }
        if (dimensions[0] == recordAxis && !chunksHoldEnoughRecords(lengths, chunk)) {
            return "die Variable " + std::string(name) +
                   " wird in Bl\xF6"
                   "cken von " +
                   shapeText(chunk) + " Werten gelesen, mehr als ein Block je " + std::to_string(chunkRecordsLeast) +
                   " Datens\xE4tze";
        }
        chunks += *chunkBytes;
        if (chunks > chunksLimit) {
            return "die Bl\xF6"
                   "cke der Variablen bis " +
                   std::string(name) + " fassen zusammen " + std::to_string(chunks) + " Bytes, mehr als " +
                   std::to_string(chunksLimit);
        }
    }
    return std::nullopt;
}

// Called without the library's lock held.
// Why the head of a file cannot be a recorder file's, before the netCDF library reads it: the
// library makes room for every count and length of the head as it stands (entries of a list, bytes
// of a name, values of an attribute, dimensions of a variable), so a few hostile bytes would have it
// ask for gigabytes. The whole head is walked, and each of them must fit into the bytes the file
// still holds; so must every variable's values and every record the head counts. Nothing when the
// head may be one (the library then checks the rest).
std::optional<std::string> headProblem(const std::filesystem::path& path, std::uint64_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::array<unsigned char, 4> magic{};
    in.read(reinterpret_cast<char*>(magic.data()), magic.size());
    if (in.gcount() < 4 || magic[0] != 'C' || magic[1] != 'D' || magic[2] != 'F' ||
        (magic[3] != 1 && magic[3] != 2 && magic[3] != 5)) {
        // Not the classic format: the library reads the head, and its counts are checked.
        in.close();
        LibraryLock library(netcdfLibrary);
        int file = -1;
        if (const int status = nc_open(path.c_str(), NC_NOWRITE, &file); status != NC_NOERR) {
            // Found out where the file lies: a foreign, empty or cut file refused only once its copy
            // is in the private folder would have cost the whole copy, and the copy there would be
            // replaced by a new recording without a word.
            return size == 0 ? std::string("die Datei ist leer") : std::string(nc_strerror(status));
        }
        std::optional<std::string> problem = libraryHeadProblem(file, size);
        nc_close(file);
        return problem;
    }
    const std::uint64_t countSize = magic[3] == 5 ? 8 : 4;
    // The smallest whole head: the magic, the record count and three absent lists.
    const std::uintmax_t smallest = 4 + countSize + 3 * (4 + countSize);
    if (size < smallest) {
        return "zu kurz f\xFCr einen netCDF-Kopf: " + std::to_string(size) + " Bytes";
    }
    in.seekg(0);
    HeadWalk head(in, size, magic[3]);
    if (head.start() && head.dimensions() && head.attributes() && head.variables() && head.extents(size)) {
        return std::nullopt;
    }
    return head.problem();
}

// The length of the open file's record axis; nothing when it has none or it cannot be read. The
// caller holds the library's lock.
std::optional<std::size_t> recordsOfOpenFile(int file) {
    int axis = -1;
    std::size_t records = 0;
    if (nc_inq_unlimdim(file, &axis) != NC_NOERR || axis < 0 || nc_inq_dimlen(file, axis, &records) != NC_NOERR) {
        return std::nullopt;
    }
    return records;
}

std::string netcdfText(int status) {
    LibraryLock library(netcdfLibrary);
    return nc_strerror(status);
}

// One value of a record image through the netCDF call of its type. The element's bytes are
// copied in at most the width of the type, so that an entry smaller than its type never reaches
// into the next element.
template <typename T>
int putValue(int (*put)(int, int, const std::size_t*, const T*), int file, int variable, std::size_t at,
             const uint8_t* position, std::size_t width) {
    T value{};
    std::memcpy(&value, position, std::min(width, sizeof value));
    return put(file, variable, &at, &value);
}

// A value that cannot be read leaves its bytes as they were.
template <typename T>
void getValue(int (*get)(int, int, const std::size_t*, T*), int file, int variable, std::size_t at, uint8_t* position,
              std::size_t width) {
    T value{};
    if (get(file, variable, &at, &value) == NC_NOERR) {
        std::memcpy(position, &value, std::min(width, sizeof value));
    }
}

// A FLOAT or DOUBLE element narrower than its number type holds the controller's scaled integer,
// not the bits of a floating-point number. The file keeps the integer's value, so that any reader of
// the file sees that number, and reading it gives the integer's bytes back.
int64_t narrowInteger(const uint8_t* position, std::size_t width) {
    static_assert(std::endian::native == std::endian::little, "record images are little-endian here");
    uint64_t bits = 0;
    std::memcpy(&bits, position, std::min(width, sizeof bits));
    const unsigned shift = 64U - 8U * static_cast<unsigned>(std::min(width, sizeof bits));
    return width == 0 ? 0 : static_cast<int64_t>(bits << shift) >> shift;
}

template <typename T>
int putNumber(int (*put)(int, int, const std::size_t*, const T*), int file, int variable, std::size_t at,
              const uint8_t* position, std::size_t width) {
    if (width >= sizeof(T)) {
        return putValue(put, file, variable, at, position, width);
    }
    const T value = static_cast<T>(narrowInteger(position, width));
    return put(file, variable, &at, &value);
}

// A number read for an element of `width` bytes: its own bytes, or the controller's scaled integer
// in an element narrower than the number type. One that is not finite leaves the bytes as they were.
template <typename T> void placeNumber(T value, uint8_t* position, std::size_t width) {
    if (width >= sizeof(T)) {
        std::memcpy(position, &value, sizeof value);
        return;
    }
    if (!std::isfinite(value)) {
        return;
    }
    if (std::fpclassify(value) == FP_SUBNORMAL) {
        // Recordings of earlier versions kept the integer's own bytes in the number.
        std::memcpy(position, &value, width);
        return;
    }
    const int64_t number = std::llround(value);
    std::memcpy(position, &number, width);
}

template <typename T>
void getNumber(int (*get)(int, int, const std::size_t*, T*), int file, int variable, std::size_t at, uint8_t* position,
               std::size_t width) {
    T value{};
    if (get(file, variable, &at, &value) == NC_NOERR) {
        placeNumber(value, position, width);
    }
}

template <typename T>
using ColumnGet = int (*)(int, int, const std::size_t*, const std::size_t*, const std::ptrdiff_t*, T*);

// The values of a variable for records first, first + step ... (count of them), read with one call,
// so that a chunked file unpacks each of its chunks once for the whole block rather than once for
// every value; `place` puts each into its record image. False when the call failed, and nothing
// was placed.
template <typename T, typename Place>
bool readColumn(ColumnGet<T> get, int file, int variable, std::size_t first, std::size_t count, std::ptrdiff_t step,
                uint8_t* images, std::size_t recordSize, Place place) {
    std::vector<T> values(count);
    const std::size_t start[1] = {first};
    const std::size_t counts[1] = {count};
    const std::ptrdiff_t stride[1] = {step};
    int status = 0;
    {
        LibraryLock library(netcdfLibrary);
        status = get(file, variable, start, counts, stride, values.data());
    }
    if (status != NC_NOERR) {
        return false;
    }
    for (std::size_t k = 0; k < count; ++k) {
        place(values[k], images + k * recordSize);
    }
    return true;
}

int32_t readInt32(const uint8_t* at) {
    int32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void writeInt32(uint8_t* at, int32_t value) {
    std::memcpy(at, &value, sizeof value);
}

} // namespace

// One element of a list as the file keeps it. Each element takes its entry's size in a record
// image: the layout of the list's value blocks, by which the engine fills them.
struct netcdf_db::Slot {
    int id = 0;
    int variable = -1;
    Storage storage = Storage::none;
    std::size_t width = 0;
};

netcdf_db::netcdf_db(const std::string& path, const gid_vec& list, int tolerance, std::shared_ptr<RecorderScope> scope)
    : db(path, list, tolerance), scope_(std::move(scope)) {
    recordLimit_ = recordLimitAtStart;
    open(path);
}

netcdf_db::~netcdf_db() {
    close();
}

std::optional<std::string> netcdf_db::fileProblem(const std::filesystem::path& path) {
    std::optional<std::string> problem;
    const std::optional<std::string> notRegular = platform::withRegularFile(
        path, [&problem](const std::filesystem::path& held, std::uint64_t size) { problem = headProblem(held, size); });
    return notRegular ? notRegular : problem;
}

std::optional<std::size_t> netcdf_db::recordCount(const std::filesystem::path& path) {
    if (fileProblem(path)) {
        return std::nullopt;
    }
    LibraryLock library(netcdfLibrary);
    int file = -1;
    if (nc_open(path.c_str(), NC_NOWRITE, &file) != NC_NOERR) {
        return std::nullopt;
    }
    const std::optional<std::size_t> records = recordsOfOpenFile(file);
    nc_close(file);
    return records;
}

std::string netcdf_db::fileText() const {
    return platform::utf8ToWindows1252(platform::toOsPath(path_).string());
}

Storage netcdf_db::storageFor(const struct_entry& entry) const {
    return storageOf(entry.type, entry.size, scope_->forcedType(entry.id));
}

std::vector<netcdf_db::Slot> netcdf_db::slotsOf(const gid_vec& list) const {
    std::vector<Slot> slots;
    slots.reserve(list.ids().size());
    for (int id : list.ids()) {
        const struct_entry* entry = list.findEntry(id);
        if (!entry) {
            continue;
        }
        Slot slot;
        slot.id = id;
        const auto kept = fileStorage_.find(id);
        slot.storage = kept != fileStorage_.end() ? kept->second : storageFor(*entry);
        slot.width = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        if (slot.storage != Storage::none) {
            const auto found = variables_.find(id);
            slot.variable = found == variables_.end() ? -1 : found->second;
        }
        slots.push_back(slot);
    }
    return slots;
}

void netcdf_db::open(const std::string& path) {
    afr_sync::scoped_lock lock(&lock_);
    openLocked(path);
}

void netcdf_db::forgetFile() {
    open_ = false;
    if (fileId_ >= 0) {
        LibraryLock library(netcdfLibrary);
        nc_close(fileId_);
    }
    fileId_ = -1;
    timeVariable_ = -1;
    dateVariable_ = -1;
    variables_.clear();
    fileStorage_.clear();
    ownSlots_.clear();
    lastIndex_ = -1;
    first_ = {};
    last_ = {};
    writeFailureReported_ = false;
}

void netcdf_db::openLocked(const std::string& path) {
    forgetFile();
    path_ = path;
    const std::filesystem::path osPath = platform::toOsPath(path);
    const bool replaceable = scope_->mayReplace(osPath);

    // The file is looked at read-only first: a file opened for writing gets its head written back
    // when it is closed, and a file that does not fit must be left exactly as it is.
    int id = -1;
    int status = 0;
    const std::optional<std::string> badHead = fileProblem(osPath);
    if (badHead) {
        status = NC_ENOTNC;
    } else {
        LibraryLock library(netcdfLibrary);
        status = nc_open(osPath.c_str(), NC_NOWRITE, &id);
    }
    if (status == NC_NOERR) {
        fileId_ = id;
        std::string mismatch = mismatchOf(list_);
        {
            LibraryLock library(netcdfLibrary);
            nc_close(fileId_);
            fileId_ = -1;
            if (mismatch.empty()) {
                status = nc_open(osPath.c_str(), NC_WRITE, &id);
                fileId_ = status == NC_NOERR ? id : -1;
            }
        }
        variables_.clear();
        fileStorage_.clear();
        if (mismatch.empty() && fileId_ < 0) {
            mismatch = netcdfText(status);
        } else if (mismatch.empty()) {
            mismatch = mismatchOf(list_);
        }
        if (mismatch.empty()) {
            std::optional<std::size_t> records;
            {
                LibraryLock library(netcdfLibrary);
                records = recordsOfOpenFile(fileId_);
            }
            // More records than an int counts cannot come from a recorder.
            if (records && *records <= static_cast<std::size_t>(recordLimitAtStart)) {
                lastIndex_ = static_cast<int>(*records) - 1;
                ownSlots_ = slotsOf(list_);
                bool read = true;
                if (lastIndex_ >= 0) {
                    first_.time = readStampPart(timeVariable_, 0);
                    first_.date = readStampPart(dateVariable_, 0);
                    last_.time = readStampPart(timeVariable_, lastIndex_);
                    last_.date = readStampPart(dateVariable_, lastIndex_, &read);
                }
                open_ = read;
                repairTimeAxis();
            } else {
                scope_->reportError("DB-Problem : " + fileText() + ": die Zahl der Datens\xE4tze ist nicht lesbar");
            }
            scope_->resetStamp(last_);
            return;
        }
        if (fileId_ >= 0) {
            LibraryLock library(netcdfLibrary);
            nc_close(fileId_);
        }
        fileId_ = -1;
        variables_.clear();
        fileStorage_.clear();
        if (!replaceable) {
            scope_->reportError("DB-Problem : " + fileText() + " passt nicht zum Projekt (" + mismatch +
                                "), die Datei bleibt unver\xE4ndert");
            scope_->resetStamp(last_);
            return;
        }
    } else {
        std::error_code ec;
        if (std::filesystem::exists(osPath, ec) && !replaceable) {
            scope_->reportError("DB-Problem : " + fileText() + " ist keine lesbare Aufzeichnungsdatei (" +
                                (badHead ? *badHead : netcdfText(status)) + "), die Datei bleibt unver\xE4ndert");
            scope_->resetStamp(last_);
            return;
        }
    }
    // A new file: in the private folder the program's own file is replaced, anywhere else an
    // existing file is never overwritten.
    createLocked(replaceable ? NC_CLOBBER : NC_NOCLOBBER);
    scope_->resetStamp(last_);
}

void netcdf_db::createLocked(int mode) {
    const std::filesystem::path osPath = platform::toOsPath(path_);
    int id = -1;
    int status = 0;
    {
        LibraryLock library(netcdfLibrary);
        status = nc_create(osPath.c_str(), mode, &id);
    }
    if (status != NC_NOERR) {
        fileId_ = -1;
        scope_->reportError("DB-Problem : " + fileText() + " kann nicht angelegt werden (" + netcdfText(status) + ")");
        return;
    }
    fileId_ = id;
    lastIndex_ = -1;
    first_ = {};
    last_ = {};
    const bool defined = defineVariables(list_);
    int ended = 0;
    {
        LibraryLock library(netcdfLibrary);
        ended = nc_enddef(fileId_);
    }
    ownSlots_ = slotsOf(list_);
    open_ = defined && ended == NC_NOERR;
    if (ended != NC_NOERR) {
        scope_->reportError("DB-Problem : " + fileText() + " (" + netcdfText(ended) + ")");
    }
}

void netcdf_db::close() {
    afr_sync::scoped_lock lock(&lock_);
    open_ = false;
    if (fileId_ >= 0) {
        LibraryLock library(netcdfLibrary);
        nc_close(fileId_);
        fileId_ = -1;
    }
}

void netcdf_db::swapFile(netcdf_db& other) {
    afr_sync::scoped_lock mine(&lock_);
    afr_sync::scoped_lock theirs(&other.lock_);
    std::swap(path_, other.path_);
    open_ = other.open_.exchange(open_.load());
    lastIndex_ = other.lastIndex_.exchange(lastIndex_.load());
    std::swap(fileId_, other.fileId_);
    std::swap(timeVariable_, other.timeVariable_);
    std::swap(dateVariable_, other.dateVariable_);
    std::swap(variables_, other.variables_);
    std::swap(fileStorage_, other.fileStorage_);
    std::swap(ownSlots_, other.ownSlots_);
    std::swap(first_, other.first_);
    std::swap(last_, other.last_);
    std::swap(writeFailureReported_, other.writeFailureReported_);
}

bool netcdf_db::flushAndClose() {
    std::string path;
    {
        afr_sync::scoped_lock lock(&lock_);
        open_ = false;
        path = path_;
    }
    // Every record was handed to the system when it was appended: what is left is its way to the disk.
    const bool flushed = platform::flushFileToDisk(platform::toOsPath(path));
    close();
    return flushed;
}

bool netcdf_db::copyTo(const std::string& newPath) {
    afr_sync::scoped_lock lock(&lock_);
    close();
    std::error_code ec;
    const bool copied = std::filesystem::copy_file(platform::toOsPath(path_), platform::toOsPath(newPath),
                                                   std::filesystem::copy_options::overwrite_existing, ec);
    if (!copied) {
        scope_->reportError("DB-Problem : " + fileText() + " kann nicht nach " +
                            platform::utf8ToWindows1252(platform::toOsPath(newPath).string()) + " kopiert werden (" +
                            platform::utf8ToWindows1252(ec.message()) + ")");
    }
    if (path_.find("temporary") != std::string::npos) {
        openLocked(path_);
    } else if (newPath.find("temporary") != std::string::npos) {
        openLocked(newPath);
    }
    return copied;
}

void netcdf_db::setRecordLimit(int limit) {
    afr_sync::scoped_lock lock(&lock_);
    // A limit below one record would leave no slot to write.
    recordLimit_ = std::max(limit, 1);
    if (lastIndex_ != -1 && lastIndex_ >= recordLimit_) {
        lastIndex_ = recordLimit_ - 1;
    }
}

bool netcdf_db::defineVariables(const gid_vec& list) {
    if (fileId_ < 0) {
        return false;
    }
    std::vector<int> failures;
    {
        LibraryLock library(netcdfLibrary);
        int axis = -1;
        nc_def_dim(fileId_, recordAxisName, NC_UNLIMITED, &axis);
        nc_def_var(fileId_, timeName, NC_INT, 1, &axis, &timeVariable_);
        nc_def_var(fileId_, dateName, NC_INT, 1, &axis, &dateVariable_);
        std::map<std::size_t, int> textDimensions;
        for (int id : list.ids()) {
            const struct_entry* entry = list.findEntry(id);
            const Storage storage = entry ? storageFor(*entry) : Storage::none;
            if (storage == Storage::none) {
                continue;
            }
            int dimensions[2] = {axis, -1};
            int dimensionCount = 1;
            if (storage == Storage::text) {
                const auto length = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
                auto found = textDimensions.find(length);
                if (found == textDimensions.end()) {
                    int dimension = -1;
                    const std::string name = "d" + std::to_string(length);
                    nc_def_dim(fileId_, name.c_str(), length, &dimension);
                    found = textDimensions.emplace(length, dimension).first;
                }
                dimensions[1] = found->second;
                dimensionCount = 2;
            }
            int variable = -1;
            const int status = nc_def_var(fileId_, variableName(id).c_str(), netcdfTypeOf(storage), dimensionCount,
                                          dimensions, &variable);
            if (status != NC_NOERR) {
                failures.push_back(status);
                variable = -1;
            }
            variables_.emplace(id, variable);
            fileStorage_.emplace(id, storage);
        }
    }
    // The error handler is called outside the library's lock: it may take locks of its own.
    for (const int failure : failures) {
        scope_->reportWarning("DB-Problem : " + netcdfText(failure));
    }
    return true;
}

bool netcdf_db::checkVariables(const gid_vec& list) {
    return fileId_ >= 0 && mismatchOf(list).empty();
}

// Why the open file does not fit the list, or nothing when it does. Besides name and type, the
// shape is compared: a value read over another record axis or text length would fail or be cut.
std::string netcdf_db::mismatchOf(const gid_vec& list) {
    if (fileId_ < 0) {
        return "keine Datei";
    }
    LibraryLock library(netcdfLibrary);
    int axis = -1;
    if (nc_inq_unlimdim(fileId_, &axis) != NC_NOERR || axis < 0) {
        return "keine Datensatzachse";
    }
    auto shapeFits = [&](int variable, nc_type type, std::size_t textLength) {
        nc_type actual = NC_NAT;
        int count = 0;
        int dimensions[NC_MAX_VAR_DIMS] = {};
        if (nc_inq_vartype(fileId_, variable, &actual) != NC_NOERR || actual != type ||
            nc_inq_varndims(fileId_, variable, &count) != NC_NOERR || count != (type == NC_CHAR ? 2 : 1) ||
            nc_inq_vardimid(fileId_, variable, dimensions) != NC_NOERR || dimensions[0] != axis) {
            return false;
        }
        std::size_t length = 0;
        return type != NC_CHAR || (nc_inq_dimlen(fileId_, dimensions[1], &length) == NC_NOERR && length == textLength);
    };
    for (auto [name, variable] : {std::pair{timeName, &timeVariable_}, std::pair{dateName, &dateVariable_}}) {
        if (nc_inq_varid(fileId_, name, variable) != NC_NOERR || !shapeFits(*variable, NC_INT, 0)) {
            return std::string(name) + " fehlt";
        }
    }
    for (int id : list.ids()) {
        const struct_entry* entry = list.findEntry(id);
        const Storage storage = entry ? storageFor(*entry) : Storage::none;
        if (storage == Storage::none) {
            continue;
        }
        const std::string name = variableName(id);
        int variable = -1;
        if (nc_inq_varid(fileId_, name.c_str(), &variable) != NC_NOERR) {
            return name + " fehlt";
        }
        const auto textLength = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        // Files written before kept every FLOAT and DOUBLE in the type's own number; such a file
        // is read, and written on, as it was written.
        const Storage earlier = storageOf(entry->type);
        Storage kept = storage;
        if (!shapeFits(variable, netcdfTypeOf(storage), textLength)) {
            if (earlier == storage || !shapeFits(variable, netcdfTypeOf(earlier), textLength)) {
                return name + " hat einen anderen Typ";
            }
            kept = earlier;
        }
        variables_.emplace(id, variable);
        fileStorage_.emplace(id, kept);
    }
    return {};
}

int32_t netcdf_db::readStampPart(int variable, int index, bool* ok) {
    const std::size_t at = static_cast<std::size_t>(index);
    int value = 0;
    int status = 0;
    {
        LibraryLock library(netcdfLibrary);
        status = nc_get_var1_int(fileId_, variable, &at, &value);
    }
    if (ok) {
        *ok = status == NC_NOERR;
    }
    return status == NC_NOERR ? value : 0;
}

// Reads dateline and timeline in blocks and writes back each stamp that the check replaced, so
// that the stamps of the file run forward again; opening a long recording reads it only once.
void netcdf_db::repairTimeAxis() {
    if (fileId_ < 0 || !open_ || lastIndex_ < 0) {
        return;
    }
    scope_->resetStamp({});
    constexpr std::size_t block = 65'536;
    const auto total = static_cast<std::size_t>(lastIndex_ + 1);
    std::vector<int> dates(std::min(block, total));
    std::vector<int> times(dates.size());
    // A block with a stamp replaced is written back whole: one write per value would make a long
    // file of unusable stamps take minutes. A program asked to end stops between blocks.
    for (std::size_t start = 0; start < total && !platform::terminationRequested(); start += block) {
        const std::size_t count = std::min(block, total - start);
        {
            LibraryLock library(netcdfLibrary);
            if (nc_get_vara_int(fileId_, dateVariable_, &start, &count, dates.data()) != NC_NOERR ||
                nc_get_vara_int(fileId_, timeVariable_, &start, &count, times.data()) != NC_NOERR) {
                return;
            }
        }
        bool replaced = false;
        for (std::size_t k = 0; k < count; ++k) {
            RecordStamp stamp{dates[k], times[k]};
            if (!scope_->checkStamp(stamp)) {
                dates[k] = stamp.date;
                times[k] = stamp.time;
                replaced = true;
            }
        }
        if (replaced) {
            LibraryLock library(netcdfLibrary);
            nc_put_vara_int(fileId_, dateVariable_, &start, &count, dates.data());
            nc_put_vara_int(fileId_, timeVariable_, &start, &count, times.data());
        }
    }
    LibraryLock library(netcdfLibrary);
    nc_sync(fileId_);
}

void netcdf_db::clear() {
    afr_sync::scoped_lock lock(&lock_);
    const std::string path = path_;
    forgetFile();
    path_ = path;
    createLocked(NC_CLOBBER);
    scope_->resetStamp({});
}

bool netcdf_db::appendRecord(uint8_t* values) {
    afr_sync::scoped_lock lock(&lock_);
    if (fileId_ < 0 || !open_) {
        return false;
    }
    const int index = lastIndex_ < recordLimit_ - 1 ? lastIndex_ + 1 : recordLimit_ - 1;
    RecordStamp stamp{readInt32(values - 8), readInt32(values - 4)};
    scope_->checkStamp(stamp);
    writeInt32(values - 8, stamp.date);
    writeInt32(values - 4, stamp.time);

    const std::size_t at = static_cast<std::size_t>(index);
    int failure = NC_NOERR;
    int failedElement = -1;
    bool counted = false;
    {
        LibraryLock library(netcdfLibrary);
        failure = nc_put_var1_int(fileId_, dateVariable_, &at, &stamp.date);
        if (failure == NC_NOERR) {
            failure = nc_put_var1_int(fileId_, timeVariable_, &at, &stamp.time);
        }
        counted = failure == NC_NOERR;
        const uint8_t* position = values;
        for (std::size_t k = 0; k < ownSlots_.size() && counted; ++k) {
            const Slot& slot = ownSlots_[k];
            if (slot.variable >= 0) {
                int status = NC_NOERR;
                switch (slot.storage) {
                case Storage::byteValue:
                    status = putValue(nc_put_var1_schar, fileId_, slot.variable, at, position, slot.width);
                    break;
                case Storage::shortValue:
                    status = putValue(nc_put_var1_short, fileId_, slot.variable, at, position, slot.width);
                    break;
                case Storage::intValue:
                    status = putValue(nc_put_var1_int, fileId_, slot.variable, at, position, slot.width);
                    break;
                case Storage::floatValue:
                    status = putNumber(nc_put_var1_float, fileId_, slot.variable, at, position, slot.width);
                    break;
                case Storage::doubleValue:
                    status = putNumber(nc_put_var1_double, fileId_, slot.variable, at, position, slot.width);
                    break;
                case Storage::text: {
                    const std::size_t start[2] = {at, 0};
                    const std::size_t count[2] = {1, slot.width};
                    status =
                        nc_put_vara_text(fileId_, slot.variable, start, count, reinterpret_cast<const char*>(position));
                    break;
                }
                case Storage::none:
                    break;
                }
                if (status != NC_NOERR && failure == NC_NOERR) {
                    failure = status;
                    failedElement = slot.id;
                }
            }
            position += slot.width;
        }
        // The record count goes into the file's head now, so that the record is in the file even
        // when the recorder is killed before it closes the file.
        const int synced = counted ? nc_sync(fileId_) : NC_NOERR;
        if (failure == NC_NOERR) {
            failure = synced;
        }
    }
    if (counted) {
        last_ = stamp;
        if (index == 0) {
            first_ = stamp;
        }
        lastIndex_ = index;
    }
    if (failure != NC_NOERR && !writeFailureReported_) {
        writeFailureReported_ = true;
        std::string where = ", Datensatz " + std::to_string(index);
        if (failedElement >= 0) {
            where += ", Element " + std::to_string(failedElement);
        }
        scope_->reportWarning("DB-Problem : " + fileText() + where + ": " + netcdfText(failure));
    }
    return failure == NC_NOERR;
}

int32_t netcdf_db::getTime(int index) {
    return stampPartAt(index, &RecordStamp::time, &netcdf_db::timeVariable_);
}

int32_t netcdf_db::getDate(int index) {
    return stampPartAt(index, &RecordStamp::date, &netcdf_db::dateVariable_);
}

// The first and the last stamp are kept and answered without reading the file.
int32_t netcdf_db::stampPartAt(int index, int32_t RecordStamp::*part, int netcdf_db::*variable) {
    afr_sync::scoped_lock lock(&lock_);
    if (fileId_ < 0) {
        return 0;
    }
    if (index == 0) {
        return first_.*part;
    }
    if (index == lastIndex_) {
        return last_.*part;
    }
    return readStampPart(this->*variable, index);
}

void netcdf_db::readValues(const std::vector<Slot>& slots, int index, uint8_t* image) {
    writeInt32(image, getDate(index));
    writeInt32(image + 4, getTime(index));
    const std::size_t at = static_cast<std::size_t>(index);
    uint8_t* position = image + 8;
    LibraryLock library(netcdfLibrary);
    for (const Slot& slot : slots) {
        switch (slot.variable >= 0 ? slot.storage : Storage::none) {
        case Storage::byteValue:
            getValue(nc_get_var1_schar, fileId_, slot.variable, at, position, slot.width);
            break;
        case Storage::shortValue:
            getValue(nc_get_var1_short, fileId_, slot.variable, at, position, slot.width);
            break;
        case Storage::intValue:
            getValue(nc_get_var1_int, fileId_, slot.variable, at, position, slot.width);
            break;
        case Storage::floatValue:
            getNumber(nc_get_var1_float, fileId_, slot.variable, at, position, slot.width);
            break;
        case Storage::doubleValue:
            getNumber(nc_get_var1_double, fileId_, slot.variable, at, position, slot.width);
            break;
        case Storage::text: {
            std::vector<char> text(slot.width);
            const std::size_t start[2] = {at, 0};
            const std::size_t count[2] = {1, slot.width};
            if (nc_get_vara_text(fileId_, slot.variable, start, count, text.data()) == NC_NOERR) {
                std::memcpy(position, text.data(), slot.width);
            }
            break;
        }
        case Storage::none:
            break;
        }
        position += slot.width;
    }
}

bool netcdf_db::readRecord(int index, uint8_t* image) {
    afr_sync::scoped_lock lock(&lock_);
    if (fileId_ < 0) {
        return false;
    }
    if (!open_ || index == -1) {
        fillNoValues(list_, image);
        return true;
    }
    readValues(ownSlots_, index, image);
    return true;
}

bool netcdf_db::readRecordOf(const gid_vec& list, int index, uint8_t* image) {
    afr_sync::scoped_lock lock(&lock_);
    if (fileId_ < 0) {
        return false;
    }
    if (!open_ || index == -1 || lastIndex_ == -1) {
        fillNoValues(list, image);
        return true;
    }
    readValues(slotsOf(list), index, image);
    return true;
}

bool netcdf_db::readRecordsOf(const gid_vec& list, int first, int count, int step, uint8_t* images,
                              std::size_t recordSize) {
    afr_sync::scoped_lock lock(&lock_);
    if (fileId_ < 0 || first < 0 || count <= 0 || step <= 0) {
        return fileId_ >= 0;
    }
    if (!open_ || lastIndex_ == -1) {
        for (int k = 0; k < count; ++k) {
            fillNoValues(list, images + static_cast<std::size_t>(k) * recordSize);
        }
        return true;
    }
    const auto from = static_cast<std::size_t>(first);
    const auto n = static_cast<std::size_t>(count);
    const auto stride = static_cast<std::ptrdiff_t>(step);
    auto indexOf = [&](std::size_t k) { return static_cast<int>(from + k * static_cast<std::size_t>(step)); };
    auto eachRecord = [&](auto one) {
        for (std::size_t k = 0; k < n; ++k) {
            one(indexOf(k), images + k * recordSize);
        }
    };

    // The stamps as getDate and getTime answer them, the first and the last one as kept.
    const auto stamps = [&](int netcdf_db::*variable, std::size_t offset, int32_t RecordStamp::*part) {
        const bool read = readColumn<int>(nc_get_vars_int, fileId_, this->*variable, from, n, stride, images + offset,
                                          recordSize, [](int value, uint8_t* at) { writeInt32(at, value); });
        eachRecord([&](int index, uint8_t* image) {
            if (!read || index == 0 || index == lastIndex_) {
                writeInt32(image + offset, stampPartAt(index, part, variable));
            }
        });
    };
    stamps(&netcdf_db::dateVariable_, 0, &RecordStamp::date);
    stamps(&netcdf_db::timeVariable_, 4, &RecordStamp::time);

    std::size_t offset = 8;
    for (const Slot& slot : slotsOf(list)) {
        uint8_t* const column = images + offset;
        const std::size_t width = slot.width;
        const int variable = slot.variable;
        const auto value = [width](auto got, uint8_t* at) { std::memcpy(at, &got, std::min(width, sizeof got)); };
        const auto number = [width](auto got, uint8_t* at) { placeNumber(got, at, width); };
        // A block the library will not give is read a value at a time, as a single record is.
        const auto oneByOne = [&](auto get, auto read) {
            eachRecord([&](int index, uint8_t* image) {
                LibraryLock library(netcdfLibrary);
                read(get, fileId_, variable, static_cast<std::size_t>(index), image + offset, width);
            });
        };
        switch (variable >= 0 ? slot.storage : Storage::none) {
        case Storage::byteValue:
            if (!readColumn<signed char>(nc_get_vars_schar, fileId_, variable, from, n, stride, column, recordSize,
                                         value)) {
                oneByOne(nc_get_var1_schar, getValue<signed char>);
            }
            break;
        case Storage::shortValue:
            if (!readColumn<short>(nc_get_vars_short, fileId_, variable, from, n, stride, column, recordSize, value)) {
                oneByOne(nc_get_var1_short, getValue<short>);
            }
            break;
        case Storage::intValue:
            if (!readColumn<int>(nc_get_vars_int, fileId_, variable, from, n, stride, column, recordSize, value)) {
                oneByOne(nc_get_var1_int, getValue<int>);
            }
            break;
        case Storage::floatValue:
            if (!readColumn<float>(nc_get_vars_float, fileId_, variable, from, n, stride, column, recordSize, number)) {
                oneByOne(nc_get_var1_float, getNumber<float>);
            }
            break;
        case Storage::doubleValue:
            if (!readColumn<double>(nc_get_vars_double, fileId_, variable, from, n, stride, column, recordSize,
                                    number)) {
                oneByOne(nc_get_var1_double, getNumber<double>);
            }
            break;
        case Storage::text: {
            std::vector<char> text(n * width);
            const std::size_t start[2] = {from, 0};
            const std::size_t counts[2] = {n, width};
            const std::ptrdiff_t strides[2] = {stride, 1};
            int status = 0;
            {
                LibraryLock library(netcdfLibrary);
                status =
                    width == 0 ? NC_NOERR : nc_get_vars_text(fileId_, variable, start, counts, strides, text.data());
            }
            if (status == NC_NOERR) {
                for (std::size_t k = 0; k < n; ++k) {
                    std::memcpy(column + k * recordSize, text.data() + k * width, width);
                }
            } else {
                std::vector<char> one(width);
                eachRecord([&](int index, uint8_t* image) {
                    const std::size_t at[2] = {static_cast<std::size_t>(index), 0};
                    const std::size_t size[2] = {1, width};
                    LibraryLock library(netcdfLibrary);
                    if (nc_get_vara_text(fileId_, variable, at, size, one.data()) == NC_NOERR) {
                        std::memcpy(image + offset, one.data(), width);
                    }
                });
            }
            break;
        }
        case Storage::none:
            break;
        }
        offset += width;
    }
    return true;
}

// Every element advances the position, whatever its area, so that the markers land on their own
// elements in a list that mixes areas. A number gets its type's marker as the one rule of the
// element's bytes gives it (a forced float the float's, a DOUBLE the double's); a text none.
void netcdf_db::fillNoValues(const gid_vec& list, uint8_t* image) const {
    uint8_t* position = image + 8;
    for (int id : list.ids()) {
        const struct_entry* entry = list.findEntry(id);
        if (!entry) {
            continue;
        }
        const auto width = static_cast<std::size_t>(std::max<int16_t>(entry->size, 0));
        if (entry->area == 3 && width > 0) {
            if (entry->type == structString) {
                *position = 0;
            } else {
                putNoValueMarker({entry->type, static_cast<int>(width), scope_->forcedType(id), 0, entry->kind},
                                 position, width);
            }
        }
        position += width;
    }
}

int netcdf_db::findRecord(int32_t date, int32_t time) {
    afr_sync::scoped_lock lock(&lock_);
    const int last = lastIndex_;
    if (fileId_ < 0 || last == -1) {
        return -1;
    }
    const int64_t key = stampKey({date, time});
    if (first_.date == date && first_.time == time) {
        return 0;
    }
    if (last_.date == date && last_.time == time) {
        return last;
    }
    auto keyAt = [this](int index) { return stampKey({getDate(index), getTime(index)}); };

    int lo = 0;
    int hi = last;
    int64_t keyLo = stampKey(first_);
    int64_t keyHi = stampKey(last_);
    if (key < keyLo) {
        hi = lo;
        keyHi = keyLo;
    } else if (key > keyHi) {
        lo = hi;
        keyLo = keyHi;
    }
    while (hi - lo > 1) {
        int mid = lo;
        // The keys span the whole 64 bits, and a file not written here may hold both ends: their
        // differences are taken in floating point, where they cannot overflow.
        const double span = static_cast<double>(keyHi) - static_cast<double>(keyLo);
        if (span != 0.0) {
            const double share = (static_cast<double>(key) - static_cast<double>(keyLo)) / span;
            const double probe = std::trunc(share * (hi - lo));
            // Stamps out of order (a file not written here) must not send a probe outside the span.
            mid = lo + static_cast<int>(std::clamp(probe, 0.0, static_cast<double>(hi - lo)));
        }
        const int64_t keyMid = keyAt(mid);
        if (keyMid == key) {
            lo = hi = mid;
        } else if (keyMid < key) {
            const int start = lo;
            lo = mid + 1;
            mid = lo;
            const int step = static_cast<int>(std::sqrt(static_cast<double>(hi - start)));
            for (;;) {
                mid += step;
                if (mid > hi) {
                    mid = hi;
                    break;
                }
                if (keyAt(mid) >= key) {
                    break;
                }
            }
            hi = mid;
        } else {
            const int start = hi;
            hi = mid - 1;
            mid = hi;
            for (;;) {
                const int step = static_cast<int>(std::sqrt(static_cast<double>(start - lo)));
                if (step > mid || mid - step < lo) {
                    mid = lo;
                    break;
                }
                mid -= step;
                if (keyAt(mid) <= key) {
                    break;
                }
            }
            lo = mid;
        }
        if (hi < lo) {
            hi = lo;
        }
        keyLo = keyAt(lo);
        keyHi = keyAt(hi);
        if (keyLo > key) {
            hi = lo;
            keyHi = keyLo;
        } else if (keyHi < key) {
            lo = hi;
            keyLo = keyHi;
        }
    }

    // The probes may stop on the record just after the stamp (a step past a record below it) or
    // just before it (a step back past a record above it). The record on the other side is then
    // taken too, so that the stamp is judged between its two neighbours wherever the probes ended.
    if (keyLo > key && lo > 0) {
        const int64_t keyBefore = keyAt(lo - 1);
        if (keyBefore <= key) {
            hi = lo;
            keyHi = keyLo;
            lo = lo - 1;
            keyLo = keyBefore;
        }
    } else if (keyHi < key && hi < last) {
        const int64_t keyAfter = keyAt(hi + 1);
        if (keyAfter >= key) {
            lo = hi;
            keyLo = keyHi;
            hi = hi + 1;
            keyHi = keyAfter;
        }
    }

    const int64_t tolerance = getMatchTolerance();
    if (keyLo == key) {
        return lo;
    }
    if (keyHi == key) {
        return hi;
    }
    if (keyLo < key && key < keyHi) {
        if (tolerance == 0) {
            return lo;
        }
        const int64_t below = key - keyLo;
        const int64_t above = keyHi - key;
        const int nearer = above <= below ? hi : lo;
        return std::min(below, above) <= tolerance ? nearer : -1;
    }
    if (keyLo > key) {
        return tolerance == 0 || keyLo - key <= tolerance ? lo : -1;
    }
    if (keyHi < key) {
        return tolerance == 0 || key - keyHi <= tolerance ? hi : -1;
    }
    return -1;
}

int netcdf_db::readRange(const gid_vec& list, int32_t startDate, int32_t startTime, int32_t endDate, int32_t endTime,
                         int count, std::vector<uint8_t>& out) {
    afr_sync::scoped_lock lock(&lock_);
    const int first = findRecord(startDate, startTime);
    const int last = findRecord(endDate, endTime);
    // An end before the start and a count of none give no records.
    if (first == -1 || last == -1 || last < first || count <= 0) {
        return 0;
    }
    double step = static_cast<double>(last - first) / count;
    int n = count;
    if (step <= 1) {
        step = 1;
        n = last - first + 1;
    }
    const auto imageSize = static_cast<std::size_t>(list.getTotalLength()) + 8;
    std::vector<uint8_t> block((static_cast<std::size_t>(n) + 1) * imageSize);
    const std::vector<Slot> slots = slotsOf(list);
    double position = first;
    for (int k = 0; position <= last && k < n; ++k, position += step) {
        uint8_t* image = block.data() + static_cast<std::size_t>(k) * imageSize;
        if (open_) {
            readValues(slots, static_cast<int>(std::floor(position + 0.5)), image);
        } else {
            fillNoValues(list, image);
        }
    }
    out = std::move(block);
    return n;
}
