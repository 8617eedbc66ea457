#include "startupmessages.h"

#include "platformchoice.h"

#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace overlay {

namespace {

// Qt ends a program whose X display cannot be opened with a fatal message,
// several lines of advice about plugins and a core dump. While the
// application object is made, what Qt logs is held back: a failure to open
// the display then becomes one line and exit code 1, any other fatal message
// goes out as Qt wrote it, and with the application made everything held
// goes out in order.
class StartUpMessages
{
public:
    // One for the process: a message from another thread may still reach
    // the handler after the application is made.
    static StartUpMessages &instance()
    {
        static StartUpMessages messages;
        return messages;
    }

    void hold(QString program)
    {
        const QMutexLocker lock(&m_mutex);
        m_program = std::move(program);
        m_holding = true;
        m_previous = qInstallMessageHandler(&StartUpMessages::handle);
    }

    void release()
    {
        const QMutexLocker lock(&m_mutex);
        qInstallMessageHandler(m_previous);
        m_holding = false;
        passOn();
    }

private:
    struct Held {
        QtMsgType type;
        const char *file;
        int line;
        const char *function;
        const char *category; // static strings in Qt
        QString message;
    };

    StartUpMessages() = default;

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        StartUpMessages &self = instance();
        const QMutexLocker lock(&self.m_mutex);
        if (!self.m_holding) {
            self.m_previous(type, context, message);
            return;
        }
        QString why;
        if (displayOpenFailure(context.category, message, &why))
            self.m_displayFailure = why; // and held: another platform in a list may still start
        if (type == QtFatalMsg) {
            if (!self.m_displayFailure.isEmpty()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(self.m_program), qPrintable(self.m_displayFailure));
                std::fflush(stderr);
                std::_Exit(1);
            }
            self.passOn();
            self.m_previous(type, context, message); // does not return
            return;
        }
        self.m_held.push_back({type, context.file, context.line, context.function, context.category, message});
    }

    void passOn()
    {
        for (const Held &h : std::exchange(m_held, {}))
            m_previous(h.type, QMessageLogContext(h.file, h.line, h.function, h.category), h.message);
    }

    QMutex m_mutex;
    QString m_program;
    QtMessageHandler m_previous = nullptr;
    bool m_holding = false;
    std::vector<Held> m_held;
    QString m_displayFailure;
};

} // namespace

void holdStartUpMessages(const QString &program)
{
    StartUpMessages::instance().hold(program);
}

void releaseStartUpMessages()
{
    StartUpMessages::instance().release();
}

} // namespace overlay
