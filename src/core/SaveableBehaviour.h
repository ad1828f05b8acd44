#pragma once
// Base of components whose state lives in a save file of their own at FilePath() = prefix + "/" +
// assetID. While GameData.isSaveProgress is on, the state is loaded when the component first
// starts and, once loaded, saved whenever the app is paused and when it quits (a component paused
// or quit before it started leaves its file alone); otherwise nothing is read or written and
// onLoadCompleted is never raised.
// Between those saves, the values are also written behind: once the state was loaded, the storage
// asks for the saved values just before every flush, at the end of every frame, and a value that
// changed is written in the same commit as the preferences. A process killed at any frame thus
// keeps the state of the end of one frame. That write is no save: it raises nothing, and
// onSaveCompleted keeps meaning that Save ran.

#include "core/ISaveable.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/storage/SaveFiles.h"

#include <string>

class SaveableBehaviour : public engine::Component, public ISaveable {
public:
    explicit SaveableBehaviour(std::string prefix) : prefix(std::move(prefix)) {}
    ~SaveableBehaviour() override;
    SaveableBehaviour(const SaveableBehaviour&) = delete;
    SaveableBehaviour& operator=(const SaveableBehaviour&) = delete;

    engine::Event<void()>& onLoadCompleted() override { return m_onLoadCompleted; }
    engine::Event<void()>& onSaveCompleted() override { return m_onSaveCompleted; }
    const std::string& assetID() const override { return m_AssetID; }
    std::string FilePath() const { return prefix + "/" + m_AssetID; }

    // The base does no file work; derived classes read or write their keys, then raise the event.
    void Load(const std::string& filePath) override;
    void Save(const std::string& filePath) override;

    void OnStart() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // Every placed saveable object gets an id while it is authored.
    void OnValidate() override;

    // Authoring actions "Regenerate AssetID" (the old id is released) and "Generate New AssetID"
    // (the old id stays reserved).
    void RegenerateAssetID();
    void GenerateNewAssetID();

    static void Reflect(engine::TypeBuilder<SaveableBehaviour>& t);

protected:
    void RaiseLoadCompletedEvent();
    void RaiseSaveCompletedEvent();
    // The values that Save writes; also what is written behind at the end of every frame.
    virtual void WriteSavedValues(engine::SaveFile& file) const;

    std::string m_AssetID;
    std::string prefix;

private:
    void AssignID(bool isNew);
    void WriteBehind(engine::SaveFile& file);

    bool m_loaded = false;
    engine::SaveFile m_writeBehind; // valid once the state was loaded
    engine::Event<void()> m_onLoadCompleted;
    engine::Event<void()> m_onSaveCompleted;
};

// Whether per-object saving is switched on in the tuning data of the current game reference.
bool IsSaveProgressOn();
