#include "waylandoutputs.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace overlay::ws {

namespace {

struct Output {
    wl_output *proxy = nullptr;
    int scale = 1;
};

struct Outputs {
    std::vector<std::unique_ptr<Output>> list;
};

void outputGeometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *, const char *,
                    int32_t)
{ }
void outputMode(void *, wl_output *, uint32_t, int32_t, int32_t, int32_t) { }
void outputDone(void *, wl_output *) { }
void outputText(void *, wl_output *, const char *) { }
void outputScale(void *data, wl_output *, int32_t factor)
{
    static_cast<Output *>(data)->scale = std::max(1, static_cast<int>(factor));
}

// Bound at version 2: the name and description of later versions never come.
constexpr wl_output_listener kOutputListener{&outputGeometry, &outputMode, &outputDone,
                                             &outputScale,    &outputText, &outputText};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
{
    // Outputs tell their scale from version 2 on; an older one is 1.
    if (std::strcmp(interface, wl_output_interface.name) != 0)
        return;
    auto output = std::make_unique<Output>();
    output->proxy = static_cast<wl_output *>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min<uint32_t>(version, 2)));
    wl_output_add_listener(output->proxy, &kOutputListener, output.get());
    static_cast<Outputs *>(data)->list.push_back(std::move(output));
}
void globalRemove(void *, wl_registry *, uint32_t) { }

constexpr wl_registry_listener kRegistryListener{&global, &globalRemove};

} // namespace

std::vector<int> waylandOutputScales()
{
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return {};
    Outputs outputs;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &outputs);
    // The first round trip lists the globals, the second brings each bound
    // output's description.
    const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    std::vector<int> scales;
    if (answered) {
        scales.reserve(outputs.list.size());
        for (const auto &o : outputs.list)
            scales.push_back(o->scale);
    }
    for (const auto &o : outputs.list)
        wl_output_destroy(o->proxy);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return scales;
}

} // namespace overlay::ws
