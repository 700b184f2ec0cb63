// Fuzz entry for the input-script reader: any text, never a crash; every command it accepts has
// finite numbers, and running the script for a bounded time against a target that records
// nothing never faults.
#include "engine/platform/InputScript.h"

#include "FuzzEntry.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class NullTarget : public hop::ScriptTarget {
public:
    void scriptTouchBegan(hop::Vec2) override {}
    void scriptTouchMoved(hop::Vec2) override {}
    void scriptTouchEnded(hop::Vec2) override {}
    void scriptBackKey() override {}
    void scriptKey(const std::string&) override {}
    void scriptBackground() override {}
    void scriptForeground() override {}
    bool scriptScreenshot(const std::string&) override { return true; }
    bool scriptLogContains(const std::string& text) override { return text.size() % 2 == 0; }
    std::string scriptReadStore(const std::string& key) override { return key; }
};

bool finite(hop::Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > hop::kMaxInputScriptBytes) return 0;  // the application refuses such a file
    std::vector<hop::ScriptCommand> commands;
    std::string error;
    if (!hop::parseInputScript(std::string(reinterpret_cast<const char*>(data), size), commands, error)) {
        if (error.rfind("line ", 0) != 0 || !commands.empty()) std::abort();  // a refusal names its line
        return 0;
    }
    for (const hop::ScriptCommand& command : commands) {
        if (!std::isfinite(command.seconds) || !finite(command.from) || !finite(command.to))
            std::abort();
    }
    NullTarget target;
    hop::InputScriptRunner runner(std::move(commands), target);
    for (int frame = 0; frame < 600 && !runner.isFinished(); ++frame) runner.advance(1.0f / 60.0f);
    return 0;
}
