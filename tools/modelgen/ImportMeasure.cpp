/*
 * Replaces the global operator new and delete to keep a live and a peak byte count, and measures a
 * piece of work by how these counts change. The counts cover the whole process, so what other
 * threads allocate or free during a measurement enters its result.
 */
#include "tools/modelgen/ImportMeasure.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <atomic>
#include <cstdlib>
#include <new>

namespace xc = XERCES_CPP_NAMESPACE;

namespace {

// Each block carries its size in front of it, in as many bytes as new's alignment asks.
constexpr std::size_t blockHeader = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
static_assert(blockHeader >= sizeof(std::size_t));

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

void* allocateCounted(std::size_t size) {
    void* block = std::malloc(size + blockHeader);
    if (!block) {
        throw std::bad_alloc();
    }
    *static_cast<std::size_t*>(block) = size;
    const std::size_t live = liveBytes.fetch_add(size, std::memory_order_relaxed) + size;
    std::size_t peak = peakBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop also ends once another thread has stored a peak
    // at least as high.
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(block) + blockHeader;
}

void freeCounted(void* memory) {
    if (!memory) {
        return;
    }
    // Steps back to the address malloc gave, where the size stands that must be subtracted.
    void* block = static_cast<char*>(memory) - blockHeader;
    liveBytes.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
    std::free(block);
}

} // namespace

// The array, no-throw and sized forms of the C++ library call these.
void* operator new(std::size_t size) {
    return allocateCounted(size);
}
void operator delete(void* memory) noexcept {
    freeCounted(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    freeCounted(memory);
}

std::size_t peakAllocationOf(const std::function<void()>& work) {
    const std::size_t before = liveBytes.load();
    // Drops earlier peaks: with 100 bytes live before and 150 at the highest point, the answer is
    // 50.
    peakBytes.store(before);
    work();
    return peakBytes.load() - before;
}

std::size_t releasedAllocationOf(const std::function<void()>& work) {
    const std::size_t before = liveBytes.load();
    work();
    const std::size_t after = liveBytes.load();
    // The sizes are unsigned, so work that leaves more held than before answers 0 instead of
    // wrapping round.
    return before > after ? before - after : 0;
}

std::shared_ptr<void> bareDomParse(const std::filesystem::path& file) {
    // The parser owns the document it builds; the returned pointer keeps both alive and still
    // destroys the parser by its real type.
    auto parser = std::make_shared<xc::XercesDOMParser>();
    parser->setValidationScheme(xc::XercesDOMParser::Val_Never);
    parser->setDoNamespaces(false);
    parser->setDoSchema(false);
    parser->setLoadExternalDTD(false);
    parser->setDisableDefaultEntityResolution(true);
    parser->parse(file.c_str());
    return parser;
}
