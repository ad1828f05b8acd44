/*
 * Checks copy bounds and builds the error texts for SerializedDictionary; none of it depends on
 * the key or value type.
 */
#include "util/SerializedDictionary.h"

#include "engine/core/Log.h"

namespace Orvelle::SerializedDataStructure::detail {

bool CheckCopyTarget(size_t arraySize, std::ptrdiff_t arrayIndex, size_t count) {
    std::string problem;
    // The sign is tested before the cast. An index equal to arraySize passes, so an empty
    // dictionary can be copied there without an error. Past this test the subtraction below cannot
    // wrap: size 5 from index 3 leaves 2, too few for 3 pairs.
    if (arrayIndex < 0 || static_cast<size_t>(arrayIndex) > arraySize)
        problem = "arrayIndex " + std::to_string(arrayIndex) + " is outside an array of " +
                  std::to_string(arraySize);
    else if (arraySize - static_cast<size_t>(arrayIndex) < count)
        problem = "an array of " + std::to_string(arraySize) + " from index " + std::to_string(arrayIndex) +
                  " has no room for " + std::to_string(count) + " pairs";
    if (problem.empty())
        return true;
    engine::Log::Error("SerializedDictionary.CopyTo failed: " + problem);
    return false;
}

std::string RepeatedKeyMessage(size_t index) {
    return "keys[" + std::to_string(index) + "] repeats an earlier key";
}

std::string MissingValueMessage(size_t index, size_t valueCount) {
    return "keys[" + std::to_string(index) + "] has no value; values holds " + std::to_string(valueCount);
}

} // namespace Orvelle::SerializedDataStructure::detail
