#pragma once
// The native-method interface between the client and its host: classes and
// methods looked up by name and signature at call time, as a phone's host
// activity is reached. The host registers its class; the client's bridge looks
// it up afresh at every call and falls back when a class or method is missing.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

class NativeObject;

// null (no value / no text), text, 32-bit integer, boolean, or an object.
using NativeValue =
    std::variant<std::monostate, std::string, int32_t, bool, std::shared_ptr<NativeObject>>;
using NativeArgs = std::vector<NativeValue>;
using NativeMethod = std::function<NativeValue(const NativeArgs&)>;

// A class (its static methods) or an instance (its instance methods).
class NativeObject {
public:
    void addMethod(const std::string& name, const std::string& signature, NativeMethod method);
    void removeMethod(const std::string& name, const std::string& signature);
    // nullptr when the object has no such method.
    const NativeMethod* findMethod(const std::string& name, const std::string& signature) const;

private:
    std::map<std::pair<std::string, std::string>, NativeMethod> methods_;
};

class NativeRegistry {
public:
    static NativeRegistry& instance();

    void registerClass(const std::string& name, std::shared_ptr<NativeObject> cls);
    void unregisterClass(const std::string& name);
    std::shared_ptr<NativeObject> findClass(const std::string& name) const;

private:
    std::map<std::string, std::shared_ptr<NativeObject>> classes_;
};

}  // namespace eng
