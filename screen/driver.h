// What a platform provides under the display: a window, or nothing at all
// for headless runs. The raster itself is common to every driver.
#pragma once

struct screendriver {
    // Opens the platform display (initgraph).
    void (*open)();
    // Called when the key-test countdown runs out: gathers input into the
    // key buffer (pushkey), shows the raster if a frame is due, and sets
    // display.pollcountdown to at least 1.
    void (*poll)();
    // Blocks until a key code is in the buffer or display.quitting is set.
    // inlinput is true during line input.
    void (*waitkey)(bool inlinput);
    // Closes the platform display (closegraph).
    void (*close)();
    // Shows a short note for a few seconds (showstatus); may be null.
    void (*status)(const char *text) = nullptr;
};
