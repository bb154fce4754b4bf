// A private X server for window tests: Xvfb on a display of its own choosing,
// programs started against it, and screenshots read from xwd's output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xvfb on a free display, its screen WIDTHxHEIGHTxDEPTH; DISPLAY names it
// for this process and its children while the server runs.
class xserver {
  public:
    explicit xserver(const std::string &screen = "1600x1200x24");
    ~xserver();
    xserver(const xserver &) = delete;
    xserver &operator=(const xserver &) = delete;
    bool running() const { return pid_ > 0 && !display_.empty(); }
    const std::string &display() const { return display_; }
    // Starts openbox on the server and waits until it manages windows.
    bool startmanager();
    // Ends the server with a signal, as a desktop session going away would.
    void stop(int signal);

  private:
    pid_t pid_ = -1;
    pid_t manager_ = -1;
    std::string display_;
};

// Asks condition every few milliseconds until it holds (true) or seconds
// have passed (false).
bool waitfor(const std::function<bool()> &condition, double seconds);

// How long a test waits for what must come: a deadline, not a wait, long
// enough for a sanitized program on a loaded two-core machine.
constexpr double deadline = 30;

// Starts a program (PATH is searched); its standard error goes to errfile
// when one is named, and it runs in directory when one is named. Returns the
// process id, or -1.
pid_t startprogram(const std::vector<std::string> &args, const std::string &errfile = "",
                   const std::string &directory = "");

// The exit status of pid once it exits within seconds, or nothing (the
// process is then killed, so no test leaves one behind).
std::optional<int> waitexit(pid_t pid, double seconds);

// True when pid exits within seconds; its status is then in status.
bool exitswithin(pid_t pid, double seconds, int &status);

// Runs a command line through the shell and returns its standard output.
std::string commandoutput(const std::string &command);

// The id of the first visible window whose name starts with prefix, waiting
// up to a few seconds for it to be mapped; 0 when none shows.
unsigned long findwindow(const std::string &prefix);

// A window's picture as 0xRRGGBB values, row by row.
struct screenshot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Reads xwd's dump of a 32-bit-per-pixel colour window; false if it is not one.
bool readxwd(const std::string &bytes, screenshot &shot);

// xwd's picture of the window.
screenshot takescreenshot(unsigned long window);

// Presses and releases the keypad key of keysym (an X keysym such as
// XK_KP_8) with Num Lock set as asked, through the XTEST extension: xdotool
// turns Num Lock round to reach the keysym it is given, so it cannot press a
// keypad key with Num Lock off for certain.
bool presskeypad(unsigned long keysym, bool numlock);

// Asks the window to close as its close button does (WM_DELETE_WINDOW).
bool closewindow(unsigned long window);

// The window's icon as the desktop reads it (_NET_WM_ICON): its first
// image as 0xAARRGGBB values, row by row; width 0 when it has none.
struct iconimage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
};
iconimage windowicon(unsigned long window);
// The class half of the window's WM_CLASS ("" when it has none), which docks match with a
// launcher's StartupWMClass.
std::string windowclass(unsigned long window);

// Destroys the window from another client, as X lets any client do: its
// owner's next request on it fails.
bool destroywindow(unsigned long window);

// Whether the pointer shows where it is: the cursor the server draws there
// has a pixel that is not transparent.
bool pointershown();
