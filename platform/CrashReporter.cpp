/*
 * Writes a last report from inside a signal handler. What the handler needs is prepared beforehand
 * in process-wide memory: installCrashReporter sets up the handlers and their stack, and
 * setCrashReportFile copies the path, in either order. On a fault, onFault looks up the module and
 * the offset, compose builds the text in a Report of fixed size, and the text goes to standard
 * error before the file is tried. crashReportText runs the same compose outside a handler, so
 * equal arguments give equal text.
 */
#include "platform/CrashReporter.h"

#include <atomic>
#include <csignal>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

// What the handler reads: filled before a fault can use it, never freed. A handler has no context
// of its own, so this is process-wide by necessity.
constexpr std::size_t maxPath = 4096;
char reportPath[maxPath];
// Tells the handler whether reportPath holds a complete path; it is false while the path is being
// replaced.
std::atomic<bool> reportPathSet{false};
std::atomic<bool> installed{false};
constexpr std::size_t altStackSize = 64 * 1024;
// Static, since the system goes on using this memory after installCrashReporter has returned.
alignas(16) char altStack[altStackSize];

// Answers string literals, so the handler allocates nothing. nullptr means that no text fits, as
// for SIGABRT, and compose then writes a line of its own.
const char* describe(int signal, int code) {
    switch (signal) {
    case SIGSEGV:
        return "The thread tried to read from or write to a virtual address for which it does not have the "
               "appropriate access. ";
    case SIGBUS:
        return code == BUS_ADRALN ? "The thread tried to read or write data that is misaligned on hardware that "
                                    "does not provide alignment. "
                                  : "The thread tried to access a page that was not present, and the system was "
                                    "unable to load the page. ";
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG
                   ? "The thread tried to execute an instruction whose operation is not allowed in the current "
                     "machine mode. "
                   : "The thread tried to execute an invalid instruction. ";
    case SIGTRAP:
        return code == TRAP_TRACE ? "A trace trap or other single-instruction mechanism signaled that one "
                                    "instruction has been executed. "
                                  : "A breakpoint was encountered. ";
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV:
            return "The thread tried to divide an integer value by an integer divisor of zero. ";
        case FPE_INTOVF:
            return "The result of an integer operation caused a carry out of the most significant bit of the "
                   "result. ";
        case FPE_FLTDIV:
            return "The thread tried to divide a floating-point value by a floating-point divisor of zero. ";
        case FPE_FLTOVF:
            return "The exponent of a floating-point operation is greater than the magnitude allowed by the "
                   "corresponding type. ";
        case FPE_FLTUND:
            return "The exponent of a floating-point operation is less than the magnitude allowed by the "
                   "corresponding type.  ";
        case FPE_FLTRES:
            return "The result of a floating-point operation cannot be represented exactly as a decimal fraction. ";
        case FPE_FLTINV:
            return "This exception represents any floating-point exception not included in this list. ";
        case FPE_FLTSUB:
            return "The thread tried to access an array element that is out of bounds and the underlying hardware "
                   "supports bounds checking. ";
        default:
            return nullptr;
        }
    default:
        return nullptr;
    }
}

// A report put together in a fixed buffer without allocation or locale.
class Report {
public:
    void add(const char* text) {
        // Text that does not fit is cut off. No closing zero is stored, so readers must go by
        // size().
        while (*text && length_ < sizeof(buffer_)) {
            buffer_[length_++] = *text++;
        }
    }
    // Collects the digits from the lowest up, pads them to eight with zeros and writes them in
    // reverse: 0x1A2B gives 00001A2B. Larger values keep all their digits, sixteen at most.
    void addHex8(uintptr_t value) {
        char digits[17];
        int count = 0;
        do {
            digits[count++] = "0123456789ABCDEF"[value & 0xF];
            value >>= 4;
        } while (value != 0 && count < 16);
        while (count < 8) {
            digits[count++] = '0';
        }
        while (count > 0 && length_ < sizeof(buffer_)) {
            buffer_[length_++] = digits[--count];
        }
    }
    const char* data() const { return buffer_; }
    std::size_t size() const { return length_; }

private:
    char buffer_[2048];
    std::size_t length_ = 0;
};

void compose(Report& report, int signal, int code, const char* module, uintptr_t offset) {
    report.add("\nERROR : ");
    report.add("Detected Exception in ");
    report.add(module);
    report.add(" at RVA 0x");
    report.addHex8(offset);
    report.add("\n");
    if (const char* description = describe(signal, code)) {
        report.add(description);
        report.add("\n");
    } else {
        report.add("\nError ????\n");
    }
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than it was given, so the rest is offered again. An error
        // ends the attempt silently.
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) {
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

uintptr_t faultingInstruction(const siginfo_t* info, void* context) {
#if defined(__x86_64__)
    // The saved instruction pointer names the code that was running when the signal came.
    if (context) {
        return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[REG_RIP]);
    }
#else
    (void)context;
#endif
    return reinterpret_cast<uintptr_t>(info->si_addr);
}

void onFault(int signal, siginfo_t* info, void* context) {
    const uintptr_t address = faultingInstruction(info, context);
    // When no module is found for the address, the report shows "?" and the address itself in
    // place of an offset.
    const char* module = "?";
    uintptr_t offset = address;
    Dl_info where{};
    if (address != 0 && ::dladdr(reinterpret_cast<void*>(address), &where) != 0 && where.dli_fname) {
        module = where.dli_fname;
        // Taken from the module's load address, the offset is the same in every run, wherever the
        // module was loaded.
        offset = address - reinterpret_cast<uintptr_t>(where.dli_fbase);
    }
    Report report;
    compose(report, signal, info->si_code, module, offset);
    writeAll(STDERR_FILENO, report.data(), report.size());
    if (reportPathSet.load()) {
        // Without O_CREAT the report goes only into a file that exists already, and O_APPEND keeps
        // what is in it.
        const int fd = ::open(reportPath, O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd >= 0) {
            writeAll(fd, report.data(), report.size());
            ::close(fd);
        }
    }
    // The handler was reset to the default action on entry; the signal comes again once the
    // handler returns and ends the process as the system would have.
    ::raise(signal);
}

} // namespace

void installCrashReporter() {
    // The exchange lets one caller through even when several threads arrive together.
    if (installed.exchange(true)) {
        return;
    }
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = altStackSize;
    ::sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFault;
    // SA_RESETHAND restores the default action before onFault runs, which the raise at its end
    // relies on: with the handler still in place, the signal would enter it again. SA_ONSTACK
    // selects the stack set above, which still has room when the normal one is used up.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

void setCrashReportFile(const std::filesystem::path& file) {
    const std::string text = file.string();
    // A path of maxPath bytes would leave no room for its closing zero. The path set earlier then
    // stays in use.
    if (text.size() >= maxPath) {
        return;
    }
    // The flag goes down before the bytes change and comes up only when they are all in place. An
    // empty path leaves it down, so only standard error is written.
    reportPathSet = false;
    std::memcpy(reportPath, text.c_str(), text.size() + 1);
    reportPathSet = !text.empty();
}

std::string crashReportText(int signal, int code, const char* module, uintptr_t offset) {
    Report report;
    compose(report, signal, code, module, offset);
    return std::string(report.data(), report.size());
}

} // namespace platform
