#include "ds/DS_Json.h"

#include "core/Value_Convert.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"
#include "ds/Ds_Hooks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The containers and arrays being converted right now, outermost first. Conversions run under
// DsMutex, so one thread at a time uses it.
std::vector<const void*>& ConversionPath() {
    static std::vector<const void*> path;
    return path;
}

// Keeps `item` on the conversion path while a nested conversion runs.
class PathEntry {
public:
    explicit PathEntry(const void* item) { ConversionPath().push_back(item); }
    ~PathEntry() { ConversionPath().pop_back(); }
    PathEntry(const PathEntry&) = delete;
    PathEntry& operator=(const PathEntry&) = delete;
};

bool OnPath(const void* item) {
    const std::vector<const void*>& path = ConversionPath();
    return std::find(path.begin(), path.end(), item) != path.end();
}

// The member name of a map key: a string's text, or an unmarked number's integer part in
// decimal. Other keys (bools, integers, marked numbers, non-finite numbers) have no name.
bool KeyName(const RValue& key, std::string* name) {
    if (RValue_Kind(key) == VALUE_STRING) {
        const char* text = RValue_GetText(key);
        name->assign(text != nullptr ? text : "");
        return true;
    }
    if (key.kind != VALUE_REAL || !std::isfinite(key.real)) return false;
    // "%.0f" of the truncated number prints every digit exactly, at any size; adding 0 turns -0
    // into 0.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(key.real) + 0.0);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return false;
    name->assign(buffer, static_cast<size_t>(length));
    return true;
}

// A number carrying a container id, marked as a nested map or list.
RValue MarkedId(int32_t id, uint32_t mark) {
    RValue value = make_real(id);
    value.kind |= mark;
    return value;
}

// Hands the node to the container; json-c keeps it only when the add succeeds.
void AddMember(json_object* object, const std::string& name, json_object* value) {
    if (json_object_object_add(object, name.c_str(), value) != 0) json_object_put(value);
}

void AddElement(json_object* array, json_object* value) {
    if (json_object_array_add(array, value) != 0) json_object_put(value);
}

// Copies (each holding its own references) of the keys and values a walk converts. Converting
// a value may run script code (the getter of a script object's property), which may change or
// destroy the container being walked; the walk reads its copies, never the container.
struct WalkCopies {
    std::vector<RValue> keys;
    std::vector<RValue> values;
    WalkCopies() = default;
    WalkCopies(const WalkCopies&) = delete;
    WalkCopies& operator=(const WalkCopies&) = delete;
    ~WalkCopies() {
        for (RValue& key : keys) RValue_Free(key);
        for (RValue& value : values) RValue_Free(value);
    }
};

// The id a container has in its table (-1 when it is in none).
template <typename Container>
int32_t IdInTable(const DsTable<Container>& table, const Container* container) {
    for (int32_t id = 0; id < table.Used(); ++id)
        if (table.Get(id) == container) return id;
    return -1;
}

json_object* MapToJson(const CDS_Map& map, int32_t id, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    PathEntry entry(&map);
    json_object* object = json_object_new_object();
    WalkCopies copies;
    copies.keys.reserve(static_cast<size_t>(map.Size()));
    copies.values.reserve(static_cast<size_t>(map.Size()));
    map.ForEach([&](const CDS_MapEntry& item) {
        copies.keys.push_back(RValue_Copy(item.key));
        copies.values.push_back(RValue_Copy(item.value));
    });
    std::string name;
    for (size_t i = 0; i < copies.keys.size(); ++i) {
        // A conversion that destroyed the map ends the walk: the members made so far stay. (A map
        // in no table, id -1, is walked whole.)
        if (id >= 0 && DS_MapTable().Get(id) != &map) break;
        if (!KeyName(copies.keys[i], &name)) continue;
        json_object* value = nullptr;
        JSON_FromValue(copies.values[i], &value, depth + 1);
        // A name already present has its value replaced where it stands.
        AddMember(object, name, value);
    }
    return object;
}

json_object* ListToJson(const CDS_List& list, int32_t id, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    PathEntry entry(&list);
    json_object* array = json_object_new_array();
    WalkCopies copies;
    // GetItem is not const; the list is only read.
    CDS_List& items = const_cast<CDS_List&>(list);
    copies.values.reserve(static_cast<size_t>(items.Size()));
    for (int i = 0; i < items.Size(); ++i) copies.values.push_back(RValue_Copy(*items.GetItem(i)));
    for (const RValue& value : copies.values) {
        // A conversion that destroyed the list ends the walk: the elements made so far stay.
        if (id >= 0 && DS_ListTable().Get(id) != &list) break;
        json_object* element = nullptr;
        JSON_FromValue(value, &element, depth + 1);
        AddElement(array, element);
    }
    return array;
}

} // namespace

// ---- values to JSON ------------------------------------------------------------------------

json_object* JSON_NewDouble(double value) {
    // json-c writes non-finite doubles as NaN, Infinity and -Infinity whatever their format.
    if (!std::isfinite(value)) return json_object_new_double(value);
    // "%lf" of the largest double needs 316 characters; json-c's own double writer would cut
    // it, so the node carries its text.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%lf", value);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return json_object_new_double(value);
    return json_object_new_double_s(value, buffer);
}

bool JSON_FromValue(const RValue& value, json_object** out, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    *out = nullptr;
    if ((value.kind & (KIND_MARK_DS_MAP | KIND_MARK_DS_LIST)) != 0 && RValue_Kind(value) == VALUE_REAL) {
        const int32_t id = RValue_TruncateInt32(value.real);
        if (depth + 1 >= kJsonMaxDepth) return false;
        if ((value.kind & KIND_MARK_DS_MAP) != 0) {
            const CDS_Map* map = DS_MapTable().Get(id);
            if (map == nullptr || OnPath(map)) return false;
            *out = MapToJson(*map, id, depth);
        } else {
            const CDS_List* list = DS_ListTable().Get(id);
            if (list == nullptr || OnPath(list)) return false;
            *out = ListToJson(*list, id, depth);
        }
        return true;
    }
    switch (value.kind) {
    case VALUE_REAL:
        *out = JSON_NewDouble(value.real);
        return true;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        *out = json_object_new_string(text != nullptr ? text : "");
        return true;
    }
    case VALUE_ARRAY:
        if (depth + 1 >= kJsonMaxDepth || (value.arr != nullptr && OnPath(value.arr))) return false;
        *out = JSON_FromArray(value, depth);
        return true;
    case VALUE_PTR: {
        char text[16];
        std::snprintf(text, sizeof text, "%p", value.ptr);
        *out = json_object_new_string(text);
        return true;
    }
    case VALUE_UNDEFINED:
        return true; // JSON null
    case VALUE_OBJECT: {
        const auto converter = Ds_Hooks().jsonObjectConverter;
        if (converter == nullptr || depth + 1 >= kJsonMaxDepth) return false;
        if (!converter(value, out, depth)) {
            json_object_put(*out);
            *out = nullptr;
            return false;
        }
        return true;
    }
    case VALUE_INT32:
        *out = json_object_new_int(value.i32);
        return true;
    case VALUE_INT64:
        *out = json_object_new_int(static_cast<int32_t>(static_cast<uint32_t>(value.i64)));
        return true;
    case VALUE_BOOL:
        *out = json_object_new_boolean(value.real != 0.0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

json_object* JSON_FromMap(const CDS_Map& map, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return MapToJson(map, IdInTable(DS_MapTable(), &map), depth);
}

json_object* JSON_FromList(const CDS_List& list, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    return ListToJson(list, IdInTable(DS_ListTable(), &list), depth);
}

json_object* JSON_FromArray(const RValue& array, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    json_object* node = json_object_new_array();
    if (RValue_Kind(array) != VALUE_ARRAY || array.arr == nullptr) return node;
    // The block stays while the walk holds this reference (and so does its place on the path);
    // its values are copied first, as a conversion may write the array in place.
    RValue held = RValue_Copy(array);
    const RefArray* block = held.arr;
    PathEntry entry(block);
    WalkCopies copies;
    for (int32_t row = 0; row < block->rowCount; ++row) {
        const ArrayRow& values = block->rows[row];
        for (int32_t column = 0; column < values.length; ++column)
            copies.values.push_back(RValue_Copy(values.values[column]));
    }
    for (const RValue& value : copies.values) {
        json_object* element = nullptr;
        JSON_FromValue(value, &element, depth + 1);
        AddElement(node, element);
    }
    RValue_Free(held);
    return node;
}

bool JSON_MapToText(int32_t id, std::string* text) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const CDS_Map* map = DS_MapTable().Get(id);
    if (map == nullptr) return false;
    const JsonTree tree(MapToJson(*map, id, 0));
    *text = JSON_TreeText(tree.get());
    return true;
}

// ---- JSON text -----------------------------------------------------------------------------

void JSON_AppendEscaped(std::string& out, std::string_view text, JsonEscapes escapes) {
    struct LetterEscape {
        char byte;
        char letter;
        bool inEveryForm;
    };
    static constexpr LetterEscape kLetters[] = {
        {'\b', 'b', false}, {'\t', 't', false}, {'\n', 'n', false}, {'\r', 'r', false},
        {'"', '"', true},   {'/', '/', false},  {'\\', '\\', true},
    };
    static constexpr char kHex[] = "0123456789abcdef";
    out.reserve(out.size() + text.size());
    for (const char c : text) {
        const LetterEscape* letter = nullptr;
        for (const LetterEscape& candidate : kLetters) {
            if (candidate.byte != c) continue;
            if (candidate.inEveryForm || escapes == JsonEscapes::Letters) letter = &candidate;
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (letter != nullptr) {
            out += '\\';
            out += letter->letter;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
}

namespace {

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    JSON_AppendEscaped(out, text, JsonEscapes::Letters);
    out += '"';
}

// Trees come from the encoders, which keep them within kJsonMaxDepth levels, so the recursion
// is bounded.
void AppendTree(std::string& out, json_object* node) {
    switch (json_object_get_type(node)) {
    case json_type_object: {
        out += '{';
        bool first = true;
        json_object_iterator member = json_object_iter_begin(node);
        const json_object_iterator end = json_object_iter_end(node);
        for (; !json_object_iter_equal(&member, &end); json_object_iter_next(&member)) {
            if (!first) out += ',';
            first = false;
            out += ' ';
            AppendQuoted(out, json_object_iter_peek_name(&member));
            out += ": ";
            AppendTree(out, json_object_iter_peek_value(&member));
        }
        out += " }";
        return;
    }
    case json_type_array: {
        out += '[';
        const size_t length = json_object_array_length(node);
        for (size_t i = 0; i < length; ++i) {
            out += i == 0 ? " " : ", ";
            AppendTree(out, json_object_array_get_idx(node, i));
        }
        out += " ]";
        return;
    }
    case json_type_string:
        AppendQuoted(
            out, std::string_view(json_object_get_string(node), static_cast<size_t>(json_object_get_string_len(node))));
        return;
    case json_type_null:
        out += "null";
        return;
    case json_type_boolean:
    case json_type_double:
    case json_type_int: {
        const char* text = json_object_to_json_string_ext(node, JSON_C_TO_STRING_SPACED);
        out += text != nullptr ? text : "null";
        return;
    }
    }
}

} // namespace

std::string JSON_TreeText(json_object* tree) {
    std::string text;
    AppendTree(text, tree);
    return text;
}

// ---- JSON to values ------------------------------------------------------------------------

void JSON_ScalarToValue(json_object* node, RValue& out) {
    switch (json_object_get_type(node)) {
    case json_type_null:
        RValue_Free(out);
        break;
    case json_type_boolean:
        RValue_Free(out);
        out = make_real(json_object_get_boolean(node) ? 1.0 : 0.0);
        break;
    case json_type_double:
    case json_type_int:
        // Integers come as json-c keeps them (64 bits), so large ones are not cut to 32 bits.
        RValue_Free(out);
        out = make_real(json_object_get_double(node));
        break;
    case json_type_string:
        RValue_SetString(out, json_object_get_string(node));
        break;
    case json_type_array:
    case json_type_object:
        break;
    }
}

namespace {

// The value a JSON node stands for inside a map or list: nested objects and arrays become new
// containers, named by marked ids.
RValue NodeToValue(json_object* node) {
    if (json_object_is_type(node, json_type_object)) return MarkedId(JSON_ObjectToNewMap(node), KIND_MARK_DS_MAP);
    if (json_object_is_type(node, json_type_array))
        return MarkedId(JSON_ArrayToNewList(node, nullptr), KIND_MARK_DS_LIST);
    RValue value = make_undefined();
    JSON_ScalarToValue(node, value);
    return value;
}

} // namespace

void JSON_ObjectToMap(json_object* object, CDS_Map* map) {
    if (!json_object_is_type(object, json_type_object) || map == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    json_object_iterator member = json_object_iter_begin(object);
    const json_object_iterator end = json_object_iter_end(object);
    for (; !json_object_iter_equal(&member, &end); json_object_iter_next(&member)) {
        json_object* node = json_object_iter_peek_value(&member);
        if (node == nullptr) continue;
        RValue key = make_string(json_object_iter_peek_name(&member));
        RValue value = NodeToValue(node);
        // A key the map already holds keeps its value; a container made for the refused value
        // would have no holder, so it goes again.
        if (!map->Add(key, value)) DS_DestroyNamedContainer(value);
        RValue_Free(key);
        RValue_Free(value);
    }
}

int32_t JSON_ObjectToNewMap(json_object* object) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    auto* map = new CDS_Map();
    JSON_ObjectToMap(object, map);
    return DS_MapTable().Add(map);
}

void JSON_ArrayToList(json_object* node, const char* name, CDS_List* list) {
    json_object* array = node;
    if (name != nullptr && !json_object_object_get_ex(node, name, &array)) return;
    if (!json_object_is_type(array, json_type_array) || list == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const size_t length = json_object_array_length(array);
    for (size_t i = 0; i < length; ++i) {
        json_object* element = json_object_array_get_idx(array, i);
        RValue value = element == nullptr ? make_real(0) : NodeToValue(element);
        list->Add(value);
        RValue_Free(value);
    }
}

int32_t JSON_ArrayToNewList(json_object* node, const char* name) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    auto* list = new CDS_List();
    JSON_ArrayToList(node, name, list);
    return DS_ListTable().Add(list);
}

int32_t JSON_TextToMap(const char* text, int32_t id) {
    if (text == nullptr) return -1;
    const JsonTree object(json_tokener_parse(text));
    if (!json_object_is_type(object.get(), json_type_object)) return -1;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    if (id < 0) return JSON_ObjectToNewMap(object.get());
    JSON_ObjectToMap(object.get(), DS_MapTable().Get(id));
    return -1;
}

const char* Text_SkipSpace(const char* position, int step, ptrdiff_t count) {
    while (count > 0 && std::isspace(static_cast<unsigned char>(*position)) != 0) {
        position += step;
        --count;
    }
    return position;
}

namespace {

// Parses the text with json-c's tokener; only an object counts.
JsonTree ParseObject(const std::string& text) {
    JsonTree tree(json_tokener_parse(text.c_str()));
    if (!json_object_is_type(tree.get(), json_type_object)) tree.reset();
    return tree;
}

std::string WrapAsString(const std::string& text) {
    return "{ \"default\" : \"" + text + "\" }";
}

} // namespace

JsonTree JSON_ParseForDecode(const char* text) {
    const std::string whole = text != nullptr ? text : "";
    const auto length = static_cast<ptrdiff_t>(whole.size());
    char first = '\0';
    char last = '\0';
    if (length > 0) {
        const char* begin = whole.c_str();
        const char* firstAt = Text_SkipSpace(begin, +1, length);
        if (firstAt != begin + length) {
            first = *firstAt;
            last = *Text_SkipSpace(begin + length - 1, -1, length);
        }
    }
    std::string tried;
    if (first == '{' && last == '}')
        tried = whole;
    else if (first == '[' && last == ']')
        tried = "{ \"default\" : " + whole + " }";
    else
        tried = WrapAsString(whole);
    JsonTree tree = ParseObject(tried);
    if (tree == nullptr) tree = ParseObject(WrapAsString(tried));
    return tree;
}

int32_t JSON_DecodeToNewMap(const char* text) {
    const JsonTree object = JSON_ParseForDecode(text);
    if (object == nullptr) return -1;
    return JSON_ObjectToNewMap(object.get());
}
