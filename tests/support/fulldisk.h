#pragma once
// A really full file system for a test: a small tmpfs mounted in a mount
// namespace of the test process's own (made before any thread exists, so
// every thread sees it), which the test fills to the last byte and empties
// again. Nothing is mounted or left behind on the host.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

inline bool enterPrivateMountNamespace()
{
    if (unshare(CLONE_NEWNS) != 0) {
        std::perror("unshare(CLONE_NEWNS)");
        return false;
    }
    // Mounts made from here on stay in this namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::perror("making / private");
        return false;
    }
    return true;
}

class FullDisk {
public:
    // Mounts a tmpfs of `kib` KiB on the (existing, empty) folder.
    bool mount(const QString& folder, int kib)
    {
        path = folder;
        const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) != 0) {
            std::perror("mount tmpfs");
            return false;
        }
        mounted = true;
        return true;
    }
    ~FullDisk()
    {
        if (mounted)
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
    }

    // Mounts it as above and copies the contents of `from` in, as they are.
    bool mountCopy(const QString& folder, int kib, const QString& from)
    {
        if (!mount(folder, kib))
            return false;
        QProcess copy;
        copy.start("cp", {"-a", from + "/.", path});
        return copy.waitForFinished(60000) && copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0;
    }

    // As a disk does after an I/O error.
    bool remountReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(path).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Takes every free byte with a filler file; true once not one more
    // byte fits.
    bool fill()
    {
        const QByteArray name = QFile::encodeName(QDir(path).filePath(".filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd < 0)
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        size_t size = size_t(chunk.size());
        while (size > 0) {
            const ssize_t w = ::write(fd, chunk.constData(), size);
            if (w < 0 && errno == ENOSPC)
                size /= 2; // the last pages, down to the last byte
            else if (w < 0)
                break;
        }
        ::close(fd);
        return size == 0;
    }

    // Gives all but `bytes` of the space back (rounded to pages by tmpfs).
    bool leave(qint64 bytes)
    {
        QFile filler(QDir(path).filePath(".filler"));
        return filler.resize(qMax<qint64>(0, filler.size() - bytes));
    }

    // Gives the space back.
    void free()
    {
        QDir dir(path);
        dir.remove(".filler");
    }

private:
    QString path;
    bool mounted = false;
};

// QTEST_GUILESS_MAIN / QTEST_MAIN, run inside a private mount namespace.
#define FULLDISK_TEST_MAIN(TestObject, AppClass)                                                                      \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        if (!enterPrivateMountNamespace())                                                                             \
            return 1;                                                                                                  \
        AppClass app(argc, argv);                                                                                      \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
