/*
 * Wraps entries in a checked envelope and unwraps them again. Sealing builds the object, hashes
 * its compact dump and prints it indented. Unsealing runs the path backwards: parse, take the
 * checksum out, hash what is left, and only then look at format, version and entries. Both
 * directions hash through one dump function, so they agree whatever the whitespace.
 */
#include "engine/storage/SealedDocument.h"

namespace engine {
namespace {

constexpr std::string_view kChecksumPrefix = "fnv1a64:";

std::string CanonicalDump(const Json& document) {
    // Invalid UTF-8 is replaced rather than thrown on. SealDocument prints with the same handler,
    // so the text read back hashes to the same value.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Checksum(const Json& unsealed) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : CanonicalDump(unsealed)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    std::string text(kChecksumPrefix);
    // Highest digit first, from bits 63-60 down to 3-0, so leading zeros are kept and there are 16
    // digits.
    for (int shift = 60; shift >= 0; shift -= 4)
        text += "0123456789abcdef"[(hash >> shift) & 0xF];
    return text;
}

} // namespace

std::string SealDocument(const FileFormat& format, const Json& entries) {
    Json document = {{"format", format.name}, {"version", format.version}, {"entries", entries}};
    // The right side of an assignment is evaluated first, so the hash is taken before the checksum
    // member exists.
    document["checksum"] = Checksum(document);
    return document.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<Json> UnsealDocument(std::string_view text, const FileFormat& format, std::string& problem) {
    JsonError error;
    std::optional<Json> document = ParseJson(text, error, kSealedDocumentDepth);
    if (!document) {
        problem = error.message;
        return std::nullopt;
    }
    if (!document->is_object()) {
        problem = "not a JSON object";
        return std::nullopt;
    }
    auto checksum = document->find("checksum");
    if (checksum == document->end() || !checksum->is_string()) {
        problem = "no checksum";
        return std::nullopt;
    }
    const std::string recorded = checksum->get<std::string>();
    // Erasing invalidates the iterator, which is why the recorded text was copied out first.
    document->erase(checksum);
    if (recorded != Checksum(*document)) {
        problem = "checksum mismatch";
        return std::nullopt;
    }
    // A missing member is added here as null, fails the type test and is reported as null. That is
    // harmless to the checksum, which has already been compared.
    const Json& name = (*document)["format"];
    if (!name.is_string() || name.get_ref<const std::string&>() != format.name) {
        problem =
            "format " + CanonicalDump(name) + " where \"" + std::string(format.name) + "\" was expected";
        return std::nullopt;
    }
    const Json& version = (*document)["version"];
    if (!version.is_number_integer() || version != format.version) {
        problem = "version " + CanonicalDump(version) + " where " + std::to_string(format.version) +
                  " was expected";
        return std::nullopt;
    }
    auto entries = document->find("entries");
    if (entries == document->end()) {
        problem = "no entries";
        return std::nullopt;
    }
    return std::move(*entries);
}

} // namespace engine
