#pragma once
// The platform's remote-settings store: tuning values by key, fetched on request. On this platform
// the "server" is a JSON object file (keys to numbers or strings); a request reloads it. A missing
// file means nothing is published: every lookup answers its default. A broken file is one log line
// and keeps what the last good request fetched.

#include "engine/events/Event.h"

#include <cstdint>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class RemoteSettings {
public:
    // Raised after each update request: whether the values came from the source, whether any
    // value changed, and a response code (200 read, 404 missing, 422 unreadable content).
    Event<void(bool fromServer, bool changed, int responseCode)> Completed;

    // The current host's store (see Host::Bind), or the process's.
    static RemoteSettings& Instance();
    static RemoteSettings* ExchangeInstance(RemoteSettings* settings);

    RemoteSettings();
    ~RemoteSettings();
    RemoteSettings(const RemoteSettings&) = delete;
    RemoteSettings& operator=(const RemoteSettings&) = delete;

    // The file read by the next request; by default "remote_settings.json" in the data directory.
    void SetSource(std::filesystem::path file);
    const std::filesystem::path& source() const;
    void RequestUpdate();

    float GetFloat(std::string_view key, float defaultValue) const;
    int GetInt(std::string_view key, int defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    bool HasKey(std::string_view key) const;

private:
    struct Values;
    std::filesystem::path m_source;
    std::unique_ptr<Values> m_values;
};

} // namespace engine
