// Game controllers as the window reads them: the mapping from a table of
// events, then the same through SDL's virtual joystick, as a real
// controller's events come.
#include "window/padmap.h"

#include <SDL2/SDL.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SDL_Event button(int which, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = static_cast<Uint8>(which);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event axis(int which, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.axis = static_cast<Uint8>(which);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}

// What a run of events does, one word each: a code as its character
// ("8", "sp", "cr"), "pause", "slower", "faster"; "." for nothing. Then
// "/" and the code that repeats at the end ("/-" for none).
std::string play(const std::vector<SDL_Event> &events) {
    padstate state{};
    std::string out;
    for (const SDL_Event &e : events) {
        const padaction a = padevent(state, e);
        switch (a.what) {
        case padcontrol::code:
            out += a.code == ' ' ? "sp" : a.code == 13 ? "cr" : std::string(1, char(a.code));
            break;
        case padcontrol::pause:
            out += "pause";
            break;
        case padcontrol::slower:
            out += "slower";
            break;
        case padcontrol::faster:
            out += "faster";
            break;
        case padcontrol::none:
            out += ".";
            break;
        }
        out += " ";
    }
    out += "/";
    out += state.held ? std::string(1, char(state.held)) : "-";
    return out;
}

constexpr int up = SDL_CONTROLLER_BUTTON_DPAD_UP, down = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
              left = SDL_CONTROLLER_BUTTON_DPAD_LEFT, right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
constexpr int x = SDL_CONTROLLER_AXIS_LEFTX, y = SDL_CONTROLLER_AXIS_LEFTY;

} // namespace

TEST(PadMap, ControlsGiveTheKeysTheyStandFor) {
    const struct {
        const char *what;
        std::vector<SDL_Event> events;
        const char *result;
    } cases[] = {
        {"each d-pad way", {button(up, true), button(up, false), button(left, true)}, "8 . 4 /4"},
        {"a diagonal: a kick as each button goes down",
         {button(up, true), button(right, true)},
         "8 9 /9"},
        {"letting one of a diagonal go repeats the other, without a kick",
         {button(down, true), button(left, true), button(left, false), button(down, false)},
         "2 1 . . /-"},
        {"up and down together cancel", {button(up, true), button(down, true)}, "8 . /8"},
        {"face buttons",
         {button(SDL_CONTROLLER_BUTTON_A, true), button(SDL_CONTROLLER_BUTTON_A, false),
          button(SDL_CONTROLLER_BUTTON_B, true), button(SDL_CONTROLLER_BUTTON_X, true)},
         "5 . sp cr /\r"},
        {"Y, the back button and the right stick do nothing",
         {button(SDL_CONTROLLER_BUTTON_Y, true), button(SDL_CONTROLLER_BUTTON_BACK, true),
          axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)},
         ". . . /-"},
        {"Start and the shoulders",
         {button(SDL_CONTROLLER_BUTTON_START, true),
          button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true),
          button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true)},
         "pause slower faster /-"},
        {"the stick: one kick a push, none while it stays",
         {axis(x, 30000), axis(x, 31000), axis(x, 0), axis(x, 30000)},
         "6 . . 6 /6"},
        {"the stick's eight ways, y growing down",
         {axis(y, -30000), axis(y, 0), axis(x, 21000), axis(y, 21000), axis(x, 0), axis(x, -21000),
          axis(y, 0), axis(y, -21000)},
         "8 . 6 3 2 1 4 7 /7"},
        {"a stick leaning a little does nothing; it lets go only well inside",
         {axis(x, 15000), axis(x, 17000), axis(x, 12000), axis(x, 10000)},
         ". 6 . . /-"},
        {"near a boundary the way held stays",
         // 22.5 + 6 degrees from right: still right; at 45 down-right.
         {axis(x, 30000), axis(y, 16300), axis(y, 30000)},
         "6 . 3 /3"},
        {"the button let go stops its repeat, another held on does not",
         {button(SDL_CONTROLLER_BUTTON_A, true), button(up, true),
          button(SDL_CONTROLLER_BUTTON_A, false)},
         "5 8 . /8"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(play(c.events), c.result) << c.what;
    }
}

TEST(PadMap, DirectionDigitsLieLikeTheKeypad) {
    EXPECT_EQ(directiondigit(-1, -1), '7');
    EXPECT_EQ(directiondigit(0, -1), '8');
    EXPECT_EQ(directiondigit(1, 1), '3');
    EXPECT_EQ(directiondigit(0, 0), 0);
    EXPECT_EQ(directiondigit(2, 0), 0);
}

TEST(PadMap, AnUnpluggedControllerLetsGo) {
    padstate state{};
    padevent(state, button(up, true));
    SDL_Event gone{};
    gone.type = SDL_CONTROLLERDEVICEREMOVED;
    padevent(state, gone);
    EXPECT_EQ(state.held, 0);
    EXPECT_EQ(state.dpad, 0u);
}

// SDL's virtual joystick, as a game controller: the events SDL makes of its
// buttons and axes give the codes of the table above.
TEST(PadMap, AVirtualControllersEventsGiveTheKeys) {
    if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
        GTEST_SKIP() << "no game controller support in SDL here: " << SDL_GetError();
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "flyby test pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick *stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr);
    padstate state{};
    std::string codes;
    bool added = false;
    auto drain = [&] {
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_CONTROLLERDEVICEADDED) {
                added = SDL_GameControllerOpen(e.cdevice.which) != nullptr;
            }
            const padaction a = padevent(state, e);
            if (a.what == padcontrol::code) {
                codes += static_cast<char>(a.code);
            } else if (a.what == padcontrol::pause) {
                codes += 'P';
            }
        }
    };
    drain();
    EXPECT_TRUE(added) << "no controller added";
    const struct {
        bool isbutton;
        int which, value;
    } steps[] = {
        {true, SDL_CONTROLLER_BUTTON_DPAD_UP, 1},    {true, SDL_CONTROLLER_BUTTON_DPAD_UP, 0},
        {true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1}, {true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0},
        {false, SDL_CONTROLLER_AXIS_LEFTY, 32000},   {false, SDL_CONTROLLER_AXIS_LEFTY, 0},
        {true, SDL_CONTROLLER_BUTTON_A, 1},          {true, SDL_CONTROLLER_BUTTON_A, 0},
        {true, SDL_CONTROLLER_BUTTON_START, 1},      {true, SDL_CONTROLLER_BUTTON_START, 0},
    };
    for (const auto &s : steps) {
        if (s.isbutton) {
            SDL_JoystickSetVirtualButton(stick, s.which, static_cast<Uint8>(s.value));
        } else {
            SDL_JoystickSetVirtualAxis(stick, s.which, static_cast<Sint16>(s.value));
        }
        drain();
    }
    EXPECT_EQ(codes, "862"
                     "5P");
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(device);
    drain();
    SDL_Quit();
}
