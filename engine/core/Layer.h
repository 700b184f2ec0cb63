// A plain container node covering the design size, the usual parent of a screen's content.
#pragma once

#include "engine/core/Node.h"

namespace hop {

/// A layer has the director's design size, its anchor in the middle, and its position naming its
/// bottom-left corner. Touch and key handling is added with listeners (EventDispatcher).
class Layer : public Node {
public:
    /// A new autoreleased layer; never null.
    static Layer* create();

protected:
    Layer();
    bool init() override;
};

}  // namespace hop
