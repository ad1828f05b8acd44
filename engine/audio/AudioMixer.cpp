/*
 * Turns the decibel volumes of a tree of groups into linear gains. Loading confines each volume
 * and resolves parent names to indices once, so that GroupGain can walk up the tree without
 * comparing names. SetFloat changes volumes by parameter name and raises the version, which tells
 * voices that their stored gain is stale. OnAfterLoad must run again whenever the list of groups
 * is replaced, as SetGroups does.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/content/TypeRegistry.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Confine(float decibels) {
    // Tested before the clamp because std::clamp would hand NaN straight back.
    if (!std::isfinite(decibels))
        return AudioMixer::kSilenceDb;
    return std::clamp(decibels, AudioMixer::kSilenceDb, AudioMixer::kMaxDb);
}
} // namespace

void MixerGroup::Reflect(TypeBuilder<MixerGroup>& t) {
    t.Field("name", &MixerGroup::name)
        .Field("parent", &MixerGroup::parent)
        .Field("exposedVolume", &MixerGroup::exposedVolume)
        .Field("volume", &MixerGroup::volume);
}

void AudioMixer::Reflect(TypeBuilder<AudioMixer>& t) {
    t.Field("m_Groups", &AudioMixer::m_Groups);
}

void AudioMixer::SetGroups(std::vector<MixerGroup> groups) {
    m_Groups = std::move(groups);
    OnAfterLoad();
}

void AudioMixer::OnAfterLoad() {
    // Drops the links of an earlier list; a group whose parent is rejected below keeps -1.
    m_parentIndex.assign(m_Groups.size(), -1);
    for (size_t i = 0; i < m_Groups.size(); ++i) {
        MixerGroup& g = m_Groups[i];
        g.volume = Confine(g.volume);
        if (g.parent.empty())
            continue;
        const int parent = FindGroup(g.parent);
        // A parent must come earlier, which also rules out cycles.
        if (parent < 0 || parent >= static_cast<int>(i)) {
            Log::Error("audio mixer \"" + contentId() + "\": group \"" + g.name + "\" names the parent \"" +
                       g.parent + "\", which is not a group listed before it; it plays as a root group");
            continue;
        }
        m_parentIndex[i] = parent;
    }
    ++m_version;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    bool found = false;
    // Goes on after a match, since several groups may share a parameter; GetFloat reads just the
    // first of them.
    for (MixerGroup& g : m_Groups)
        if (!g.exposedVolume.empty() && g.exposedVolume == parameter) {
            g.volume = Confine(decibels);
            found = true;
        }
    if (found)
        ++m_version;
    return found;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    for (const MixerGroup& g : m_Groups)
        if (!g.exposedVolume.empty() && g.exposedVolume == parameter) {
            decibels = g.volume;
            return true;
        }
    return false;
}

int AudioMixer::FindGroup(std::string_view name) const {
    for (size_t i = 0; i < m_Groups.size(); ++i)
        if (m_Groups[i].name == name)
            return static_cast<int>(i);
    return -1;
}

float AudioMixer::DecibelsToGain(float decibels) {
    const float db = Confine(decibels);
    // 0 dB gives 1 and -20 dB gives 0.1; -80 dB gives exactly 0, not the 0.0001 of the formula.
    return db <= kSilenceDb ? 0.0f : std::pow(10.0f, db / 20.0f);
}

float AudioMixer::GroupGain(int group) const {
    float gain = 1.0f;
    // An index out of range ends the walk. A group at -20 dB under a parent at -20 dB gets 0.1 *
    // 0.1 = 0.01.
    for (int g = group; g >= 0 && g < static_cast<int>(m_Groups.size());
         g = g < static_cast<int>(m_parentIndex.size()) ? m_parentIndex[static_cast<size_t>(g)] : -1)
        gain *= DecibelsToGain(m_Groups[static_cast<size_t>(g)].volume);
    return gain;
}

} // namespace engine
