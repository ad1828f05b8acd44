#pragma once
// Small content-facing types for the content tests, and a way to write content files.

#include "engine/content/AssetDatabase.h"
#include "engine/core/Log.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace test {

// A data asset that remembers what it saw of its neighbour when loading finished.
class Note : public engine::Asset {
public:
    int m_Value = 0;
    engine::Ref<Note> m_Next;
    int seenNextValue = -1;

    void OnAfterLoad() override { seenNextValue = m_Next ? m_Next->m_Value : -1; }
    static void Reflect(engine::TypeBuilder<Note>& t) {
        t.Field("m_Value", &Note::m_Value).Field("m_Next", &Note::m_Next);
    }
};

// A component with references of every kind; notes where it stood when created.
class Part : public engine::Component {
public:
    std::string m_Label;
    engine::Ref<Part> m_Other;
    engine::Ref<engine::GameObject> m_Door;
    engine::Ref<Note> m_Note;
    glm::vec3 createdAt{-1.0f};

    void OnCreate() override { createdAt = transform().position(); }
    static void Reflect(engine::TypeBuilder<Part>& t) {
        t.Field("m_Label", &Part::m_Label)
            .Field("m_Other", &Part::m_Other)
            .Field("m_Door", &Part::m_Door)
            .Field("m_Note", &Part::m_Note);
    }
};

inline void RegisterContentTestTypes() {
    auto& registry = engine::TypeRegistry::Global();
    registry.Register<Note>("TestNote");
    registry.Register<Part>("TestPart");
}

inline void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline void WriteFile(const std::filesystem::path& file, const engine::Json& document) {
    WriteFile(file, document.dump(2));
}

inline std::vector<std::string> TextsOf(const engine::LogCapture& log) {
    std::vector<std::string> texts;
    for (const auto& line : log.Lines())
        texts.push_back(line.text);
    return texts;
}

} // namespace test
