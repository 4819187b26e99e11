#include "core/json/valid_json_reader.h"

#include <simdjson.h>

#include <cstdint>
#include <string>
#include <utility>

namespace corvane {

namespace {

// Texts up to this size are read by the thread's own parser, which keeps its buffers between
// calls (about 16 bytes per byte of the largest text it read); a larger one gets a parser of
// its own, so that no thread holds on to more than a couple of MiB.
constexpr std::size_t kKeptParserBytes = std::size_t(128) << 10;

bool prepare(simdjson::dom::parser &parser, std::size_t capacity) {
    return parser.allocate(capacity, std::size_t(kMaxJsonDepth)) == simdjson::SUCCESS;
}

simdjson::dom::parser *threadParser() {
    thread_local simdjson::dom::parser parser;
    thread_local const bool ready = prepare(parser, 4096);
    return ready ? &parser : nullptr;
}

Json valueOf(simdjson::dom::element element);

Json objectOf(simdjson::dom::object object) {
    Json out(Json::value_t::object);
    Json::object_t &members = *out.get_ptr<Json::object_t *>();
    members.reserve(object.size());
    for (const simdjson::dom::key_value_pair field : object) {
        // As nlohmann reads a repeated key: it keeps its first place and takes the last value.
        auto [place, added] = members.emplace(std::string(field.key), nullptr);
        place->second = valueOf(field.value);
    }
    return out;
}

Json arrayOf(simdjson::dom::array array) {
    Json out(Json::value_t::array);
    Json::array_t &items = *out.get_ptr<Json::array_t *>();
    items.reserve(array.size());
    for (const simdjson::dom::element item : array)
        items.push_back(valueOf(item));
    return out;
}

// The nesting is bounded by the parser's depth limit, so the recursion is too.
Json valueOf(simdjson::dom::element element) {
    using Type = simdjson::dom::element_type;
    switch (element.type()) {
    case Type::OBJECT:
        return objectOf(element.get_object().value_unsafe());
    case Type::ARRAY:
        return arrayOf(element.get_array().value_unsafe());
    case Type::STRING:
        return Json(std::string(element.get_string().value_unsafe()));
    case Type::INT64: {
        // nlohmann keeps an integer without a sign as unsigned.
        const std::int64_t value = element.get_int64().value_unsafe();
        return value >= 0 ? Json(std::uint64_t(value)) : Json(value);
    }
    case Type::UINT64:
        return Json(element.get_uint64().value_unsafe());
    case Type::DOUBLE:
        return Json(element.get_double().value_unsafe());
    case Type::BOOL:
        return Json(element.get_bool().value_unsafe());
    case Type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

} // namespace

std::optional<Json> readValidJson(std::string_view text) {
    simdjson::dom::parser own;
    simdjson::dom::parser *parser = nullptr;
    if (text.size() <= kKeptParserBytes)
        parser = threadParser();
    else if (prepare(own, text.size()))
        parser = &own;
    if (!parser)
        return std::nullopt;
    const simdjson::simdjson_result<simdjson::dom::element> root = parser->parse(text.data(), text.size());
    if (root.error() != simdjson::SUCCESS)
        return std::nullopt;
    return valueOf(root.value_unsafe());
}

} // namespace corvane
