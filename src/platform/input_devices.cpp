// input_devices.cpp -- keyboard and joypad state from SDL or from an input script.
#include "platform/input_devices.h"

#include <SDL.h>

#include <bitset>
#include <sstream>

// Samples the keyboard and one pad into heldKeys and padState, which IsKeyDown and JoypadState
// then read until the next sample. SampleInput fills them from SDL or, once UseInputScript has set
// scripted, from script lines that ParseInputScript produced. Each sample is compared with the one
// before to find new presses, which feed TakeKeyPress and, in a scripted run, the typed queue.
// Without a script that queue is filled by HandleTypingKey and HandleTypedText instead.
// StartInputDevices must succeed before a pad is opened or read, while the keyboard does not
// depend on it.
const char* const kPadButtonNames[12] = {
    "A", "B", "X", "Y", "left shoulder", "right shoulder",
    "back", "start", "left stick", "right stick", "left trigger", "right trigger",
};

namespace {

constexpr int kKeyIdLimit = SDL_NUM_SCANCODES;

// The key each game key code answers to.
struct GameKey {
    int code;
    int keyId;
};
// The codes stay fixed while BindGameKey overwrites keyId, so the initial values here are the
// default bindings.
GameKey gameKeys[] = {
    {kKeyUp, SDL_SCANCODE_UP},       {kKeyDown, SDL_SCANCODE_DOWN}, {kKeyLeft, SDL_SCANCODE_LEFT},
    {kKeyRight, SDL_SCANCODE_RIGHT}, {kKeyZ, SDL_SCANCODE_Z},       {kKeyX, SDL_SCANCODE_X},
    {kKeyEscape, SDL_SCANCODE_ESCAPE},
};

// A script word as a key id: SDL's name in upper case, '_' for spaces; 0 when it names none.
int ScriptKeyId(const std::string& word) {
    // SDL's own name for this key is "Escape", so the short form has to be caught before the
    // lookup.
    if (word == "ESC") return SDL_SCANCODE_ESCAPE;
    std::string name;
    for (char c : word) {
        // SDL's name lookup ignores case, so lower case must be refused here to keep script words
        // upper case only.
        if (c >= 'a' && c <= 'z') return 0;
        name += c == '_' ? ' ' : c;
    }
    return KeyIdFromName(name);
}

bool scripted = false;
std::vector<InputScriptLine> script;
// Lines before this index have been applied already, so SampleInput only moves forward through the
// script.
size_t scriptLine = 0;  // the next line not yet in force

bool devicesStarted = false;
// At most one of controller and joystick is open at a time; OpenFirstPad does nothing while either
// is set.
SDL_GameController* controller = nullptr;
SDL_Joystick* joystick = nullptr;  // a pad without a controller mapping

bool typing = false;
std::vector<TypedInput> typed;  // since the last TakeTypedInput

std::bitset<kKeyIdLimit> heldKeys;
std::bitset<kKeyIdLimit> keysBefore;  // held at the sample before
int pendingPress = 0;                 // first key newly pressed since TakeKeyPress
uint32_t padState = 0;

bool IsEditingKey(int id) {
    switch (id) {
        case SDL_SCANCODE_BACKSPACE:
        case SDL_SCANCODE_DELETE:
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_END:
            return true;
        default:
            return false;
    }
}

// The character a key types on a US keyboard, or 0.
char UsCharacter(int id, bool shift) {
    // SDL numbers the letter scancodes consecutively from A to Z, so the distance from A carries
    // over to the character.
    if (id >= SDL_SCANCODE_A && id <= SDL_SCANCODE_Z) return static_cast<char>((shift ? 'A' : 'a') + id - SDL_SCANCODE_A);
    // The digit scancodes run 1 to 9 and then 0, so 0 is the last entry: its offset is 9, giving
    // '0' or, with shift, ')'.
    if (id >= SDL_SCANCODE_1 && id <= SDL_SCANCODE_0) return (shift ? "!@#$%^&*()" : "1234567890")[id - SDL_SCANCODE_1];
    struct Pair {
        int id;
        char plain, shifted;
    };
    constexpr Pair kPunctuation[] = {
        {SDL_SCANCODE_SPACE, ' ', ' '},        {SDL_SCANCODE_MINUS, '-', '_'},     {SDL_SCANCODE_EQUALS, '=', '+'},
        {SDL_SCANCODE_LEFTBRACKET, '[', '{'},  {SDL_SCANCODE_RIGHTBRACKET, ']', '}'}, {SDL_SCANCODE_BACKSLASH, '\\', '|'},
        {SDL_SCANCODE_SEMICOLON, ';', ':'},    {SDL_SCANCODE_APOSTROPHE, '\'', '"'}, {SDL_SCANCODE_GRAVE, '`', '~'},
        {SDL_SCANCODE_COMMA, ',', '<'},        {SDL_SCANCODE_PERIOD, '.', '>'},     {SDL_SCANCODE_SLASH, '/', '?'},
    };
    for (const Pair& p : kPunctuation)
        if (p.id == id) return shift ? p.shifted : p.plain;
    return 0;
}

// A scripted run types what its newly pressed keys would type.
void TypeScriptedKeys(const std::bitset<kKeyIdLimit>& fresh) {
    // Read from the current sample, so a shift that goes down in the same sample as a letter
    // already applies to it.
    const bool shift = heldKeys[SDL_SCANCODE_LSHIFT] || heldKeys[SDL_SCANCODE_RSHIFT];
    // Keys that go down in one sample are typed in scancode order, not in the order the script
    // line lists them: "B A" types "ab".
    for (int id = 1; id < kKeyIdLimit; ++id) {
        if (!fresh[id]) continue;
        TypedInput input;
        if (IsEditingKey(id)) input.keyId = id;
        else if (const char c = UsCharacter(id, shift); c != 0) input.text = std::string(1, c);
        else continue;
        typed.push_back(input);
    }
}

// Notes the first key pressed since the last sample, for TakeKeyPress.
void NotePresses() {
    // An earlier press that has not been taken is kept and later ones are dropped. Among keys that
    // go down in the same sample, the lowest id wins.
    if (pendingPress == 0) {
        const std::bitset<kKeyIdLimit> fresh = heldKeys & ~keysBefore;
        for (int id = 1; id < kKeyIdLimit && fresh.any(); ++id)
            if (fresh[id]) {
                pendingPress = id;
                break;
            }
    }
    // Updated even while a press is pending; otherwise a key held since then would look newly
    // pressed after TakeKeyPress.
    keysBefore = heldKeys;
}

// About half of an SDL axis's positive range of 32767; sticks and triggers must go beyond it to
// count as pressed.
constexpr int kStickThreshold = 16384;

void OpenFirstPad() {
    if (controller || joystick) return;
    // Takes the first device that opens. One with a controller mapping is tried as a controller
    // first and falls back to the plain joystick interface if that fails.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i)) {
            controller = SDL_GameControllerOpen(i);
            if (controller) return;
        }
        joystick = SDL_JoystickOpen(i);
        if (joystick) return;
    }
}

void ClosePad() {
    if (controller) SDL_GameControllerClose(controller);
    if (joystick) SDL_JoystickClose(joystick);
    controller = nullptr;
    joystick = nullptr;
}

uint32_t DirectionBits(bool down, bool left, bool right, bool up) {
    return (down ? 1u : 0u) | (left ? 2u : 0u) | (right ? 4u : 0u) | (up ? 8u : 0u);
}

uint32_t ReadController() {
    auto button = [](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(controller, b) != 0; };
    auto axis = [](SDL_GameControllerAxis a) { return SDL_GameControllerGetAxis(controller, a); };
    int stickX = axis(SDL_CONTROLLER_AXIS_LEFTX);
    int stickY = axis(SDL_CONTROLLER_AXIS_LEFTY);
    // The d-pad and the left stick are merged, so either one sets a direction. SDL's Y axis grows
    // downwards, hence positive Y is down.
    uint32_t bits = DirectionBits(button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || stickY > kStickThreshold,
                                  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || stickX < -kStickThreshold,
                                  button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || stickX > kStickThreshold,
                                  button(SDL_CONTROLLER_BUTTON_DPAD_UP) || stickY < -kStickThreshold);
    // The order must match kPadButtonNames, because entry i becomes bit 4 + i: A is bit 4 and the
    // right trigger is bit 15.
    const bool pressed[12] = {
        button(SDL_CONTROLLER_BUTTON_A),          button(SDL_CONTROLLER_BUTTON_B),
        button(SDL_CONTROLLER_BUTTON_X),          button(SDL_CONTROLLER_BUTTON_Y),
        button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),
        button(SDL_CONTROLLER_BUTTON_BACK),       button(SDL_CONTROLLER_BUTTON_START),
        button(SDL_CONTROLLER_BUTTON_LEFTSTICK),  button(SDL_CONTROLLER_BUTTON_RIGHTSTICK),
        axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kStickThreshold,
        axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kStickThreshold,
    };
    for (int i = 0; i < 12; ++i)
        if (pressed[i]) bits |= 1u << (4 + i);
    return bits;
}

uint32_t ReadJoystick() {
    uint32_t bits = 0;
    if (SDL_JoystickNumHats(joystick) > 0) {
        Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        bits |= DirectionBits(hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT, hat & SDL_HAT_UP);
    }
    if (SDL_JoystickNumAxes(joystick) >= 2) {
        int x = SDL_JoystickGetAxis(joystick, 0);
        int y = SDL_JoystickGetAxis(joystick, 1);
        bits |= DirectionBits(y > kStickThreshold, x < -kStickThreshold, x > kStickThreshold, y < -kStickThreshold);
    }
    // Without a mapping, buttons keep the device's own numbering: button 0 sets bit 4, and those
    // from 12 on are ignored.
    int buttons = SDL_JoystickNumButtons(joystick);
    for (int i = 0; i < 12 && i < buttons; ++i)
        if (SDL_JoystickGetButton(joystick, i)) bits |= 1u << (4 + i);
    return bits;
}

}  // namespace

// Reads one line at a time: a frame number, then the words held from that frame on. On failure,
// lines still holds what was parsed before the bad line.
bool ParseInputScript(const std::string& text, std::vector<InputScriptLine>& lines, std::string& error) {
    lines.clear();
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    bool any = false;
    uint32_t lastFrame = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::istringstream words(raw);
        std::string word;
        // Blank and comment-only lines are skipped but were counted above, so error messages match
        // the line numbers of the text.
        if (!(words >> word)) continue;
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        char* end = nullptr;
        unsigned long frame = std::strtoul(word.c_str(), &end, 10);
        // strtoul accepts a minus sign and wraps the value round, so the sign is checked
        // separately; *end catches trailing characters, as in "12x".
        if (word[0] == '-' || *end != '\0' || frame > 0xffffffffUL) return fail("bad frame number '" + word + "'");
        // Frames must strictly increase, because SampleInput walks the lines in order and stops at
        // the first one still in the future.
        if (any && frame <= lastFrame) return fail("frame " + word + " does not come after frame " + std::to_string(lastFrame));
        InputScriptLine line;
        line.frame = static_cast<uint32_t>(frame);
        bool sawKey = false;
        while (words >> word) {
            sawKey = true;
            // Adds nothing but counts as a word, so "30 -" is a valid line that releases
            // everything at frame 30.
            if (word == "-") continue;
            bool known = false;
            if (word.size() > 3 && word.compare(0, 3, "PAD") == 0) {
                std::string digits = word.substr(3);
                int bit = std::atoi(digits.c_str());
                // PAD7 gives bit 7, the mask 128. PAD16 fails the range test and PAD1X the digit
                // test. The two-digit limit also rejects PAD007.
                if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2 && bit <= 15) {
                    line.padBits |= 1u << bit;
                    known = true;
                }
            }
            // A malformed PAD word is reported as unknown rather than being looked up as a key
            // name.
            if (!known && word.compare(0, 3, "PAD") != 0) {
                if (const int id = ScriptKeyId(word); id != 0) {
                    line.keys.push_back(id);
                    known = true;
                }
            }
            if (!known) return fail("unknown key '" + word + "'");
        }
        if (!sawKey) return fail("no keys after the frame number (write - for none)");
        lines.push_back(line);
        lastFrame = line.frame;
        any = true;
    }
    return true;
}

void UseInputScript(std::vector<InputScriptLine> lines) {
    scripted = true;
    script = std::move(lines);
    scriptLine = 0;
    // State left from earlier samples is cleared, so keys held at the first script line count as
    // newly pressed.
    heldKeys.reset();
    keysBefore.reset();
    pendingPress = 0;
    padState = 0;
}

void StartInputDevices() {
    // A scripted run never opens a pad. If SDL fails to start the subsystem, devicesStarted stays
    // false and padState samples as 0.
    if (scripted || devicesStarted) return;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return;
    devicesStarted = true;
    OpenFirstPad();
}

void StopInputDevices() {
    if (!devicesStarted) return;
    // The pad has to be closed while its subsystem is still running.
    ClosePad();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
    devicesStarted = false;
}

void HandleControllerEvent(int eventType, int which) {
    if (!devicesStarted) return;
    if (eventType == SDL_JOYDEVICEADDED) {
        OpenFirstPad();
    } else if (eventType == SDL_JOYDEVICEREMOVED) {
        // For a removal event SDL passes an instance id, so the open pad is compared by that id;
        // removing some other pad leaves it alone.
        SDL_Joystick* current = controller ? SDL_GameControllerGetJoystick(controller) : joystick;
        if (current && SDL_JoystickInstanceID(current) == which) {
            ClosePad();
            OpenFirstPad();  // another pad may still be plugged in
        }
    }
}

void SampleInput(uint32_t frame) {
    if (scripted) {
        while (scriptLine < script.size() && script[scriptLine].frame <= frame) {
            heldKeys.reset();
            for (int id : script[scriptLine].keys) heldKeys.set(static_cast<size_t>(id));
            padState = script[scriptLine].padBits;
            ++scriptLine;
        }
        // Must come before NotePresses, which overwrites keysBefore and would leave no key looking
        // new.
        if (typing) TypeScriptedKeys(heldKeys & ~keysBefore);
        NotePresses();
        return;
    }
    heldKeys.reset();
    int count = 0;
    if (const Uint8* keys = SDL_GetKeyboardState(&count)) {
        for (int id = 1; id < count && id < kKeyIdLimit; ++id)
            if (keys[id]) heldKeys.set(static_cast<size_t>(id));
    }
    NotePresses();
    padState = 0;
    if (devicesStarted) {
        if (controller) padState = ReadController();
        else if (joystick) padState = ReadJoystick();
    }
}

bool IsKeyDown(int keyCode) {
    for (const GameKey& key : gameKeys)
        if (key.code == keyCode) return key.keyId > 0 && key.keyId < kKeyIdLimit && heldKeys[key.keyId];
    return false;
}

int KeyIdFromName(const std::string& name) {
    if (name.empty()) return 0;
    const SDL_Scancode id = SDL_GetScancodeFromName(name.c_str());
    return id == SDL_SCANCODE_UNKNOWN ? 0 : static_cast<int>(id);
}

std::string KeyNameOf(int keyId) {
    if (keyId <= 0 || keyId >= kKeyIdLimit) return "";
    return SDL_GetScancodeName(static_cast<SDL_Scancode>(keyId));
}

void BindGameKey(int keyCode, int keyId) {
    // A code missing from the table changes nothing. Two codes may share one key, and both then
    // answer to it.
    for (GameKey& key : gameKeys)
        if (key.code == keyCode) key.keyId = keyId;
}

int TakeKeyPress() {
    const int id = pendingPress;
    pendingPress = 0;
    return id;
}

uint32_t JoypadState(int pad) { return pad == 1 ? padState : 0; }

void StartTyping() {
    // Typing starts with an empty queue. SDL's text input belongs to its video subsystem, so it is
    // switched on only where video is running.
    typing = true;
    typed.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void StopTyping() {
    typing = false;
    typed.clear();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

std::vector<TypedInput> TakeTypedInput() {
    std::vector<TypedInput> taken;
    // Swapping hands over the queue and leaves it empty, so each input is delivered once.
    taken.swap(typed);
    return taken;
}

void HandleTypingKey(int keyId, bool control) {
    if (!typing || scripted) return;
    // Paste is checked first; the clipboard text is copied into the queue before SDL's buffer is
    // freed. Ordinary characters are ignored here because they arrive through HandleTypedText.
    if (control && keyId == SDL_SCANCODE_V) {
        if (char* clip = SDL_GetClipboardText()) {
            if (*clip) typed.push_back(TypedInput{0, clip});
            SDL_free(clip);
        }
    } else if (IsEditingKey(keyId)) {
        typed.push_back(TypedInput{keyId, ""});
    }
}

void HandleTypedText(const char* text) {
    // A control character is a shortcut's (Ctrl+V), not text.
    if (typing && !scripted && text && static_cast<unsigned char>(*text) >= 0x20) typed.push_back(TypedInput{0, text});
}
