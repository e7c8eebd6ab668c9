#pragma once

// Makes sure that only one instance of the program works at a time for a user.
class CSingleInstance
{
public:
    enum Outcome {
        Acquired, // this process is the one instance
        AnotherInstance, // an instance that is still alive holds it: this start should end
        Unavailable // the test itself failed; the program runs without it
    };

    virtual ~CSingleInstance() = default;

    virtual Outcome tryAcquire() = 0;
    virtual void release() = 0;
    virtual bool isHeld() const = 0;
};
