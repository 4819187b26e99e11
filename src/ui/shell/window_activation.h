#pragma once

class QWidget;

namespace corvane {

// Gives a top-level window the keyboard focus and puts it above the others when another
// start of the program asks for it. On X11 the toolkit's own request carries the time of the
// last event it saw, which the server ignores once something else took the focus later; the
// X11 form asks for the focus as of now.
void bringWindowForward(QWidget *window);

} // namespace corvane
