#pragma once

#include "support/fake_location_provider.h"
#include "support/fake_tile_server.h"
#include "support/temp_store.h"

#include "app/settings/preference_keys.h"

// For tests that show the main window: map tiles from a local server and a scripted device
// position, so that no request leaves the machine and no location message lands among theirs.
struct MapTestEnvironment {
    explicit MapTestEnvironment(TempStore& store) {
        tiles.listen();
        store.prefs()->setString(PrefKeys::devTileUrlLight, tiles.urlTemplate());
        store.prefs()->setString(PrefKeys::devTileUrlDark, tiles.urlTemplate());
    }
    FakeTileServer tiles;
    FakeLocationProvider location;
};
