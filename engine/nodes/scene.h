#pragma once
// The root of what is on screen. A scene covers the window and ignores its anchor for position.

#include "nodes/node.h"

namespace kit {

class Scene : public Node {
public:
    /// A new scene the size of the window; autoreleased.
    static Scene* create();
    bool init() override;

protected:
    Scene();
};

}  // namespace kit
