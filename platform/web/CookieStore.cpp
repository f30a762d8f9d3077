#include "platform/web/CookieStore.h"

namespace platform {

CookieStore& CookieStore::shared()
{
    // Lives for the process: transfers may still hold its jar at exit.
    static auto* store = new CookieStore();
    return *store;
}

}  // namespace platform
