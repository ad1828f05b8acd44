#pragma once
// The analytics SDKs the game talks to. The platform has no vendor SDKs, so these are ours: they
// take exactly the calls the game makes and hand each to a sink as one record. The default sink
// appends the record as a JSON line to an outbox file in the data directory; a network sender can
// replace it without the game noticing.
//
// Records: {"sdk": "app_events" | "progression", "call": <name>, ...call arguments}.

#include "engine/services/OutboxFile.h"

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    virtual void Send(const nlohmann::json& record) = 0;
};

class OutboxSink final : public AnalyticsSink {
public:
    explicit OutboxSink(std::filesystem::path file, uint64_t maxBytes = OutboxFile::kDefaultMaxBytes);
    void Send(const nlohmann::json& record) override;
    const OutboxFile& outbox() const { return m_outbox; }

private:
    OutboxFile m_outbox;
};

// The sink every SDK writes to; by default an outbox "analytics_outbox.jsonl" in the data
// directory, made on first use. Installing a sink returns the previous one.
AnalyticsSink& CurrentAnalyticsSink();
std::unique_ptr<AnalyticsSink> InstallAnalyticsSink(std::unique_ptr<AnalyticsSink> sink);
// A host's own sink, used over the installed one while not null; gives back the previous one.
AnalyticsSink* ExchangeAnalyticsSink(AnalyticsSink* sink);

// An app-events SDK: initialise asynchronously, activate the app, log named events with
// parameters. Initialisation completes on the Pump() after Init() once initDelayFrames pumps have
// passed (the host pumps once per frame); until then IsInitialized() is false.
class AppEventsSdk {
public:
    using InitComplete = std::function<void()>;
    using HideGame = std::function<void(bool isGameShown)>;

    // The current host's SDK (see Host::Bind), or the process's.
    static AppEventsSdk& Instance();
    static AppEventsSdk* ExchangeInstance(AppEventsSdk* sdk);

    bool IsInitialized() const { return m_initialized; }
    void Init(InitComplete onInitComplete, HideGame onHideGame);
    void ActivateApp();
    // No value to sum is written as null.
    void LogAppEvent(std::string_view name, const float* valueToSum, const nlohmann::json& parameters);
    // The platform telling the SDK the game was hidden or shown again.
    void NotifyGameShown(bool shown);

    void Pump();
    // Back to a fresh process's state; for tests and the host's start-up.
    void Reset(int initDelayFrames = 1);

private:
    InitComplete m_onInitComplete;
    HideGame m_onHideGame;
    int m_initDelayFrames = 1;
    int m_framesUntilInit = -1;
    bool m_initialized = false;
};

// A progression SDK: initialise, then progression events with a status and one name.
class ProgressionSdk {
public:
    enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };

    // The current host's SDK (see Host::Bind), or the process's.
    static ProgressionSdk& Instance();
    static ProgressionSdk* ExchangeInstance(ProgressionSdk* sdk);

    bool IsInitialized() const { return m_initialized; }
    void Initialize();
    void AddProgressionEvent(ProgressionStatus status, std::string_view progression);
    void Reset() { m_initialized = false; }

private:
    bool m_initialized = false;
};

} // namespace engine
