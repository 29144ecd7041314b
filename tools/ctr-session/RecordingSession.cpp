/*
 * Records into a folder for a set time or number of records, as the program's timer would drive
 * it. A switch parser fills the session options; the recorder then builds an engine over the ids
 * of the structure list, attaches a channel that reads through the value interface, and turns a
 * 100 ms loop until the end is reached. The event texts go out once, half way. The engine outlives
 * the value interface and the channel, because both hold pointers to it and its files are counted
 * after they are gone.
 */
#include "RecordingSession.h"

#include "SerialSession.h"

#include "common/record/ctr_engine.h"
#include "common/values/comm_io_channel.h"
#include "interfaces/gid_vec.h"
#include "lumeno/plugin/Version.h"
#include "platform/Numbers.h"

#include <optional>
#include <string_view>

#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <thread>

namespace {

// The value interface looks at the connection as the main frame's timer does.
constexpr auto timerPeriod = std::chrono::milliseconds(100);

// The last index counts from zero, so index 4 means five records; a file that is not there counts
// as none.
int recordCount(netcdf_db* file) {
    return file ? file->getLastIndex() + 1 : 0;
}

// Each event gets an id list of its own, so the bytes handed to the channel are those of one
// element. An id that cannot be written is reported and left out, and the events after it still go
// out.
void writeEvents(rw_channel& channel, const std::shared_ptr<const element_table>& table,
                 const std::vector<std::pair<int32_t, std::string>>& events) {
    for (const auto& [id, text] : events) {
        const struct_entry* entry = table->lookup(id);
        // A size of zero must not get past here: `values.size() - 1` below would wrap round to a
        // huge number and the copy would no longer be cut to the element.
        if (!entry || entry->size <= 0) {
            std::cerr << "ctr-session: element " << id << " is not in struct.lst; its event is not written\n";
            continue;
        }
        gid_vec list(table);
        list.add(id);
        // The text with its end, cut to the element.
        std::vector<uint8_t> values(static_cast<std::size_t>(entry->size), 0);
        // The last byte stays zero whatever the length: for an element of 8 bytes a text of 10
        // characters is cut to 7, and one of 3 leaves five zeros behind it.
        std::copy_n(text.begin(), std::min(text.size(), values.size() - 1), values.begin());
        channel.writeValues(list, values);
    }
}

} // namespace

// `index` moves on to the value only for a switch of this parser, so after NotMine another parser
// can look at the same argument.
SwitchResult parseRecordingSwitch(int argc, char** argv, int& index, SessionOptions& options) {
    const std::string_view arg = argv[index];
    if (arg != "--record-dir" && arg != "--acq" && arg != "--store" && arg != "--event" && arg != "--records") {
        return SwitchResult::NotMine;
    }
    if (index + 1 >= argc) {
        return SwitchResult::Error;
    }
    const std::string_view value = argv[++index];
    if (arg == "--record-dir") {
        options.recordDir = value;
        return value.empty() ? SwitchResult::Error : SwitchResult::Taken;
    }
    if (arg == "--event") {
        // The split is at the first equals sign, so "12=a=b" gives element 12 the text "a=b", and
        // "12=" an empty text. Whether the element exists is seen only when the event is written.
        const std::size_t equals = value.find('=');
        const std::optional<int32_t> id =
            equals == std::string_view::npos ? std::nullopt : platform::parseIntStrict(value.substr(0, equals));
        if (!id || *id < 1 || *id > maxElementId) {
            return SwitchResult::Error;
        }
        options.events.emplace_back(*id, std::string(value.substr(equals + 1)));
        return SwitchResult::Taken;
    }
    if (arg == "--records") {
        const std::optional<int32_t> count = platform::parseIntStrict(value);
        if (!count || *count < 1 || *count > 1'000'000) {
            return SwitchResult::Error;
        }
        options.records = *count;
        return SwitchResult::Taken;
    }
    // The acquisition period is a short of the engine's.
    const int32_t highest = arg == "--acq" ? 30000 : 3'600'000;
    // Shared by --acq and --store. The limit of 30000 keeps the acquisition period inside the
    // int16_t it is cast to in recordSession; the store period stays 32 bits wide and may be up to
    // an hour.
    const std::optional<int32_t> ms = platform::parseIntStrict(value);
    if (!ms || *ms < 1 || *ms > highest) {
        return SwitchResult::Error;
    }
    (arg == "--acq" ? options.acquisitionMs : options.storeMs) = *ms;
    return SwitchResult::Taken;
}

const char* recordingUsage() {
    return "  --record-dir DIR  record as the program does instead of the steps above, for --seconds: the\n"
           "                    exchange engine's temporary recording (temporary.qlf and its three .nc files)\n"
           "                    in DIR, which is made when missing and kept; a parameter record at the\n"
           "                    start and at each parameter change, a measurement record per store period;\n"
           "                    prints \"recording <index file>\" and \"records\" with the numbers of\n"
           "                    parameter, measurement and event records\n"
           "  --acq MS          the acquisition period (default 1000)\n"
           "  --store MS        the store period (default 999)\n"
           "  --event ID=TEXT   write the text into the event element ID half way (repeatable)\n"
           "  --records N       end once N measurement records are there (half way is then N/2 records),\n"
           "                    after --seconds at the latest\n";
}

// Returns 1 also when a controller was expected and never came online; the recording is then still
// made and its counts printed. `commOptions` is moved into the value interface further down, so
// whatever else needs its plug-in or sink copies them before.
int recordSession(const SessionOptions& options, CConnection& connection, CommInterfaceOptions commOptions) {
    std::error_code error;
    // An existing folder is no error here, and a failure comes back in `error` instead of as an
    // exception.
    std::filesystem::create_directories(options.recordDir, error);
    if (error || !std::filesystem::is_directory(options.recordDir)) {
        std::cerr << "ctr-session: no recording folder \"" << options.recordDir.string() << "\"\n";
        return 1;
    }
    const std::filesystem::path folder = std::filesystem::absolute(options.recordDir);

    // The run's element tables, which every id list of the run looks its ids up in.
    struct_tables tables(commOptions.sink);
    const std::shared_ptr<const element_table> table = tables.table();
    // The same ids serve the engine, its read-write channel and the data source; without a
    // structure list they stay empty.
    gid_vec allIds(table);
    std::map<int32_t, int16_t> forcedTypes;
    if (const std::shared_ptr<const struct_list> list = tables.list()) {
        for (const struct_entry& entry : list->entries()) {
            allIds.add(entry.id);
            const int16_t forced = commOptions.plugIn ? commOptions.plugIn->getElemForcedTyp(entry.path) : 0;
            if (forced == 6 || forced == 7) {
                forcedTypes[entry.id] = forced;
            }
        }
    }

    const double programVersion = platform::atofC(compilerVersion);
    const std::shared_ptr<CommPlugInAnswers> plugIn = commOptions.plugIn;
    const StructListMessageSink sink = commOptions.sink;
    EngineEnvironment environment;
    // The folder is the session's own: a file in it that does not fit is made anew.
    environment.scope = std::make_shared<RecorderScope>(
        [sink](const std::string& text, const std::string& context, int16_t number, int16_t category) {
            if (sink) {
                sink(text, context, number, category);
            } else {
                std::cerr << text << "\n";
            }
        },
        folder, forcedTypes);
    // Holds its own share of the plug-in, as the engine may ask for versions after `commOptions`
    // has been moved away. Without a plug-in both project versions are 0.
    environment.versions = [plugIn, programVersion] {
        std::array<int16_t, 20> project{};
        if (plugIn) {
            plugIn->getProjectVersions(project);
        }
        return ctr_database::versions{project[1], project[2], programVersion, true};
    };

    // The event tolerance of the session: an event more than one store period after the last
    // record brings a measurement record of its own.
    ctr_engine engine(allIds, options.storeMs, folder.string(), std::move(environment));
    // The engine has the forced types from its scope: a forced float's marker is the float marker.
    engine.fillNoValues();
    engine.setProgramVersion(programVersion);
    int first = 0;
    int second = 0;
    int flags = 0;
    // Read first so that the two other options go back unchanged and only the flags are replaced.
    engine.getRecordOptions(first, second, flags);
    engine.setRecordOptions(first, second, ctr_engine::runRecordFlags);
    engine.setAcquisitionPeriod(static_cast<int16_t>(options.acquisitionMs));
    engine.setStorePeriod(options.storeMs);
    bool everOnline = false;
    rw_channel* channel = engine.createRwChannel(allIds);
    ctr_engine_handle* handle = channel->getHandle();
    {
        // `comm` and `source` live in this block only, so the engine must let go of the channel
        // before the block ends.
        CCommInterface comm(&connection, &engine, std::move(commOptions));
        comm_io_channel source(&engine, allIds, &comm);
        engine.attachChannel(&source);
        handle->clearRecording();
        engine.writeParameterRecord();
        handle->startRecording();
        const auto start = std::chrono::steady_clock::now();
        // Fractions count down to the millisecond: 1.5 s gives 1500 ms. With 0 s the end is the
        // start and the loop body does not run, so no event is written and a controller counts as
        // never online.
        const auto end = start + std::chrono::milliseconds(static_cast<int64_t>(options.seconds * 1000));
        const auto halfWay = start + (end - start) / 2;
        bool eventsWritten = false;
        const auto measured = [&engine] { return recordCount(engine.getDatabase().getMeasurementFile()); };
        while (std::chrono::steady_clock::now() < end && (options.records == 0 || measured() < options.records)) {
            // The call stands before the `||` on purpose: the other way round it would be skipped
            // once the controller had been online, and the status would no longer be updated.
            everOnline = comm.updateOnlineStatus() || everOnline;
            comm.onTimer();
            // Doubling the count avoids halving an odd number: of 5 records, half way is reached
            // at the third, since 6 is at least 5.
            const bool pastHalf =
                options.records > 0 ? measured() * 2 >= options.records : std::chrono::steady_clock::now() >= halfWay;
            if (!eventsWritten && pastHalf) {
                writeEvents(*channel, table, options.events);
                // Set after the first attempt, whatever became of the single events, so none is
                // written twice.
                eventsWritten = true;
            }
            std::this_thread::sleep_for(timerPeriod);
        }
        // Recording stops while the source is still attached, and the source is detached before it
        // is destroyed at the end of the block.
        handle->stopRecording();
        engine.detachChannel();
    }
    ctr_database& database = engine.getDatabase();
    std::cout << "recording " << database.getIndexPath() << "\n"
              << "records\t" << recordCount(database.getParameterFile()) << "\t"
              << recordCount(database.getMeasurementFile()) << "\t" << recordCount(database.getEventFile()) << "\n";
    // Online once is enough, even if the link was lost later. Without a device or library, an
    // offline recording is a success.
    if (!everOnline && expectsController(options)) {
        reportNoController(options, options.seconds, "; the recording holds none of its values", &connection);
        return 1;
    }
    return 0;
}
