#include "Android/AndroidClass.h"

#include "KoviClientConfig.h"
#include "engine/NativeMethods.h"

namespace {

eng::NativeValue callStatic(const char* name, const char* signature, bool* found) {
    *found = false;
    auto cls = eng::NativeRegistry::instance().findClass(AndroidClass::kHostClass);
    if (!cls) {
        return {};
    }
    const eng::NativeMethod* method = cls->findMethod(name, signature);
    if (!method) {
        return {};
    }
    *found = true;
    return (*method)({});
}

std::string textResult(const char* name, const char* fallback) {
    bool found = false;
    eng::NativeValue v = callStatic(name, "()Ljava/lang/String;", &found);
    if (!found) {
        return fallback;
    }
    // A host that answers with no text gives the empty text, not the fallback.
    const auto* text = std::get_if<std::string>(&v);
    return text ? *text : std::string{};
}

eng::NativeValue text(const char* s) {
    return std::string(s ? s : "");
}

void callInstance(const char* name, const char* signature, eng::NativeArgs args) {
    auto cls = eng::NativeRegistry::instance().findClass(AndroidClass::kHostClass);
    if (!cls) {
        return;
    }
    const eng::NativeMethod* getInstance =
        cls->findMethod("getInstance", "()Lorg/kovi/client/KoviActivity;");
    if (!getInstance) {
        return;
    }
    eng::NativeValue inst = (*getInstance)({});
    auto* obj = std::get_if<std::shared_ptr<eng::NativeObject>>(&inst);
    if (!obj || !*obj) {
        return;
    }
    const eng::NativeMethod* method = (*obj)->findMethod(name, signature);
    if (method) {
        (*method)(args);
    }
}

}  // namespace

std::string AndroidClass::versionName() {
    return textResult("getAppVerName", "Version1.0");
}

std::string AndroidClass::androidVisitorName() {
    return textResult("getMobileModel", "yyyyy");
}

std::string AndroidClass::getUUID() {
    return textResult("getUUID", "asasasasasasasasas");
}

std::string AndroidClass::getMachineID() {
    return textResult("getMachineID", "asasasasasasasasas");
}

std::string AndroidClass::getIMEI() {
    return textResult("getIMEI", "sdsdsdsdsdsdsdsdsds");
}

int32_t AndroidClass::getChannelId() {
    bool found = false;
    eng::NativeValue v = callStatic("getChannelId", "()I", &found);
    const auto* n = std::get_if<int32_t>(&v);
    return found && n ? *n : 200100100;
}

bool AndroidClass::hasNetwork() {
    bool found = false;
    eng::NativeValue v = callStatic("hasNetwork", "()Z", &found);
    const auto* b = std::get_if<bool>(&v);
    return found && b ? *b : true;
}

void AndroidClass::notice() {
    callInstance("openView", "()V", {});
}

void AndroidClass::gameHelp() {
    callInstance("gameHelp", "()V", {});
}

void AndroidClass::openActivity() {
    callInstance("openActivity", "()V", {});
}

void AndroidClass::changeHelp() {
    callInstance("changeHelp", "()V", {});
}

void AndroidClass::invokeShare() {
    callInstance("openShare", "()V", {});
}

void AndroidClass::mmPayInit() {
    callInstance("MMPayInit", "()V", {});
}

void AndroidClass::aliPay(int amount, const char* goods, const char* userId) {
    callInstance("invokeAliPay", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V",
                 {int32_t{amount}, text(goods),
                  // Passed in third place to every order (a build setting).
                  text(kovi_config::kAlipayOrderText), text(userId)});
}

void AndroidClass::yeePay(int amount, const char* goods, const char* userId) {
    callInstance("invokeYeePay", "(ILjava/lang/String;Ljava/lang/String;)V",
                 {int32_t{amount}, text(goods), text(userId)});
}

void AndroidClass::upPay(int amount, const char* userId) {
    callInstance("invokeUpPay", "(ILjava/lang/String;)V", {int32_t{amount}, text(userId)});
}

void AndroidClass::uuPay(int code, const char* userId) {
    callInstance("invokeUUPay", "(ILjava/lang/String;)V", {int32_t{code}, text(userId)});
}

void AndroidClass::mmPay(const char* payCode, const char* userId) {
    callInstance("MMPay", "(Ljava/lang/String;Ljava/lang/String;)V", {text(payCode), text(userId)});
}
