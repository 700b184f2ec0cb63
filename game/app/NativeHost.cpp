// The host activity as the bridge sees it: static methods looked up by name and signature.
#include "app/NativeHost.h"

void NativeHost::addMethod(const std::string& name, const std::string& signature, Method method) {
    m_methods[{name, signature}] = std::move(method);
}

void NativeHost::removeMethod(const std::string& name, const std::string& signature) {
    m_methods.erase({name, signature});
}

const NativeHost::Method* NativeHost::findMethod(const std::string& name, const std::string& signature) const {
    auto it = m_methods.find({name, signature});
    return it == m_methods.end() ? nullptr : &it->second;
}
