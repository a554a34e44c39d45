#include "ds/DS_Json.h"

#include "core/Value_Convert.h"
#include "ds/Buffer_Async.h"
#include "ds/DS_List.h"
#include "ds/DS_Map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

JsonObjectConverter g_ObjectConverter = nullptr;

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

} // namespace

void JSON_SetObjectConverter(JsonObjectConverter converter) { g_ObjectConverter = converter; }

// ---- values to JSON ------------------------------------------------------------------------

bool JSON_FromValue(const RValue& value, JsonNode* out, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    *out = JsonNode::Null();
    if ((value.kind & (KIND_MARK_DS_MAP | KIND_MARK_DS_LIST)) != 0 && RValue_Kind(value) == VALUE_REAL) {
        const int32_t id = RValue_TruncateInt32(value.real);
        if (depth + 1 > kJsonMaxDepth) return false;
        if ((value.kind & KIND_MARK_DS_MAP) != 0) {
            const CDS_Map* map = DS_MapTable().Get(id);
            if (map == nullptr || OnPath(map)) return false;
            *out = JSON_FromMap(*map, depth);
        } else {
            const CDS_List* list = DS_ListTable().Get(id);
            if (list == nullptr || OnPath(list)) return false;
            *out = JSON_FromList(*list, depth);
        }
        return true;
    }
    switch (value.kind) {
    case VALUE_REAL:
        *out = JsonNode::Double(value.real);
        return true;
    case VALUE_STRING: {
        const char* text = RValue_GetText(value);
        *out = JsonNode::String(text != nullptr ? text : "");
        return true;
    }
    case VALUE_ARRAY:
        if (depth + 1 > kJsonMaxDepth || (value.arr != nullptr && OnPath(value.arr))) return false;
        *out = JSON_FromArray(value, depth);
        return true;
    case VALUE_PTR: {
        char text[16];
        std::snprintf(text, sizeof text, "%p", value.ptr);
        *out = JsonNode::String(text);
        return true;
    }
    case VALUE_UNDEFINED:
        return true; // JSON null
    case VALUE_OBJECT:
        if (g_ObjectConverter == nullptr || depth + 1 > kJsonMaxDepth) return false;
        if (!g_ObjectConverter(value, out, depth)) {
            *out = JsonNode::Null();
            return false;
        }
        return true;
    case VALUE_INT32:
        *out = JsonNode::Int(value.i32);
        return true;
    case VALUE_INT64:
        *out = JsonNode::Int(static_cast<int32_t>(static_cast<uint32_t>(value.i64)));
        return true;
    case VALUE_BOOL:
        *out = JsonNode::Bool(value.real != 0.0);
        return true;
    default:
        return false;
    }
}

JsonNode JSON_FromMap(const CDS_Map& map, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    PathEntry entry(&map);
    JsonObjectBuilder object;
    std::string name;
    map.ForEach([&](const CDS_MapEntry& item) {
        if (!KeyName(item.key, &name)) return;
        JsonNode value;
        JSON_FromValue(item.value, &value, depth + 1);
        object.Add(name, std::move(value));
    });
    return object.Take();
}

JsonNode JSON_FromList(const CDS_List& list, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    PathEntry entry(&list);
    JsonNode array = JsonNode::Array();
    // GetItem is not const; the list is only read.
    CDS_List& items = const_cast<CDS_List&>(list);
    array.elements.reserve(static_cast<size_t>(items.Size()));
    for (int i = 0; i < items.Size(); ++i) {
        JsonNode element;
        JSON_FromValue(*items.GetItem(i), &element, depth + 1);
        array.elements.push_back(std::move(element));
    }
    return array;
}

JsonNode JSON_FromArray(const RValue& array, int depth) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    JsonNode node = JsonNode::Array();
    if (RValue_Kind(array) != VALUE_ARRAY || array.arr == nullptr) return node;
    const RefArray* block = array.arr;
    PathEntry entry(block);
    for (int32_t row = 0; row < block->rowCount; ++row) {
        const ArrayRow& values = block->rows[row];
        for (int32_t column = 0; column < values.length; ++column) {
            JsonNode element;
            JSON_FromValue(values.values[column], &element, depth + 1);
            node.elements.push_back(std::move(element));
        }
    }
    return node;
}

bool JSON_MapToText(int32_t id, std::string* text) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    const CDS_Map* map = DS_MapTable().Get(id);
    if (map == nullptr) return false;
    *text = Json_ToText(JSON_FromMap(*map));
    return true;
}

// ---- JSON to values ------------------------------------------------------------------------

void JSON_ScalarToValue(const JsonNode* node, RValue& out) {
    if (node == nullptr) {
        RValue_Free(out);
        return;
    }
    switch (node->kind) {
    case JsonKind::Null:
        RValue_Free(out);
        break;
    case JsonKind::Bool:
        RValue_Free(out);
        out = make_real(node->boolean ? 1.0 : 0.0);
        break;
    case JsonKind::Double:
        RValue_Free(out);
        out = make_real(node->number);
        break;
    case JsonKind::Int:
        RValue_Free(out);
        out = make_real(node->integer);
        break;
    case JsonKind::String:
        RValue_SetString(out, node->text.c_str());
        break;
    case JsonKind::Array:
    case JsonKind::Object:
        break;
    }
}

namespace {

// The value a JSON node stands for inside a map or list: nested objects and arrays become new
// containers, named by marked ids.
RValue NodeToValue(const JsonNode& node) {
    if (node.kind == JsonKind::Object) return MarkedId(JSON_ObjectToNewMap(node), KIND_MARK_DS_MAP);
    if (node.kind == JsonKind::Array) return MarkedId(JSON_ArrayToNewList(node, nullptr), KIND_MARK_DS_LIST);
    RValue value = make_undefined();
    JSON_ScalarToValue(&node, value);
    return value;
}

} // namespace

void JSON_ObjectToMap(const JsonNode& object, CDS_Map* map) {
    if (object.kind != JsonKind::Object || map == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    for (const JsonMember& member : object.members) {
        if (member.value.kind == JsonKind::Null) continue;
        RValue key = make_string(member.name.c_str());
        RValue value = NodeToValue(member.value);
        // A key the map already holds keeps its value; a container made for the refused value
        // would have no holder, so it goes again.
        if (!map->Add(key, value)) DS_DestroyNamedContainer(value);
        RValue_Free(key);
        RValue_Free(value);
    }
}

int32_t JSON_ObjectToNewMap(const JsonNode& object) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    auto* map = new CDS_Map();
    JSON_ObjectToMap(object, map);
    return DS_MapTable().Add(map);
}

void JSON_ArrayToList(const JsonNode& node, const char* name, CDS_List* list) {
    const JsonNode* array = name != nullptr ? node.Member(name) : &node;
    if (array == nullptr || array->kind != JsonKind::Array || list == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    for (const JsonNode& element : array->elements) {
        RValue value = element.kind == JsonKind::Null ? make_real(0) : NodeToValue(element);
        list->Add(value);
        RValue_Free(value);
    }
}

int32_t JSON_ArrayToNewList(const JsonNode& node, const char* name) {
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    auto* list = new CDS_List();
    JSON_ArrayToList(node, name, list);
    return DS_ListTable().Add(list);
}

int32_t JSON_TextToMap(const char* text, int32_t id) {
    if (text == nullptr) return -1;
    JsonNode object;
    if (!Json_Parse(text, &object) || object.kind != JsonKind::Object) return -1;
    std::lock_guard<std::recursive_mutex> lock(DsMutex());
    if (id < 0) return JSON_ObjectToNewMap(object);
    JSON_ObjectToMap(object, DS_MapTable().Get(id));
    return -1;
}

int32_t JSON_DecodeToNewMap(const char* text) {
    JsonNode object;
    if (!Json_ParseForDecode(text != nullptr ? text : "", &object)) return -1;
    return JSON_ObjectToNewMap(object);
}
