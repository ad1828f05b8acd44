#pragma once
// Writing a changed document back into the text it was read from, so that a rewrite changes only
// what it meant to: the author's key order, indentation, spacing and line breaks stay as they were,
// values that did not change keep their exact text, and new members are added after the existing
// ones with the indentation of their siblings.

#include "engine/core/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace content_tool {

// The original text with the changes of `updated` (members and elements it adds, values it
// changes) spliced in; nullopt when the original is not one JSON value. Members that `updated`
// lacks are kept as they are: the tool never removes anything.
std::optional<std::string> RewritePreservingLayout(std::string_view original, const engine::Json& updated);

} // namespace content_tool
