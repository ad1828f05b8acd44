#include "engine/render/RenderDevice.h"

#include <algorithm>

namespace engine {

namespace {
// Live devices, the active one last. Devices are few and long-lived: a short list.
std::vector<RenderDevice*>& LiveDevices() {
    static std::vector<RenderDevice*> devices;
    return devices;
}
} // namespace

RenderDevice::RenderDevice() {
    LiveDevices().push_back(this);
}

RenderDevice::~RenderDevice() {
    auto& devices = LiveDevices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

RenderDevice* RenderDevice::Active() {
    return LiveDevices().empty() ? nullptr : LiveDevices().back();
}

bool RenderDevice::Alive(const RenderDevice* device) {
    const auto& devices = LiveDevices();
    return device && std::find(devices.begin(), devices.end(), device) != devices.end();
}

} // namespace engine
