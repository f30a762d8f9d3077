#pragma once

namespace platform {

// Whether the internet can be reached at this moment: an interface that is
// up with a default route. The setting "reachability" ("auto", "online",
// "offline") forces an answer, for tests and for reading offline.
class Reachability {
public:
    static bool isInternetReachable();
};

}  // namespace platform
