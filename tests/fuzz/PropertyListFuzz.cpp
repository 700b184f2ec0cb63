// Fuzz entry for the property-list reader: any bytes, never a crash; what it reads writes back.
#include "engine/data/PropertyList.h"

#include "FuzzEntry.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hop::Value value = hop::readPropertyListBuffer(reinterpret_cast<const char*>(data), size, "fuzz");
    if (value.isNull()) return 0;
    // Whatever was read must survive the writer and read back to the same value.
    hop::Value again = hop::readPropertyListString(hop::writePropertyListString(value));
    if (!(again == value)) {
        // Reals read as doubles and NaN never equals itself; anything else is a real fault.
        std::string first = hop::writePropertyListString(value);
        std::string second = hop::writePropertyListString(again);
        if (first != second) std::abort();
    }
    return 0;
}
