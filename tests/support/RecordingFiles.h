#pragma once

// Recording files made by the netCDF library from a saved one: grown to millions of valid records,
// or made again as a netCDF-4 file.

#include <netcdf.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Grows `file` to `records` records, each a repetition of its last record (its values and its
// stamp, so that the stamps never run backwards and opening repairs nothing); a failure of the test when the library refuses.
inline void growRecording(const std::filesystem::path& file, std::size_t records) {
    int id = -1;
    // A large buffer lets the library write the interleaved records in few pieces.
    std::size_t buffer = std::size_t{1} << 24;
    ASSERT_EQ(nc__open(file.c_str(), NC_WRITE, &buffer, &id), NC_NOERR) << file;
    int axis = -1;
    std::size_t held = 0;
    int variables = 0;
    ASSERT_EQ(nc_inq_unlimdim(id, &axis), NC_NOERR);
    ASSERT_EQ(nc_inq_dimlen(id, axis, &held), NC_NOERR);
    ASSERT_GT(held, 0U) << file << " holds no record to repeat";
    ASSERT_EQ(nc_inq_nvars(id, &variables), NC_NOERR);
    struct Variable {
        int id;
        std::vector<std::size_t> shape; // one record's
        std::size_t bytes;              // one record's
        std::vector<unsigned char> last;
    };
    std::vector<Variable> grown;
    for (int v = 0; v < variables; ++v) {
        int count = 0;
        int dimensions[NC_MAX_VAR_DIMS] = {};
        nc_type type = NC_NAT;
        ASSERT_EQ(nc_inq_var(id, v, nullptr, &type, &count, dimensions, nullptr), NC_NOERR);
        if (count == 0 || dimensions[0] != axis) {
            continue;
        }
        Variable variable{v, {1}, 0, {}};
        ASSERT_EQ(nc_inq_type(id, type, nullptr, &variable.bytes), NC_NOERR);
        for (int d = 1; d < count; ++d) {
            std::size_t length = 0;
            ASSERT_EQ(nc_inq_dimlen(id, dimensions[d], &length), NC_NOERR);
            variable.shape.push_back(length);
            variable.bytes *= length;
        }
        variable.last.resize(variable.bytes);
        std::vector<std::size_t> start(variable.shape.size(), 0);
        start[0] = held - 1;
        ASSERT_EQ(nc_get_vara(id, v, start.data(), variable.shape.data(), variable.last.data()), NC_NOERR);
        grown.push_back(std::move(variable));
    }
    constexpr std::size_t block = 1 << 16;
    std::vector<unsigned char> values;
    for (std::size_t from = held; from < records; from += block) {
        const std::size_t count = std::min(block, records - from);
        for (Variable& variable : grown) {
            values.resize(count * variable.bytes);
            for (std::size_t k = 0; k < count; ++k) {
                std::copy(variable.last.begin(), variable.last.end(), values.begin() + k * variable.bytes);
            }
            std::vector<std::size_t> start(variable.shape.size(), 0);
            std::vector<std::size_t> shape = variable.shape;
            start[0] = from;
            shape[0] = count;
            ASSERT_EQ(nc_put_vara(id, variable.id, start.data(), shape.data(), values.data()), NC_NOERR);
        }
    }
    ASSERT_EQ(nc_close(id), NC_NOERR);
}

// The classic file at `from` again as a netCDF-4 file made by the library, each variable chunked
// along the record axis by `chunk` records (0: the library's own choice) and compressed, its record
// axis stretched to `records` by a stamp written into the last of them.
inline std::string asNetcdf4(const std::filesystem::path& from, std::size_t chunk, std::size_t records) {
    int in = -1;
    int out = -1;
    EXPECT_EQ(nc_open(from.c_str(), NC_NOWRITE, &in), NC_NOERR);
    const std::string path = from.string() + ".4";
    EXPECT_EQ(nc_create(path.c_str(), NC_CLOBBER | NC_NETCDF4, &out), NC_NOERR);
    int dimensions = 0;
    int variables = 0;
    int unlimited = -1;
    nc_inq(in, &dimensions, &variables, nullptr, &unlimited);
    for (int d = 0; d < dimensions; ++d) {
        char name[NC_MAX_NAME + 1] = {};
        std::size_t length = 0;
        int made = -1;
        nc_inq_dim(in, d, name, &length);
        nc_def_dim(out, name, d == unlimited ? NC_UNLIMITED : length, &made);
    }
    for (int v = 0; v < variables; ++v) {
        char name[NC_MAX_NAME + 1] = {};
        nc_type type = NC_NAT;
        int count = 0;
        int ids[NC_MAX_VAR_DIMS] = {};
        int made = -1;
        nc_inq_var(in, v, name, &type, &count, ids, nullptr);
        EXPECT_EQ(nc_def_var(out, name, type, count, ids, &made), NC_NOERR);
        if (chunk > 0) {
            std::vector<std::size_t> sizes(static_cast<std::size_t>(count), 1);
            sizes[0] = chunk;
            EXPECT_EQ(nc_def_var_chunking(out, made, NC_CHUNKED, sizes.data()), NC_NOERR);
            EXPECT_EQ(nc_def_var_deflate(out, made, 1, 1, 9), NC_NOERR);
        }
    }
    nc_enddef(out);
    for (int v = 0; v < variables; ++v) {
        int count = 0;
        int ids[NC_MAX_VAR_DIMS] = {};
        nc_inq_var(in, v, nullptr, nullptr, &count, ids, nullptr);
        std::size_t bytes = 8;
        for (int d = 0; d < count; ++d) {
            std::size_t length = 0;
            nc_inq_dimlen(in, ids[d], &length);
            bytes *= length;
        }
        std::vector<unsigned char> values(bytes);
        nc_get_var(in, v, values.data());
        nc_put_var(out, v, values.data());
    }
    int time = -1;
    nc_inq_varid(out, "timeline", &time);
    const std::size_t last = records - 1;
    const int stamp = 1000;
    EXPECT_EQ(nc_put_var1_int(out, time, &last, &stamp), NC_NOERR);
    nc_close(in);
    EXPECT_EQ(nc_close(out), NC_NOERR);
    std::ifstream bytes(path, std::ios::binary);
    std::filesystem::remove(path);
    return {std::istreambuf_iterator<char>(bytes), {}};
}

// Puts `bytes` where `file` was.
inline void replaceFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::remove(file);
    std::ofstream(file, std::ios::binary) << bytes;
}

// A measurement file that cannot be a recording's, made from a saved one as such files come (a FIFO
// by mkfifo, netCDF-4 files by the library), and how its refusal gives the reason (Windows-1252).
struct UnfitMeasurements {
    const char* name;
    void (*make)(const std::filesystem::path& file);
    const char* reason;
};

// A FIFO, which must not be waited for; a netCDF-4 file whose record axis says ten million, and
// one chunked far beyond its size, for which the library must not be made to make room; a foreign
// file of 2 GB that holds nothing on the disk (copying it took the better part of a minute) and an
// empty one, which the library cannot open.
inline std::vector<UnfitMeasurements> unfitMeasurements() {
    return {
        {"a foreign file of 2 GB",
         [](const std::filesystem::path& file) {
             replaceFile(file, "no recording\n");
             std::filesystem::resize_file(file, std::uintmax_t{2} << 30);
         },
         "(NetCDF: Unknown file format)"},
        {"an empty file", [](const std::filesystem::path& file) { replaceFile(file, ""); }, "(die Datei ist leer)"},
        {"a FIFO",
         [](const std::filesystem::path& file) {
             std::filesystem::remove(file);
             ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
         },
         "(is a named pipe, not a file)"},
        {"a netCDF-4 file of ten million records",
         [](const std::filesystem::path& file) { replaceFile(file, asNetcdf4(file, 0, 10'000'000)); },
         "(die Variable timeline nennt 10000000 Werte, mehr als die "},
        {"a netCDF-4 file chunked beyond its size",
         [](const std::filesystem::path& file) { replaceFile(file, asNetcdf4(file, 2'000'000, 4)); },
         "(die Variable timeline wird in Bl\xF6" "cken von 2000000 Werten gelesen"},
    };
}
