// Property enumeration: the phases of the walk, the attribute mask, internal names, shadowing
// through the prototype chain, holes, and a walk whose loop body deletes and adds properties.
#include "Script_TestSupport.h"

#include "scriptobjects/JS_Array.h"
#include "scriptobjects/JS_Iterator.h"
#include "scriptobjects/JS_Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using script_test::Held;
using script_test::ScriptTest;

// Collects the names JS_PropertyIterator gives for a script object and compares them with the
// expected ones. Each test builds an object, sets properties with chosen attributes, and runs the
// walk through Names with a mask and two switches, for prototypes and for internal names. The last
// test drives the iterator by hand, because its loop body changes the object while the walk is on.
class ScriptEnumeration : public ScriptTest {
protected:
    // Every name a walk gives, in order.
    static std::vector<std::string> Names(ZOObjectBase* object, uint32_t mask, bool prototypes, bool internal = false) {
        // A new iterator serves each call, so no walk state passes from one list of names to the
        // next. The two switches are set after Init and before the first Next.
        JS_PropertyIterator iterator;
        iterator.Init(object, mask);
        iterator.walkPrototypes = prototypes;
        iterator.includeInternalNames = internal;
        std::vector<std::string> names;
        for (Held name(make_undefined()); iterator.Next(name.v);) names.push_back(vm_test::TextOf(name.v));
        return names;
    }
    // Takes its list by value and leaves the caller's order alone. It is for checks on which names
    // appear, where the order of named properties is not what is tested.
    static std::vector<std::string> Sorted(std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(ScriptEnumeration, AnObjectWithoutListAndSlotMapYieldsNothing) {
    ZOObjectBase* bare = ZOObjectBase_Create(0, VALUE_UNSET, false);
    EXPECT_TRUE(Names(bare, 0, true).empty());
    ZOObjectBase_Release(bare);
}

TEST_F(ScriptEnumeration, SlotsNamedPropertiesAndTheMask) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    JS_SetProperty(o, "b", make_real(1), JS_ATTR_ALL);
    JS_SetProperty(o, "plain", make_real(2), JS_ATTR_ENUMERABLE);
    JS_SetProperty(o, "hidden", make_real(3), JS_ATTR_HIDDEN);
    JS_SetProperty(o, "none", make_real(4), JS_ATTR_NONE);
    // The mask selects by attribute: "b" and "plain" carry the enumerable bit, while "hidden" and
    // "none" do not and drop out.
    EXPECT_EQ(Sorted(Names(o, JS_ATTR_ENUMERABLE, false)), (std::vector<std::string>{"b", "plain"}));
    EXPECT_EQ(Sorted(Names(o, 0, false)), (std::vector<std::string>{"b", "hidden", "none", "plain"}))
        << "mask 0 passes every property, internal names stay hidden";
    // "[[Delete]]" was not set by this test; a new object already has it, and only the
    // internal-names switch brings it out.
    const std::vector<std::string> withInternal = Names(o, 0, false, true);
    EXPECT_NE(std::find(withInternal.begin(), withInternal.end(), "[[Delete]]"), withInternal.end());
}

TEST_F(ScriptEnumeration, ANearerObjectShadowsItsPrototypesAndInternalNamesOfPrototypesNeverShow) {
    Held parent(NewObject());
    Held child(NewObject());
    ZOObjectBase* p = JS_ObjectOf(parent.v);
    ZOObjectBase* c = JS_ObjectOf(child.v);
    // The link is made by hand, so a walk from the child goes on to the parent once its own names
    // are done.
    c->m_prototype = p;
    JS_SetProperty(p, "shared", make_real(1), JS_ATTR_ALL);
    JS_SetProperty(c, "shared", make_real(2), JS_ATTR_ALL);
    JS_SetProperty(p, "inherited", make_real(3), JS_ATTR_ALL);
    JS_SetProperty(c, "own", make_real(4), JS_ATTR_ALL);
    // Mask 0 with both switches on is the widest walk. Both objects hold "shared" and
    // "[[Delete]]", so a count of 1 shows that the second one was left out.
    const std::vector<std::string> names = Names(c, 0, true, true);
    EXPECT_EQ(std::count(names.begin(), names.end(), "shared"), 1) << "once, from the child";
    EXPECT_EQ(std::count(names.begin(), names.end(), "inherited"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "[[Delete]]"), 1) << "internal names of the child only";
    EXPECT_EQ(Sorted(Names(c, JS_ATTR_ENUMERABLE, true)), (std::vector<std::string>{"inherited", "own", "shared"}));
}

TEST_F(ScriptEnumeration, AnArrayYieldsItsIndicesFirstAndSkipsHoles) {
    Held array(NewArray({5, 6, 7}));
    ZOObjectBase* a = JS_ObjectOf(array.v);
    JS_SetProperty(a, "extra", make_real(1), JS_ATTR_ENUMERABLE);
    std::vector<std::string> names = Names(a, 0, false);
    // The indices must come first and in rising order, so this part is compared unsorted; the rest
    // is sorted before its check.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(Sorted(std::vector<std::string>(names.begin() + 3, names.end())),
              (std::vector<std::string>{"extra", "length"}));
    // Elements stored by index are configurable and writable only: a for-in (mask 1) passes them.
    EXPECT_EQ(Names(a, JS_ATTR_ENUMERABLE, false), (std::vector<std::string>{"extra"}));
    // Index 5 lies past the three stored elements. The undefined element at 3 still gives a name
    // and the hole at 4 gives none, so "3" is followed by "5".
    JS_Array_SetElement(JS_Array_Store(a), 5, make_real(9)); // 3 undefined, 4 a hole
    names = Names(a, 0, false);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5),
              (std::vector<std::string>{"0", "1", "2", "3", "5"}));
}

TEST_F(ScriptEnumeration, DeletingAndAddingDuringTheWalkTouchesNoFreedNode) {
    Held object(NewObject());
    ZOObjectBase* o = JS_ObjectOf(object.v);
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(i));
    for (const std::string& name : names) JS_SetProperty(o, name.c_str(), make_real(1), JS_ATTR_ALL);
    JS_PropertyIterator iterator;
    iterator.Init(o, JS_ATTR_ENUMERABLE);
    std::vector<std::string> seen;
    Held answer(make_undefined());
    for (Held name(make_undefined()); iterator.Next(name.v);) {
        // The text is copied out before the deletions below, so the list does not depend on the
        // property that gave the name.
        seen.push_back(vm_test::TextOf(name.v));
        // Each step deletes every property and adds fresh ones: the freed nodes are reused.
        for (const std::string& other : names) JS_Object_Delete(o, answer.v, other.c_str(), false);
        // The step number is part of each new name (q1_0 to q1_39 in the first step), so a later
        // step would add new properties and not overwrite old ones.
        for (int i = 0; i < 40; ++i)
            JS_SetProperty(o, ("q" + std::to_string(seen.size()) + "_" + std::to_string(i)).c_str(), make_real(2),
                           JS_ATTR_ALL);
    }
    // The 40 names added in the first step are not visited either; otherwise the count would pass
    // 1.
    EXPECT_EQ(seen.size(), 1u) << "the first name only: the others were deleted before their turn";
}
