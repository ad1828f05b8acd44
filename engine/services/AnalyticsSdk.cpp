/*
 * Turns the SDK calls the game makes into JSON records and hands each to one sink. Both SDK
 * classes go through the helper Send, which stamps a record with the SDK and call names and passes
 * it to CurrentAnalyticsSink(): the host's sink if set, else the installed one, else an outbox
 * file made on the spot. The app-events SDK records events only after Init and enough Pump calls
 * have completed its start-up, while the progression SDK records whether or not Initialize was
 * called.
 */
#include "engine/services/AnalyticsSdk.h"

#include "engine/core/Log.h"
#include "engine/storage/DataDirectory.h"

#include <nlohmann/json.hpp>
#include <utility>

namespace engine {

OutboxSink::OutboxSink(std::filesystem::path file, uint64_t maxBytes) : m_outbox(std::move(file), maxBytes) {}

void OutboxSink::Send(const nlohmann::json& record) {
    // Indent -1 keeps the record on one line, and newlines inside strings are escaped, as the
    // outbox requires. With `replace`, text that is not valid UTF-8 gets replacement characters
    // instead of making dump throw.
    m_outbox.Append(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

namespace {
std::unique_ptr<AnalyticsSink>& SinkSlot() {
    static std::unique_ptr<AnalyticsSink> sink;
    return sink;
}

// A host's sink (see ExchangeAnalyticsSink), over the installed one.
AnalyticsSink*& HostSink() {
    static AnalyticsSink* sink = nullptr;
    return sink;
}

// The process's instance until a host's is current.
template <class T> T*& CurrentOf() {
    // Each T has its own pair of statics, and the pointer is returned by reference so that
    // ExchangeInstance can overwrite it.
    static T fallback;
    static T* current = &fallback;
    return current;
}

void Send(std::string_view sdk, std::string_view call, nlohmann::json record) {
    record["sdk"] = sdk;
    record["call"] = call;
    CurrentAnalyticsSink().Send(record);
}
} // namespace

AnalyticsSink& CurrentAnalyticsSink() {
    if (AnalyticsSink* hostSink = HostSink())
        return *hostSink;
    auto& sink = SinkSlot();
    if (!sink)
        sink = std::make_unique<OutboxSink>(ResolveDataDirectory(std::nullopt) / "analytics_outbox.jsonl");
    return *sink;
}

std::unique_ptr<AnalyticsSink> InstallAnalyticsSink(std::unique_ptr<AnalyticsSink> sink) {
    // After the swap the parameter holds the previous sink, which is null if none was made yet.
    std::swap(SinkSlot(), sink);
    return sink;
}

AnalyticsSink* ExchangeAnalyticsSink(AnalyticsSink* sink) {
    return std::exchange(HostSink(), sink);
}

AppEventsSdk& AppEventsSdk::Instance() {
    return *CurrentOf<AppEventsSdk>();
}

AppEventsSdk* AppEventsSdk::ExchangeInstance(AppEventsSdk* sdk) {
    return std::exchange(CurrentOf<AppEventsSdk>(), sdk);
}

void AppEventsSdk::Reset(int initDelayFrames) {
    *this = AppEventsSdk();
    m_initDelayFrames = initDelayFrames < 0 ? 0 : initDelayFrames;
}

void AppEventsSdk::Init(InitComplete onInitComplete, HideGame onHideGame) {
    m_onInitComplete = std::move(onInitComplete);
    m_onHideGame = std::move(onHideGame);
    Send("app_events", "init", nlohmann::json::object());
    if (m_initialized) {
        if (m_onInitComplete)
            m_onInitComplete();
        return;
    }
    // With a delay of 1, the first Pump only counts down to 0 and the second completes; with 0,
    // Init completes before it returns.
    m_framesUntilInit = m_initDelayFrames;
    if (m_framesUntilInit == 0)
        Pump();
}

void AppEventsSdk::Pump() {
    // A negative count means no Init is pending, so the host may pump every frame regardless.
    if (m_initialized || m_framesUntilInit < 0)
        return;
    if (m_framesUntilInit > 0) {
        --m_framesUntilInit;
        return;
    }
    // Set before the callback runs, so that the callback can already activate the app and log
    // events.
    m_initialized = true;
    m_framesUntilInit = -1;
    if (m_onInitComplete)
        m_onInitComplete();
}

void AppEventsSdk::ActivateApp() {
    if (!m_initialized) {
        Log::Warning("app events: ActivateApp before the SDK is initialised is ignored");
        return;
    }
    Send("app_events", "activate_app", nlohmann::json::object());
}

void AppEventsSdk::LogAppEvent(std::string_view name, const float* valueToSum,
                               const nlohmann::json& parameters) {
    if (!m_initialized) {
        Log::Warning("app events: LogAppEvent before the SDK is initialised is ignored");
        return;
    }
    nlohmann::json record;
    record["name"] = name;
    record["valueToSum"] = valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json(nullptr);
    record["parameters"] = parameters.is_object() ? parameters : nlohmann::json::object();
    Send("app_events", "log_app_event", std::move(record));
}

void AppEventsSdk::NotifyGameShown(bool shown) {
    if (m_onHideGame)
        m_onHideGame(shown);
}

ProgressionSdk& ProgressionSdk::Instance() {
    return *CurrentOf<ProgressionSdk>();
}

ProgressionSdk* ProgressionSdk::ExchangeInstance(ProgressionSdk* sdk) {
    return std::exchange(CurrentOf<ProgressionSdk>(), sdk);
}

void ProgressionSdk::Initialize() {
    m_initialized = true;
    Send("progression", "initialize", nlohmann::json::object());
}

void ProgressionSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression) {
    nlohmann::json record;
    record["status"] = static_cast<int>(status);
    record["progression"] = progression;
    Send("progression", "progression_event", std::move(record));
}

} // namespace engine
