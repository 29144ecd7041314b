// Appending records to a recorder file against the bare netCDF calls that write the same records:
// the same layout, creation mode and a sync after each record. Each iteration writes 10,000
// records of 200 elements of mixed types both ways into fresh files, in alternating order, and
// times ours; append_ratio is the median of bare time / our time (1.0: no cost of our own).
//
// The exchange engine recording 500 elements from an online source, acquisition and store period
// 100 ms, for 10 s: cpu_share is the process's processor time over the wall time. EngineCpuShare
// takes them from memory; EngineOnSerialCpuShare from the simulated controller on a
// pseudo-terminal through the serial connection and the value interface, the simulator's thread
// counted too (an upper bound).

#include "common/link/CSerialConnection.h"
#include "common/record/ctr_engine.h"
#include "common/record/netcdf_db.h"
#include "common/setup/PlugInAnswers.h"
#include "common/values/comm_io_channel.h"
#include "common/values/loopback_io_channel.h"
#include "fundel/Fundel.h"
#include "tools/ToolRun.h"
#include "tools/ctrsim/ControllerSim.h"
#include "tools/ctrsim/SerialController.h"

#include <benchmark/benchmark.h>
#include <netcdf.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace {

constexpr int recordCount = 10'000;
constexpr int elementCount = 200;
constexpr int32_t day = 2024 << 16 | 3 << 8 | 14;

// LONG, SHORT, FLOAT, DOUBLE, BYTE, USHORT, ULONG, CHAR, TIME, DATE, STRING of 16.
struct Kind {
    int type;
    int16_t size;
};
constexpr Kind kinds[] = {{6, 4}, {5, 2}, {1, 4}, {7, 8}, {0, 1}, {9, 2}, {10, 4}, {8, 1}, {4, 4}, {3, 4}, {2, 16}};

using Clock = std::chrono::steady_clock;

class Folder {
public:
    Folder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() / ("recorder-bench-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Measured values; with `parameterEvery` n, every n-th element is a parameter.
struct Layout {
    explicit Layout(int count = elementCount, int parameterEvery = 0)
        : table(std::make_shared<element_table>()), list(table) {
        for (int k = 0; k < count; ++k) {
            struct_entry entry;
            entry.id = k + 1;
            entry.type = kinds[k % std::size(kinds)].type;
            entry.size = kinds[k % std::size(kinds)].size;
            entry.area = parameterEvery > 0 && k % parameterEvery == 0 ? 2 : 1;
            table->set(entry.id, entry);
            list.add(entry.id);
        }
        image.assign(static_cast<std::size_t>(list.getTotalLength()) + 8, 0);
        for (std::size_t k = 8; k < image.size(); ++k) {
            image[k] = static_cast<uint8_t>(k * 7);
        }
    }

    void stamp(int record) {
        const int32_t time = record * 100;
        std::memcpy(image.data(), &day, 4);
        std::memcpy(image.data() + 4, &time, 4);
    }

    std::shared_ptr<element_table> table;
    gid_vec list;
    std::vector<uint8_t> image;
};

void check(int status) {
    if (status != NC_NOERR) {
        throw std::runtime_error(nc_strerror(status));
    }
}

double appendThroughRecorderFile(Layout& layout, const std::string& path) {
    const auto scope = std::make_shared<RecorderScope>();
    netcdf_db file(path, layout.list, 0, scope);
    const auto start = Clock::now();
    for (int record = 0; record < recordCount; ++record) {
        layout.stamp(record);
        if (!file.appendRecord(layout.image.data() + 8)) {
            throw std::runtime_error("a record was not written");
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The layout the recorder file defines, written call by call.
double appendThroughNetcdf(Layout& layout, const std::string& path) {
    int file = -1;
    check(nc_create(path.c_str(), NC_CLOBBER, &file));
    int axis = -1;
    int timeline = -1;
    int dateline = -1;
    check(nc_def_dim(file, "endless", NC_UNLIMITED, &axis));
    check(nc_def_var(file, "timeline", NC_INT, 1, &axis, &timeline));
    check(nc_def_var(file, "dateline", NC_INT, 1, &axis, &dateline));
    int textDimension = -1;
    std::vector<int> variables;
    for (int id : layout.list.ids()) {
        const struct_entry* entry = layout.list.findEntry(id);
        static constexpr nc_type types[] = {NC_BYTE, NC_FLOAT,  NC_CHAR, NC_INT,   NC_INT, NC_SHORT,
                                            NC_INT,  NC_DOUBLE, NC_BYTE, NC_SHORT, NC_INT};
        int dimensions[2] = {axis, textDimension};
        if (entry->type == 2 && textDimension < 0) {
            check(nc_def_dim(file, "d16", 16, &textDimension));
            dimensions[1] = textDimension;
        }
        int variable = -1;
        const std::string name = "g" + std::to_string(id);
        check(nc_def_var(file, name.c_str(), types[entry->type], entry->type == 2 ? 2 : 1, dimensions, &variable));
        variables.push_back(variable);
    }
    check(nc_enddef(file));

    const auto start = Clock::now();
    for (int record = 0; record < recordCount; ++record) {
        layout.stamp(record);
        const std::size_t at = static_cast<std::size_t>(record);
        int32_t date = 0;
        int32_t time = 0;
        std::memcpy(&date, layout.image.data(), 4);
        std::memcpy(&time, layout.image.data() + 4, 4);
        check(nc_put_var1_int(file, dateline, &at, &date));
        check(nc_put_var1_int(file, timeline, &at, &time));
        const uint8_t* position = layout.image.data() + 8;
        for (std::size_t k = 0; k < variables.size(); ++k) {
            const struct_entry* entry = layout.list.findEntry(layout.list.ids()[k]);
            switch (entry->type) {
            case 0:
            case 8: {
                signed char value = 0;
                std::memcpy(&value, position, 1);
                check(nc_put_var1_schar(file, variables[k], &at, &value));
                break;
            }
            case 5:
            case 9: {
                int16_t value = 0;
                std::memcpy(&value, position, 2);
                check(nc_put_var1_short(file, variables[k], &at, &value));
                break;
            }
            case 1: {
                float value = 0;
                std::memcpy(&value, position, 4);
                check(nc_put_var1_float(file, variables[k], &at, &value));
                break;
            }
            case 7: {
                double value = 0;
                std::memcpy(&value, position, 8);
                check(nc_put_var1_double(file, variables[k], &at, &value));
                break;
            }
            case 2: {
                const std::size_t start[2] = {at, 0};
                const std::size_t count[2] = {1, 16};
                check(nc_put_vara_text(file, variables[k], start, count, reinterpret_cast<const char*>(position)));
                break;
            }
            default: {
                int32_t value = 0;
                std::memcpy(&value, position, 4);
                check(nc_put_var1_int(file, variables[k], &at, &value));
                break;
            }
            }
            position += entry->size;
        }
        check(nc_sync(file));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    check(nc_close(file));
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_AppendRecords(benchmark::State& state) {
    Layout layout;
    const Folder folder;
    const std::string ours = (folder / "ours_m.nc").string();
    const std::string bare = (folder / "bare_m.nc").string();
    std::vector<double> ourSeconds;
    std::vector<double> bareSeconds;
    std::vector<double> ratios;
    for (auto _ : state) {
        double mine = 0;
        double theirs = 0;
        if (ourSeconds.size() % 2 == 0) {
            theirs = appendThroughNetcdf(layout, bare);
            mine = appendThroughRecorderFile(layout, ours);
        } else {
            mine = appendThroughRecorderFile(layout, ours);
            theirs = appendThroughNetcdf(layout, bare);
        }
        state.SetIterationTime(mine);
        ourSeconds.push_back(mine);
        bareSeconds.push_back(theirs);
        ratios.push_back(theirs / mine);
    }
    state.counters["records"] = recordCount;
    state.counters["elements"] = elementCount;
    state.counters["ours_ms"] = median(ourSeconds) * 1000;
    state.counters["bare_ms"] = median(bareSeconds) * 1000;
    state.counters["append_ratio"] = median(ratios);
}

BENCHMARK(BM_AppendRecords)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(6);

constexpr int exportRecords = 250'000;
constexpr int exportElements = 11;
// The records the CSV export asks for at a time.
constexpr int exportBlock = 8192;

// A recording of `exportRecords` records of one element of each kind, in the recorder's layout,
// written a variable at a time.
void writeExportRecording(Layout& layout, const std::string& path) {
    int file = -1;
    check(nc_create(path.c_str(), NC_CLOBBER, &file));
    int axis = -1;
    int text = -1;
    check(nc_def_dim(file, "endless", NC_UNLIMITED, &axis));
    check(nc_def_dim(file, "d16", 16, &text));
    int timeline = -1;
    int dateline = -1;
    check(nc_def_var(file, "timeline", NC_INT, 1, &axis, &timeline));
    check(nc_def_var(file, "dateline", NC_INT, 1, &axis, &dateline));
    static constexpr nc_type types[] = {NC_BYTE, NC_FLOAT,  NC_CHAR, NC_INT,   NC_INT, NC_SHORT,
                                        NC_INT,  NC_DOUBLE, NC_BYTE, NC_SHORT, NC_INT};
    std::vector<int> variables;
    for (int id : layout.list.ids()) {
        const struct_entry* entry = layout.list.findEntry(id);
        const int dimensions[2] = {axis, text};
        int variable = -1;
        const std::string name = "g" + std::to_string(id);
        check(nc_def_var(file, name.c_str(), types[entry->type], entry->type == 2 ? 2 : 1, dimensions, &variable));
        variables.push_back(variable);
    }
    check(nc_enddef(file));
    const std::size_t start[2] = {0, 0};
    const std::size_t count[2] = {exportRecords, 16};
    std::vector<int> times(exportRecords);
    for (int k = 0; k < exportRecords; ++k) {
        times[static_cast<std::size_t>(k)] = k * 10;
    }
    const std::vector<int> dates(exportRecords, day);
    check(nc_put_vara_int(file, timeline, start, count, times.data()));
    check(nc_put_vara_int(file, dateline, start, count, dates.data()));
    const std::vector<double> numbers(static_cast<std::size_t>(exportRecords) * 16, 1.5);
    const std::vector<char> texts(static_cast<std::size_t>(exportRecords) * 16, 't');
    for (const int variable : variables) {
        nc_type type = NC_NAT;
        check(nc_inq_vartype(file, variable, &type));
        if (type == NC_CHAR) {
            check(nc_put_vara_text(file, variable, start, count, texts.data()));
        } else {
            check(nc_put_vara_double(file, variable, start, count, numbers.data()));
        }
    }
    check(nc_close(file));
}

struct ExportRead {
    double seconds = 0;
    double longestBlock = 0;
};

// Every record of the file for the whole list, a block at a time as the CSV export reads them.
ExportRead readForExport(Layout& layout, const std::string& path) {
    const auto scope = std::make_shared<RecorderScope>();
    netcdf_db file(path, layout.list, 0, scope);
    if (file.getLastIndex() != exportRecords - 1) {
        throw std::runtime_error(path + " was not read");
    }
    const std::size_t recordSize = static_cast<std::size_t>(layout.list.getTotalLength()) + 8;
    std::vector<uint8_t> block(exportBlock * recordSize);
    ExportRead read;
    const auto start = Clock::now();
    for (int first = 0; first < exportRecords; first += exportBlock) {
        const auto blockStart = Clock::now();
        file.readRecordsOf(layout.list, first, std::min(exportBlock, exportRecords - first), 1, block.data(),
                           recordSize);
        read.longestBlock =
            std::max(read.longestBlock, std::chrono::duration<double>(Clock::now() - blockStart).count());
        benchmark::DoNotOptimize(block.data());
    }
    read.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return read;
}

// The export's reading of a recording of 250,000 records, from the classic file the recorder
// writes and from netCDF-4 copies of it: in the smallest chunks a recording may have (256
// records) and in the largest (4 MiB, the text's). Reports each one's median time, the netCDF-4
// ones' over the classic one's (the goal: at most 2), and the longest block of 8,192 records, after
// which the export looks at a request to end again (the goal: well under a second). A copy in the
// library's default chunks, whose text holds one record a chunk, is refused by the head check
// (`nc4_default_chunks_refused`).
void BM_ExportReadChunked(benchmark::State& state) {
    Layout layout(exportElements);
    const Folder folder;
    // A file that does not fit is reported into the project's log.
    const FundelRun fundel;
    FDsetProjectFolder(folder / "");
    struct Variant {
        const char* name;
        const char* copy; // nccopy's options; none for the classic file
        std::string path;
        std::vector<double> seconds;
        std::vector<double> longest;
    };
    Variant variants[] = {{"classic", nullptr, {}, {}, {}},
                          {"nc4_smallest_chunks", "-k nc4 -c endless/256,d16/16", {}, {}, {}},
                          {"nc4_largest_chunks", "-k nc4 -c endless/262144,d16/16", {}, {}, {}}};
    const std::string classic = (folder / "classic_m.nc").string();
    writeExportRecording(layout, classic);
    for (Variant& variant : variants) {
        variant.path = variant.copy ? (folder / (std::string(variant.name) + "_m.nc")).string() : classic;
        if (variant.copy) {
            const std::string command =
                std::string("nccopy ") + variant.copy + " '" + classic + "' '" + variant.path + "'";
            if (std::system(command.c_str()) != 0) {
                state.SkipWithError("nccopy failed");
                return;
            }
        }
    }
    const std::filesystem::path defaults = folder / "nc4_default_chunks_m.nc";
    const std::string copyDefaults = "nccopy -k nc4 '" + classic + "' '" + defaults.string() + "'";
    if (std::system(copyDefaults.c_str()) != 0) {
        state.SkipWithError("nccopy failed");
        return;
    }
    state.counters["nc4_default_chunks_refused"] = netcdf_db::fileProblem(defaults).has_value() ? 1 : 0;
    for (auto _ : state) {
        double total = 0;
        for (Variant& variant : variants) {
            const ExportRead read = readForExport(layout, variant.path);
            variant.seconds.push_back(read.seconds);
            variant.longest.push_back(read.longestBlock);
            total += read.seconds;
        }
        state.SetIterationTime(total);
    }
    const double classicMs = median(variants[0].seconds) * 1000;
    for (const Variant& variant : variants) {
        const double ms = median(variant.seconds) * 1000;
        state.counters[std::string(variant.name) + "_ms"] = ms;
        state.counters[std::string(variant.name) + "_longest_block_ms"] = median(variant.longest) * 1000;
        if (variant.copy) {
            state.counters[std::string(variant.name) + "_vs_classic"] = ms / classicMs;
        }
    }
}

BENCHMARK(BM_ExportReadChunked)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The loopback source's block, online: every read answers the bytes it holds.
class OnlineBlockSource : public loopback_io_channel {
public:
    using loopback_io_channel::loopback_io_channel;
    int16_t isOnline() override { return 1; }
};

// Records from `source` for ten seconds and answers the process's share of processor time.
double recordTenSeconds(ctr_engine& engine, io_channel& source, benchmark::State& state) {
    engine.setRecordOptions(1, 1, 7);
    engine.setAcquisitionPeriod(100);
    engine.setStorePeriod(100);
    engine.attachChannel(&source);
    engine.startRecording();
    double share = 0;
    for (auto _ : state) {
        const std::clock_t cpuStart = std::clock();
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        share = cpu / wall;
    }
    engine.stopRecording();
    engine.detachChannel();
    state.counters["elements"] = 500;
    state.counters["records"] = engine.getLastRecord() + 1;
    return share;
}

void BM_EngineCpuShare(benchmark::State& state) {
    const Layout layout(500, 5);
    const Folder folder;
    EngineEnvironment environment;
    environment.scope = std::make_shared<RecorderScope>();
    ctr_engine engine(layout.list, 0, (folder / "").string(), std::move(environment));
    OnlineBlockSource source(&engine, layout.list);
    state.counters["cpu_share"] = recordTenSeconds(engine, source, state);
}

// The program around the value interface: nobody to ask, nothing to show.
class QuietApplication : public CommApplication {
public:
    int recordPanelMode() override { return 1; }
    int startMode() override { return 1; }
    std::u16string menuText(std::string_view) override { return {}; }
    bool askYesNo(const std::u16string&, const std::u16string&) override { return false; }
    void showText(const std::u16string&) override {}
    void raiseMessage(int32_t) override {}
    void requestQuit() override {}
};

// A struct.lst of 500 elements: the simulated controller's eleven, again and again under new ids.
void writeStructList(const std::filesystem::path& path) {
    static constexpr const char* templates[] = {
        "FLOAT\t2\tM0\tAI\tLevel\t1.0000\t0,0.1",  "BYTE\t1\tM0\tDI\tFull\t1.0000\t2/3",
        "BYTE\t1\tM0\tDO\tOn\t1.0000\t3/0",        "FLOAT\t2\tM0\tAO\tSpeed\t1.0000\t4,0.1",
        "ULONG\t4\tM0\tCNT\tStrokes\t1.0000\t8",   "TIME\t4\tM0\tTI\tRuntime\t1.0000\t12",
        "FLOAT\t4\tM0\tFLAG\tSetpoint\t1.0000\t0", "DOUBLE\t8\tM0\tFLAG\tGain\t1.0000\t8",
        "FLOAT\t4\tP0\tPAR\tLimit\t1.0000\t8",     "BYTE\t1\tP0\tPAR\tMode\t1.0000\t12",
        "SHORT\t2\tP0\tPAR\tOffset\t1.0000\t14"};
    std::ofstream out(path, std::ios::binary);
    out << "64 ParamLen\r\n0 ProcLen\r\n32 FlagLen\r\n32 IOLen\r\n1 CtrID\r\n0 Param_align_corr\r\n"
           "0 Proc_align_corr\r\n4 Alignment\r\n----------\r\n";
    for (int k = 0; k < 500; ++k) {
        char id[8];
        std::snprintf(id, sizeof id, "%06d", k + 1);
        std::string line = templates[k % std::size(templates)];
        // Each element a path of its own.
        const std::size_t name = line.find('\t', line.find('\t', line.find('\t', line.find('\t') + 1) + 1) + 1);
        line.insert(name + 1, "E" + std::to_string(k) + ".");
        out << id << '\t' << line << "\r\n";
    }
}

void BM_EngineOnSerialCpuShare(benchmark::State& state) {
    const FundelRun fundel;
    const Folder folder;
    writeStructList(folder / "struct.lst");
    FDsetProjectFolder(folder / "");
    std::filesystem::create_directories(folder / "temp");
    // The plug-in library's run, started as the program starts it before it asks the library
    // anything: the value interface asks it for the model's settings and elements.
    const LibraryRun library;

    ctrsim::SerialController model(ctrsim::demoSerialState());
    ctrsim::Controller controller(model.handler(), ctrsim::Framing::Serial);
    struct_header header;
    struct_tables tables;
    gid_vec allIds(tables.table());
    for (const struct_entry& entry : tables.list()->entries()) {
        allIds.add(entry.id);
    }
    const struct_list list("struct.lst", &header);
    SerialConnectionOptions serial;
    serial.devicePath = [path = controller.devicePath()](int) { return path; };
    serial.ioLength = header.ioLen(0);
    serial.flagLength = header.flagLen(0);
    serial.paramLength = header.paramLen(0);
    CSerialConnection connection(1, std::move(serial));

    EngineEnvironment environment;
    environment.scope = std::make_shared<RecorderScope>();
    ctr_engine engine(allIds, 0, (folder / "temp").string(), std::move(environment));
    CommInterfaceOptions options;
    options.plugIn = std::make_shared<PlugInAnswers>();
    options.application = std::make_shared<QuietApplication>();
    CCommInterface comm(&connection, &engine, std::move(options));
    comm_io_channel source(&engine, allIds, &comm);
    state.counters["cpu_share"] = recordTenSeconds(engine, source, state);
    state.counters["online"] = connection.getOnlineState();
}

BENCHMARK(BM_EngineCpuShare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EngineOnSerialCpuShare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
