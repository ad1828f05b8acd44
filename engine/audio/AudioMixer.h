#pragma once
// A mixer: a tree of groups, each with a volume in decibels; a group's level is the product of its
// own and its ancestors' levels. A group may expose its volume under a parameter name ("BGM_Volume")
// that code sets in decibels; sources routed to the group (AudioSource's output group) play at that
// level. Content:
//   {"m_Groups": [{"name": "Master"}, {"name": "BGM", "parent": "Master", "exposedVolume": "BGM_Volume"}]}
// Volumes are confined to [-80, 20] dB, -80 being silence; a value that is not a finite number is
// taken as silence.

#include "engine/content/Asset.h"
#include "engine/content/Reflect.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct MixerGroup {
    std::string name;
    std::string parent;        // empty for a root group
    std::string exposedVolume; // parameter name, or empty
    float volume = 0.0f;       // dB

    static void Reflect(TypeBuilder<MixerGroup>& t);
};

class AudioMixer : public Asset {
public:
    static constexpr float kSilenceDb = -80.0f;
    static constexpr float kMaxDb = 20.0f;

    // False (and nothing changes) when no group exposes the parameter.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;

    // Index of a group by name, or -1.
    int FindGroup(std::string_view name) const;
    // Linear gain of a group including its ancestors; 1 for -1 (no group).
    float GroupGain(int group) const;
    const std::vector<MixerGroup>& groups() const { return m_Groups; }
    // Bumped on every volume change, so players can refresh their channel levels cheaply.
    uint32_t version() const { return m_version; }

    void OnAfterLoad() override;
    void SetGroups(std::vector<MixerGroup> groups);

    static float DecibelsToGain(float decibels);
    static void Reflect(TypeBuilder<AudioMixer>& t);

private:
    std::vector<MixerGroup> m_Groups;
    std::vector<int> m_parentIndex;
    uint32_t m_version = 0;
};

} // namespace engine
