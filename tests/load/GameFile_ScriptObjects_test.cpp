// Script-object mode at load: bit 15 of the header's info flags switches it on with the library,
// the header pass of the second chunk pass builds the standard objects over the global object,
// and once every asset table is filled the "resource" object names the assets; a game file
// without the bit switches it all off again.
#include "core/Core_Hooks.h"
#include "gamefile/Gamefile_Hooks.h"
#include "load/Load_Hooks.h"
#include "support/Console_Capture.h"
#include "support/GameFile_Fixture.h"
#include "support/Shader_Sources.h"

#include "core/Error_Runtime.h"
#include "core/Function_Table.h"
#include "core/Object_Base.h"
#include "core/Script_Table.h"
#include "core/Variable_Global.h"
#include "core/Variable_Names.h"
#include "core/vm/VM_Garbage.h"
#include "core/vm/VM_ScriptObjects.h"
#include "gfx/GR_Shader.h"
#include "load/Chunk_Walker.h"
#include "load/Game_Load.h"
#include "scriptobjects/JS_Convert.h"
#include "scriptobjects/JS_Library.h"
#include "scriptobjects/JS_Object.h"
#include "scriptobjects/JS_Property.h"
#include "scriptobjects/JS_Standard.h"
#include "world/Event_Lists.h"
#include "world/Object_Table.h"
#include "world/Room_Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gamefile::Writer;

// Loads small games with chosen info flags and looks at the script objects they leave behind. The
// tables and the mode belong to the process, not to data_, so TearDown empties each by hand;
// otherwise one test's names and objects would show up in the next.
class GameScriptObjects : public testing::Test {
protected:
    void TearDown() override {
        Shader_FreeAll();
        GameData_Free(data_);
        // The load installs the graphics layer's page hook: the next test starts without it.
        GamefileHooks hooks = Gamefile_Hooks();
        hooks.createTexturePage = nullptr;
        Gamefile_SetHooks(hooks);
        Script_Free();
        ObjectLists_Free();
        Object_Free();
        Room_FreeAll();
        Variable_Names_Clear();
        JS_SetScriptObjectMode(false);
        Error_ResetState();
    }
    bool Load(uint32_t infoFlags, const std::vector<gamefile::ShaderDef>& shaders = {}) {
        // Some tests load twice with the same data_. The old game is released before image_ is
        // assigned, because the assignment gives up the bytes it was loaded from.
        GameData_Free(data_);
        Writer writer;
        writer.Header({.version = 16, .game_name = "objects", .info_flags = infoFlags, .room_order = {0}});
        // "thing" is object 1 and room 0, so the number found under that name tells which kind was
        // written last.
        writer.Objects({{.name = "obj_only"}, {.name = "thing"}});
        writer.Rooms({{.name = "thing"}});
        // With an empty list the file gets no shader chunk at all, which is a different case from
        // a chunk that holds no shaders.
        if (!shaders.empty()) writer.Shaders(shaders);
        image_ = writer.Build();
        return Code_Load(data_, image_.data(), image_.size()) && LoadGameData(data_);
    }
    // The number a property of the global "resource" object holds (-1 when it has none).
    static double Resource(const char* name) {
        ZOObjectBase* global = Variable_GlobalObject();
        RValue resource = make_undefined();
        JS_GetValue(global, resource, "resource");
        // The value starts as undefined and stays so when "resource" is no object, so a missing
        // object and a missing name both end as -1. Index 0 stays distinct from that.
        RValue value = make_undefined();
        if (JS_ObjectOf(resource) != nullptr) JS_GetValue(JS_ObjectOf(resource), value, name);
        const double number = RValue_Kind(value) == VALUE_REAL ? value.real : -1;
        // The number is copied out first; after the two frees neither value may be read.
        RValue_Free(value);
        RValue_Free(resource);
        return number;
    }

    ConsoleCapture console_;
    GameData data_;
    std::vector<uint8_t> image_;
};

} // namespace

TEST_F(GameScriptObjects, BitFifteenBuildsTheStandardObjectsAndTheResourceObject) {
    // 0x8000 is 1 << 15, the one flag this file sets.
    ASSERT_TRUE(Load(0x8000)) << data_.error;
    EXPECT_TRUE(ObjectBase_ScriptObjectMode());
    EXPECT_TRUE(JS_LibraryInstalled());
    EXPECT_NE(Core_Hooks().scriptObjects.library, nullptr);
    ZOObjectBase* global = Variable_GlobalObject();
    ASSERT_NE(global, nullptr);
    // The global object inherits from the standard object prototype, which is how it comes to have
    // methods such as hasOwnProperty.
    EXPECT_EQ(global->m_prototype, g_JSObjectPrototype);
    RValue error = make_undefined();
    JS_GetValue(global, error, "TypeError");
    EXPECT_NE(JS_ObjectOf(error), nullptr);
    RValue_Free(error);
    EXPECT_EQ(Resource("obj_only"), 0);
    EXPECT_EQ(Resource("thing"), 0) << "the room's index: rooms come after objects";
    EXPECT_EQ(Resource("missing"), -1);
}

TEST_F(GameScriptObjects, TheResourceObjectNamesTheGameFilesShadersAfterEveryOtherKind) {
    // The second shader shares its name with the room: the shader, the last kind, wins it.
    const std::vector<gamefile::ShaderDef> shaders = {
        gamefile::ShaderDef::Hlsl("sh_plain", shader_sources::kPassVertex, shader_sources::kPassPixel),
        gamefile::ShaderDef::Hlsl("thing", shader_sources::kPassVertex, shader_sources::kTintPixel)};
    ASSERT_TRUE(Load(0x8000, shaders)) << data_.error;
    // Checked before the names, because the indices 0 and 1 below mean something only when both
    // shaders were made.
    ASSERT_EQ(Shader_Count(), 2);
    EXPECT_EQ(Resource("sh_plain"), 0);
    EXPECT_EQ(Resource("thing"), 1) << "the shader's index, not the room's or the object's";
    EXPECT_EQ(Resource("obj_only"), 0);
}

TEST_F(GameScriptObjects, AGameFileWithoutTheBitSwitchesTheLibraryOff) {
    ASSERT_TRUE(Load(0x8000)) << data_.error;
    ASSERT_TRUE(JS_LibraryInstalled());
    // The second load runs in the same process with the library still installed, so the loader
    // itself has to take everything down; no TearDown comes between.
    ASSERT_TRUE(Load(0)) << data_.error;
    EXPECT_FALSE(ObjectBase_ScriptObjectMode());
    EXPECT_FALSE(JS_LibraryInstalled());
    EXPECT_EQ(Core_Hooks().scriptObjects.library, nullptr);
    EXPECT_EQ(g_JSObjectPrototype, nullptr);
    // Starting from unset, not undefined, makes the lookup's failure visible: the kind is still
    // unset when no property of that name exists.
    RValue resource = make_unset();
    JS_Get(Variable_GlobalObject(), resource, "resource");
    EXPECT_EQ(RValue_Kind(resource), VALUE_UNSET);
}

namespace {

// Registers one built-in as the header pass registers the families.
BUILTIN_ROUTINE(GameScriptObjects_Probe) {
    RValue_SetReal(result, 1);
}
// Stands in the loader's registration hook, so the probe enters the function table during the
// load, in time to be bound with the other built-ins.
bool GameScriptObjects_Register(GameData&) {
    return Function_Add("probe_builtin", &GameScriptObjects_Probe, 2, 0);
}

// The global object's own binding of that name (a node: this file has no global variables).
const RValue* GameScriptObjects_Binding(const char* name) {
    // The result points into the global object's own node, so it is good only until the next load
    // replaces that object. Null means no binding of that name.
    const CVariableListNode* node = JS_FindNode(Variable_GlobalObject(), name);
    return node != nullptr ? &node->value : nullptr;
}

// clang-format off
const char* const kGameScriptObjects_Bindings[] = {
    "Function", "undefined",  "NaN",         "Infinity",       "isNaN",          "isFinite",
    "parseInt", "parseFloat", "decodeURI",   "decodeURIComponent", "encodeURI",  "encodeURIComponent",
    "vt",       "global",     "Object",      "Array",          "String",         "Math",
    "Boolean",  "Error",      "EvalError",   "RangeError",     "ReferenceError", "SyntaxError",
    "TypeError", "URIError",  "Number",      "Date",           "RegExp",         "JSON"};
// clang-format on

} // namespace

TEST_F(GameScriptObjects, TheSetUpBindsTheStandardObjectsOnTheGlobalObjectOnlyWithTheBit) {
    // Remembers whether the function table was empty before the probe went in. If it was, the test
    // empties it again at the end; if not, it leaves the table alone so that functions registered
    // elsewhere survive.
    const bool emptyTable = Function_Count() == 0;
    LoadHooks load = Load_Hooks();
    load.initVTLFunctions = &GameScriptObjects_Register;
    Load_SetHooks(load);
    const bool loaded = Load(0x8000);
    // The hook comes off before the result is asserted, so a failed load cannot leave it behind
    // for other tests. The second load below also runs without it.
    load = Load_Hooks();
    load.initVTLFunctions = nullptr;
    Load_SetHooks(load);
    ASSERT_TRUE(loaded) << data_.error;
    // The loop variable is a reference to the array element, because the index is worked out from
    // its address; a copy would have an address outside the array.
    for (const char* const& name : kGameScriptObjects_Bindings) {
        const RValue* binding = GameScriptObjects_Binding(name);
        ASSERT_NE(binding, nullptr) << name;
        const bool link = std::string(name) == "vt" || std::string(name) == "global";
        // The eight global functions: isNaN (the fifth binding) to encodeURIComponent.
        const size_t index = static_cast<size_t>(&name - kGameScriptObjects_Bindings);
        // The range follows the order of the array: "isNaN" is at 4 and "encodeURIComponent" at
        // 11. A name inserted or moved before them changes which entries are expected to be
        // hidden.
        const bool function = index >= 4 && index <= 11;
        // There are three expectations: the two links "vt" and "global" are enumerable, the eight
        // functions are hidden, and the rest carry no attribute.
        EXPECT_EQ(binding->flags, link ? JS_ATTR_ENUMERABLE : (function ? JS_ATTR_HIDDEN : JS_ATTR_NONE)) << name;
    }
    ZOObjectBase* global = Variable_GlobalObject();
    EXPECT_EQ(JS_ObjectOf(*GameScriptObjects_Binding("global")), global);
    // hasOwnProperty through Object.prototype; the registered built-in through the scope link.
    RValue method = make_undefined();
    JS_GetValue(global, method, "hasOwnProperty");
    EXPECT_TRUE(JS_IsCallable(method));
    RValue_Free(method);
    // Built-ins are not bound on the global object itself. They sit on the object its scope link
    // leads to, which is the same one that "vt" names.
    ZOObjectBase* builtins = global->ScopeLink();
    ASSERT_EQ(builtins, JS_ObjectOf(*GameScriptObjects_Binding("vt")));
    const CVariableListNode* probe = JS_FindNode(builtins, "probe_builtin");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->value.flags, JS_ATTR_ENUMERABLE);
    EXPECT_TRUE(JS_IsTableBuiltinFunction(JS_ObjectOf(probe->value)));

    ASSERT_TRUE(Load(0)) << data_.error;
    for (const char* name : kGameScriptObjects_Bindings)
        EXPECT_EQ(GameScriptObjects_Binding(name), nullptr) << name << " without the bit";
    EXPECT_EQ(Variable_GlobalObject()->ScopeLink(), nullptr);
    if (emptyTable) Function_Free();
}

TEST_F(GameScriptObjects, ASecondLoadLeavesNothingOfTheFirst) {
    ASSERT_TRUE(Load(0x8000)) << data_.error;
    // Collecting before each count leaves out objects that nothing reaches any more, so the two
    // counts compare what each load keeps alive.
    VM_CollectGarbage(nullptr);
    const int32_t objects = ObjectRegistry_Count();
    ASSERT_TRUE(Load(0x8000)) << data_.error;
    VM_CollectGarbage(nullptr);
    EXPECT_EQ(ObjectRegistry_Count(), objects);
    RValue number = make_undefined();
    JS_GetValue(Variable_GlobalObject(), number, "Number");
    ZOObjectBase* constructor = JS_ObjectOf(number);
    ASSERT_NE(constructor, nullptr);
    // The constructor is reached by name and the prototype through its global pointer. They agree
    // only when both were renewed, so a pointer kept from the first load would show here.
    EXPECT_EQ(JS_ObjectOf(*constructor->PeekSlotRef(JS_SLOT_PROTOTYPE)), g_JSNumberPrototype)
        << "the second load's objects are the ones in use";
    RValue_Free(number);
}

TEST_F(GameScriptObjects, AGameWithoutShadersKeepsNoneOfTheGameBefore) {
    const std::vector<gamefile::ShaderDef> shaders = {
        gamefile::ShaderDef::Hlsl("sh_plain", shader_sources::kPassVertex, shader_sources::kPassPixel)};
    ASSERT_TRUE(Load(0x8000, shaders)) << data_.error;
    ASSERT_EQ(Shader_Count(), 1);
    EXPECT_EQ(Resource("sh_plain"), 0);
    // The second load frees the first game's image, where the first shader's name lay.
    ASSERT_TRUE(Load(0x8000)) << data_.error;
    // The second file has no shader chunk, so no chunk reader could have emptied the table; the
    // load has to do it regardless.
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(Resource("sh_plain"), -1);
}
