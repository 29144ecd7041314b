#pragma once

// How code reaches its part of the current run without being handed the run. The run owns the
// part and binds it while it lives; the code below asks for the bound part. Nothing is made on the
// side: asking while no run is bound is an error that names the part.
//
// Each bound part is named once, by a specialisation beside the declaration of the part (or of
// the tag that tells two parts of one type apart):
//
//     template <> struct platform::BindingName<FundelState> {
//         static constexpr std::string_view text = "the basic functions' run";
//     };
//
// A part without its name does not compile.

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

template <typename Tag> struct BindingName; // `static constexpr std::string_view text`

// What current() throws while no run is bound; its text names the part.
class NotBound : public std::logic_error {
public:
    explicit NotBound(std::string_view part) : std::logic_error("no run is bound for " + std::string(part)) {}
};

// Whether a second run may be bound while one is.
enum class Nesting { allowed, refused };

// Binds `part` while it lives. Runs nest (a tool's or a test's run inside another): the newest
// living binding answers, and its end gives back the one before it. A binding that ends before a
// later one is taken out of the chain, the later one staying current; so runs may end in any
// order. Threads reach the part through current() too; a run ends only after its threads.
// `Tag` tells apart two parts of one type; each shared library has its own bindings.
template <typename Part, typename Tag = Part> class Binding {
public:
    static constexpr std::string_view name = BindingName<Tag>::text;

    // With Nesting::refused, a second binding while one lives throws std::logic_error.
    explicit Binding(Part& part, Nesting nesting = Nesting::allowed) : part_(&part) {
        std::lock_guard lock(chainMutex_);
        if (nesting == Nesting::refused && newest_) {
            throw std::logic_error("a run is already bound for " + std::string(name));
        }
        earlier_ = newest_;
        if (earlier_) {
            earlier_->later_ = this;
        }
        newest_ = this;
        current_.store(part_);
    }

    ~Binding() {
        std::lock_guard lock(chainMutex_);
        if (earlier_) {
            earlier_->later_ = later_;
        }
        if (later_) {
            later_->earlier_ = earlier_;
            return; // the later one stays current
        }
        newest_ = earlier_;
        current_.store(earlier_ ? earlier_->part_ : nullptr);
    }

    Binding(const Binding&) = delete;
    Binding& operator=(const Binding&) = delete;

    // The part of the newest living run; throws NotBound when none is bound.
    static Part& current() {
        Part* part = current_.load();
        if (!part) {
            throw NotBound(name);
        }
        return *part;
    }

    // Only for a caller that must do without a run (a line logged while none exists).
    static bool isBound() { return current_.load() != nullptr; }

private:
    // Constant-initialised: nothing is made when a library loads.
    inline static std::atomic<Part*> current_{nullptr};
    inline static std::mutex chainMutex_;
    inline static Binding* newest_ = nullptr; // under chainMutex_

    Part* part_;
    Binding* earlier_ = nullptr; // under chainMutex_
    Binding* later_ = nullptr;   // under chainMutex_
};

} // namespace platform
