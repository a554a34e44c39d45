// with-blocks of bytecode: the order instances are visited in, self and other inside and after
// the block, the targets that select nothing or are refused, and leaving a block early.
#include "core/Value_Model.h"
#include "core/vm/VM_TestSupport.h"
#include "core/vm/VM_TestWorld.h"

#include "core/Function_Table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vm_test;

namespace {

std::vector<std::string> s_seen;

// seen(self's a, other's a): records both.
BUILTIN_ROUTINE(Builtin_Seen) {
    s_seen.push_back(std::to_string(static_cast<int>(as_real(args[0]))) + "/" +
                     std::to_string(static_cast<int>(as_real(args[1]))));
    RValue_SetReal(result, 0);
}

class With : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        s_seen.clear();
        AddBuiltin("seen", &Builtin_Seen, 2);
        symbols.variables = {{"a", kSlot0}};
        world = std::make_unique<TestWorld>();
    }
    void TearDown() override {
        world.reset();
        VMTest::TearDown();
    }
    // A new instance of `object` whose variable a holds `a`.
    CInstance* Make(int32_t object, double a) {
        CInstance* instance = world->Create(object);
        TestWorld::Slot(instance, 0) = make_real(a);
        return instance;
    }
    // with (target) { seen(self.a, other.a); <leave> }; then the caller's self.a + 10 * other.a.
    // `leave` is what the body ends with (a way out of the block, or nothing).
    RValue RunWith(const std::string& target, CInstance* self, CInstance* other, const std::string& leave = "") {
        return RunText(target + R"(
            pushenv end
        body:
            push.v other.a
            push.v self.a
            call.i seen 2
            popz.v
        )" + leave + R"(
        end:
            popenv body
        after:
            push.v other.a
            push.d 10
            mul.d.v
            push.v self.a
            add.v.v
            ret.v
        )",
                       self, other);
    }
    std::unique_ptr<TestWorld> world;
};

} // namespace

TEST_F(With, ThreeInstancesRunLastFoundFirstThenBackwards) {
    CInstance* self = Make(1, 7);
    CInstance* other = Make(1, 8);
    Make(0, 1);
    Make(0, 2);
    Make(0, 3);
    Held result(RunWith("push.e 0", self, other));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(s_seen, (std::vector<std::string>{"3/7", "2/7", "1/7"}));
    EXPECT_EQ(result.v.real, 7 + 80);
}

TEST_F(With, TwoInstancesRunInTheOrderFound) {
    CInstance* self = Make(1, 7);
    Make(0, 1);
    Make(0, 2);
    Held result(RunWith("push.e 0", self, self));
    EXPECT_EQ(s_seen, (std::vector<std::string>{"1/7", "2/7"}));
}

TEST_F(With, TargetsOfOneInstanceOrNone) {
    CInstance* self = Make(1, 7);
    CInstance* other = Make(1, 8);
    CInstance* gone = Make(2, 5);
    world->Of(gone).marked = true;
    struct Case {
        std::string target;
        std::vector<std::string> seen;
    };
    const Case cases[] = {
        {"push.e -1", {"7/7"}},        // self: other is the old self
        {"push.e -2", {"8/7"}},        // other: self and other swapped
        {"push.e -4", {}},             // noone
        {"push.i 100005", {}},         // no such instance
        {"push.i 100003", {}},         // an instance marked for destruction
        {"push.i 100002", {"8/7"}},    // an instance id
        {"push.e 2", {}},              // an object whose only instance is marked
        {"push.e -3", {"7/7", "8/7"}}, // all: two runnable instances, in the order found
    };
    for (const Case& c : cases) {
        s_seen.clear();
        Held result(RunWith(c.target, self, other));
        EXPECT_EQ(Error(), "") << c.target;
        EXPECT_EQ(s_seen, c.seen) << c.target;
        EXPECT_EQ(result.v.real, 7 + 80) << c.target;
    }
}

TEST_F(With, AllOverOnlyDeactivatedInstancesRunsNothing) {
    CInstance* self = Make(1, 7);
    world->Of(self).deactivated = true;
    Held result(RunWith("push.e -3", self, self));
    EXPECT_TRUE(s_seen.empty());
    EXPECT_EQ(result.v.real, 77);
}

TEST_F(With, GlobalAndLocalAreRefused) {
    CInstance* self = Make(1, 7);
    Held global(RunWith("push.e -5", self, self));
    EXPECT_EQ(Error(), "Cannot use global in with statement");
    Held local(RunWith("push.e -7", self, self));
    EXPECT_EQ(Error(), "Cannot use local in with statement");
    EXPECT_TRUE(s_seen.empty());
}

TEST_F(With, LeavingEarlyRestoresSelfAndOther) {
    CInstance* self = Make(1, 7);
    CInstance* other = Make(1, 8);
    for (int i = 1; i <= 4; ++i) Make(0, i);
    // with (obj 0) { seen(a, other.a); break }; the list of four is dropped at once.
    Held result(RunWith("push.e 0", self, other, "popenv exit\nb after"));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(s_seen, (std::vector<std::string>{"4/7"}));
    EXPECT_EQ(result.v.real, 87);
}

TEST_F(With, AScriptReturningInsideABlockLeavesNothingBehind) {
    CInstance* self = Make(1, 7);
    for (int i = 1; i <= 3; ++i) Make(0, i);
    AddScript("scr_first", AddCode("scr_first", R"(
        push.e 0
        pushenv end
    body:
        push.v self.a
        ret.v
    end:
        popenv body
        push.e 0
        conv.i.v
        ret.v
    )"));
    Held result(RunText("call.i scr_first 0\npush.v self.a\nadd.v.v\nret.v", self, self));
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(result.v.real, 3 + 7);
}
