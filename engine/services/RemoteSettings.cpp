/*
 * Holds one JSON object of tuning values in memory and replaces it whole when RequestUpdate reads
 * the source file. The getters look only at that object, so an edited file or a new SetSource
 * shows no effect until the next request. Each getter gives the caller's default unless the key
 * holds a value of the right type and range. Completed is raised last on each path of
 * RequestUpdate, so its listeners already see the settled values.
 */
#include "engine/services/RemoteSettings.h"

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/storage/DataDirectory.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine {

namespace {
// A published object holds tens of tuning values, a few kilobytes even on one line.
constexpr TextLimits kRemoteSettingsLimits{256u << 10, 64u << 10};
} // namespace

// Defined here so that the header needs only the JSON forward declarations; the destructor is
// defaulted in this file because unique_ptr must see the complete type to delete it.
struct RemoteSettings::Values {
    Json object = Json::object();
};

namespace {
RemoteSettings*& CurrentSettings() {
    static RemoteSettings fallback;
    static RemoteSettings* current = &fallback;
    return current;
}
} // namespace

RemoteSettings& RemoteSettings::Instance() {
    return *CurrentSettings();
}

RemoteSettings* RemoteSettings::ExchangeInstance(RemoteSettings* settings) {
    return std::exchange(CurrentSettings(), settings);
}

RemoteSettings::RemoteSettings()
    : m_source(ResolveDataDirectory(std::nullopt) / "remote_settings.json"),
      m_values(std::make_unique<Values>()) {}

RemoteSettings::~RemoteSettings() = default;

void RemoteSettings::SetSource(std::filesystem::path file) {
    m_source = std::move(file);
}

const std::filesystem::path& RemoteSettings::source() const {
    return m_source;
}

void RemoteSettings::RequestUpdate() {
    JsonError error;
    std::error_code missing;
    if (!std::filesystem::exists(m_source, missing)) {
        Log::Info(m_source.string() + ": no remote settings; using the defaults");
        // Compared before clearing: a missing file counts as a change only if an earlier request
        // had fetched something.
        const bool changed = !m_values->object.empty();
        m_values->object = Json::object();
        Completed.Invoke(false, changed, 404);
        return;
    }
    std::optional<Json> loaded = LoadJsonFile(m_source, error, kDefaultJsonDepth, kRemoteSettingsLimits);
    if (!loaded || !loaded->is_object()) {
        Log::Error(m_source.string() + ": " +
                   (loaded ? std::string("expected an object of settings") : error.message) +
                   "; using the defaults");
        Completed.Invoke(false, false, 422);
        return;
    }
    // This must come before the move, which takes the content out of `loaded`.
    const bool changed = *loaded != m_values->object;
    m_values->object = std::move(*loaded);
    Completed.Invoke(true, changed, 200);
}

namespace {
const Json* Lookup(const Json& object, std::string_view key) {
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}
} // namespace

bool RemoteSettings::HasKey(std::string_view key) const {
    // A key whose value is null or of another type still counts as present, though the getters
    // answer their default for it.
    return Lookup(m_values->object, key) != nullptr;
}

float RemoteSettings::GetFloat(std::string_view key, float defaultValue) const {
    const Json* value = Lookup(m_values->object, key);
    if (!value || !value->is_number())
        return defaultValue;
    double number = value->get<double>();
    // A number such as 1e39 fits a double but not a float, and converting it would be undefined,
    // so it gives the default.
    return std::isfinite(number) && std::abs(number) <= std::numeric_limits<float>::max()
               ? static_cast<float>(number)
               : defaultValue;
}

int RemoteSettings::GetInt(std::string_view key, int defaultValue) const {
    const Json* value = Lookup(m_values->object, key);
    if (!value || !value->is_number_integer())
        return defaultValue;
    // Unsigned values are tested as such: 18446744073709551615 read as int64_t would turn into -1
    // and pass the range check below.
    if (value->is_number_unsigned()) {
        auto number = value->get<uint64_t>();
        return number <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(number)
                                                                                : defaultValue;
    }
    auto number = value->get<int64_t>();
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
               ? static_cast<int>(number)
               : defaultValue;
}

std::string RemoteSettings::GetString(std::string_view key, std::string_view defaultValue) const {
    const Json* value = Lookup(m_values->object, key);
    if (!value || !value->is_string())
        return std::string(defaultValue);
    return value->get<std::string>();
}

} // namespace engine
