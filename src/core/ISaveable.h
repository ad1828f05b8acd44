#pragma once
// An object with state of its own in a save file at "prefix/assetID" under the save folder.

#include "engine/events/Event.h"

#include <string>

class ISaveable {
public:
    virtual ~ISaveable() = default;
    virtual engine::Event<void()>& onLoadCompleted() = 0;
    virtual engine::Event<void()>& onSaveCompleted() = 0;
    virtual const std::string& assetID() const = 0;
    // Reads the state from the file at filePath, then raises onLoadCompleted.
    virtual void Load(const std::string& filePath) = 0;
    // Writes the state to the file at filePath, then raises onSaveCompleted.
    virtual void Save(const std::string& filePath) = 0;
};
