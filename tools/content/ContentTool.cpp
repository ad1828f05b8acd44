/*
 * Loads a content folder the way the game would, but in editing mode, and either validates it or
 * gives one object new asset ids. Both entry points start from a Workspace, which holds the asset
 * database, the loaded scenes and a running count of problems. Authoring hooks change live
 * components; comparing field snapshots from before and after a hook moves the differences into
 * the scene's JSON document, and asset fields are compared in the same way. WriteBack then logs
 * each changed file and replaces it on disk only if writing was asked for. The checks read the
 * live scenes, so they judge the content as the hooks left it, written or not.
 */
#include "ContentTool.h"

#include "JsonRewrite.h"
#include "core/GameReference.h"
#include "core/SaveableBehaviour.h"
#include "customers/Customer.h"
#include "customers/CustomerManager.h"
#include "customers/RandomCustomerProvider.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/navigation/NavigationMesh.h"
#include "engine/physics/Colliders.h"
#include "engine/storage/AtomicFileWrite.h"
#include "logistics/PlayerBudgetManager.h"
#include "logistics/ToiletPaperDesk.h"
#include "rooms/ToiletRoom.h"
#include "rooms/ToiletRoomPaperManager.h"

#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace content_tool {
namespace {

namespace fs = std::filesystem;
using engine::Json;

// One scene file in three forms: its parsed text, the live objects made from it, and the loader
// whose provenance ties each component back to its place in the text. The loader is kept after
// loading because the checks and the write-back walk that provenance. It works on the scene, so it
// is declared after it and destroyed before it.
struct LoadedScene {
    fs::path file;
    std::string label;
    Json document;
    std::unique_ptr<engine::Scene> scene;
    std::unique_ptr<engine::SceneLoader> loader;
    bool changed = false;
};

// Everything the game would load, in authoring mode: no component hook runs.
struct Workspace {
    explicit Workspace(const fs::path& root) : root(root) {
        database.MakeCurrent();
        problems += static_cast<int>(database.LoadDirectory(root).errors.size());
        // Snapshots are taken before a scene is loaded or a hook runs, so a hook that alters a
        // shared asset shows up as a difference later. One is pushed for every entry, templates
        // included, because WriteBack pairs snapshot i with entry i; skipping an entry here would
        // shift the pairs after it.
        for (auto& entry : database.entries())
            assetSnapshots.push_back(WriteFields(*entry->asset));
        for (const fs::path& file : database.sceneFiles())
            LoadScene(file);
        CheckTemplates();
    }

    Json WriteFields(engine::Object& object) const {
        const engine::TypeInfo* type = database.types().OfObject(object);
        // An object whose type is unknown, or has no cast from the base object, gives an empty
        // object. Its later snapshot is empty too, so the two compare equal and the asset is left
        // alone.
        return type && type->castFromObject ? engine::WriteObjectFields(*type, object) : Json::object();
    }

    // A file that cannot be parsed counts as one problem and is not added to the scenes, so later
    // passes do not see it. A file that parses but has loader errors adds one problem for each
    // error and is still kept, so the checks must cope with references that did not resolve.
    void LoadScene(const fs::path& file) {
        auto loaded = std::make_unique<LoadedScene>();
        loaded->file = file;
        loaded->label = fs::relative(file, root).generic_string();
        engine::JsonError error;
        std::optional<Json> document = engine::LoadJsonFile(file, error);
        if (!document) {
            engine::Log::Error(loaded->label + ": " + error.message);
            ++problems;
            return;
        }
        loaded->document = std::move(*document);
        loaded->scene = std::make_unique<engine::Scene>();
        // Editing mode has to be on before LoadDocument creates the components, or their hooks
        // would run during the load.
        loaded->scene->SetEditing(true);
        loaded->loader = std::make_unique<engine::SceneLoader>(*loaded->scene, database);
        loaded->loader->LoadDocument(loaded->document, loaded->label);
        problems += static_cast<int>(loaded->loader->errors().size());
        scenes.push_back(std::move(loaded));
    }

    // Templates are checked on their own too, so a template no scene uses yet still gets reported.
    void CheckTemplates() {
        engine::Scene scratch;
        scratch.SetEditing(true);
        for (auto& entry : database.entries())
            if (auto* original = dynamic_cast<engine::Template*>(entry->asset.get())) {
                // Each template gets its own loader, so the errors added here belong to that
                // template alone; one loader for the whole loop would count earlier errors again.
                // The instances live in the scratch scene and go with it when the function
                // returns.
                engine::SceneLoader loader(scratch, database);
                loader.Instantiate(*original);
                problems += static_cast<int>(loader.errors().size());
            }
    }

    fs::path root;
    // The scenes' loaders were built on this database, so it is declared before the scenes and
    // outlives them on destruction.
    engine::AssetDatabase database;
    std::vector<Json> assetSnapshots;
    std::vector<std::unique_ptr<LoadedScene>> scenes;
    int problems = 0;
};

bool IsText(const Json& entry, const char* name, const std::string& expected) {
    const auto member = entry.find(name);
    // The type test must come before get_ref, which throws when the value is not a string. A
    // missing or non-string member is simply no match.
    return member != entry.end() && member->is_string() && member->get_ref<const std::string&>() == expected;
}

// A malformed override (the loader has reported it already) is passed over, never matched.
Json& OverrideFieldsFor(Json& instance, const std::string& target, const std::string& component) {
    // Finds the fields object of the override for this target and component, creating what is
    // absent on the way. An instance without overrides ends up with one entry holding the target,
    // the component and empty fields. If two entries match, the first is used. The returned
    // reference points into the array, so it must be used before another entry is added, which may
    // move the elements.
    Json& overrides = instance["overrides"];
    if (!overrides.is_array())
        overrides = Json::array();
    for (Json& entry : overrides)
        if (entry.is_object() && IsText(entry, "target", target) && IsText(entry, "component", component)) {
            Json& fields = entry["fields"];
            if (!fields.is_object())
                fields = Json::object();
            return fields;
        }
    overrides.push_back({{"target", target}, {"component", component}, {"fields", Json::object()}});
    return overrides.back()["fields"];
}

// Writes back the fields that authoring code changed since `before` was taken.
void RecordChanges(LoadedScene& loaded, const engine::SceneLoader::Provenance& origin, const Json& before) {
    // The comparison is with the component's own earlier snapshot rather than with the file, since
    // fields the file leaves at their defaults would otherwise all look changed. If only one of
    // five fields differs, only that one is written into the document. A field missing from the
    // new snapshot is not removed from the document.
    Json after = engine::WriteObjectFields(*origin.type, *origin.component);
    for (const auto& [name, value] : after.items()) {
        // The contains test comes first because indexing a const JSON object with an absent key is
        // undefined.
        if (before.contains(name) && before[name] == value)
            continue;
        // A component made from a template has no fields of its own in the scene file, so its
        // change becomes an override on the instance node, and the template and its other
        // instances keep their values. A component written directly in the scene is changed in
        // place.
        if (origin.fromTemplate) {
            Json& instance = loaded.document[origin.instanceNode];
            OverrideFieldsFor(instance, origin.localId, origin.type->name)[name] = value;
        } else {
            loaded.document[origin.fieldsNode][name] = value;
        }
        loaded.changed = true;
    }
}

// Splices the changes into the file's own text, then replaces the file the way the stores do: never
// through a link below the content folder, durably, the old content intact on any failure.
bool WriteJson(const fs::path& root, const fs::path& file, const Json& document) {
    const std::string label = fs::relative(file, root).generic_string();
    engine::JsonError readError;
    std::optional<std::string> original = engine::ReadTextFile(file, readError);
    std::optional<std::string> text = original ? RewritePreservingLayout(*original, document) : std::nullopt;
    // Used when the old text cannot be read or the change cannot be spliced into it. The whole
    // document is then written with two-space indentation, and invalid UTF-8 is replaced, because
    // the default handler would throw.
    if (!text)
        text = document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
    std::string failure;
    std::optional<engine::StorageFolder> folder =
        engine::StorageFolder::Open(root, file.parent_path().lexically_relative(root), false, failure);
    if (!folder || !engine::ReplaceFileDurably(*folder, file.filename().string(), *text,
                                               engine::Generations::ReplaceOnly, failure)) {
        engine::Log::Error(label + ": cannot be written: " + failure);
        return false;
    }
    return true;
}

// Without the write flag this still merges asset changes into the documents in memory and logs
// them, but no file is touched. Scenes were already merged by RecordChanges, so their flag is
// enough here, while assets are compared only now.
void WriteBack(Workspace& workspace, bool write) {
    for (auto& loaded : workspace.scenes)
        if (loaded->changed) {
            engine::Log::Info(loaded->label + ": " + (write ? "updated" : "would be updated"));
            if (write)
                WriteJson(workspace.root, loaded->file, loaded->document);
        }
    const auto& entries = workspace.database.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        auto& entry = *entries[i];
        if (dynamic_cast<engine::Template*>(entry.asset.get()))
            continue;
        // Must run before the second snapshot, so that whatever the asset prepares for storing is
        // part of the comparison and reaches the file.
        entry.asset->OnBeforeStore();
        Json after = workspace.WriteFields(*entry.asset);
        const Json& before = workspace.assetSnapshots[i];
        if (after == before)
            continue;
        // Only fields that are new or differ from the snapshot are copied, so the rest of the
        // asset's document stays as it was loaded. Indexing creates the fields object if the
        // document has none.
        Json& fields = entry.document["fields"];
        for (const auto& [name, value] : after.items())
            if (!before.contains(name) || before[name] != value)
                fields[name] = value;
        std::string label = fs::relative(entry.file, workspace.root).generic_string();
        engine::Log::Info(label + ": " + (write ? "updated" : "would be updated"));
        if (write)
            WriteJson(workspace.root, entry.file, entry.document);
    }
}

// The map spans the scenes, so an id shared between two of them is found as well as one repeated
// within a scene. The first component seen with an id stays its owner: three components with the
// same id give two problems, both naming the first.
int ReportDuplicateAssetIds(const Workspace& workspace) {
    std::map<std::string, std::string> owners;
    int problems = 0;
    for (const auto& loaded : workspace.scenes)
        for (const auto& origin : loaded->loader->provenance())
            if (auto* saveable = dynamic_cast<SaveableBehaviour*>(origin.component)) {
                const std::string& id = saveable->assetID();
                std::string where = loaded->label + ": " + origin.component->gameObject().contentId();
                // An unset id is no claim on an id; without this test, components still lacking
                // one would be reported as duplicates of each other.
                if (id.empty())
                    continue;
                auto [it, added] = owners.emplace(id, where);
                if (!added) {
                    engine::Log::Error(where + ": asset id " + id + " is also used by " + it->second);
                    ++problems;
                }
            }
    return problems;
}

// Looks only at the components of the template's root object; one on a child object does not
// count.
bool TemplateHasComponent(const engine::Template& original, std::string_view type) {
    for (const Json& component : original.root().value("components", Json::array()))
        if (component.value("type", std::string()) == type)
            return true;
    return false;
}

// A room stocked from the carried-roll pool sends hinged rolls back into it and later plain ones
// to the stack; a room on a plain pool of its own fills up a pool the desk never takes from. Rooms
// must take the desk's plain pool.
int ReportRoomsOffTheDesksPlainPool(const Workspace& workspace) {
    int problems = 0;
    for (const auto& loaded : workspace.scenes) {
        std::vector<ToiletPaperDesk*> desks;
        loaded->scene->FindObjectsOfType(desks, true);
        // The first desk found, inactive ones included, sets the plain pool for its scene. Without
        // a desk or its pool there is nothing to compare with, and only the hinge joint test below
        // still applies.
        const auto* desk = desks.empty() ? nullptr : desks.front();
        const auto* plain = desk ? desk->toiletPaperWithoutHingeJointPool() : nullptr;
        for (const auto& origin : loaded->loader->provenance()) {
            const auto* paper = dynamic_cast<const ToiletRoomPaperManager*>(origin.component);
            const auto* pool = paper ? paper->toiletPaperPool() : nullptr;
            if (!pool)
                continue;
            const engine::Template* rolls = pool->templateObject.Get();
            std::string problem;
            // The hinge test comes first because it names the more specific cause: a pool that has
            // hinged rolls and also differs from the desk's is reported once, as hinged.
            if (rolls && TemplateHasComponent(*rolls, "HingeJoint"))
                problem = "the room's paper pool makes rolls with a hinge joint (" + rolls->file() +
                          "); a room takes the desk's plain rolls";
            else if (plain && pool != plain)
                problem = "the room's paper pool is not the paper desk's plain pool; the rolls it hands back "
                          "would never reach the desk";
            if (problem.empty())
                continue;
            engine::Log::Error(loaded->label + ": " + origin.component->gameObject().contentId() + ": " +
                               problem);
            ++problems;
        }
    }
    return problems;
}

// A customer walks to a spot until it stands within its arrival distance of it, so a spot off the
// walkable floor keeps it walking for ever; this much off the mesh is still reached.
constexpr float kSpotTolerance = 0.05f;

// What customers need from a scene: every spot they walk to on the navigation mesh, templates for
// every kind the provider is asked to draw, and rooms that can hold what any customer uses.
int CheckCustomers(const LoadedScene& loaded) {
    engine::Scene& scene = *loaded.scene;
    std::vector<ToiletRoom*> rooms;
    std::vector<CustomerManager*> managers;
    std::vector<RandomCustomerProvider*> providers;
    scene.FindObjectsOfType(rooms, true);
    scene.FindObjectsOfType(managers, true);
    scene.FindObjectsOfType(providers, true);
    // A scene with none of these has no customers to serve, so it is not asked for a navigation
    // mesh.
    if (rooms.empty() && managers.empty() && providers.empty())
        return 0;
    int problems = 0;
    auto report = [&](const engine::Component& where, const std::string& problem) {
        engine::Log::Error(loaded.label + ": " + where.gameObject().contentId() + ": " + problem);
        ++problems;
    };

    engine::NavigationMesh* mesh = engine::NavigationMesh::Find(scene);
    const bool built = mesh && mesh->Build();
    // Each unset or unreachable spot counts as one problem. When the scene has no mesh, or it
    // cannot be built, every spot that is set is reported. The order of the condition matters:
    // onMesh holds a value only after SamplePosition has succeeded, so the distance is measured
    // last.
    auto checkSpot = [&](const engine::Component& owner, const char* name, const engine::Transform* spot) {
        if (!spot)
            return report(owner, std::string(name) + " is not set");
        glm::vec3 onMesh;
        if (!built || !mesh->SamplePosition(spot->position(), kSpotTolerance, onMesh) ||
            glm::distance(onMesh, spot->position()) > kSpotTolerance)
            report(owner, std::string(name) + " does not lie within " + std::to_string(kSpotTolerance) +
                              " of the navigation mesh; customers would walk to it for ever");
    };
    for (ToiletRoom* room : rooms)
        if (ToiletRoomCustomerManager* places = room->customerManager()) {
            checkSpot(*room, "the waiting point", places->customerQueuePoint());
            checkSpot(*room, "the enter point", places->customerEnterPoint());
            checkSpot(*room, "the exit point", places->customerExitPoint());
            checkSpot(*room, "the pooping point", places->customerPoopingPoint());
            checkSpot(*room, "the selfie point", places->customerSelfiePoint());
        }
    for (CustomerManager* manager : managers)
        checkSpot(*manager, "the spawn point", manager->customerSpawnTransform());

    GameReference* reference = nullptr;
    std::vector<GameReference*> references;
    scene.FindObjectsOfType(references, true);
    if (!references.empty())
        reference = references.front();
    const Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    // Without game data the frequency counts as zero, so an empty VIP list is not reported; it
    // matters only if VIPs can be drawn.
    const float vipFrequency = data && data->vipFrequency ? data->vipFrequency->Value() : 0.0f;
    engine::Scene scratch;
    scratch.SetEditing(true);
    for (RandomCustomerProvider* provider : providers) {
        if (provider->customerTemplates().empty())
            report(*provider, "m_CustomerTemplates is empty; no customer can be made");
        if (provider->vipCustomerTemplates().empty() && vipFrequency > 0.0f)
            report(*provider,
                   "m_VipCustomerTemplates is empty while vipFrequency is " + std::to_string(vipFrequency));
        // Each entry is instantiated in the scratch scene, because the number of rolls a customer
        // uses is read from its live Customer component. An empty reference and a template without
        // a Customer end in the same report, and the room comparison is skipped for both.
        for (const auto* list : {&provider->customerTemplates(), &provider->vipCustomerTemplates()})
            for (const engine::Ref<engine::Template>& original : *list) {
                engine::GameObject* made =
                    original ? engine::SceneLoader(scratch, original->database()).Instantiate(*original)
                             : nullptr;
                Customer* customer = made ? made->GetComponent<Customer>() : nullptr;
                if (!customer) {
                    report(*provider, "a customer template entry makes no Customer");
                    continue;
                }
                for (ToiletRoom* room : rooms) {
                    const int capacity = room->paperCapacity();
                    // A negative capacity turns the comparison off. With a capacity of 4, a
                    // customer using 4 rolls passes and one using 5 is reported, once for each
                    // room that is too small.
                    if (capacity >= 0 && customer->paperConsumeCount() > capacity)
                        report(*room, "holds at most " + std::to_string(capacity) +
                                          " rolls, but customers of " + original->file() + " use " +
                                          std::to_string(customer->paperConsumeCount()));
                }
            }
    }
    return problems;
}

// A box collider's footprint on the floor (x, z), for the authored poses' quarter turns.
struct Footprint {
    glm::vec2 min{0.0f}, max{0.0f};
    bool Overlaps(const Footprint& other) const {
        // The comparisons are strict, so areas that merely share an edge do not overlap: x from 0
        // to 2 and x from 2 to 3 fail on 2 < 2.
        return min.x < other.max.x && other.min.x < max.x && min.y < other.max.y && other.min.y < max.y;
    }
};

// Starts from an inside-out rectangle so that the first corner sets both bounds; lowest() is
// needed because min() of a float is the smallest positive value. A box of size (2, 1, 4) centred
// on the origin gives x from -1 to 1 and z from -2 to 2, and a quarter turn swaps the two ranges.
// At other angles the result is the enclosing rectangle, which is larger than the box.
Footprint FootprintOf(const engine::BoxCollider& box) {
    const engine::Transform& at = box.transform();
    Footprint print{glm::vec2(std::numeric_limits<float>::max()),
                    glm::vec2(std::numeric_limits<float>::lowest())};
    for (const float x : {-0.5f, 0.5f})
        for (const float z : {-0.5f, 0.5f}) {
            const glm::vec3 corner = at.TransformPoint(box.center() + box.size() * glm::vec3(x, 0.0f, z));
            print.min = glm::min(print.min, glm::vec2(corner.x, corner.z));
            print.max = glm::max(print.max, glm::vec2(corner.x, corner.z));
        }
    return print;
}

// What the player's side of the game relies on in a level: every zone the player walks into on the
// navigation mesh and, but for the purchase spot, off until the room is revealed; no desk area
// reaching into a cleaning area (standing at the desk would start a cleaning); every room priced by
// the game's price; and money enough at the start for a first room.
int CheckLevelRules(const LoadedScene& loaded) {
    engine::Scene& scene = *loaded.scene;
    std::vector<ToiletRoom*> rooms;
    scene.FindObjectsOfType(rooms, true);
    if (rooms.empty())
        return 0;
    int problems = 0;
    auto report = [&](const std::string& where, const std::string& problem) {
        engine::Log::Error(loaded.label + ": " + where + ": " + problem);
        ++problems;
    };
    engine::NavigationMesh* mesh = engine::NavigationMesh::Find(scene);
    const bool built = mesh && mesh->Build();
    // The final distance is taken on the floor plane only, unlike the spot check for customers,
    // which includes height.
    auto onMesh = [&](const glm::vec3& spot) {
        glm::vec3 found;
        return built && mesh->SamplePosition(spot, kSpotTolerance, found) &&
               glm::distance(glm::vec2(found.x, found.z), glm::vec2(spot.x, spot.z)) <= kSpotTolerance;
    };
    std::vector<ToiletPaperDesk*> desks;
    scene.FindObjectsOfType(desks, true);
    // Gathered from the desks' trigger boxes, children and inactive objects included, before the
    // rooms are visited, since each cleaning area is compared with every desk area in the scene.
    std::vector<Footprint> deskAreas;
    for (ToiletPaperDesk* desk : desks) {
        std::vector<engine::BoxCollider*> boxes;
        desk->gameObject().GetComponentsInChildren(boxes, true);
        for (engine::BoxCollider* box : boxes)
            if (box->isTrigger()) {
                deskAreas.push_back(FootprintOf(*box));
                if (!onMesh(box->transform().position()))
                    report(box->gameObject().contentId(),
                           "the desk's area does not lie on the navigation mesh");
            }
    }
    GameReference* reference = scene.FindObjectOfType<GameReference>(true);
    const Orvelle::GameData::GameData* data = reference ? reference->gameData() : nullptr;
    // Rooms are compared with this variable by identity, not by amount: a room that points to
    // another variable with the same number is still reported, because the two could drift apart.
    const IntVariable* price = data ? data->roomPrice.Get() : nullptr;
    for (ToiletRoom* room : rooms) {
        const std::string& id = room->gameObject().contentId();
        // Without the game's price (a broken reference, reported already) there is nothing to compare.
        if (price && room->roomPrice() != price)
            report(id, "the room's price is not the game's price (GameData.roomPrice)");
        // Zones are siblings of the room object, so they share its id up to the last slash:
        // "level/room_a/room" gives "level/room_a/", and the zone is looked up as
        // "level/room_a/money_area". An id without a slash gives an empty prefix, as npos + 1
        // wraps to 0. Renaming a zone in the content means changing the list below too.
        const std::string instance = id.substr(0, id.rfind('/') + 1);
        for (const char* zone : {"purchase_spot", "money_area", "cleaning_area", "paper_filling_area"}) {
            auto* object = dynamic_cast<engine::GameObject*>(scene.FindByContentId(instance + zone));
            if (!object) {
                report(id, std::string("the room has no ") + zone);
                continue;
            }
            if (!onMesh(object->transform().position()))
                report(object->contentId(),
                       "the zone does not lie on the navigation mesh; the player cannot reach it");
            const bool hiddenUntilReveal = std::string_view(zone) != "purchase_spot";
            // Tests the zone's own flag, so an active zone under an inactive parent is reported
            // too.
            if (hiddenUntilReveal && object->activeSelf())
                report(object->contentId(), "the zone is active before the room is revealed");
            if (std::string_view(zone) == "cleaning_area")
                if (auto* box = object->GetComponent<engine::BoxCollider>())
                    for (const Footprint& desk : deskAreas)
                        if (desk.Overlaps(FootprintOf(*box)))
                            report(object->contentId(), "the cleaning area overlaps the paper desk's area");
        }
    }
    // Compares the authored default, not a saved balance, with the price. An amount equal to the
    // price is enough.
    if (PlayerBudgetManager* budget = scene.FindObjectOfType<PlayerBudgetManager>(true))
        if (budget->playerBudget() && price && budget->playerBudget()->authoredDefault() < price->Value())
            report(budget->gameObject().contentId(),
                   "the starting money (" + std::to_string(budget->playerBudget()->authoredDefault()) +
                       ") is below the room price (" + std::to_string(price->Value()) +
                       "); no room can be bought");
    return problems;
}

} // namespace

int Validate(const Options& options) {
    Workspace workspace(options.contentDirectory);
    for (auto& loaded : workspace.scenes)
        for (const auto& origin : loaded->loader->provenance()) {
            // Each snapshot is taken right before that component's own hook, so OnValidate may
            // change only its own component or an asset. A change to another component would
            // already be in that one's snapshot, or come after its comparison, and would not be
            // recorded.
            Json before = engine::WriteObjectFields(*origin.type, *origin.component);
            origin.component->OnValidate();
            RecordChanges(*loaded, origin, before);
        }
    WriteBack(workspace, options.write);
    int customerProblems = 0;
    for (const auto& loaded : workspace.scenes)
        customerProblems += CheckCustomers(*loaded) + CheckLevelRules(*loaded);
    // Zero means that neither loading nor the checks found a problem. Files that would be updated
    // do not add to the count.
    return workspace.problems + ReportDuplicateAssetIds(workspace) +
           ReportRoomsOffTheDesksPlainPool(workspace) + customerProblems;
}

// Matches by the id of the game object, so each saveable component on it gets its id changed, in
// every scene where that id occurs. Problems met while loading do not affect the result; only
// finding no match returns 1, and then nothing is written.
int ChangeAssetId(const Options& options, const std::string& objectId, IdAction action) {
    Workspace workspace(options.contentDirectory);
    int changed = 0;
    for (auto& loaded : workspace.scenes)
        for (const auto& origin : loaded->loader->provenance()) {
            auto* saveable = dynamic_cast<SaveableBehaviour*>(origin.component);
            if (!saveable || origin.component->gameObject().contentId() != objectId)
                continue;
            Json before = engine::WriteObjectFields(*origin.type, *origin.component);
            if (action == IdAction::Regenerate)
                saveable->RegenerateAssetID();
            else
                saveable->GenerateNewAssetID();
            RecordChanges(*loaded, origin, before);
            ++changed;
        }
    if (changed == 0) {
        engine::Log::Error("no saveable object with id '" + objectId + "' in " +
                           options.contentDirectory.generic_string());
        return 1;
    }
    WriteBack(workspace, options.write);
    return 0;
}

} // namespace content_tool
