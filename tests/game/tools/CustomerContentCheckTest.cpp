// The content tool's checks of what customers need: spots on the navigation mesh, templates for
// every kind drawn, rooms that hold what a customer uses. Each broken variant of the real content
// is one problem, one line.

#include "ContentTool.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "rooms/RoomParts.h"
#include "support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A paper supply that only knows its capacity, standing in for the room's paper manager.
class CapacityOnlyPaperSupply : public engine::Component, public IRoomPaperSupply {
public:
    // Filled from the "capacity" field of the component's JSON through Reflect; a component that
    // leaves the field out holds 0 rolls.
    int32_t capacity = 0;
    // Filling and consuming do nothing, as these tests only validate content and need no more than
    // the capacity.
    void FillToiletPaper(IStaff&) override {}
    void ConsumeToiletPaper(ICustomer&) override {}
    int32_t paperCapacity() const override { return capacity; }
    static void Reflect(engine::TypeBuilder<CapacityOnlyPaperSupply>& t) {
        t.Field("capacity", &CapacityOnlyPaperSupply::capacity);
    }
};

// Gives each test its own copy of the content and the means to damage it. Its members are public
// because the cases below are lambdas outside the class, which reach Edit, ById and root through a
// reference to the fixture.
class CustomerContentCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        // SetUp runs before every test but the registry is global to the process, so a static
        // initialiser registers the type only the first time. It must be known before Validate
        // meets a component of that type.
        static const bool registered = [] {
            engine::TypeRegistry::Global().Register<CapacityOnlyPaperSupply>("CapacityOnlyPaperSupply");
            return true;
        }();
        (void)registered;
        Fresh("content");
    }

    // A copy of the real content of its own.
    void Fresh(const std::string& name) {
        // Points root at the new copy, so later edits and checks use it and earlier copies no
        // longer matter. Each name must be new within a test and usable as a folder name: copying
        // onto files that already exist throws.
        root = content.Path() / name;
        fs::copy(PLUMBROOK_CONTENT_DIR, root, fs::copy_options::recursive);
    }

    // Reads the document, lets the callback change it in place and writes it all back. The output
    // stream closes within its statement, so Validate sees the finished file.
    void Edit(const std::string& relative, const std::function<void(engine::Json&)>& change) {
        engine::JsonError error;
        engine::Json document = *engine::LoadJsonFile(root / relative, error);
        change(document);
        std::ofstream(root / relative) << document.dump(2);
    }
    // Looks only at the nodes given, not at their children, so deeper nodes are reached by nesting
    // calls. The result is a reference into the document, which is why assigning to it changes
    // what Edit writes back.
    static engine::Json& ById(engine::Json& nodes, const std::string& id) {
        for (engine::Json& node : nodes)
            if (node.value("id", std::string()) == id)
                return node;
        // Fails the test without stopping it; the list itself is returned only because a reference
        // to something is needed.
        ADD_FAILURE() << "no " << id;
        return nodes;
    }

    test::TempDir content{"customer-content"};
    fs::path root;
};

// The baseline for the cases below: with no problem in the untouched content, every problem they
// count comes from their own edit.
TEST_F(CustomerContentCheckTest, TheLevelAsAuthoredHasNoProblem) {
    EXPECT_EQ(content_tool::Validate({root, false}), 0);
}

TEST_F(CustomerContentCheckTest, EachBrokenCustomerSetupIsOneProblemNamingIt) {
    // The count must match exactly, while the line is only a part of the text expected in the log.
    struct Case {
        const char* name;
        std::function<void(CustomerContentCheckTest&)> breakIt;
        int problems;
        const char* line;
    };
    // An edit to the room template counts eight times, once for each room placed from it. An edit
    // to the level or to the money asset counts once.
    const Case cases[] = {
        {"spawn point above the floor",
         [](CustomerContentCheckTest& t) {
             // The second coordinate is the height, so 0.4 lifts the point off the floor.
             t.Edit("scenes/level.json", [](engine::Json& level) {
                 ById(ById(level["objects"], "customers")["children"],
                      "customer_spawn_point")["position"] = {1, 0.4, 9};
             });
         },
         1, "customer_manager: the spawn point does not lie within"},
        {"pooping point inside the back wall",
         [](CustomerContentCheckTest& t) {
             t.Edit("templates/toilet_room.json", [](engine::Json& room) {
                 ById(room["root"]["children"], "pooping_point")["position"] = {0, 0, -1.5};
             });
         },
         8, "the pooping point does not lie within"},
        {"VIPs due without VIP templates",
         [](CustomerContentCheckTest& t) {
             // An explicit empty array keeps the field present as a list, so the check meets a
             // list with no templates and not a null value.
             t.Edit("scenes/level.json", [](engine::Json& level) {
                 ById(ById(level["objects"], "customers")["children"],
                      "customer_provider")["components"][0]["fields"]["m_VipCustomerTemplates"] =
                     engine::Json::array();
             });
         },
         1, "m_VipCustomerTemplates is empty while vipFrequency is"},
        {"no normal template",
         [](CustomerContentCheckTest& t) {
             t.Edit("scenes/level.json", [](engine::Json& level) {
                 ById(ById(level["objects"], "customers")["children"],
                      "customer_provider")["components"][0]["fields"]["m_CustomerTemplates"] =
                     engine::Json::array();
             });
         },
         1, "m_CustomerTemplates is empty"},
        {"a room that holds less than a VIP uses",
         [](CustomerContentCheckTest& t) {
             t.Edit("templates/toilet_room.json", [](engine::Json& room) {
                 // This refers to the array and not to an element, so it stays valid when
                 // push_back makes the array grow. The new supply goes to the end, which leaves
                 // the component at index 0 in place to be pointed at it. With a capacity of 1,
                 // the room holds less than a VIP needs.
                 engine::Json& components = room["root"]["components"];
                 components.push_back({{"type", "CapacityOnlyPaperSupply"}, {"fields", {{"capacity", 1}}}});
                 components[0]["fields"]["m_ToiletRoomPaperManager"] = "room:CapacityOnlyPaperSupply";
             });
         },
         8, "holds at most 1 rolls, but customers of"},
        {"starting money below the room price",
         [](CustomerContentCheckTest& t) {
             // 100 against a room price of 150 leaves the player unable to buy a first room.
             t.Edit("assets/tuning/player_money.json",
                    [](engine::Json& money) { money["fields"]["defaultValue"] = 100; });
         },
         1, "is below the room price (150); no room can be bought"},
        {"a room's pile zone shown before the reveal",
         [](CustomerContentCheckTest& t) {
             t.Edit("templates/toilet_room.json", [](engine::Json& room) {
                 ById(room["root"]["children"], "money_area")["active"] = true;
             });
         },
         8, "money_area: the zone is active before the room is revealed"},
        {"a room priced by another asset",
         [](CustomerContentCheckTest& t) {
             // The reference names an existing asset, so the complaint is about which asset prices
             // the room and not about a broken reference.
             t.Edit("templates/toilet_room.json", [](engine::Json& room) {
                 room["root"]["components"][0]["fields"]["m_RoomPrice"] = "normal_guest_pay";
             });
         },
         8, "the room's price is not the game's price"},
        {"rooms stocked from a plain pool of their own",
         [](CustomerContentCheckTest& t) {
             // The pool asset is written before the template refers to it, and the id in it is the
             // name used below, so the reference resolves. Its rolls are plain, so what remains
             // wrong is that the pool is not the one the paper desk uses.
             std::ofstream(t.root / "assets/logistics/room_paper_pool.json")
                 << R"({"format": "plumbrook.asset", "version": 1, "type": "SceneObjectPoolSO",
                       "id": "room_paper_pool", "fields": {"templateObject": "toilet_paper_plain"}})";
             t.Edit("templates/toilet_room.json", [](engine::Json& room) {
                 for (engine::Json& component : room["root"]["components"])
                     if (component["type"] == "ToiletRoomPaperManager")
                         component["fields"]["m_ToiletPaperPool"] = "room_paper_pool";
             });
         },
         8, "room_1/room: the room's paper pool is not the paper desk's plain pool"},
        {"the desk's area over the first room's cleaning area",
         [](CustomerContentCheckTest& t) {
             // The desk is a top-level object, so one lookup is enough. Moved here, it overlaps
             // the cleaning area of the first room only, hence one problem and not eight.
             t.Edit("scenes/level.json", [](engine::Json& level) {
                 ById(level["objects"], "paper_desk")["position"] = {-6.05, 0, -2.4};
             });
         },
         1, "room_1/cleaning_area: the cleaning area overlaps the paper desk's area"},
    };
    // The order matters: Fresh switches root to a clean copy before the edit, so no case sees
    // another's damage. The log capture is new for each case, so a line logged for an earlier one
    // cannot satisfy the check. Failed expectations do not end the loop, and the case name tells
    // which one failed.
    for (const Case& c : cases) {
        Fresh(c.name);
        c.breakIt(*this);
        engine::LogCapture log;
        EXPECT_EQ(content_tool::Validate({root, false}), c.problems) << c.name;
        EXPECT_TRUE(log.Contains(c.line)) << c.name;
    }
}

} // namespace
