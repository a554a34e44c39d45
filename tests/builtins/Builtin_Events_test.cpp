// Events, alarms and variables by name on a small world of objects and instances.
#include "builtins/Builtin_Events.h"
#include "builtins/Builtin_TestSupport.h"
#include "builtins/Builtin_Variables.h"
#include "core/Object_Base.h"
#include "core/Variable_BuiltIn.h"
#include "core/Variable_Global.h"
#include "core/Variable_Ids.h"
#include "core/Variable_Names.h"
#include "support/Hooks_Edit.h"
#include "world/Instance_TestObjects.h"
#include "world/Variable_Global_BuiltIn.h"
#include "world/Variable_Instance_BuiltIn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Calls the event, alarm and variable built-ins by name and checks what handlers, instances and
// the global object show afterwards. The event tests register handlers that append a label to one
// list, so its entries and their order tell which handlers ran. The variable tests name two global
// slots and spawn one instance before each case, then take the names, hooks and global state down
// again. The helpers of both fixtures pass the same instance for both instance arguments, so self
// and other coincide.
class EventBuiltins : public InstanceWorld {
protected:
    std::vector<std::string> ran;

    // The handler keeps its own copy of the label but only a pointer to the fixture, so it must
    // not run after the fixture is gone.
    void Record(int32_t object, int32_t type, int32_t sub, const std::string& what) {
        objects.AddHandler(object, type, sub, [this, what](CInstance*, CInstance*) { ran.push_back(what); });
    }
    // Frees the result unread, so this suits calls made for their effect. CallReal is used where
    // the number matters.
    void Call(const char* name, std::vector<RValue> args, CInstance* self) {
        RValue result = CallBuiltin(Event_Builtins(), name, std::move(args), self, self);
        RValue_Free(result);
    }
};

TEST_F(EventBuiltins, PerformingEventsOnTheCallingInstance) {
    const int32_t base = objects.AddObject("obj_base");
    const int32_t leaf = objects.AddObject("obj_leaf", base);
    const int32_t other = objects.AddObject("obj_other");
    // User event n runs as type 7 with subtype 10 + n, so event_user(3) looks for 13. The leaf
    // object has no such handler, and the one on its parent is found.
    Record(base, 7, 13, "base user 3");
    Record(leaf, 3, 0, "leaf step");
    Record(other, 3, 0, "other step");
    CInstance* self = Spawn(leaf);
    Call("event_user", {make_real(3)}, self);
    Call("event_perform", {make_real(3), make_real(0)}, self);
    // The object comes from the first argument, not from the instance: self is an obj_leaf, yet
    // the handler of obj_other runs. Using the instance's own object would record "leaf step"
    // twice.
    Call("event_perform_object", {make_real(other), make_real(3), make_real(0)}, self);
    Call("event_perform", {make_real(5), make_real(0)}, self); // no handler anywhere
    EXPECT_EQ(ran, (std::vector<std::string>{"base user 3", "leaf step", "other step"}));
}

TEST_F(EventBuiltins, InheritedRunsTheNearestAncestorsHandlerOfTheRunningEvent) {
    const int32_t base = objects.AddObject("obj_base");
    const int32_t middle = objects.AddObject("obj_middle", base);
    const int32_t leaf = objects.AddObject("obj_leaf", middle);
    // The middle object gets no handler, so the search from the leaf has to pass over it to reach
    // the base.
    Record(base, 3, 0, "base step");
    objects.AddHandler(leaf, 3, 0, [this](CInstance* self, CInstance*) {
        ran.push_back("leaf step");
        // No type or subtype is passed on. The built-in takes them from the event that
        // Event_Perform is running, so this works only from inside a handler.
        Call("event_inherited", {}, self);
    });
    CInstance* self = Spawn(leaf);
    Event_Perform(self, self, 3, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"leaf step", "base step"}));

    // Without a parent, or outside any event, nothing runs.
    ran.clear();
    const int32_t alone = objects.AddObject("obj_alone");
    objects.AddHandler(alone, 3, 0, [this](CInstance* self, CInstance*) { Call("event_inherited", {}, self); });
    Event_Perform(Spawn(alone), nullptr, 3, 0);
    // The state still names event 3, 0, but with object number 99, while this test adds only four
    // objects. As self is an obj_leaf instance, falling back on its own object would record "base
    // step".
    Event_SetCurrent({3, 0, 99});
    Call("event_inherited", {}, self);
    EXPECT_TRUE(ran.empty());
}

TEST_F(EventBuiltins, AlarmsZeroToElevenOnly) {
    CInstance* self = Spawn(objects.AddObject("obj"));
    Call("alarm_set", {make_real(3), make_real(5)}, self);
    // Index 12 is the first one past the end. The write is dropped, and reading it below gives -1
    // instead of the 9.
    Call("alarm_set", {make_real(12), make_real(9)}, self);
    EXPECT_EQ(CallReal(Event_Builtins(), "alarm_get", {make_real(3)}, self), 5);
    EXPECT_EQ(CallReal(Event_Builtins(), "alarm_get", {make_real(12)}, self), -1);
    EXPECT_EQ(CallReal(Event_Builtins(), "alarm_get", {make_real(-1)}, self), -1);
}

TEST_F(EventBuiltins, AMissingArgumentIsReportedAndNothingRuns) {
    const int32_t object = objects.AddObject("obj");
    Record(object, 0, 0, "create");
    CInstance* self = Spawn(object);
    ErrorCollector errors;
    // Only the type is given. If the missing subtype were taken as 0, this would be event 0, 0 and
    // "create" would be recorded. The empty list also shows that Spawn does not run the create
    // handler.
    Call("event_perform", {make_real(0)}, self);
    EXPECT_EQ(CallReal(Event_Builtins(), "alarm_get", {}, self), -1);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(errors.Messages(), (std::vector<std::string>{"event_perform :: argument 2 is missing",
                                                           "alarm_get :: argument 1 is missing"}));
}

// ---- variables ---------------------------------------------------------------------------

class VariableBuiltins : public InstanceWorld {
protected:
    // Owned by the fixture: created with two slots in SetUp and released in TearDown.
    ZOObjectBase* global = nullptr;
    CInstance* self = nullptr;
    int32_t object = 0;

    // The base set-up comes first because objects and Spawn depend on it. The registrars go in
    // before Variable_BuiltIn_Init, so that built-in names such as x and score are known before a
    // test uses them.
    void SetUp() override {
        InstanceWorld::SetUp();
        BuiltinVars_InstallRegistrars();
        Variable_BuiltIn_Init();
        // The 2 agrees with the two names set below and with the two slots of the global object,
        // so these three places have to change together.
        Variable_Init(2, 0);
        Variable_SetName("g_a", SCOPE_GLOBAL, 0);
        Variable_SetName("g_b", SCOPE_GLOBAL, 1);
        global = ZOObjectBase_Create(2, VALUE_UNSET, true);
        Variable_SetGlobalObject(global);
        object = objects.AddObject("obj");
        self = Spawn(object, 10.0f, 20.0f);
    }
    void TearDown() override {
        // The registered pointer is cleared before the object is released, so that nothing still
        // refers to it afterwards.
        Variable_SetGlobalObject(nullptr);
        ZOObjectBase_Release(global);
        Variable_Names_Clear();
        Variable_BuiltIn_Free();
        test_support::ChangeCoreHooks([&](CoreHooks& core) {
            core.variables.registerInstanceVariables = nullptr;
            core.variables.registerGlobalVariables = nullptr;
        });
        // Puts the built-in globals back to their defaults. Otherwise the score of 12 set in one
        // test would still be there in the next.
        Variable_GlobalState() = GlobalVariableState{};
        InstanceWorld::TearDown();
    }

    // The caller owns the returned value and has to free it, as Set, Number and Shape do.
    RValue Get(const char* name, std::vector<RValue> args) {
        return CallBuiltin(Variable_Builtins(), name, std::move(args), self, self);
    }
    void Set(const char* name, std::vector<RValue> args) {
        RValue result = Get(name, std::move(args));
        RValue_Free(result);
    }
    // A wrong kind is reported under the built-in's name but does not stop the test. The number is
    // copied out before the value is freed.
    double Number(const char* name, std::vector<RValue> args) {
        RValue value = Get(name, std::move(args));
        EXPECT_EQ(value.kind, VALUE_REAL) << name;
        const double number = value.real;
        RValue_Free(value);
        return number;
    }
    // Gives "undefined", "true"/"false" (bools) or the text form of a number.
    std::string Shape(const char* name, std::vector<RValue> args) {
        RValue value = Get(name, std::move(args));
        // Booleans keep their value in the real field too, so the kind has to be looked at first.
        // Reals lose their fraction here: 4.0 and 4.7 both give "4".
        std::string shape = value.kind == VALUE_UNDEFINED ? "undefined"
                            : value.kind == VALUE_BOOL    ? (value.real != 0 ? "true" : "false")
                            : value.kind == VALUE_REAL    ? std::to_string(static_cast<int>(value.real))
                                                          : "other";
        RValue_Free(value);
        return shape;
    }
};

TEST_F(VariableBuiltins, GlobalVariablesByName) {
    Set("variable_global_set", {Text("g_a"), make_real(4)});
    Set("variable_global_set", {Text("g_new"), make_real(6)}); // a name added at run time
    Set("variable_global_set", {Text("score"), make_real(12)});
    Set("variable_global_set", {Text("x"), make_real(99)}); // an instance built-in: nothing
    // Existing and having a value are separate questions. g_b has a slot but was never set, so it
    // does not exist yet, while x exists as a built-in name although reading it as a global gives
    // undefined.
    const struct {
        const char* name;
        const char* get;
        const char* exists;
    } cases[] = {
        {"g_a", "4", "true"},    {"g_new", "6", "true"},     {"g_b", "undefined", "false"},
        {"score", "12", "true"}, {"x", "undefined", "true"}, {"nothing", "undefined", "false"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shape("variable_global_get", {Text(c.name)}), c.get) << c.name;
        EXPECT_EQ(Shape("variable_global_exists", {Text(c.name)}), c.exists) << c.name;
    }
    // The global write of 99 to x must not reach the instance, which still stands at the 10 given
    // to Spawn.
    EXPECT_EQ(self->x, 10.0f);
    // g_a went to its slot of the global object.
    RValue slot = make_undefined();
    // g_a was named with index 0, so its id is VARIABLE_SLOT_BASE + 0.
    ASSERT_TRUE(Variable_Global_GetValue(VARIABLE_SLOT_BASE, ARRAY_INDEX_NONE, slot));
    EXPECT_EQ(slot.real, 4);
}

TEST_F(VariableBuiltins, InstanceVariablesByName) {
    const double id = self->id;
    Set("variable_instance_set", {make_real(id), Text("hp"), make_real(3)});
    // y is a built-in, so the write lands in the instance's own field and not in a variable of
    // that name.
    Set("variable_instance_set", {make_real(id), Text("y"), make_real(55)});
    Set("variable_instance_set", {make_real(SCOPE_SELF), Text("lost"), make_real(1)}); // -1 names no instance
    EXPECT_EQ(self->y, 55.0f);
    EXPECT_EQ(Number("variable_instance_get", {make_real(id), Text("hp")}), 3);
    EXPECT_EQ(Number("variable_instance_get", {make_real(id), Text("x")}), 10);
    EXPECT_EQ(Shape("variable_instance_get", {make_real(SCOPE_SELF), Text("x")}), "undefined");
    EXPECT_EQ(Shape("variable_instance_get", {make_real(id), Text("mana")}), "undefined");
    // Reading wants an instance id. An object index gives undefined, although the existence test
    // below accepts one.
    EXPECT_EQ(Shape("variable_instance_get", {make_real(object), Text("hp")}), "undefined") << "an object index";

    struct Case {
        double target;
        const char* name;
        const char* exists;
    };
    // An object index is answered through its instances: hp was set on the only obj, so it is
    // found, and mana was not. Self and other are accepted here as well and both mean the same
    // instance.
    const Case cases[] = {{id, "hp", "true"},         {double(object), "hp", "true"},
                          {SCOPE_SELF, "hp", "true"}, {double(object), "mana", "false"},
                          {SCOPE_OTHER, "x", "true"}, {99999, "hp", "false"}};
    for (const Case& c : cases)
        EXPECT_EQ(Shape("variable_instance_exists", {make_real(c.target), Text(c.name)}), c.exists)
            << c.target << " " << c.name;
    // A deactivated instance is passed over.
    self->deactivated = 1;
    // self is the only instance of obj, so once it is passed over nothing is left to have hp.
    EXPECT_EQ(Shape("variable_instance_exists", {make_real(object), Text("hp")}), "false");
    self->deactivated = 0;
}

TEST_F(VariableBuiltins, NamesOfTheVariablesKeptOutsideTheSlotArray) {
    // Eight slots, so the ninth name lives in the instance's variable list.
    const char* names[] = {"v0", "v1", "v2", "v3", "v4", "v5", "v6", "v7", "v8"};
    for (const char* name : names) Set("variable_instance_set", {make_real(self->id), Text(name), make_real(1)});
    RValue list = Get("variable_instance_get_names", {make_real(self->id)});
    // A set leaves the order of the names out of the comparison.
    std::set<std::string> got;
    // The element pointers belong to the list, so each text is copied into the set before the list
    // is freed.
    for (int32_t i = 0; i < RValue_ArrayRowLength(list, 0); ++i)
        got.insert(RValue_GetText(*RefArray_ElementPtr(list, i)));
    RValue_Free(list);
    EXPECT_EQ(got, std::set<std::string>(std::begin(names), std::end(names)));
    EXPECT_EQ(Shape("variable_instance_get", {make_real(self->id), Text("v8")}), "1");
    // An id that matches no instance gives an empty array, not undefined, so a loop over its
    // length simply runs zero times.
    RValue none = Get("variable_instance_get_names", {make_real(12)});
    EXPECT_EQ(none.kind, VALUE_ARRAY);
    EXPECT_EQ(RValue_ArrayRowLength(none, 0), 0);
    RValue_Free(none);
}

} // namespace
