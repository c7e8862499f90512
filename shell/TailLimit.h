#pragma once

// How much of a growing list of lines a view keeps: its newest entries
// only. Past `maximum` entries the oldest go, down to `maximum - batch`:
// a view that lays out everything that follows a removed entry (the log's
// text document does) pays for that once per `batch` new entries, not once
// per entry.
struct TailLimit
{
    int maximum;
    int batch;

    // How many of the oldest of `count` entries to drop now.
    constexpr int excess(int count) const { return count > maximum ? count - (maximum - batch) : 0; }
};
