#include "core/SaveableBehaviour.h"

#include "core/AssetGUIDGenerator.h"
#include "core/GameReference.h"
#include "engine/content/TypeRegistry.h"

void SaveableBehaviour::Load(const std::string&) {
    RaiseLoadCompletedEvent();
}
void SaveableBehaviour::Save(const std::string&) {
    RaiseSaveCompletedEvent();
}

void SaveableBehaviour::WriteSavedValues(engine::SaveFile&) const {}

void SaveableBehaviour::OnStart() {
    if (!IsSaveProgressOn())
        return;
    Load(FilePath());
    m_loaded = true;
    m_writeBehind = engine::SaveFiles().Open(FilePath());
    m_writeBehind.WriteBehindFrom(
        engine::Delegate<void(engine::SaveFile&)>::Of<&SaveableBehaviour::WriteBehind>(this));
}

// A component destroyed during play leaves its last values for the next flush; one torn down with
// its scene, where no hook runs, still lets go of its file.
void SaveableBehaviour::OnDestroy() {
    // Calls WriteSavedValues directly instead of Save, so onSaveCompleted is not raised for an
    // object that is going away.
    if (m_writeBehind.IsValid() && IsSaveProgressOn())
        WriteSavedValues(m_writeBehind);
    m_writeBehind.StopWritingBehind();
}

SaveableBehaviour::~SaveableBehaviour() {
    // The delegate holds this object's raw pointer and must not outlive it. No values are written
    // here, because the derived part is already gone and the virtual call would reach the empty
    // base version.
    m_writeBehind.StopWritingBehind();
}

// Setting a value the file already holds is no change, so a frame in which nothing changed
// writes nothing.
void SaveableBehaviour::WriteBehind(engine::SaveFile& file) {
    if (IsSaveProgressOn())
        WriteSavedValues(file);
}

// Until its state was loaded, a component holds only defaults, which are no progress of its own:
// saving them would write over the progress its file holds, as when the app stops before the first
// frame started it.
void SaveableBehaviour::OnApplicationPause(bool paused) {
    if (paused && m_loaded && IsSaveProgressOn())
        Save(FilePath());
}

void SaveableBehaviour::OnApplicationQuit() {
    if (m_loaded && IsSaveProgressOn())
        Save(FilePath());
}

void SaveableBehaviour::OnValidate() {
    // An existing id is kept, since FilePath() is built from it and a new id would point at
    // another file.
    if (m_AssetID.empty())
        AssignID(false);
}

void SaveableBehaviour::RegenerateAssetID() {
    AssignID(false);
}
void SaveableBehaviour::GenerateNewAssetID() {
    AssignID(true);
}

// Without a generator the current id stays unchanged.
void SaveableBehaviour::AssignID(bool isNew) {
    if (IdleArcade::AssetGUIDGenerator* generator = IdleArcade::AssetGUIDGenerator::Instance())
        m_AssetID = generator->GenerateID(m_AssetID, isNew);
}

void SaveableBehaviour::RaiseLoadCompletedEvent() {
    if (!m_onLoadCompleted.Empty())
        m_onLoadCompleted.Invoke();
}

void SaveableBehaviour::RaiseSaveCompletedEvent() {
    if (!m_onSaveCompleted.Empty())
        m_onSaveCompleted.Invoke();
}

// A missing reference or missing data counts as switched off. The static flag limits the error to
// one line per run, as this is asked at every flush.
bool IsSaveProgressOn() {
    GameReference* reference = GameReference::Instance();
    if (!reference || !reference->gameData()) {
        static bool reported = false;
        if (!reported)
            engine::Log::Error(
                "no GameReference with GameData in the scene; progress is not saved or loaded");
        reported = true;
        return false;
    }
    return reference->gameData()->isSaveProgress;
}

void SaveableBehaviour::Reflect(engine::TypeBuilder<SaveableBehaviour>& t) {
    t.Field("m_AssetID", &SaveableBehaviour::m_AssetID);
}
