/*
 * Watches a folder through a non-blocking inotify descriptor for files created in it or moved into
 * it. Each count call drains the queued events and adds those with the given name to a running
 * total, so it returns the total since construction. If inotify cannot be opened, isValid is false
 * and count stays 0.
 */
#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/inotify.h>
#include <unistd.h>

// Counts the files created in or renamed into a folder while it lives: every
// replacement of the store is one.
class RenameCounter
{
public:
    explicit RenameCounter(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CREATE);
    }
    ~RenameCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isValid() const { return m_fd >= 0; }
    int count(const QByteArray &name)
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // Once the queue is empty, the non-blocking read fails instead of waiting, which ends
            // the drain.
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && name == event->name)
                    ++m_count;
                // Each record is the fixed header followed by len bytes of NUL-padded name.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_count;
    }

private:
    int m_fd;
    int m_count = 0;
};
