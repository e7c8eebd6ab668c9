#pragma once

#include "csingleinstance.h"

// Single-instance double: answers what the test sets.
class CFakeSingleInstance : public CSingleInstance
{
public:
    explicit CFakeSingleInstance(Outcome outcome = Acquired)
        : outcome(outcome)
    { }

    Outcome tryAcquire() override
    {
        ++attempts;
        held = outcome == Acquired;
        return outcome;
    }
    void release() override { held = false; }
    bool isHeld() const override { return held; }

    Outcome outcome;
    int attempts = 0;
    bool held = false;
};
