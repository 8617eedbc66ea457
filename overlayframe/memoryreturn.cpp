#include "memoryreturn.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>

namespace overlay {

namespace {

// A burst of input (a held wheel or key, a long drag) queues its reports and
// handles them one by one; the allocator keeps the pages the burst freed, so
// over a long session the resident size would creep up with the largest
// bursts. Once input has been quiet for a while those pages are handed back.
// Only input arms the wait: a tool left alone never wakes for it.
class QuietInputMemoryReturn : public QObject
{
public:
    static QuietInputMemoryReturn &instance()
    {
        static auto *quiet = new QuietInputMemoryReturn(qApp);
        return *quiet;
    }

    void noteInput()
    {
        m_lastInput.start();
        if (!m_timer.isActive())
            m_timer.start(kQuietMs);
    }

private:
    static constexpr qint64 kQuietMs = 2000;

    explicit QuietInputMemoryReturn(QObject *parent)
        : QObject(parent)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &QuietInputMemoryReturn::quietFor);
    }

    void quietFor()
    {
        const qint64 quiet = m_lastInput.elapsed();
        if (quiet < kQuietMs) {
            m_timer.start(std::chrono::milliseconds(kQuietMs - quiet));
            return;
        }
#ifdef __GLIBC__
        malloc_trim(0);
#endif
    }

    QTimer m_timer;
    QElapsedTimer m_lastInput;
};

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

} // namespace

void noteEventForMemoryReturn(QEvent::Type type)
{
    if (isInput(type))
        QuietInputMemoryReturn::instance().noteInput();
}

} // namespace overlay
