/*
 * Turns component hook calls into text that tests can compare. Recorder hands each hook to the
 * static Journal::Note, which appends to the journal currently alive and drops the line if there
 * is none. Take returns the lines and empties the journal, so each check sees what happened since
 * the last one.
 */
#pragma once
// Records which component hooks ran, in order, as "label:hook" lines.

#include "engine/core/Component.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test {

class Journal {
public:
    Journal() { s_current = this; }
    ~Journal() { s_current = nullptr; }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    static void Note(std::string line) {
        if (s_current)
            s_current->m_lines.push_back(std::move(line));
    }
    std::vector<std::string> Take() { return std::exchange(m_lines, {}); }
    // The lines without the per-frame phases.
    std::vector<std::string> TakeLifeCycle() {
        std::vector<std::string> kept;
        for (std::string& line : Take())
            if (!line.ends_with(":fixed") && !line.ends_with(":update") && !line.ends_with(":late"))
                kept.push_back(std::move(line));
        return kept;
    }

private:
    // One journal at a time: the newest takes over here, and the destructor of any journal clears
    // it.
    static inline Journal* s_current = nullptr;
    std::vector<std::string> m_lines;
};

// Notes every hook; onHook lets a test act inside one.
class Recorder : public engine::Component {
public:
    Recorder() = default;
    explicit Recorder(std::string label) : m_Label(std::move(label)) {}

    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void OnFixedUpdate() override { Note("fixed"); }
    void OnUpdate() override { Note("update"); }
    void OnLateUpdate() override { Note("late"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { Note("quit"); }

    std::string m_Label;
    // Set after AddComponent, it misses create and enable on an active object, unless an
    // ActivationBatch holds those hooks back.
    std::function<void(Recorder&, const std::string& hook)> onHook;

private:
    // The line is written before the callback, so hooks triggered from onHook are noted after the
    // hook that caused them.
    void Note(const std::string& hook) {
        Journal::Note(m_Label + ":" + hook);
        if (onHook)
            onHook(*this, hook);
    }
};

template <int Order> class OrderedRecorder : public Recorder {
public:
    static constexpr int kExecutionOrder = Order;
    using Recorder::Recorder;
};

using Lines = std::vector<std::string>;

} // namespace test
