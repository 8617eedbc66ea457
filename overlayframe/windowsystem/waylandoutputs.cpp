/*
 * Asks the Wayland compositor for its outputs' scales and sizes over a short-lived connection of
 * its own. Registry events fill a local collection with bound outputs, whose listeners then store
 * what each one reports. Two blocking round trips drive all of this, since the callbacks run only
 * while events are dispatched. The collected facts are then turned into the result, and the
 * proxies are destroyed before the connection closes.
 */
#include "waylandoutputs.h"

#include <wayland-client.h>
#include <xdg-output-client-protocol.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace overlay::ws {

namespace {

struct Output {
    wl_output *proxy = nullptr;
    zxdg_output_v1 *logical = nullptr;
    int scale = 1;
    // Set from the output's transform; the mode itself is stored unturned and swapped only when
    // the result is built.
    bool sideways = false; // turned a quarter: the mode's width is the logical height
    QSize mode;
    QSize logicalSize;
};

struct Outputs {
    std::vector<std::unique_ptr<Output>> list;
    zxdg_output_manager_v1 *manager = nullptr;
    bool fractionalOffered = false;
};

void outputGeometry(void *data, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                    int32_t transform)
{
    // The protocol gives the quarter turns the odd numbers 1, 3, 5 and 7, so the low bit tells
    // them.
    static_cast<Output *>(data)->sideways = (transform & 1) != 0; // 90 and 270, flipped or not
}
void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    // A compositor may also list modes not in use; only the current one counts.
    if ((flags & WL_OUTPUT_MODE_CURRENT) != 0)
        static_cast<Output *>(data)->mode = QSize(width, height);
}
// libwayland aborts when an event arrives for a null listener entry, so events of no interest
// still need an empty handler.
void outputDone(void *, wl_output *) { }
void outputText(void *, wl_output *, const char *) { }
void outputScale(void *data, wl_output *, int32_t factor)
{
    static_cast<Output *>(data)->scale = std::max(1, static_cast<int>(factor));
}

// Bound at version 2: the name and description of later versions never come.
constexpr wl_output_listener kOutputListener{&outputGeometry, &outputMode, &outputDone,
                                             &outputScale,    &outputText, &outputText};

void logicalPosition(void *, zxdg_output_v1 *, int32_t, int32_t) { }
void logicalSize(void *data, zxdg_output_v1 *, int32_t width, int32_t height)
{
    static_cast<Output *>(data)->logicalSize = QSize(width, height);
}
void logicalDone(void *, zxdg_output_v1 *) { }
void logicalText(void *, zxdg_output_v1 *, const char *) { }

constexpr zxdg_output_v1_listener kLogicalListener{&logicalPosition, &logicalSize, &logicalDone, &logicalText,
                                                   &logicalText};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    auto *outputs = static_cast<Outputs *>(data);
    if (std::strcmp(interface, "wp_fractional_scale_manager_v1") == 0) {
        outputs->fractionalOffered = true;
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        // Version 1 has all this asks: the logical size.
        outputs->manager = static_cast<zxdg_output_manager_v1 *>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        // Outputs tell their scale from version 2 on; an older one is 1.
        auto output = std::make_unique<Output>();
        // Binding above the announced version is a protocol error, hence the minimum: an offer of
        // 4 binds 2, an offer of 1 binds 1.
        output->proxy = static_cast<wl_output *>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
        // The listener keeps this raw pointer. The Output lives on the heap, so its address holds
        // when the list grows and moves the unique_ptr.
        wl_output_add_listener(output->proxy, &kOutputListener, output.get());
        outputs->list.push_back(std::move(output));
    }
}
void globalRemove(void *, wl_registry *, uint32_t) { }

constexpr wl_registry_listener kRegistryListener{&global, &globalRemove};

} // namespace

WaylandOutputs waylandOutputs()
{
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return {};
    Outputs outputs;
    wl_registry *registry = wl_display_get_registry(display);
    // The callbacks write into the local `outputs`, so the connection must not outlive this
    // function.
    wl_registry_add_listener(registry, &kRegistryListener, &outputs);
    // The first round trip lists the globals; the outputs' logical sizes are
    // asked once the manager and every output are known, and the second
    // brings each output's description with them.
    bool answered = wl_display_roundtrip(display) >= 0;
    // Without the manager, logicalSize stays the default, invalid QSize.
    if (answered && outputs.manager != nullptr) {
        for (const auto &o : outputs.list) {
            o->logical = zxdg_output_manager_v1_get_xdg_output(outputs.manager, o->proxy);
            zxdg_output_v1_add_listener(o->logical, &kLogicalListener, o.get());
        }
    }
    answered = answered && wl_display_roundtrip(display) >= 0;
    WaylandOutputs result;
    // A failed round trip leaves the result empty, but the cleanup below still runs.
    if (answered) {
        result.fractionalOffered = outputs.fractionalOffered;
        result.outputs.reserve(outputs.list.size());
        for (const auto &o : outputs.list) {
            // Turned to match the logical size: a sideways 2560x1440 mode becomes 1440x2560, to go
            // with a logical 1152x2048 at scale 1.25.
            const QSize mode = o->sideways ? o->mode.transposed() : o->mode;
            result.outputs.push_back({o->scale, OutputScale::fromSizes(mode, o->logicalSize)});
        }
    }
    for (const auto &o : outputs.list) {
        // Null when the manager was not offered or the first round trip failed.
        if (o->logical != nullptr)
            zxdg_output_v1_destroy(o->logical);
        wl_output_destroy(o->proxy);
    }
    if (outputs.manager != nullptr)
        zxdg_output_manager_v1_destroy(outputs.manager);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return result;
}

} // namespace overlay::ws
