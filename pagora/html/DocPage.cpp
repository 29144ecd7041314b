/*
 * Writes a page into a temporary file and swaps it in on close(). open() gets both paths and the
 * handle, the write methods append, and close() flushes, syncs and renames. The first error is
 * kept in failure_; later writes still go on, but close() then removes the temporary file and
 * answers false.
 */
#include "pagora/html/DocPage.h"

#include "fundel/Fundel.h"
#include "pagora/html/LibraryFiles.h"
#include "platform/Codec.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

std::unique_ptr<DocPage> DocPage::open(LibraryFiles& files, std::string_view name, int16_t folder) {
    std::filesystem::path target;
    std::filesystem::path temporary;
    FILE* file = files.openDocReplacement(name, folder, target, temporary);
    if (!file) {
        return nullptr;
    }
    return std::unique_ptr<DocPage>(new DocPage(file, std::move(target), std::move(temporary)));
}

DocPage::DocPage(FILE* file, std::filesystem::path target, std::filesystem::path temporary)
    : file_(file), target_(std::move(target)), temporary_(std::move(temporary)) {}

// close() leaves file_ null, so a page already closed is not touched here.
DocPage::~DocPage() {
    if (file_) {
        std::fclose(file_);
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void DocPage::writeBytes(std::string_view bytes) {
    if (!file_ || bytes.empty()) {
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() && failure_.empty()) {
        failure_ = std::strerror(errno);
    }
}

void DocPage::write(std::u16string_view text) {
    // The vertical tabs of a selection row mark the cell that the element text leaves out
    // (tablesToText); HTML allows no such character, so the page gets a line end in its place.
    std::u16string shown(text);
    std::replace(shown.begin(), shown.end(), u'\v', u'\n');
    writeBytes(platform::encodeUtf16Le(shown, false));
}

// Appends like the other writes, so it has to be the first one on the page.
void DocPage::writeBom() {
    writeBytes(platform::utf16LeBom);
}

bool DocPage::close() {
    // A repeated close() answers the result of the first one.
    if (!file_) {
        return failure_.empty();
    }
    if (std::fflush(file_) != 0 && failure_.empty()) {
        failure_ = std::strerror(errno);
    }
    // Closed even after an earlier error, so the handle is released before the temporary file is
    // renamed or removed.
    if (std::fclose(file_) != 0 && failure_.empty()) {
        failure_ = std::strerror(errno);
    }
    file_ = nullptr;
    std::error_code error;
    if (failure_.empty()) {
        std::string flushError;
        // The bytes must be on disk before the rename; otherwise a crash could leave incomplete
        // content in place of the old page.
        if (!platform::flushFileToDisk(temporary_, &flushError)) {
            failure_ = flushError;
        } else {
            std::filesystem::rename(temporary_, target_, error);
            if (error) {
                failure_ = error.message();
            }
        }
    }
    if (!failure_.empty()) {
        std::filesystem::remove(temporary_, error);
        FDaddToLogFile("Documentation file " + pathText(target_) + " not written: " + failure_ + "\r\n");
        return false;
    }
    return true;
}
