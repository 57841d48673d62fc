#pragma once
// One System V semaphore set under a key, held by the writer of the video
// segment while it copies a frame in. Waits are bounded and every change is
// made with SEM_UNDO, so a process that dies holding it (this one or the video
// program) never leaves it taken.
#include <sys/types.h>

class CNT_Semaphore {
public:
    explicit CNT_Semaphore(int key);
    // Leaves the semaphore as it is: a new wrapper of the same key may already
    // have set it to 1, and raising it again would let two holders in.
    ~CNT_Semaphore() = default;

    // Makes (or reuses) a set of n semaphores, mode 0660, and sets semaphore 0
    // to 1. Returns the id, or -1.
    int create_sem(int n);
    // Takes an existing set. Returns the id, or -1.
    int get_sem();
    // Takes semaphore 0, waiting at most timeoutMs. False on time-out or error
    // (without an id: true, nothing to take).
    bool P_sem(int timeoutMs = 100);
    // Gives semaphore 0 back.
    void V_sem();
    // Raises semaphore 0 by one with SEM_UNDO.
    void retInitPV();

    int key() const { return m_key; }
    int id() const { return m_id; }

private:
    int m_key;
    int m_id = -1;
};
