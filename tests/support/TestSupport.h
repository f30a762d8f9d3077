#pragma once

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Every test starts with its own sandbox home, an empty run loop and the
// settings as the files and environment give them.
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs a clock that moves only with RunLoop::main().advance().
    std::shared_ptr<platform::ManualClock> useVirtualTime();
    // Runs the main loop until `done` or `seconds` of real time.
    static bool runUntil(const std::function<bool()>& done, double seconds = 10.0);

    std::unique_ptr<TempDir> sandbox_;
};

}  // namespace testsupport
