#include "window/padmap.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned padup = 1, paddown = 2, padleft = 4, padright = 8;

unsigned dpadbit(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return padup;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return paddown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return padleft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return padright;
    default:
        return 0;
    }
}

// Up and down held together cancel, as do left and right.
std::uint8_t dpaddigit(unsigned bits) {
    const int dx = ((bits & padright) ? 1 : 0) - ((bits & padleft) ? 1 : 0);
    const int dy = ((bits & paddown) ? 1 : 0) - ((bits & padup) ? 1 : 0);
    return directiondigit(dx, dy);
}

// The face buttons' codes: 5 stops, space relaunches, Enter goes on, each
// where a player's thumb finds it first.
std::uint8_t buttoncode(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return '5';
    case SDL_CONTROLLER_BUTTON_B:
        return ' ';
    case SDL_CONTROLLER_BUTTON_X:
        return 13;
    default:
        return 0;
    }
}

// The directions round the clock from the right, 45 degrees apart, with y
// growing down: right, down-right, down, ...
constexpr std::uint8_t sectordigits[8] = {'6', '3', '2', '1', '4', '7', '8', '9'};

double sectorangle(std::uint8_t digit) {
    for (int i = 0; i < 8; ++i) {
        if (sectordigits[i] == digit) {
            return i * 45.0;
        }
    }
    return 0;
}

// Degrees between two angles, 0 to 180.
double apart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

padaction code(padstate &state, std::uint8_t digit, padsource from, int button = -1) {
    state.held = digit;
    state.heldfrom = from;
    state.heldbutton = button;
    return {padcontrol::code, digit};
}

void letgo(padstate &state) {
    state.held = 0;
    state.heldfrom = padsource::none;
    state.heldbutton = -1;
}

} // namespace

std::uint8_t directiondigit(int dx, int dy) {
    static constexpr std::uint8_t digits[3][3] = {{'7', '8', '9'}, {'4', 0, '6'}, {'1', '2', '3'}};
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) {
        return 0;
    }
    return digits[dy + 1][dx + 1];
}

std::uint8_t stickdigit(int x, int y, std::uint8_t before) {
    const double r = std::hypot(static_cast<double>(x), static_cast<double>(y));
    if (r < (before ? stickletgo : stickpush)) {
        return 0;
    }
    double angle = std::atan2(static_cast<double>(y), static_cast<double>(x)) * 180 / M_PI;
    if (angle < 0) {
        angle += 360;
    }
    if (before && apart(angle, sectorangle(before)) <= 22.5 + stickturn) {
        return before;
    }
    return sectordigits[static_cast<int>(std::lround(angle / 45)) % 8];
}

padaction padevent(padstate &state, const SDL_Event &event) {
    switch (event.type) {
    case SDL_CONTROLLERAXISMOTION: {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            state.stickx = event.caxis.value;
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            state.sticky = event.caxis.value;
        } else {
            return {};
        }
        const std::uint8_t digit = stickdigit(state.stickx, state.sticky, state.stick);
        if (digit == state.stick) {
            return {};
        }
        state.stick = digit;
        if (digit) {
            return code(state, digit, padsource::stick); // a push, or a turn to a new way
        }
        if (state.heldfrom == padsource::stick) {
            letgo(state);
        }
        return {};
    }
    case SDL_CONTROLLERBUTTONDOWN: {
        const int button = event.cbutton.button;
        if (const unsigned bit = dpadbit(button)) {
            state.dpad |= bit;
            const std::uint8_t digit = dpaddigit(state.dpad);
            return digit ? code(state, digit, padsource::dpad) : padaction{};
        }
        if (const std::uint8_t c = buttoncode(button)) {
            return code(state, c, padsource::button, button);
        }
        switch (button) {
        case SDL_CONTROLLER_BUTTON_START:
            return {padcontrol::pause, 0};
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return {padcontrol::slower, 0};
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return {padcontrol::faster, 0};
        default:
            return {};
        }
    }
    case SDL_CONTROLLERBUTTONUP: {
        const int button = event.cbutton.button;
        if (const unsigned bit = dpadbit(button)) {
            state.dpad &= ~bit;
            // What is still held goes on repeating, without a kick of its own.
            if (state.heldfrom == padsource::dpad) {
                state.held = dpaddigit(state.dpad);
                if (!state.held) {
                    letgo(state);
                }
            }
        } else if (state.heldfrom == padsource::button && state.heldbutton == button) {
            letgo(state);
        }
        return {};
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        state = padstate{};
        return {};
    default:
        return {};
    }
}

const char *padbuttonname(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return "gamepad A";
    case SDL_CONTROLLER_BUTTON_B:
        return "gamepad B";
    case SDL_CONTROLLER_BUTTON_X:
        return "gamepad X";
    default:
        return "gamepad";
    }
}
