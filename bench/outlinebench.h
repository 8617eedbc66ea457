#pragma once

// The in-process part of bench_outline: one tool window, mapped on a private
// Xvfb, and its outline rebuilt many times over. Each tool has its own small
// program (the three TForm1 classes cannot share one), and they all measure
// and report through here.

#include <functional>
#include <string>

class QWidget;

namespace e2e {
class XServer;
}

namespace bench {

struct OutlineCase {
    std::string tool;
    QWidget *window = nullptr;
    // The outline computed from plain values, without touching the window.
    std::string pureLabel;
    std::function<void(int)> pure;
    // Changes the geometry so that odd and even `i` give different outlines
    // (Qt drops a mask equal to the one set); not timed.
    std::function<void(int)> prepare;
    // The tool's outline builder on the mapped window.
    std::string buildLabel;
    std::function<void()> build;
    // One whole report of the control that rebuilds the outline, as its
    // handler runs it; odd and even `i` must again differ.
    std::string reportLabel;
    std::function<void(int)> report;
};

// Shows the window, measures, prints, and returns the exit code (0 unless
// the window could not be mapped).
int runOutlineBench(e2e::XServer &server, const OutlineCase &c);

} // namespace bench
