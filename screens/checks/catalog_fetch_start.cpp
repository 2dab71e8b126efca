#include "screens/checks/catalog_step.h"
#include "screens/launcher.h"
#include "upgrades/catalog/catalog_cache.h"

#include <cstdio>

namespace sdlfe {

void Launcher::start_catalog_fetch(const char* reason)
{
    bool test_fetch = false;
    if (catalog_fetch_running || catalog_store.write_dir.empty() || !catalog_fetch_wanted(check_run, &test_fetch)) {
        return;
    }
    // A thread is started again only after the last one was joined: the
    // running flag stays up until the catalog step joins it.
    if (catalog_fetch_thread.joinable()) {
        catalog_fetch_thread.join();
    }
    catalog_fetch_running = true;
    next_catalog_fetch = next_catalog_fetch_time();
    catalog_fetch_done.exchange(false);
    catalog_fetch_newer.exchange(false);
    std::printf("kv3: launcher: catalog: fetched again (%s)\n", reason);
    catalog_fetch_thread = std::thread([this, store = catalog_store, test_fetch] {
        first_frame_gate.wait();
        catalog_fetch_newer.exchange(store.fetch(test_fetch));
        catalog_fetch_done.exchange(true);
    });
}

} // namespace sdlfe
