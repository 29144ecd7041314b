/*
 * Checks how a chain of objects becomes the binary records and C source lines that a CodeWriter
 * collects. A small object kind writes a record whose bytes can be worked out by hand, and the
 * tests compare them with the collected data. A chain is written from its last object to its
 * first, so each record can hold the index of the one written just before it. Indices count 16-bit
 * words: a 6-byte record moves the next index on by 3. Byte order and link width come from the
 * system settings, which have to be set before the writer's format is built.
 */
#include "lumeno/codegen/CodeWriter.h"
#include "lumeno/run/SystemSettings.h"
#include "lumeno/surface/Surface.h"
#include "lumeno/surface/TargetRecord.h"
#include "lumeno/surface/VisObj.h"
#include "platform/ByteOrder.h"
#include "support/PlugInRunTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// A kind with a 6/8-byte record: link, type, one 16-bit value.
class Probe : public VisObj {
public:
    explicit Probe(int16_t value, bool cached = false) : value_(value), cached_(cached) {}
    void emitC(CodeWriter* writer) override {
        // The objects behind this one go first: their emitC() leaves the reference that
        // takeDataRef() picks up below as this record's link.
        emitNext(writer);
        TargetRecord record(6, 8, TargetLayout::ofRun());
        record.setLink(writer->takeDataRef());
        record.setType(VisType::Line);
        // The value sits behind the link and the type, at offset 4 with a short link and at 6 with
        // a long one.
        record.putShort(record.at(4, 6), value_);
        static const CLines lines{"P %s_%d -> %s [%d]\r\n", "P %s_%d -> NULL [%d]\r\n"};
        // The documentation copy gets the value plus one, in PC byte order, so the tests can tell
        // it from the controller's record: 30 is stored as 0x1E there and as 0x1F here.
        emitRecord(writer, record, &lines, cached_,
                   [this](TargetRecord& copy) { copy.putPcShort(copy.at(4, 6), value_ + 1); });
    }
    int16_t getType() const override { return VisType::Line; }

private:
    int16_t value_;
    bool cached_;
};

class RecordScheme : public RunTest {
protected:
    static std::unique_ptr<VisObj> chain(std::initializer_list<int16_t> values) {
        std::unique_ptr<VisObj> head;
        // Built from the last value to the first, because each object takes ownership of the chain
        // behind it. The returned head therefore carries the first value.
        for (auto v = std::rbegin(values); v != std::rend(values); ++v) {
            auto object = std::make_unique<Probe>(*v);
            object->setNext(std::move(head));
            head = std::move(object);
        }
        return head;
    }
    CodeWriter::Format format() const {
        CodeWriter::Format f;
        f.longLinks = systemSettings().ulong4Offsets != 0;
        f.bigEndian = systemSettings().byteOrder == 2;
        return f;
    }
};

TEST_F(RecordScheme, ValuesGoInTheTargetByteOrder) {
    const TargetLayout little{false, false};
    const TargetLayout big{true, false};
    TargetRecord a(4, 4, little);
    // The two put calls differ for a big-endian target only: putPcShort() stores the low byte
    // first in both layouts.
    a.putShort(0, 0x0102);
    a.putPcShort(2, 0x0102);
    EXPECT_EQ(a.bytes(), "\x02\x01\x02\x01"s);
    TargetRecord b(4, 4, big);
    b.putShort(0, 0x0102);
    b.putPcShort(2, 0x0102);
    EXPECT_EQ(b.bytes(), "\x01\x02\x02\x01"s);

    EXPECT_EQ(toTargetShort(0x0102), 0x0102);
    // Up to here the fixture's setting leaves the value as it is; byte order 2 swaps it.
    systemSettings().byteOrder = 2;
    EXPECT_EQ(toTargetShort(0x0102), 0x0201);
    EXPECT_EQ(toTargetULong(0x01020304u), 0x04030201u);
}

TEST_F(RecordScheme, AChainIsWrittenFromItsEndAndLinkedToItsHead) {
    const auto head = chain({10, 20, 30});
    CodeWriter writer(format());
    // Block 0 cannot be linked to: a link of 0 means none.
    writer.writeCtrBinData("head");
    writer.writeDocBinData("head");
    writer.setModulPath("Root_Pump");
    EXPECT_EQ(emitObjects(writer, *head), "&Root_Pump_2");
    EXPECT_EQ(writer.visCode(), "P Root_Pump_0 -> NULL [2]\r\n"
                                "P Root_Pump_1 -> &Root_Pump_0 [5]\r\n"
                                "P Root_Pump_2 -> &Root_Pump_1 [8]\r\n");
    // Past the 4 bytes of "head", the records hold 30, 20 and 10. They start at words 2, 5 and 8,
    // so the links read 0, 2 and 5.
    EXPECT_EQ(writer.ctrBinData().bytes().substr(4), "\x00\x00\x01\x00\x1E\x00"
                                                     "\x02\x00\x01\x00\x14\x00"
                                                     "\x05\x00\x01\x00\x0A\x00"s);
    ASSERT_NE(writer.docBinData(), nullptr);
    // The first record starts at byte 4 and its value 4 bytes further on, at byte 8.
    EXPECT_EQ(writer.docBinData()->bytes().substr(8, 2), "\x1F\x00"s);
}

// Each surface's chain ends in no record: neither the record written before the chain (the last
// surface's) nor a reference that a picture left behind.
TEST_F(RecordScheme, TheLastObjectOfEveryChainLinksToNoRecord) {
    CodeWriter writer(format());
    writer.writeCtrBinData("head");
    const auto first = chain({1});
    emitObjects(writer, *first);
    writer.writeCtrBinData("surface record");
    // A pending reference and, below, a pending name are left on purpose. Were they not dropped,
    // the object with value 8 would link to word 2 instead of ending the chain.
    writer.setNextDataRef(2);
    const auto second = chain({7, 8});
    writer.lastVisObjName = "&Sur_Root_0";
    EXPECT_EQ(emitObjects(writer, *second), "&Root_2");
    const std::vector<BinDataFile::Block>& blocks = writer.ctrBinData().blocks();
    // The blocks are the head, the first chain's record, the surface record, then the records of 8
    // and 7. Blocks 1 and 3 end their chains, and block 4 links to block 3.
    ASSERT_EQ(blocks.size(), 5u);
    const std::string& bytes = writer.ctrBinData().bytes();
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(blocks[1].index) * 2, 2), "\x00\x00"s);
    EXPECT_EQ(bytes.substr(static_cast<std::size_t>(blocks[3].index) * 2, 2), "\x00\x00"s);
    EXPECT_EQ(platform::loadLittleEndian<uint16_t>(bytes.data() + blocks[4].index * 2), blocks[3].index);
    EXPECT_NE(writer.visCode().find("P Root_1 -> NULL"), std::string::npos) << writer.visCode();
}

// A design compilation hands the surfaces its code writer: each controller surface writes its
// chain, then its record and its structure, which names the chain's first record.
TEST_F(RecordScheme, ASurfaceEmitsThroughTheCodeWriter) {
    CodeWriter writer(format());
    writer.writeCtrBinData("head");
    writer.setModulPath("Root_Pump");
    Surface surface(Surface::SURFACE_CTR);
    surface.setAttr("Nr", u"4");
    surface.appendVisObj(chain({10, 20}));
    CodeWriterSink sink(writer);
    std::string previous = "NULL";
    surface.emitC(sink, previous);
    EXPECT_EQ(previous, "&Sur_Root_Pump_4");
    // The head fills words 0 and 1 and the two records start at 2 and 5, which puts the surface's
    // own record at word 8.
    EXPECT_EQ(writer.visCode(), "P Root_Pump_0 -> NULL [2]\r\n"
                                "P Root_Pump_1 -> &Root_Pump_0 [5]\r\n"
                                "QL_CONST CSurface QL_MROM Sur_Root_Pump_4 = {(CSurface QL_MROM *)NULL ,(CVisObj "
                                "QL_MROM*)&Root_Pump_1, KSML_BIN_DATA(DSurface, 8)};\r\n");
    EXPECT_EQ(writer.projectIo(), "extern QL_CONST CSurface QL_MROM Sur_Root_Pump_4;\r\n");
    std::string tables = "NULL";
    surface.emitCTables(sink, tables);
    EXPECT_EQ(tables, "Sur_Root_Pump_4");
}

TEST_F(RecordScheme, BothLinkWidthsAndByteOrders) {
    struct Case {
        int16_t byteOrder;
        uint8_t longLinks;
        std::string second;
    };
    // Each string is the record of the value 20, which is written first and has link 0. The type
    // and value bytes swap with the byte order, and a long link adds two zero bytes in front.
    const Case cases[] = {
        {1, 0, "\x00\x00\x01\x00\x14\x00"s},
        {2, 0, "\x00\x00\x00\x01\x00\x14"s},
        {1, 1, "\x00\x00\x00\x00\x01\x00\x14\x00"s},
        {2, 1, "\x00\x00\x00\x00\x00\x01\x00\x14"s},
    };
    for (const Case& c : cases) {
        CaseRun caseRun(lineSink);
        systemSettings().byteOrder = c.byteOrder;
        systemSettings().ulong4Offsets = c.longLinks;
        const auto head = chain({10, 20});
        CodeWriter writer(format());
        emitObjects(writer, *head);
        const std::size_t size = c.longLinks ? 8 : 6;
        EXPECT_EQ(writer.ctrBinData().bytes().substr(0, size), c.second) << c.byteOrder << " " << int(c.longLinks);
    }
}

TEST_F(RecordScheme, ALongLinkWhoseLowHalfIsZeroStillNamesTheNextObject) {
    systemSettings().ulong4Offsets = 1;
    CodeWriter writer(format());
    writer.lastVisObjName = "&Root_9";
    // The low 16 bits of 0x10000 are zero, so a test for "no link" on that half alone would print
    // NULL here.
    writer.setNextDataRef(0x10000);
    Probe probe(5);
    probe.emitC(&writer);
    EXPECT_EQ(writer.visCode(), "P Root_0 -> &Root_9 [0]\r\n");
    EXPECT_EQ(writer.ctrBinData().bytes().substr(0, 4), "\x00\x00\x01\x00"s);
}

TEST_F(RecordScheme, InsideAPictureRecordsAreWrittenWithoutLines) {
    CodeWriter writer(format());
    writer.lastVisObjName = "&Root_4";
    writer.pushDataRef();
    const auto head = chain({1, 2});
    head->emitC(&writer);
    // The two records start at words 0 and 3, and the reference left over is that of the chain's
    // head.
    EXPECT_EQ(writer.takeDataRef(), 3);
    writer.popDataRef();
    EXPECT_EQ(writer.visCode(), "");
    EXPECT_EQ(writer.lastVisObjName, "&Root_4");
    EXPECT_EQ(writer.ctrBinData().bytes().size(), 12u);
}

TEST_F(RecordScheme, ACachedRecordIsWrittenOncePerCompilation) {
    CodeWriter writer(format());
    writer.writeCtrBinData("xxxx");
    Probe probe(7, true);
    writer.pushDataRef();
    probe.emitC(&writer);
    // The second call adds no bytes: 4 for the text and 6 for one record make the 10 expected
    // below.
    probe.emitC(&writer);
    writer.popDataRef();
    EXPECT_EQ(probe.getBinDataOffset(), 2);
    EXPECT_EQ(writer.ctrBinData().bytes().size(), 10u);
    // Forgetting the offset makes the next emitC() write the record again, which takes the data
    // from 10 to 16 bytes.
    probe.resetBinDataOffset();
    EXPECT_EQ(probe.getBinDataOffset(), VisObj::noBinData);
    probe.emitC(&writer);
    EXPECT_EQ(writer.ctrBinData().bytes().size(), 16u);
}

} // namespace
