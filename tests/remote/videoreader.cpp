// video-reader: a stand-in for the video program, for tests. Attaches to the
// video slot of a camera by the same keys as the panel and takes the slot's
// semaphore (with SEM_UNDO, as a well-behaved reader does) around its access.
//
//   video-reader <key folder> <camera> read <file>   copy one frame into file
//   video-reader <key folder> <camera> hold <ms>     hold the semaphore, then give it back
//   video-reader <key folder> <camera> hang          hold it until killed
// Prints "held" once it holds the semaphore, "read <bytes>" after a read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/ipc.h>
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

key_t slotKey(const char* folder, const char* prefix, int camera)
{
    return ftok(folder, std::atoi((std::string(prefix) + std::to_string(camera)).c_str()));
}

bool take(int semid, int timeoutMs)
{
    sembuf op{0, -1, SEM_UNDO};
    timespec limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
    return semtimedop(semid, &op, 1, &limit) == 0;
}

void give(int semid)
{
    sembuf op{0, 1, SEM_UNDO};
    semop(semid, &op, 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: video-reader <key folder> <camera> read <file> | hold <ms> | hang\n");
        return 2;
    }
    const int camera = std::atoi(argv[2]);
    const std::string mode = argv[3];
    const int shmid = shmget(slotKey(argv[1], "100", camera), 0, 0);
    const int semid = semget(slotKey(argv[1], "200", camera), 0, 0);
    if (shmid < 0 || semid < 0) {
        std::fprintf(stderr, "video-reader: no slot (%s)\n", std::strerror(errno));
        return 1;
    }
    shmid_ds ds{};
    shmctl(shmid, IPC_STAT, &ds);
    void* at = shmat(shmid, nullptr, SHM_RDONLY);
    if (at == reinterpret_cast<void*>(-1)) {
        std::perror("video-reader: shmat");
        return 1;
    }
    if (!take(semid, 5000)) {
        std::fprintf(stderr, "video-reader: semaphore not free\n");
        return 1;
    }
    if (mode == "read" && argc > 4) {
        FILE* out = std::fopen(argv[4], "wb");
        const size_t n = out ? std::fwrite(at, 1, ds.shm_segsz, out) : 0;
        if (out)
            std::fclose(out);
        give(semid);
        std::printf("read %zu\n", n);
        return n == ds.shm_segsz ? 0 : 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    if (mode == "hold" && argc > 4) {
        usleep(static_cast<useconds_t>(std::atoi(argv[4])) * 1000);
        give(semid);
        return 0;
    }
    for (;;)
        pause();
}
