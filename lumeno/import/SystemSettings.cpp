/*
 * Keeps the one settings object, built on first access.
 */
#include "lumeno/import/SystemSettings.h"

#include <memory>

namespace {
std::unique_ptr<SystemSettings>& instance() {
    static auto settings = std::make_unique<SystemSettings>();
    return settings;
}
} // namespace

SystemSettings& systemSettings() {
    return *instance();
}

void resetSystemSettingsForTests() {
    // Frees the old object: references taken from systemSettings() earlier dangle.
    instance() = std::make_unique<SystemSettings>();
}
