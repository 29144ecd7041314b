// The serial connection's other readers of controller answers: the protocol head, plain protocol
// records with their blocks, memory reads in pieces, and a protocol record asked for by number.

#include "SerialFuzz.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SerialLine line(data, size);
    CSerialConnection& connection = *line.connection;
    const std::vector<comm_element> elements = {
        fuzz::serialElement(0, 6, 1, "10", 0), fuzz::serialElement(6, 6, 4, "20/34", 0),
        fuzz::serialElement(6, 6, 4, "24/34", 0), fuzz::serialElement(7, 17, 8, "30,40", 1),
        fuzz::serialElement(1, 8, 2, "3", 0),
    };
    std::vector<char> record(8 + 1 + 4 + 4 + 8 + 2);
    connection.getProtocolKind();
    connection.pollCycle(false);
    for (int i = 0; i < 4; ++i) {
        connection.readProtocolRecordPlain(elements, record.data());
    }
    std::vector<uint8_t> memory(506);
    connection.readMemory(26, 0, 0xF800, static_cast<int>(memory.size()), memory.data());
    connection.requestProtocol(3);
    return 0;
}
