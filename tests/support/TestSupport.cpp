/*
 * Gives each test a temporary home folder and resets the shared settings, run loop and clock
 * around it.
 */
#include "tests/support/TestSupport.h"

#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"

#include <cstdlib>
#include <filesystem>

namespace testsupport {

TempDir::TempDir()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/pelora-test-XXXXXX";
    // mkdtemp() overwrites the six X's in place, so it needs the string's own writable buffer; on
    // failure it returns null and path_ stays empty.
    char* made = ::mkdtemp(base.data());
    path_ = made ? std::string(made) : std::string();
    if (path_.empty())
        ADD_FAILURE() << "cannot create a temporary folder";
}

TempDir::~TempDir()
{
    if (!path_.empty())
        platform::files::removeRecursively(path_);
}

void PlatformTest::SetUp()
{
    sandbox_ = std::make_unique<TempDir>();
    platform::Sandbox::setHome(sandbox_->path() + "/home");
    platform::Settings::shared().reload();
    platform::RunLoop::main().discardAll();
}

void PlatformTest::TearDown()
{
    // Waiting work is dropped while the test's clock and folder still exist; the folder goes last,
    // after the settings have reloaded.
    platform::RunLoop::main().discardAll();
    platform::setCurrentClock(nullptr);
    platform::Settings::shared().reload();
    sandbox_.reset();
}

std::shared_ptr<platform::ManualClock> PlatformTest::useVirtualTime()
{
    auto clock = std::make_shared<platform::ManualClock>();
    platform::setCurrentClock(clock);
    return clock;
}

bool PlatformTest::runUntil(const std::function<bool()>& done, double seconds)
{
    return platform::RunLoop::main().runUntil(done, seconds);
}

}  // namespace testsupport
