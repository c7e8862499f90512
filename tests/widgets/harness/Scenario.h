#pragma once

#include <QTest>

// Put in a test class's init() when each test function relies on a fresh
// process (process-wide state); zorv_add_qt_test(... SCENARIOS ...) runs each
// function on its own. Run all together, every function after the first is skipped.
#define ZORV_SCENARIO_INIT()                                                                       \
    do {                                                                                           \
        static int zorvScenarioRuns = 0;                                                           \
        if (++zorvScenarioRuns > 1)                                                                \
            QSKIP("scenario needs a process of its own: run the test function by name");          \
    } while (false)
