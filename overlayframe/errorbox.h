#pragma once

#include <QString>

#include <functional>

class QWidget;

// The tools' error box: what an error in a handler shows the user, and when.
namespace overlay {

// What becomes of a mouse press under way when an error comes up during it.
enum class PressOnError {
    Completes, // the release still reaches the control pressed
    Aborted,   // the press reaches no control at all: it only led to the error
};

// Shows an error in a message box captioned with the application's title,
// one box per user action. An error that comes up while a mouse button is
// held waits for the release: a modal box opened during a press would keep
// the release from the control pressed, which would then repeat or stay
// down. Further errors until then are dropped.
void showError(const QString &message, PressOnError press = PressOnError::Completes);

// Runs `handler`; an error that escapes it is shown in the error box, and the
// caller goes on with whatever state the handler had reached.
void reportErrors(const std::function<void()> &handler);

// Runs a window's creation handler as an event handler runs: an error it
// raises is shown, and the window is built and shown as far as it got.
inline void runCreationHandler(const std::function<void()> &handler)
{
    reportErrors(handler);
}

// The window the error box belongs to (it stays above it); none before the
// main window exists or once it is gone.
void setErrorBoxOwner(QWidget *window);

} // namespace overlay
