// SDL events in the message numbers the show window's table is written in.
#include <gtest/gtest.h>

#include "sdl/input_translation.h"

namespace orvel {
namespace {

// Fields left unset are zero, so `repeat` is 0 unless a test sets it.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

// The position is fixed at 12, 34, which MousePositionsArriveInLParam expects back.
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks = 1) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = 12;
    e.button.y = 34;
    return e;
}

SDL_Event Window(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event OfType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// wParam is checked for key messages only; for other rows it is 0 and ignored.
struct Case {
    const char* name;
    SDL_Event event;
    UINT msg; // WM_NULL: no message
    WPARAM wParam;
};

TEST(InputTranslation, MapsEventsToMessages) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 300;
    motion.motion.y = 200;
    // Alt held, Alt itself and F10 all give WM_SYSKEYDOWN; two clicks give a double click, while
    // three give a plain button down again.
    const Case cases[] = {
        {"letter", Key(SDL_KEYDOWN, SDLK_a), WM_KEYDOWN, 'A'},
        {"digit", Key(SDL_KEYDOWN, SDLK_7), WM_KEYDOWN, '7'},
        {"escape", Key(SDL_KEYDOWN, SDLK_ESCAPE), WM_KEYDOWN, 0x1B},
        {"with Alt", Key(SDL_KEYDOWN, SDLK_x, KMOD_LALT), WM_SYSKEYDOWN, 'X'},
        {"Alt itself", Key(SDL_KEYDOWN, SDLK_LALT), WM_SYSKEYDOWN, 0x12},
        {"F10", Key(SDL_KEYDOWN, SDLK_F10), WM_SYSKEYDOWN, 0x79},
        {"F1", Key(SDL_KEYDOWN, SDLK_F1), WM_KEYDOWN, 0x70},
        {"release", Key(SDL_KEYUP, SDLK_a), WM_KEYUP, 'A'},
        {"motion", motion, WM_MOUSEMOVE, 0},
        {"left", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), WM_LBUTTONDOWN, 0},
        {"left again", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2), WM_LBUTTONDBLCLK, 0},
        {"left third", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3), WM_LBUTTONDOWN, 0},
        {"left up", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), WM_LBUTTONUP, 0},
        {"right", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT), WM_RBUTTONDOWN, 0},
        {"middle", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), WM_MBUTTONDOWN, 0},
        {"side button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), WM_NULL, 0},
        {"exposed", Window(SDL_WINDOWEVENT_EXPOSED), WM_PAINT, 0},
        {"close", Window(SDL_WINDOWEVENT_CLOSE), WM_CLOSE, 0},
        {"focus", Window(SDL_WINDOWEVENT_FOCUS_LOST), WM_NULL, 0},
        {"quit", OfType(SDL_QUIT), WM_CLOSE, 0},
        {"text input", OfType(SDL_TEXTINPUT), WM_NULL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto message = TranslateEvent(c.event);
        // A WM_NULL row expects no message at all, not a message numbered WM_NULL.
        if (c.msg == WM_NULL) {
            EXPECT_FALSE(message.has_value());
            continue;
        }
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->Msg, c.msg);
        // Mouse and window messages have no wParam expectation in this table.
        if (c.msg == WM_KEYDOWN || c.msg == WM_SYSKEYDOWN || c.msg == WM_KEYUP) {
            EXPECT_EQ(message->WParam, c.wParam);
        }
    }
}

// The repeat flag becomes the kKeyWasDown bit of LParam; a key-up carries it too, while a first
// press does not.
TEST(InputTranslation, OnlyAHeldKeysRepeatsComeMarkedAsAlreadyDown) {
    SDL_Event repeat = Key(SDL_KEYDOWN, SDLK_SPACE);
    repeat.key.repeat = 1;
    const struct {
        SDL_Event event;
        bool wasDown;
    } cases[] = {
        {Key(SDL_KEYDOWN, SDLK_SPACE), false},
        {repeat, true},
        {Key(SDL_KEYUP, SDLK_SPACE), true},
    };
    for (const auto& c : cases) {
        const auto message = TranslateEvent(c.event);
        ASSERT_TRUE(message.has_value());
        EXPECT_EQ(message->WParam, VK_SPACE);
        // Msg is printed because this loop has no SCOPED_TRACE to name the failing case.
        EXPECT_EQ((message->LParam & kKeyWasDown) != 0, c.wasDown) << message->Msg;
    }
}

TEST(InputTranslation, MousePositionsArriveInLParam) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    // The last column and row of a 1920 x 1080 screen, which must survive being packed into
    // LParam.
    motion.motion.x = 1919;
    motion.motion.y = 1079;
    const auto moved = TranslateEvent(motion);
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(PointX(moved->LParam), 1919);
    EXPECT_EQ(PointY(moved->LParam), 1079);
    // Buttons carry their position as well; 12, 34 come from Button.
    const auto clicked = TranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT));
    ASSERT_TRUE(clicked.has_value());
    EXPECT_EQ(PointX(clicked->LParam), 12);
    EXPECT_EQ(PointY(clicked->LParam), 34);
}

} // namespace
} // namespace orvel
