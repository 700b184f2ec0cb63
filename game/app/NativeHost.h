// The host activity as the bridge sees it: static methods looked up by name and signature.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

/// A table of host methods. A method takes its one argument as text ("true"/"false" for a
/// boolean, the text itself for a string, nothing for none) and gives its result as text (empty
/// for void). A method the table lacks is simply not found, as on a host of an older version.
class NativeHost {
public:
    using Method = std::function<std::string(const std::string& argument)>;

    virtual ~NativeHost() = default;

    /// Adds or replaces the method of that name and signature ("(Z)V", "()Ljava/lang/String;", ...).
    void addMethod(const std::string& name, const std::string& signature, Method method);
    /// Removes a method; an unknown one is ignored.
    void removeMethod(const std::string& name, const std::string& signature);
    /// The method of that name and signature, or null.
    const Method* findMethod(const std::string& name, const std::string& signature) const;

private:
    std::map<std::pair<std::string, std::string>, Method> m_methods;
};
