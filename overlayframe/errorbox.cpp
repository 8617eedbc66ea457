/*
 * Shows an error at once when no mouse button is down, and otherwise holds it in an
 * application-wide event filter until the last button is released. reportErrors turns escaped
 * exceptions into showError calls, and showError picks the path. The first held error creates the
 * filter, which stays installed and passes events through while it holds no message.
 */
#include "errorbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>

#include <exception>

namespace overlay {

namespace {

QPointer<QWidget> g_owner;

void showErrorBox(const QString &message)
{
    QMessageBox::critical(g_owner, QGuiApplication::applicationDisplayName(), message);
}

// Holds back the error of a mouse action until its last button is up.
class PendingError : public QObject
{
public:
    static PendingError &instance()
    {
        // Created by the first held error, so the application object must exist by then; as its
        // child, the filter is destroyed with it.
        static auto *pending = new PendingError(qApp);
        return *pending;
    }

    void hold(const QString &message, bool abortPress)
    {
        if (!m_message.isEmpty())
            return; // this action has its box already
        m_message = message;
        m_swallow = abortPress;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_message.isEmpty())
            return QObject::eventFilter(watched, event);
        const QEvent::Type type = event->type();
        const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease
            || type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
        // buttons() on a release no longer includes the button just let go: with left and right
        // down, releasing left keeps waiting.
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton
            && !m_showQueued) {
            // After the release has reached its control.
            m_showQueued = true;
            QMetaObject::invokeMethod(this, &PendingError::showNow, Qt::QueuedConnection);
        }
        return (m_swallow && mouse && watched->isWidgetType()) || QObject::eventFilter(watched, event);
    }

private:
    explicit PendingError(QObject *parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
    }

    void showNow()
    {
        // Cleared before the box opens, since critical() runs its own event loop: a message still
        // held with m_swallow set would swallow the clicks meant for the box.
        const QString message = m_message;
        m_message.clear();
        m_swallow = false;
        m_showQueued = false;
        showErrorBox(message);
    }

    QString m_message;
    bool m_swallow = false;
    bool m_showQueued = false;
};

} // namespace

void setErrorBoxOwner(QWidget *window)
{
    g_owner = window;
}

void showError(const QString &message, PressOnError press)
{
    if (QGuiApplication::mouseButtons() == Qt::NoButton) {
        showErrorBox(message);
        return;
    }
    PendingError::instance().hold(message, press == PressOnError::Aborted);
}

void reportErrors(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Unexpected error"));
    }
}

} // namespace overlay
