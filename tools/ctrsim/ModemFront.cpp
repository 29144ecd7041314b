/*
 * Splits the program's bytes into modem commands and controller data. receive() is the entry: off
 * line it gathers bytes in line_ and runs command() at each CR, on line it returns them for the
 * controller. A dial that connects or ATA switches to data mode, an accepted escape switches back.
 * The modem's own texts go out through writer_, which has to be set before the first byte arrives
 * because the echo calls it directly. The command log is shared with waiting threads under mutex_.
 */
#include "tools/ctrsim/ModemFront.h"

namespace ctrsim {

namespace {

// The silence before "+++" that makes it an escape rather than data.
constexpr auto escapeGuard = std::chrono::milliseconds(500);

// "ATD..." or, after a result-code choice, "ATX<n>D...".
bool isDial(const std::string& text) {
    // Starts behind the "AT" that command() puts in front. "ATX3D55" is a dial, "ATX3" is not.
    std::size_t at = 2;
    if (at < text.size() && text[at] == 'X') {
        ++at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ++at;
        }
    }
    return at < text.size() && text[at] == 'D';
}

} // namespace

ModemFront::ModemFront(Options options) : options_(std::move(options)) {}

ModemFront::~ModemFront() {
    // Cuts a delayed escape's wait to about one 10 ms step; its thread still says "OK" through
    // writer_ before the join returns.
    closing_ = true;
    if (escape_.joinable()) {
        escape_.join();
    }
}

void ModemFront::setWriter(std::function<void(const Bytes&)> writer) {
    writer_ = std::move(writer);
}

void ModemFront::say(const std::string& text) {
    if (writer_) {
        writer_(Bytes(text.begin(), text.end()));
    }
}

void ModemFront::ring() {
    say("\r\nRING\r\n");
}

std::vector<std::string> ModemFront::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

bool ModemFront::waitForCommand(const std::string& start, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const std::string& command : commands_) {
            if (command.starts_with(start)) {
                return true;
            }
        }
        return false;
    });
}

Bytes ModemFront::receive(const Bytes& bytes) {
    const auto now = std::chrono::steady_clock::now();
    if (online_) {
        // An escape has to arrive as exactly these three bytes in one call. Split over two calls,
        // or 400 ms after other data, they go on to the controller.
        const bool escape = bytes == Bytes{'+', '+', '+'} && now - lastData_ >= escapeGuard;
        lastData_ = now;
        if (!escape) {
            return bytes;
        }
        {
            std::lock_guard lock(mutex_);
            commands_.push_back("+++");
        }
        changed_.notify_all();
        if (options_.escapeOkDelayMs <= 0) {
            online_ = false;
            say("\r\nOK\r\n");
            return {};
        }
        // This modem stays in data mode until it has released the line.
        if (escape_.joinable()) {
            // Assigning to a thread that is still joinable would terminate the program, so an
            // earlier delayed escape is waited for here.
            escape_.join();
        }
        escape_ = std::thread([this, delay = options_.escapeOkDelayMs] {
            for (int waited = 0; waited < delay && !closing_; waited += 10) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            online_ = false;
            say("\r\nOK\r\n");
        });
        return {};
    }
    for (const uint8_t byte : bytes) {
        if (echo_) {
            writer_(Bytes{byte});
        }
        if (byte == '\r') {
            command(line_);
            line_.clear();
        } else if (byte != '\n') {
            line_ += static_cast<char>(byte);
        }
    }
    return {};
}

void ModemFront::command(const std::string& line) {
    // Whatever precedes "AT" is dropped: "+++ATH" counts as "ATH".
    const std::size_t at = line.find("AT");
    if (at == std::string::npos) {
        return; // noise
    }
    const std::string text = line.substr(at);
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(text);
    }
    changed_.notify_all();
    if (text == "ATZ" || text == "ATE1") {
        echo_ = true;
        say("\r\nOK\r\n");
    } else if (text == "ATE0") {
        echo_ = false;
        say("\r\nOK\r\n");
    } else if (isDial(text)) {
        say("\r\n" + options_.dialAnswer + "\r\n");
        if (options_.dialAnswer.starts_with("CONNECT")) {
            // Restarts the guard time, so "+++" straight after connecting is still data.
            lastData_ = std::chrono::steady_clock::now();
            online_ = true;
        }
    } else if (text == "ATA") {
        say("\r\nCONNECT 9600\r\n");
        lastData_ = std::chrono::steady_clock::now();
        online_ = true;
    } else {
        // ATH hangs up; it and every other command are taken.
        say("\r\nOK\r\n");
    }
}

Handler modemController(std::string identification) {
    return [identification = std::move(identification)](const Request& request) -> Bytes {
        if (!request.checkOk) {
            return {refusal};
        }
        if (request.cmd1 != 40 && request.cmd1 != 18) {
            return {acknowledge};
        }
        Answer answer;
        // Source and destination change places so that the answer goes back to the asker.
        answer.dst = request.src;
        answer.src = request.dst;
        answer.cmd1 = request.cmd1;
        if (request.cmd1 == 40) {
            answer.data.assign(identification.begin(), identification.end());
        }
        return concat({{acknowledge}, encode(answer)});
    };
}

} // namespace ctrsim
