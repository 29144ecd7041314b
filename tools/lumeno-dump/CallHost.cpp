/*
 * Plays the main program's part on a headless run, so that what the library asks for shows up as
 * text. Reads come back empty and windows are refused, while writes, cycle requests and call-backs
 * each print one line. The channel and the system setup print to the stream they were built with;
 * the call-backs are plain functions and print to std::cout.
 */
#include "CallHost.h"

#include "interfaces/gid_vec.h"
#include "platform/Codec.h"

#include <iostream>
#include <ostream>

RecordBlock PrintingChannel::readRecords(const gid_vec& /*ids*/, int32_t /*first*/, int32_t /*maxCount*/,
                                         int32_t /*step*/) {
    return {};
}

RecordBlock PrintingChannel::readRecordsByTime(const gid_vec& /*ids*/, int32_t /*startDate*/, int32_t /*startTime*/,
                                               int32_t /*endDate*/, int32_t /*endTime*/, int32_t /*maxCount*/) {
    return {};
}

bool PrintingChannel::writeValues(const gid_vec& ids, std::span<const uint8_t> values) {
    out_ << "channel write " << ids.ids().size() << " elements " << values.size() << " bytes\n";
    return true;
}

void PrintingChannel::setName(std::string_view name) {
    out_ << "channel name " << name << '\n';
}

void PrintingChannel::requestCycle() {
    out_ << "channel cycle\n";
}

void PrintingChannel::sendStepData(int32_t step) {
    out_ << "channel step " << step << '\n';
}

void CallSystemSetup::setFlag(int32_t first, int32_t second) {
    out_ << "system flag " << first << ' ' << second << '\n';
}

gid_vec* CallIdLists::create() {
    return new gid_vec;
}

void CallIdLists::destroy(gid_vec* ids) {
    delete ids;
}

std::optional<int32_t> CallIdLists::add(gid_vec* ids, int32_t id) {
    // A null list and a refused id both answer none. Otherwise the answer is the list's size after
    // the add, not the index of the new id.
    if (!ids || !ids->add(id)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(ids->ids().size());
}

int32_t CallIdLists::getLength(gid_vec* ids) {
    return ids ? ids->getTotalLength() : 0;
}

CCustomView* WindowlessViews::createView(const char* /*title*/) {
    return nullptr;
}

int16_t printHostExit() {
    std::cout << "host exit\n";
    return 0;
}

int32_t printHostCommand(void* /*context*/, int16_t number, char* text) {
    std::cout << "host command " << number << ' ' << (text ? text : "") << '\n';
    return 0;
}

void printHostEvent(int16_t number, bool raised, const char16_t* text) {
    // Null text prints as nothing after the blank, without reaching the conversion.
    std::cout << "host event " << number << ' ' << (raised ? 1 : 0) << ' '
              << (text ? platform::utf16ToUtf8(text) : std::string()) << '\n';
}
