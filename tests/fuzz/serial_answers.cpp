// The serial connection's readers of poll answers: the answer frame with its check byte, short
// answers of both styles, long answers with their head and continuations, answers that do not fit
// struct.lst's lengths, and the values read from the images they filled.

#include "SerialFuzz.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SerialLine line(data, size);
    CSerialConnection& connection = *line.connection;
    const comm_element elements[] = {
        fuzz::serialElement(1, 8, 2, "0,0.1", 0),  fuzz::serialElement(4, 18, 4, "250", 0),
        fuzz::serialElement(7, 17, 8, "65530", 1), fuzz::serialElement(1, 4, 4, "65532", 2),
        fuzz::serialElement(0, 6, 1, "255/7", 1),
    };
    for (int cycle = 0; cycle < 4; ++cycle) {
        connection.pollCycle(cycle == 2);
        // What a misfit says is built from the answer's own bytes.
        fuzz::check(connection.answerMisfit().size() < 1024, "a misfit text without bounds");
        fuzz::check(connection.flagOffset() >= 0 && connection.flagOffset() <= 65535, "a flag offset off the image");
        for (const comm_element& element : elements) {
            double value = cycle % 3;
            connection.readValue(element, value);
            char text[8];
            connection.readString(element, text, sizeof text);
            fuzz::check(text[sizeof text - 1] == 0 || connection.getOnlineState() == 0, "a text without its end");
        }
    }
    return 0;
}
