#pragma once

// The program: prepares the application object, creates the main window, the practice chooser and the
// report form in this order, and runs until the end of the run is requested.

// Creates the QApplication from the arguments and runs the program. Returns the exit code: 0 after a normal
// end of the run; 1 when start-up failed, after the "Application Error" box.
int CorvaneMain(int argc, char** argv);
