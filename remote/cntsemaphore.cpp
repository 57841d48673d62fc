/*
 * Wraps a System V semaphore set. create_sem() or get_sem() stores the id, and after that P_sem()
 * and V_sem() lower and raise semaphore 0 with SEM_UNDO. Without a stored id every operation does
 * nothing, and P_sem() reports success.
 */
#include "cntsemaphore.h"

#include <cerrno>
#include <ctime>
#include <sys/ipc.h>
#include <sys/sem.h>

namespace {
// The caller must define this union for semctl(): it carries the value for SETVAL or the buffer
// for IPC_STAT and IPC_SET.
union semun {
    int val;
    struct semid_ds* buf;
    unsigned short* array;
};
} // namespace

CNT_Semaphore::CNT_Semaphore(int key) : m_key(key) {}

int CNT_Semaphore::create_sem(int n)
{
    const int id = semget(m_key, n, IPC_CREAT | 0660);
    if (id < 0)
        return id;
    // A set left by an older run with wider permissions is narrowed.
    semid_ds ds{};
    semun arg{};
    arg.buf = &ds;
    if (semctl(id, 0, IPC_STAT, arg) == 0 && (ds.sem_perm.mode & 0777) != 0660) {
        ds.sem_perm.mode = 0660;
        semctl(id, 0, IPC_SET, arg);
    }
    semun one{};
    one.val = 1;
    // The id is kept only when the reset to 1 succeeds, but it is returned either way, so id() can
    // stay -1 after a non-negative return.
    if (semctl(id, 0, SETVAL, one) == 0)
        m_id = id;
    return id;
}

int CNT_Semaphore::get_sem()
{
    const int id = semget(m_key, 0, 0);
    if (id >= 0)
        m_id = id;
    return id;
}

bool CNT_Semaphore::P_sem(int timeoutMs)
{
    if (m_id < 0)
        return true;
    sembuf op{0, -1, SEM_UNDO};
    // The limit is relative: 1500 ms gives 1 s and 500000000 ns. Each retry after EINTR waits the
    // full limit again.
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    while (semtimedop(m_id, &op, 1, &limit) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

void CNT_Semaphore::V_sem()
{
    if (m_id < 0)
        return;
    sembuf op{0, 1, SEM_UNDO};
    semop(m_id, &op, 1);
}

void CNT_Semaphore::retInitPV()
{
    if (m_id < 0)
        return;
    sembuf op{0, 1, SEM_UNDO};
    // This is the same operation as V_sem().
    semop(m_id, &op, 1);
}
