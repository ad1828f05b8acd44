/*
 * Exercises a dictionary that is a map in memory and two parallel lists, keys and values, in
 * stored form. Load parses JSON text and passes it through the codec, and Loaded adds the
 * expectation that it read cleanly. Loading fills the map from the lists, a later Add changes the
 * map alone, and OnBeforeStore brings the lists level again. Faulty input is judged by the
 * returned flag, the pairs kept and the lines a LogCapture collects, so the capture is created
 * before the load.
 */
#include "engine/core/Log.h"
#include "util/SerializedDictionary.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>

namespace {

enum class Emoji { Pooping, Stomachache, Selfie };

} // namespace

// Supplies the names the codec matches JSON strings against. A specialization has to stand in a
// namespace enclosing engine, which is why the unnamed namespace closes before it and reopens
// after.
template <> struct engine::EnumNames<Emoji> {
    static constexpr std::pair<Emoji, std::string_view> values[] = {
        {Emoji::Pooping, "Pooping"}, {Emoji::Stomachache, "Stomachache"}, {Emoji::Selfie, "Selfie"}};
};

namespace {

using Dictionary = Orvelle::SerializedDataStructure::SerializedDictionary<Emoji, std::string>;
using Codec = engine::FieldCodec<Dictionary>;

// Reads authored JSON the way content loading does, returning whether it read cleanly.
bool Load(const char* json, Dictionary& out) {
    engine::ReadContext context("emoji.asset", nullptr);
    return Codec::Read(engine::Json::parse(json), out, context);
}

Dictionary Loaded(const char* json) {
    Dictionary d;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void.
    EXPECT_TRUE(Load(json, d));
    return d;
}

constexpr const char* kTwoEffects = R"({"keys": ["Pooping", "Stomachache"], "values": ["first", "second"]})";

TEST(SerializedDictionaryTest, AuthoredListsLoadIntoTheMap) {
    engine::LogCapture log;
    const Dictionary d = Loaded(kTwoEffects);
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_EQ(d[Emoji::Stomachache], "second");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(SerializedDictionaryTest, FaultyAuthoredDataKeepsThePairsBeforeTheFaultAndLogsOneLine) {
    struct Case {
        const char* name;
        const char* json;
        size_t pairs;
        const char* problem;
    };
    // In the first case keys[2] repeats Pooping, so the two pairs before it stay and Stomachache,
    // valid in itself, is not loaded. In the second, values holds one entry, so keys[1] is the
    // first key without a partner and one pair stays.
    const Case cases[] = {
        {"repeated key",
         R"({"keys": ["Pooping", "Selfie", "Pooping", "Stomachache"], "values": ["a", "b", "c", "d"]})", 2,
         "emoji.asset: keys[2] repeats an earlier key"},
        {"missing value", R"({"keys": ["Pooping", "Selfie", "Stomachache"], "values": ["a"]})", 1,
         "emoji.asset: keys[1] has no value; values holds 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        Dictionary d;
        EXPECT_FALSE(Load(c.json, d));
        EXPECT_EQ(d.Count(), c.pairs);
        EXPECT_EQ(d[Emoji::Pooping], "a");
        // Fatal on a wrong count, because the next check indexes the first line.
        ASSERT_EQ(log.Count(engine::LogLevel::Error), 1u);
        EXPECT_EQ(log.Lines()[0].text, c.problem);
    }
}

TEST(SerializedDictionaryTest, UnreadableEntryIsDroppedWithItsValueSoLaterPairsStayMatched) {
    engine::LogCapture log;
    Dictionary d;
    // Grinning at index 1 goes together with "b". Dropping the key alone would shift the lists and
    // pair Selfie with "b" instead of "c".
    EXPECT_FALSE(Load(R"({"keys": ["Pooping", "Grinning", "Selfie"], "values": ["a", "b", "c"]})", d));
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_EQ(d[Emoji::Selfie], "c");
    EXPECT_TRUE(log.Contains("emoji.asset: keys[1]: 'Grinning' is not a member"));
}

TEST(SerializedDictionaryTest, PairOperationsCompareValuesOnlyInContains) {
    Dictionary d = Loaded(kTwoEffects);
    EXPECT_TRUE(d.Contains({Emoji::Pooping, "first"}));
    EXPECT_FALSE(d.Contains({Emoji::Pooping, "other"}));
    // Removal by pair looks at the key alone: the stored value is "first", yet a pair holding
    // "other" still removes the entry.
    EXPECT_TRUE(d.Remove({Emoji::Pooping, "other"}));
    EXPECT_FALSE(d.ContainsKey(Emoji::Pooping));
    EXPECT_FALSE(d.Remove(Emoji::Pooping));
}

TEST(SerializedDictionaryTest, KeyedAccessFailsLikeAMap) {
    Dictionary d = Loaded(kTwoEffects);
    EXPECT_THROW(d.Add(Emoji::Pooping, "again"), std::invalid_argument);
    EXPECT_THROW(d.Add({Emoji::Pooping, "again"}), std::invalid_argument);
    // Reading an absent key throws instead of inserting a default entry as std::map would.
    EXPECT_THROW(d[Emoji::Selfie], std::out_of_range);
    std::string value = "untouched";
    EXPECT_FALSE(d.TryGetValue(Emoji::Selfie, value));
    EXPECT_EQ(value, "untouched");
    d.Set(Emoji::Pooping, "replaced");
    EXPECT_TRUE(d.TryGetValue(Emoji::Pooping, value));
    EXPECT_EQ(value, "replaced");
}

TEST(SerializedDictionaryTest, StoredListsStayAsLoadedUntilBeforeStore) {
    Dictionary d = Loaded(kTwoEffects);
    d.Add(Emoji::Selfie, "third");
    // Add went to the map, so the lists still show the two keys that were loaded.
    EXPECT_EQ(d.storedKeys(), (std::vector<Emoji>{Emoji::Pooping, Emoji::Stomachache}));

    d.OnBeforeStore();
    ASSERT_EQ(d.storedKeys().size(), 3u);
    // Matches key and value by index without assuming the order in which the map was written out.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(d[d.storedKeys()[i]], d.storedValues()[i]);
}

TEST(SerializedDictionaryTest, WrittenFormReadsBackToTheSameMap) {
    Dictionary d = Loaded(kTwoEffects);
    d.Add(Emoji::Selfie, "third");
    d.Remove(Emoji::Pooping);
    const engine::Json written = Codec::Write(d);
    // The loaded lists also had two keys, so this count alone would not reveal stale ones. The
    // Contains checks below do, since Selfie was added after loading.
    EXPECT_EQ(written["keys"].size(), 2u);
    Dictionary reread;
    engine::ReadContext context("emoji.asset", nullptr);
    ASSERT_TRUE(Codec::Read(written, reread, context));
    EXPECT_EQ(reread.Count(), 2u);
    EXPECT_TRUE(reread.Contains({Emoji::Selfie, "third"}));
    EXPECT_TRUE(reread.Contains({Emoji::Stomachache, "second"}));
}

TEST(SerializedDictionaryTest, CopyToFillsFromTheIndexOrLogsAndCopiesNothing) {
    const Dictionary d = Loaded(kTwoEffects);
    struct Case {
        const char* name;
        size_t arraySize;
        std::ptrdiff_t index;
        bool copies;
    };
    // The dictionary holds two pairs. Size 3 from index 1 leaves exactly two slots, while size 2
    // from index 1 leaves one. Index 3 in size 2 needs its own check, as the unsigned subtraction
    // 2 - 3 would wrap to a huge room.
    const Case cases[] = {
        {"fits exactly after the index", 3, 1, true},
        {"too short", 2, 1, false},
        {"negative index", 3, -1, false},
        {"index past the end", 2, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        std::vector<Dictionary::Pair> array(c.arraySize, {Emoji::Selfie, "unset"});
        d.CopyTo(array, c.index);
        EXPECT_EQ(log.Count(engine::LogLevel::Error), c.copies ? 0u : 1u);
        if (c.copies) {
            EXPECT_EQ(array[0].second, "unset");
            EXPECT_TRUE(d.Contains(array[1]));
            EXPECT_TRUE(d.Contains(array[2]));
            // The order of the copied pairs is left open; two contained pairs with different keys
            // must be both entries.
            EXPECT_NE(array[1].first, array[2].first);
        } else {
            EXPECT_TRUE(log.Contains("SerializedDictionary.CopyTo failed"));
            // A failed copy must leave the whole array as it was, not partly filled.
            for (const auto& pair : array)
                EXPECT_EQ(pair.second, "unset");
        }
    }
}

} // namespace
