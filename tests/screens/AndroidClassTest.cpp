/*
 * Exercises AndroidClass as the bridge between the program and a host class that it looks up by
 * name in the process-wide NativeRegistry. The cases play the host with NativeObjects whose
 * lambdas answer the calls, then check what comes back through the bridge. Value queries are
 * answered by methods on the class itself, while gameHelp and the payments go to the object that
 * the class's "getInstance" returns. Where the class or a method is absent, queries give fixed
 * fallback values and the other calls do nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Android/AndroidClass.h"
#include "engine/NativeMethods.h"

namespace {

// Registers a host class for one test and removes it afterwards.
class HostFixture : public ::testing::Test {
protected:
    void TearDown() override {
        // The registry outlives the test, so a host left in it would answer in the next case. This
        // also runs after the case that registers nothing, so removing an unknown name has to be
        // harmless.
        eng::NativeRegistry::instance().unregisterClass(AndroidClass::kHostClass);
    }

    std::shared_ptr<eng::NativeObject> installHost() {
        auto cls = std::make_shared<eng::NativeObject>();
        eng::NativeRegistry::instance().registerClass(AndroidClass::kHostClass, cls);
        return cls;
    }

    std::shared_ptr<eng::NativeObject> installInstance(eng::NativeObject& cls) {
        auto inst = std::make_shared<eng::NativeObject>();
        // The signature is in JNI form: no arguments, one object returned. The lambda holds a
        // shared_ptr, so the instance lives as long as the class keeps this method.
        cls.addMethod("getInstance", "()Lorg/kovi/client/KoviActivity;",
                      [inst](const eng::NativeArgs&) { return eng::NativeValue{inst}; });
        return inst;
    }
};

TEST_F(HostFixture, WithoutHostEveryResultFallsBackAndCallsDoNothing) {
    AndroidClass bridge;
    EXPECT_EQ(bridge.versionName(), "Version1.0");
    EXPECT_EQ(bridge.androidVisitorName(), "yyyyy");
    EXPECT_EQ(bridge.getUUID(), "asasasasasasasasas");
    EXPECT_EQ(bridge.getMachineID(), "asasasasasasasasas");
    EXPECT_EQ(bridge.getIMEI(), "sdsdsdsdsdsdsdsdsds");
    EXPECT_EQ(bridge.getChannelId(), 200100100);
    EXPECT_TRUE(bridge.hasNetwork());
    bridge.notice();
    bridge.aliPay(10, "gold", "7");
    bridge.mmPay("12345678901234", "7");
}

TEST_F(HostFixture, HostResultsPassThroughUnchanged) {
    auto cls = installHost();
    // The lambdas capture these by reference, so a case can change the host's answer later. Both
    // start values differ from the fallbacks 200100100 and true, so a fallback cannot pass for a
    // host answer.
    int32_t channel = 0;
    bool network = false;
    cls->addMethod("getChannelId", "()I",
                   [&](const eng::NativeArgs&) { return eng::NativeValue{channel}; });
    cls->addMethod("hasNetwork", "()Z",
                   [&](const eng::NativeArgs&) { return eng::NativeValue{network}; });
    cls->addMethod("getMobileModel", "()Ljava/lang/String;",
                   [](const eng::NativeArgs&) { return eng::NativeValue{std::string("Desk 9")}; });
    // A host method that answers with no text.
    cls->addMethod("getUUID", "()Ljava/lang/String;",
                   [](const eng::NativeArgs&) { return eng::NativeValue{}; });

    AndroidClass bridge;
    EXPECT_EQ(bridge.getChannelId(), 0);
    // A negative number is an answer like any other, and the new value shows that the bridge asks
    // the host on every call instead of remembering the earlier 0.
    channel = -5;
    EXPECT_EQ(bridge.getChannelId(), -5);
    EXPECT_FALSE(bridge.hasNetwork());
    EXPECT_EQ(bridge.androidVisitorName(), "Desk 9");
    EXPECT_EQ(bridge.getUUID(), "");
    // Methods the host lacks still fall back.
    EXPECT_EQ(bridge.getMachineID(), "asasasasasasasasas");
    EXPECT_EQ(bridge.versionName(), "Version1.0");
}

TEST_F(HostFixture, InstanceCallsNeedGetInstance) {
    auto cls = installHost();
    int calls = 0;
    auto count = [&](const eng::NativeArgs&) {
        ++calls;
        return eng::NativeValue{};
    };
    // Without "getInstance" the instance method on the class is never reached.
    cls->addMethod("gameHelp", "()V", count);
    AndroidClass bridge;
    bridge.gameHelp();
    EXPECT_EQ(calls, 0);

    auto inst = installInstance(*cls);
    inst->addMethod("gameHelp", "()V", count);
    bridge.gameHelp();
    bridge.notice();  // missing on the instance: nothing happens
    EXPECT_EQ(calls, 1);
}

TEST_F(HostFixture, PaymentsPassTheirArgumentsInOrder) {
    auto cls = installHost();
    auto inst = installInstance(*cls);
    std::vector<eng::NativeArgs> orders;
    // One int and three strings, nothing returned: the four arguments counted below.
    inst->addMethod("invokeAliPay", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                    [&](const eng::NativeArgs& a) {
                        // Stores a copy, so the arguments can be read after the call has returned.
                        orders.push_back(a);
                        return eng::NativeValue{};
                    });
    inst->addMethod("invokeUpPay", "(ILjava/lang/String;)V", [&](const eng::NativeArgs& a) {
        orders.push_back(a);
        return eng::NativeValue{};
    });

    AndroidClass bridge;
    bridge.aliPay(500, "Big pack", "42");
    bridge.aliPay(10, "Small pack", "43");
    bridge.upPay(30, "44");
    // The size checks are fatal because the lines after them index into the vectors.
    ASSERT_EQ(orders.size(), 3u);
    ASSERT_EQ(orders[0].size(), 4u);
    EXPECT_EQ(std::get<int32_t>(orders[0][0]), 500);
    EXPECT_EQ(std::get<std::string>(orders[0][1]), "Big pack");
    EXPECT_EQ(std::get<std::string>(orders[0][3]), "42");
    // The third value is one fixed text for every order.
    EXPECT_FALSE(std::get<std::string>(orders[0][2]).empty());
    EXPECT_EQ(std::get<std::string>(orders[0][2]), std::get<std::string>(orders[1][2]));
    ASSERT_EQ(orders[2].size(), 2u);
    EXPECT_EQ(std::get<int32_t>(orders[2][0]), 30);
    EXPECT_EQ(std::get<std::string>(orders[2][1]), "44");
}

}  // namespace
