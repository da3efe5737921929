/*
 * Keeps native methods by name and signature inside objects that are themselves registered by
 * class name. Callers look up the class first and then the method.
 */
#include "engine/NativeMethods.h"

namespace eng {

void NativeObject::addMethod(const std::string& name, const std::string& signature,
                             NativeMethod method) {
    methods_[{name, signature}] = std::move(method);
}

void NativeObject::removeMethod(const std::string& name, const std::string& signature) {
    methods_.erase({name, signature});
}

// A method registered with an empty function counts as missing. The pointer leads into the table,
// so it must not be used after removeMethod().
const NativeMethod* NativeObject::findMethod(const std::string& name,
                                             const std::string& signature) const {
    auto it = methods_.find({name, signature});
    return it == methods_.end() || !it->second ? nullptr : &it->second;
}

NativeRegistry& NativeRegistry::instance() {
    static NativeRegistry registry;
    return registry;
}

void NativeRegistry::registerClass(const std::string& name, std::shared_ptr<NativeObject> cls) {
    classes_[name] = std::move(cls);
}

void NativeRegistry::unregisterClass(const std::string& name) {
    classes_.erase(name);
}

// Returns shared ownership, so the object outlives unregisterClass() for as long as a caller holds
// it.
std::shared_ptr<NativeObject> NativeRegistry::findClass(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second;
}

}  // namespace eng
