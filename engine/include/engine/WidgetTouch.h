#pragma once
// The touch listener of a widget (menu, slider, text box): registered while
// the widget is in the running scene, inert once the widget is gone.
#include <functional>

#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Touch.h"

namespace eng {

// The node and all its ancestors are visible.
bool isShownInTree(const Node* node);

class WidgetTouch {
public:
    WidgetTouch() = default;
    WidgetTouch(const WidgetTouch&) = delete;
    WidgetTouch& operator=(const WidgetTouch&) = delete;
    // The handlers capture the widget; they must not run after it is destroyed.
    ~WidgetTouch();

    // A swallowing listener with these handlers (any may be empty). A touch
    // that begins on it outside the focused text box ends that box's editing.
    void setup(std::function<bool(Touch*)> began, std::function<void(Touch*)> moved,
               std::function<void(Touch*)> ended, std::function<void(Touch*)> cancelled);
    // From the widget's onEnter and onExit.
    void attach(Node* widget);
    void detach(Node* widget);

private:
    RefPtr<TouchListener> listener_;
};

}  // namespace eng
