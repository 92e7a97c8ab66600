#ifndef X_DISPLAY_H
#define X_DISPLAY_H

// An X display of the test's own, as a desktop gives a terminal emulator:
// a virtual screen (Xvfb) with a US and a Russian keyboard layout, the
// programs started on it, and the X tools that act on it as a person's
// keyboard, mouse and clipboard do (xdotool's real, XTEST key events, and
// xclip). Everything started on it ends with it, with the display itself.

#include <sys/types.h>

#include <string>
#include <vector>

class XDisplay {
public:
    // Starts the display at a number no other display has; throws where it
    // cannot.
    XDisplay();
    ~XDisplay();

    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    // ":N", for DISPLAY.
    const std::string& name() const { return name_; }

    // Starts a program on the display, in a session of its own, with the
    // variables given set besides DISPLAY; it ends with the display at the
    // latest.
    pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& environment = {});

    // Runs an X tool on the display to its end, with the variables given set
    // besides DISPLAY, and gives what it printed; false where it failed or
    // took longer than a few seconds.
    bool tool(const std::vector<std::string>& argv, std::string* printed = nullptr,
              const std::vector<std::string>& environment = {});

    // Makes the text the selection ("primary" or "clipboard") that a paste
    // takes, held by a program started on the display.
    void set_selection(const std::string& selection, const std::string& text);

private:
    std::string name_;
    pid_t server_ = -1;
    std::vector<pid_t> started_;
};

#endif
