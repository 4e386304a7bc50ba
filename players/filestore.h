#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Writing a pupil's file safely: one writer at a time per pupil, also across
// processes, and a file replaced only once its new content is whole on disk.
namespace players {

// Holds the lock of one pupil's file for its lifetime. The lock lives in the
// lock subdirectory of the data directory, which the pupil list never shows;
// the system releases it when its holder ends, however it ends. Waits up to
// ten seconds for another recording to finish, then throws FileError, as it
// does when the lock cannot be made at all.
class PupilLock
{
public:
    PupilLock(const QString &dataDir, const QString &name);
    ~PupilLock();
    PupilLock(const PupilLock &) = delete;
    PupilLock &operator=(const PupilLock &) = delete;

    // Where the new content of this pupil's file is written before it takes
    // the file's place: in the lock subdirectory, so that a program stopped
    // half way leaves nothing in the data directory.
    const QString &temporaryPath() const { return temporary; }

private:
    QString temporary;
    int fd = -1;
};

// Where the new content of a file goes while it is made.
class FileSink
{
public:
    // Into an open file descriptor, or into memory; path names the file in
    // the errors.
    FileSink(const QString &path, int fd, QByteArray *memory) : path(path), fd(fd), memory(memory)
    {}

    // Small writes are gathered; flush() sends them on. Both throw
    // FileError when the bytes cannot be written.
    void write(QByteArrayView bytes);
    void flush();

private:
    void send(QByteArrayView bytes);

    const QString &path;
    int fd;
    QByteArray *memory;
    QByteArray pending;
};

// Puts what fill writes in the place of the file at path, held by the lock:
// the old content, if any, stays whole until the new one is on disk. Throws
// FileError, or what fill throws, and leaves the old file as it was.
void replaceFile(const PupilLock &lock, const QString &path,
                 const std::function<void(FileSink &)> &fill);

} // namespace players
