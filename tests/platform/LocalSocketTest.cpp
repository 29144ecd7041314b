/*
 * Checks sending text to a socket in a private folder below XDG_RUNTIME_DIR, and that an unfit
 * folder is refused. ScopedVariable sets the variable for a scope; sendToUserSocket answers with
 * an empty text on success and a reason on failure.
 */
#include "platform/LocalSocket.h"
#include "support/ScopedVariable.h"
#include "support/SocketListener.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace {

TEST(LocalSocket, TextReachesAListenerOfTheUserInThePrivateFolder) {
    TempFolder dir;
    const ScopedVariable runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    const auto folder = platform::userRuntimeFolder();
    ASSERT_TRUE(folder.has_value());
    struct stat status {};
    ASSERT_EQ(::stat(folder->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700U);

    EXPECT_NE(platform::sendToUserSocket("tool.sock", "nobody"), "") << "nobody listens yet";
    SocketListener listener(*folder / "tool.sock");
    // Ten bytes, the closing NUL included, must arrive unchanged.
    EXPECT_EQ(platform::sendToUserSocket("tool.sock", std::string("Root.Tank\0", 10)), "");
    EXPECT_EQ(listener.receive(), std::string("Root.Tank\0", 10));
}

TEST(LocalSocket, AFolderOthersCanEnterOrNoRuntimeFolderIsNeverUsed) {
    TempFolder dir;
    {
        const ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
        EXPECT_FALSE(platform::userRuntimeFolder().has_value());
        EXPECT_NE(platform::sendToUserSocket("tool.sock", "x"), "");
    }
    {
        // A relative path would depend on the current folder.
        const ScopedVariable runtime("XDG_RUNTIME_DIR", "relative/folder");
        EXPECT_FALSE(platform::userRuntimeFolder().has_value());
    }
    const ScopedVariable runtime("XDG_RUNTIME_DIR", dir.path().c_str());
    std::filesystem::create_directory(dir.path() / "vorlane");
    // Set explicitly, as the umask affects a new folder's mode. With 0755 others may enter, so the
    // existing folder must be refused, not used.
    std::filesystem::permissions(dir.path() / "vorlane", std::filesystem::perms(0755));
    EXPECT_FALSE(platform::userRuntimeFolder().has_value());
}

} // namespace
