/*
 * Walks the original JSON text once while following the updated document, building the output from
 * copied pieces and newly dumped ones. Value decides at each point: a pair of objects or a pair of
 * arrays is descended into through Container, and anything else keeps its text if the parsed value
 * is equal or is replaced if not. The cursor m_at is shared by all steps and only moves forward,
 * so each step must leave it right after what it consumed. A false result from a step ends the
 * whole rewrite and the partial output is dropped.
 */
#include "JsonRewrite.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace content_tool {
namespace {

using engine::Json;

// A single pass over the original text that copies it to the output, descending into objects and
// arrays alongside the updated document.
class Rewriter {
public:
    explicit Rewriter(std::string_view text) : m_text(text), m_unit(DetectIndentUnit(text)) {}

    bool Rewrite(const Json& updated, std::string& out) {
        SkipSpace(out);
        if (!Value(updated, out))
            return false;
        SkipSpace(out);
        // Text left over after the value and its trailing whitespace makes the rewrite fail.
        return m_at == m_text.size();
    }

private:
    // Takes the leading blanks of the first indented line as one level, so a file whose second
    // line starts with four spaces gets a unit of four. Text without an indented line gets two
    // spaces.
    static std::string DetectIndentUnit(std::string_view text) {
        for (size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
            size_t end = i + 1;
            while (end < text.size() && (text[end] == ' ' || text[end] == '\t'))
                ++end;
            if (end > i + 1)
                return std::string(text.substr(i + 1, end - i - 1));
        }
        return "  ";
    }

    void SkipSpace(std::string& out) {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at])))
            out += m_text[m_at++];
    }

    // The whitespace that begins the line the cursor is on.
    std::string LineIndent(size_t position) const {
        // The search starts one before the position, so a newline at the position itself still
        // counts as the end of the current line.
        const size_t lineStart = m_text.rfind('\n', position == 0 ? 0 : position - 1);
        size_t begin = lineStart == std::string_view::npos ? 0 : lineStart + 1;
        size_t end = begin;
        while (end < m_text.size() && (m_text[end] == ' ' || m_text[end] == '\t'))
            ++end;
        return std::string(m_text.substr(begin, end - begin));
    }

    // Skips one complete value; false when the text is not JSON.
    bool SkipValue() {
        if (m_at >= m_text.size())
            return false;
        const char c = m_text[m_at];
        if (c == '"')
            return SkipString();
        if (c == '{' || c == '[') {
            // Both bracket kinds share one counter, and strings are skipped whole so that a
            // bracket inside one does not count. In {"a":"}"} the depth reaches 0 only at the last
            // character.
            int depth = 0;
            while (m_at < m_text.size()) {
                const char d = m_text[m_at];
                if (d == '"') {
                    if (!SkipString())
                        return false;
                    continue;
                }
                ++m_at;
                if (d == '{' || d == '[')
                    ++depth;
                else if ((d == '}' || d == ']') && --depth == 0)
                    return true;
            }
            return false;
        }
        // A number or literal runs up to the next delimiter or whitespace; its spelling is not
        // checked here. An empty run means there is no value and fails.
        const size_t start = m_at;
        while (m_at < m_text.size() && m_text[m_at] != ',' && m_text[m_at] != '}' && m_text[m_at] != ']' &&
               !std::isspace(static_cast<unsigned char>(m_text[m_at])))
            ++m_at;
        return m_at > start;
    }

    // Expects the cursor on the opening quote and leaves it after the closing one.
    bool SkipString() {
        ++m_at;
        // A backslash takes the next character with it, so \" does not end the string. The step of
        // two can pass the end of the text, which is why the check below uses >=.
        while (m_at < m_text.size() && m_text[m_at] != '"')
            m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at >= m_text.size())
            return false;
        ++m_at;
        return true;
    }

    // Text for a value that is new or changed: containers are laid out like the rest of the file.
    std::string Dump(const Json& value, const std::string& indent) const {
        if (!value.is_structured() || value.empty())
            return value.dump(-1, ' ', false, Json::error_handler_t::replace);
        // dump repeats a single fill character, so the unit is passed as its length and its first
        // character: a tab unit becomes width 1 filled with tabs.
        std::string dumped = value.dump(static_cast<int>(m_unit.size()), m_unit.front(), false,
                                        Json::error_handler_t::replace);
        std::string laid;
        for (char c : dumped) {
            laid += c;
            // dump escapes line breaks inside strings, so each newline here is layout and can take
            // the extra indentation. With a unit of 2 and an indent of 4, inner members land at
            // column 6 and the closing bracket at 4.
            if (c == '\n')
                laid += indent;
        }
        return laid;
    }

    bool Value(const Json& updated, std::string& out) {
        if (m_at < m_text.size() && m_text[m_at] == '{' && updated.is_object())
            return Object(updated, out);
        if (m_at < m_text.size() && m_text[m_at] == '[' && updated.is_array())
            return Array(updated, out);
        const size_t start = m_at;
        if (!SkipValue())
            return false;
        const std::string_view original = m_text.substr(start, m_at - start);
        const Json parsed = Json::parse(original, nullptr, false);
        // Comparing parsed values keeps the author's spelling: 1.50 stays 1.50 when the updated
        // value is 1.5. If the value has to be replaced, its inner lines are indented from the
        // line it starts on.
        out += !parsed.is_discarded() && parsed == updated ? std::string(original)
                                                           : Dump(updated, LineIndent(start));
        return true;
    }

    // The separator and indentation before the first member or element, to copy for added ones.
    struct Layout {
        std::string lead; // whitespace before each member
        bool any = false;
    };

    template <class Added>
    void AppendAdded(std::string& out, Layout& layout, size_t open, std::string& trailing, Added&& added) {
        // The container closes at the indentation of the line on which it opened.
        const std::string closingIndent = LineIndent(open);
        // An empty container has no entry to copy the layout from. {} or one broken over lines
        // gets a line per entry, one unit deeper, while { } stays on one line and reuses its
        // space. The lead must be set before `added` runs, because that callback reads it through
        // the same layout.
        if (!layout.any)
            layout.lead = trailing.find('\n') != std::string::npos || trailing.empty()
                              ? "\n" + closingIndent + m_unit
                              : trailing;
        const std::string memberIndent = layout.lead.substr(layout.lead.rfind('\n') + 1);
        std::string inserted;
        added(inserted, memberIndent);
        if (inserted.empty())
            return;
        out += inserted;
        // What stood before the closing bracket; an empty container gets a line break of its own.
        out += layout.any || !trailing.empty() ? trailing : "\n" + closingIndent;
        // The closing whitespace has been written above, and Container appends `trailing` again
        // afterwards, so it must be empty by then.
        trailing.clear();
    }

    bool Object(const Json& updated, std::string& out) {
        std::vector<std::string> seen;
        // Container calls this with the cursor on a character that is neither whitespace nor the
        // closing bracket, so reading m_text[m_at] stays in range.
        const auto member = [&](std::string& copied) {
            const size_t keyStart = m_at;
            if (m_text[m_at] != '"' || !SkipString())
                return false;
            const Json key = Json::parse(m_text.substr(keyStart, m_at - keyStart), nullptr, false);
            if (!key.is_string())
                return false;
            copied += m_text.substr(keyStart, m_at - keyStart);
            SkipSpace(copied);
            if (m_at >= m_text.size() || m_text[m_at] != ':')
                return false;
            copied += m_text[m_at++];
            SkipSpace(copied);
            const std::string& name = key.get_ref<const std::string&>();
            seen.push_back(name);
            auto found = updated.find(name);
            return CopyOrRewrite(found != updated.end() ? &*found : nullptr, copied);
        };
        const auto added = [&](std::string& inserted, const std::string& indent, const Layout& layout) {
            // Only an object that had no members starts without a comma. Otherwise the first added
            // member needs one after the last existing member.
            bool first = !layout.any;
            for (auto it = updated.begin(); it != updated.end(); ++it) {
                if (std::find(seen.begin(), seen.end(), it.key()) != seen.end())
                    continue;
                inserted += first ? "" : ",";
                inserted += layout.lead + Json(it.key()).dump() + ": " + Dump(it.value(), indent);
                first = false;
            }
        };
        return Container('}', out, member, added);
    }

    bool Array(const Json& updated, std::string& out) {
        size_t count = 0;
        const auto element = [&](std::string& copied) {
            // Elements are paired by position, not by content: turning [1, 2] into [0, 1, 2]
            // rewrites 1 to 0 and 2 to 1, then adds 2 at the end.
            const Json* replacement = count < updated.size() ? &updated[count] : nullptr;
            ++count;
            return CopyOrRewrite(replacement, copied);
        };
        const auto added = [&](std::string& inserted, const std::string& indent, const Layout& layout) {
            for (size_t i = count; i < updated.size(); ++i)
                inserted += std::string(i == 0 ? "" : ",") + layout.lead + Dump(updated[i], indent);
        };
        return Container(']', out, element, added);
    }

    // The value at the cursor rewritten to `updated`, or copied as it stands without one.
    bool CopyOrRewrite(const Json* updated, std::string& out) {
        if (updated)
            return Value(*updated, out);
        const size_t start = m_at;
        if (!SkipValue())
            return false;
        out += m_text.substr(start, m_at - start);
        return true;
    }

    // Copies the object or array at the cursor, passing each member or element to `entry` (which
    // copies or rewrites it), then inserts what `added` gives before the closing bracket, laid out
    // as the container's own entries are.
    template <class Entry, class Added>
    bool Container(char close, std::string& out, Entry& entry, Added& added) {
        const size_t open = m_at;
        out += m_text[m_at++];
        Layout layout;
        std::string trailing;
        for (;;) {
            // Held back until the next character is known: before an entry it is copied, before
            // the closing bracket it becomes `trailing`.
            std::string space;
            SkipSpace(space);
            if (m_at >= m_text.size())
                return false;
            if (m_text[m_at] == close) {
                trailing = space;
                break;
            }
            if (!layout.any) {
                layout.lead = space;
                layout.any = true;
            }
            out += space;
            if (!entry(out))
                return false;
            std::string after;
            SkipSpace(after);
            if (m_at < m_text.size() && m_text[m_at] == ',') {
                out += after;
                out += m_text[m_at++];
            } else {
                // Whitespace after the last entry is kept out of the output for now, so that an
                // added comma follows that entry directly. Adding b to { "a": 1 } gives { "a": 1,
                // "b": 2 }.
                trailing = after;
                if (m_at >= m_text.size() || m_text[m_at] != close)
                    return false;
                break;
            }
        }
        AppendAdded(out, layout, open, trailing, [&](std::string& inserted, const std::string& indent) {
            added(inserted, indent, layout);
        });
        out += trailing;
        out += m_text[m_at++];
        return true;
    }

    std::string_view m_text;
    std::string m_unit;
    size_t m_at = 0;
};

} // namespace

std::optional<std::string> RewritePreservingLayout(std::string_view original, const engine::Json& updated) {
    std::string out;
    out.reserve(original.size() + 256);
    if (!Rewriter(original).Rewrite(updated, out))
        return std::nullopt;
    return out;
}

} // namespace content_tool
