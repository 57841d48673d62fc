// Linked into every test run under ThreadSanitizer. Debian's Qt is not built
// with the sanitizer, so the sanitizer does not see Qt hand work from one
// thread to another: a mutex taken in Qt, a signal queued to another thread,
// a task given to a thread pool, a thread waited for. Without these edges
// every hand-over in our own code would be reported as a race.
//
// Each Qt entry our code calls for such a hand-over is defined here again
// (the executable's definition comes before Qt's) and tells the sanitizer of
// the edge around the call to Qt's own. Only calls made from our code pass
// here: Qt's calls inside itself do not, which is what the suppressions are
// for.
//
// The edges are made at least as strong as Qt's, some stronger (every queued
// call or posted event is ordered before every event delivered after it): a
// hand-over by Qt hides no race of ours that this hides too, as long as both
// sides of a race do not go through Qt.
#include <QInternal>
#include <QObject>
#include <QRunnable>

#include <dlfcn.h>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <pthread.h>

extern "C" {
void __tsan_acquire(void* addr);
void __tsan_release(void* addr);
}

namespace {

// Sync objects for the edges that have no object of their own.
char eventsPosted;   // a queued call or posted event -> an event delivered
char poolTasks;      // a task given to a pool -> its run; its end -> a wait on the pool or future

template <typename F>
F real(const char* name)
{
    static_assert(sizeof(F) == sizeof(void*), "a function pointer");
    void* f = dlsym(RTLD_NEXT, name);
    if (!f)
        f = dlsym(RTLD_DEFAULT, name);
    return reinterpret_cast<F>(f);
}

// The function this one stands in for, looked up once.
#define REAL(type, name) static const auto real_ = real<type>(name)

bool eventDelivered(void**)
{
    __tsan_acquire(&eventsPosted);
    return false; // delivered as usual
}

// Registered before main, so that every event the application delivers is
// seen, including those delivered before a QCoreApplication exists.
[[maybe_unused]] const bool registered = QInternal::registerCallback(QInternal::EventNotifyCallback, eventDelivered);

// A task of a pool run through this proxy: its run is ordered after the
// start, its end before a wait on the pool or its future.
class Task : public QRunnable {
public:
    explicit Task(QRunnable* r) : task(r) { setAutoDelete(true); }
    void run() override
    {
        __tsan_acquire(&poolTasks);
        const bool del = task->autoDelete();
        task->run();
        __tsan_release(&poolTasks);
        if (del)
            delete task;
    }

private:
    QRunnable* task;
};

// A functor handed to another thread by a queued call: Qt keeps it alive by
// a reference count inside itself, so the thread that queued the call may
// free it after the receiving thread ran it. The proxy tells the sanitizer
// that the call (and all the receiver did to the functor) comes before the
// free, wherever the last reference is let go.
class HandedSlot : public QtPrivate::QSlotObjectBase {
public:
    explicit HandedSlot(QtPrivate::QSlotObjectBase* s) : QSlotObjectBase(&impl), inner(s) {}

private:
    static void impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* me = static_cast<HandedSlot*>(self);
        switch (which) {
        case Destroy:
            __tsan_acquire(me);
            me->inner->destroyIfLastRef();
            delete me;
            break;
        case Call:
            me->inner->call(receiver, args);
            __tsan_release(me);
            break;
        case Compare:
            *ret = me->inner->compare(args);
            break;
        default:
            break;
        }
    }

    QtPrivate::QSlotObjectBase* const inner;
};

struct ThreadStart {
    void* (*fn)(void*);
    void* arg;
};

// Qt starts a QThread with the QThread as the argument. Its wait returns
// once Qt's part of the thread's end has run, a moment before the start
// function returns here: the wait looks for that return too.
// Never destroyed: detached threads may still end after the exit handlers.
std::mutex& endsLock = *new std::mutex;
std::condition_variable& endsSeen = *new std::condition_variable;
std::unordered_map<void*, bool>& ended = *new std::unordered_map<void*, bool>;

void* threadMain(void* p)
{
    const ThreadStart start = *static_cast<ThreadStart*>(p);
    delete static_cast<ThreadStart*>(p);
    void* r = start.fn(start.arg);
    __tsan_release(start.arg);
    {
        std::lock_guard<std::mutex> lock(endsLock);
        ended[start.arg] = true;
    }
    endsSeen.notify_all();
    return r;
}

// After a wait on thread that returned true: its end is ordered before.
void threadWaited(void* thread)
{
    std::unique_lock<std::mutex> lock(endsLock);
    const auto it = ended.find(thread);
    if (it == ended.end())
        return; // never started
    endsSeen.wait_for(lock, std::chrono::seconds(10), [&] { return ended[thread]; });
    __tsan_acquire(thread);
}

// QDeadlineTimer passed by value: two registers.
struct Deadline {
    qint64 t1;
    unsigned t2;
    int type;
};

} // namespace

extern "C" {

// Qt's entries, under the names Qt exports them by, declared before they
// are defined again below.
bool _ZN7QThread4waitE14QDeadlineTimer(void* self, Deadline d);
bool _ZN7QThread4waitEm(void* self, unsigned long ms);
void _ZN6QMutex4lockEv(void* self);
bool _ZN6QMutex7tryLockEi(void* self, int timeout);
void _ZN6QMutex6unlockEv(void* self);
void _ZN11QBasicMutex12lockInternalEv(void* self);
bool _ZN11QBasicMutex12lockInternalEi(void* self, int timeout);
void _ZN11QBasicMutex14unlockInternalEv(void* self);
bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* self, void* mutex, Deadline d);
bool _ZN14QWaitCondition4waitEP6QMutexm(void* self, void* mutex, unsigned long ms);
void _ZN14QWaitCondition7wakeOneEv(void* self);
void _ZN14QWaitCondition7wakeAllEv(void* self);
void _ZN10QSemaphore7acquireEi(void* self, int n);
bool _ZN10QSemaphore10tryAcquireEi(void* self, int n);
bool _ZN10QSemaphore10tryAcquireEii(void* self, int n, int timeout);
void _ZN10QSemaphore7releaseEi(void* self, int n);
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void* sender, const void* mo, int index, void** args);
void _ZN11QMetaObject8activateEP7QObjectiPPv(void* sender, int index, void** args);
void _ZN11QMetaObject8activateEP7QObjectiiPPv(void* sender, int offset, int index, void** args);
bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    void* object, void* slot, int type, void* ret);
void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void* receiver, void* event, int priority);
void _ZN11QThreadPool5startEP9QRunnablei(void* self, QRunnable* task, int priority);
void _ZN11QThreadPool5startESt8functionIFvvEEi(void* self, std::function<void()>* fn, int priority);
bool _ZN11QThreadPool11waitForDoneEi(void* self, int ms);
void _ZN20QFutureInterfaceBase15waitForFinishedEv(void* self);
void _ZN20QFutureInterfaceBase13waitForResultEi(void* self, int index);

// Threads: a QThread's end is ordered before its wait that returns true
// (Qt's threads are detached: no join shows the end).
int pthread_create(pthread_t* t, const pthread_attr_t* attr, void* (*fn)(void*), void* arg)
{
    REAL(int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*), "pthread_create");
    {
        std::lock_guard<std::mutex> lock(endsLock);
        ended[arg] = false;
    }
    return real_(t, attr, threadMain, new ThreadStart{fn, arg});
}

bool _ZN7QThread4waitE14QDeadlineTimer(void* self, Deadline d)
{
    REAL(bool (*)(void*, Deadline), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool r = real_(self, d);
    if (r)
        threadWaited(self);
    return r;
}

bool _ZN7QThread4waitEm(void* self, unsigned long ms)
{
    REAL(bool (*)(void*, unsigned long), "_ZN7QThread4waitEm");
    const bool r = real_(self, ms);
    if (r)
        threadWaited(self);
    return r;
}

// Mutexes: the mutex's own address, as the inline fast paths use.
void _ZN6QMutex4lockEv(void* self)
{
    REAL(void (*)(void*), "_ZN6QMutex4lockEv");
    real_(self);
    __tsan_acquire(self);
}

bool _ZN6QMutex7tryLockEi(void* self, int timeout)
{
    REAL(bool (*)(void*, int), "_ZN6QMutex7tryLockEi");
    const bool r = real_(self, timeout);
    if (r)
        __tsan_acquire(self);
    return r;
}

void _ZN6QMutex6unlockEv(void* self)
{
    REAL(void (*)(void*), "_ZN6QMutex6unlockEv");
    __tsan_release(self);
    real_(self);
}

void _ZN11QBasicMutex12lockInternalEv(void* self)
{
    REAL(void (*)(void*), "_ZN11QBasicMutex12lockInternalEv");
    real_(self);
    __tsan_acquire(self);
}

bool _ZN11QBasicMutex12lockInternalEi(void* self, int timeout)
{
    REAL(bool (*)(void*, int), "_ZN11QBasicMutex12lockInternalEi");
    const bool r = real_(self, timeout);
    if (r)
        __tsan_acquire(self);
    return r;
}

void _ZN11QBasicMutex14unlockInternalEv(void* self)
{
    REAL(void (*)(void*), "_ZN11QBasicMutex14unlockInternalEv");
    __tsan_release(self);
    real_(self);
}

// Wait conditions give the mutex up and take it again inside Qt; the wake
// itself is ordered before the waiter's return.
bool _ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer(void* self, void* mutex, Deadline d)
{
    REAL(bool (*)(void*, void*, Deadline), "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(mutex);
    const bool r = real_(self, mutex, d);
    __tsan_acquire(self);
    __tsan_acquire(mutex);
    return r;
}

bool _ZN14QWaitCondition4waitEP6QMutexm(void* self, void* mutex, unsigned long ms)
{
    REAL(bool (*)(void*, void*, unsigned long), "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(mutex);
    const bool r = real_(self, mutex, ms);
    __tsan_acquire(self);
    __tsan_acquire(mutex);
    return r;
}

void _ZN14QWaitCondition7wakeOneEv(void* self)
{
    REAL(void (*)(void*), "_ZN14QWaitCondition7wakeOneEv");
    __tsan_release(self);
    real_(self);
}

void _ZN14QWaitCondition7wakeAllEv(void* self)
{
    REAL(void (*)(void*), "_ZN14QWaitCondition7wakeAllEv");
    __tsan_release(self);
    real_(self);
}

// Semaphores.
void _ZN10QSemaphore7acquireEi(void* self, int n)
{
    REAL(void (*)(void*, int), "_ZN10QSemaphore7acquireEi");
    real_(self, n);
    __tsan_acquire(self);
}

bool _ZN10QSemaphore10tryAcquireEi(void* self, int n)
{
    REAL(bool (*)(void*, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool r = real_(self, n);
    if (r)
        __tsan_acquire(self);
    return r;
}

bool _ZN10QSemaphore10tryAcquireEii(void* self, int n, int timeout)
{
    REAL(bool (*)(void*, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool r = real_(self, n, timeout);
    if (r)
        __tsan_acquire(self);
    return r;
}

void _ZN10QSemaphore7releaseEi(void* self, int n)
{
    REAL(void (*)(void*, int), "_ZN10QSemaphore7releaseEi");
    __tsan_release(self);
    real_(self, n);
}

// Signals, queued calls and posted events.
void _ZN11QMetaObject8activateEP7QObjectPKS_iPPv(void* sender, const void* mo, int index, void** args)
{
    REAL(void (*)(void*, const void*, int, void**), "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&eventsPosted);
    real_(sender, mo, index, args);
}

void _ZN11QMetaObject8activateEP7QObjectiPPv(void* sender, int index, void** args)
{
    REAL(void (*)(void*, int, void**), "_ZN11QMetaObject8activateEP7QObjectiPPv");
    __tsan_release(&eventsPosted);
    real_(sender, index, args);
}

void _ZN11QMetaObject8activateEP7QObjectiiPPv(void* sender, int offset, int index, void** args)
{
    REAL(void (*)(void*, int, int, void**), "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&eventsPosted);
    real_(sender, offset, index, args);
}

bool _ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv(
    void* object, void* slot, int type, void* ret)
{
    REAL(bool (*)(void*, void*, int, void*),
         "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    // Made before the edge: the receiving thread reads it.
    auto* handed = new HandedSlot(static_cast<QtPrivate::QSlotObjectBase*>(slot));
    __tsan_release(&eventsPosted);
    const bool r = real_(object, handed, type, ret);
    __tsan_acquire(&eventsPosted); // a blocking call returns after the slot ran
    return r;
}

void _ZN16QCoreApplication9postEventEP7QObjectP6QEventi(void* receiver, void* event, int priority)
{
    REAL(void (*)(void*, void*, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&eventsPosted);
    real_(receiver, event, priority);
}

// Thread pools and futures.
void _ZN11QThreadPool5startEP9QRunnablei(void* self, QRunnable* task, int priority)
{
    REAL(void (*)(void*, QRunnable*, int), "_ZN11QThreadPool5startEP9QRunnablei");
    Task* proxy = new Task(task); // made before the edge: the run reads it
    __tsan_release(&poolTasks);
    real_(self, proxy, priority);
}

void _ZN11QThreadPool5startESt8functionIFvvEEi(void* self, std::function<void()>* fn, int priority)
{
    REAL(void (*)(void*, std::function<void()>*, int), "_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> wrapped = [f = std::move(*fn)] {
        __tsan_acquire(&poolTasks);
        f();
        __tsan_release(&poolTasks);
    };
    __tsan_release(&poolTasks);
    real_(self, &wrapped, priority);
}

bool _ZN11QThreadPool11waitForDoneEi(void* self, int ms)
{
    REAL(bool (*)(void*, int), "_ZN11QThreadPool11waitForDoneEi");
    const bool r = real_(self, ms);
    __tsan_acquire(&poolTasks);
    return r;
}

void _ZN20QFutureInterfaceBase15waitForFinishedEv(void* self)
{
    REAL(void (*)(void*), "_ZN20QFutureInterfaceBase15waitForFinishedEv");
    real_(self);
    __tsan_acquire(&poolTasks);
}

void _ZN20QFutureInterfaceBase13waitForResultEi(void* self, int index)
{
    REAL(void (*)(void*, int), "_ZN20QFutureInterfaceBase13waitForResultEi");
    real_(self, index);
    __tsan_acquire(&poolTasks);
}

} // extern "C"
