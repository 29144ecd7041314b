// A burst block as a controller or the simulation sends it: its length bounds what the burst record
// takes, every record keeps its length, and a block that ends early leaves the rest without value.

#include "ProtocolFuzz.h"

#include "common/values/channel.h"
#include "interfaces/gid_vec.h"
#include "support/FakeEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::FundelFolder folder;
    fuzz::writeFile(fuzz::projectFolder() / "struct.lst", fuzz::protocolStructList());
    const struct_tables tables;
    enginetest::FakeEngine engine;
    // The first byte chooses the byte order and the group.
    const bool reversed = size > 0 && (data[0] & 1) != 0;
    const char* group = size > 0 && (data[0] & 2) != 0 ? "" : "B";
    CConnection connection;
    connection.memoryFormat = reversed ? 1 : 0;
    CCommInterface comm(&connection, &engine, fuzz::quietCommOptions());
    fuzz::check(comm.beginBurstRecord() == 0, "a burst did not begin");
    const std::span<const uint8_t> input(data, size);
    // Each later input byte splits the input into one more block.
    std::size_t at = size > 0 ? 1 : 0;
    while (at <= size) {
        const std::size_t length = at < size ? std::min<std::size_t>(data[at], size - at) : 0;
        comm.writeBurstRecord(group, input.subspan(at, length), nullptr);
        at += length + 1;
    }
    comm.endBurstRecord();
    const std::size_t recordLength = engine.burstChannel ? engine.burstChannel->getRecordLength() : 0;
    for (const std::vector<char>& record : engine.burstRecords) {
        fuzz::check(record.size() == recordLength, "a burst record of another length");
    }
    return 0;
}
