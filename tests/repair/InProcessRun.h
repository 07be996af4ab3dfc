#pragma once

// Runs the program's entry point in this process, with a driver playing the user. The driver starts as soon as
// the entry point has made its QApplication. The test executable must not make one of its own
// (QTEST_APPLESS_MAIN).

#include "RoadDriver.h"
#include "repair/Corvane.h"

#include <QCoreApplication>

inline RoadDriver*& PendingDriver()
{
    static RoadDriver* driver = nullptr;
    return driver;
}

// Called from every QApplication's constructor.
inline void StartPendingDriver()
{
    if (RoadDriver* driver = PendingDriver()) {
        PendingDriver() = nullptr;
        driver->Start();
    }
}

// The exit code of CorvaneMain.
inline int RunCorvane(RoadDriver& driver)
{
    static const bool registered = [] {
        qAddPreRoutine(StartPendingDriver);
        return true;
    }();
    Q_UNUSED(registered);
    PendingDriver() = &driver;
    char program[] = "Corvane";
    char* argv[] = { program, nullptr };
    int argc = 1;
    return CorvaneMain(argc, argv);
}
