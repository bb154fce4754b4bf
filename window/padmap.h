// From SDL game-controller events to what they stand for: the keypad's eight
// kicks and 5, space and Enter as DOS key codes, and the window's pause and
// pace. Pure, as the keyboard's mapping is: checked from a table.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>

// How far the left stick must lean (of 32767) to push, and how far back it
// must come to let go: apart, so a stick held near the edge does not chatter.
constexpr int stickpush = 16384, stickletgo = 11000;

// How far (in degrees) the stick must turn into a neighbouring direction
// before it counts as pushed that way: the eight directions are 45 degrees
// wide, and a stick resting on the line between two must not flip.
constexpr double stickturn = 8;

enum class padsource { none, dpad, stick, button };

// One state for every controller: they all play the one keyboard.
struct padstate {
    unsigned dpad;      // the d-pad's buttons held: 1 up, 2 down, 4 left, 8 right
    int stickx, sticky; // where the left stick is
    std::uint8_t stick; // the digit the stick is pushed towards, or 0
    // The code that repeats while its control is held, as a held key does,
    // and the control it came from (for a button, which one).
    std::uint8_t held;
    padsource heldfrom;
    int heldbutton;
};

enum class padcontrol { none, code, pause, slower, faster };

struct padaction {
    padcontrol what;
    std::uint8_t code; // for code: what the run reads
};

// What one event does; a code starts (or restarts) the typematic of
// state.held. Events that are not the game controller's do nothing.
padaction padevent(padstate &state, const SDL_Event &event);

// The keypad digit of a direction (dx, dy each -1, 0 or 1; y grows down),
// or 0 for none.
std::uint8_t directiondigit(int dx, int dy);

// The digit the stick at (x, y) is pushed towards, given the one it was
// pushed towards before (0: none).
std::uint8_t stickdigit(int x, int y, std::uint8_t before);

// The name of a button for the user ("gamepad A").
const char *padbuttonname(int button);
