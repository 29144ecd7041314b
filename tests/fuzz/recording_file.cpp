// A recording's measurement file as the exchange engine reads it back for the charts and the
// record panel's playback: a recording may come from anywhere, truncated or no recorder file at
// all, and reading it must neither crash nor answer more than it holds.

#include "FuzzTarget.h"

#include "common/record/ctr_engine.h"

#include <cstring>

namespace {

// Two measured values and an event text, as the recordings of the corpus were written: a FLOAT of
// four bytes that no model forces to a float, kept as an int (or, written before, as a float holding
// its bits), a DOUBLE and a text.
std::shared_ptr<element_table> elements() {
    auto table = std::make_shared<element_table>();
    const struct_entry entries[] = {{1, 1, 4, 8, "M.level", 0.0F, "0", 1},
                                    {2, 7, 8, 8, "M.flow", 0.0F, "4", 1},
                                    {3, 2, 8, 13, "M.event", 0.0F, "12", 3}};
    for (const struct_entry& entry : entries) {
        table->set(entry.id, entry);
    }
    return table;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    const std::filesystem::path project = fuzz::projectFolder();
    fuzz::writeFile(project / "input.qlf",
                    "# controller database v1.0 *DO NOT EDIT*\ninput_p.nc\ninput_m.nc\ninput_e.nc\n\n");
    fuzz::writeFile(project / "input_m.nc", fuzz::bytesOf(data, size));
    std::filesystem::create_directories(project / "temp");

    const auto table = elements();
    gid_vec ids(table);
    for (int id : {1, 2, 3}) {
        ids.add(id);
    }
    EngineEnvironment environment;
    environment.scope = std::make_shared<RecorderScope>([](const std::string&, const std::string&, int16_t, int16_t) {},
                                                        project / "temp");
    ctr_engine engine(ids, 0, (project / "temp").string(), std::move(environment));
    if (!engine.open((project / "input.qlf").string())) {
        return 0;
    }
    const int32_t last = engine.getLastRecord();
    const std::size_t recordSize = static_cast<std::size_t>(ids.getTotalLength()) + 8;
    const RecordBlock records = engine.readRecords(ids, 0, 100, 1);
    fuzz::check(records.count <= last + 1, "more records than the file holds");
    fuzz::check(records.bytes.size() == static_cast<std::size_t>(records.count) * recordSize,
                "records of another size");
    const RecordBlock byTime = engine.readRecordsByTime(ids, 0, 0, 0x7FFFFFFF, 86'400'000, 100);
    fuzz::check(byTime.bytes.size() >= static_cast<std::size_t>(byTime.count) * recordSize, "fewer bytes than records");
    std::vector<char> block(recordSize, 0);
    engine.setPlaybackActive();
    engine.gotoEnd();
    engine.readCurrentValues(ids, block.data());
    engine.stepForward(1);
    fuzz::check(engine.getPosition() == std::max(last, 0), "playback beyond the last record");
    return 0;
}
