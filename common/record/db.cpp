/*
 * Stores a recorder file's path, list and tolerance; derived classes set open_.
 */
#include "common/record/db.h"

db::db(const std::string& path, const gid_vec& list, int tolerance) : path_(path), list_(list), tolerance_(tolerance) {}

db::~db() = default;

bool db::isOpen() const {
    return open_.load();
}
