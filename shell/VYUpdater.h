#pragma once

// The application updater as the main window sees it: one interactive check.
class VYUpdater
{
public:
    virtual ~VYUpdater() = default;
    virtual void check() = 0;
};
