// Listeners: the callbacks a dispatcher calls for touches, keys and custom events.
#include "engine/core/EventListener.h"

#include <algorithm>

namespace hop {
namespace {

// Creates the four kinds of listener and answers which touches one has claimed. Each create hands
// its new object to the autorelease pool, so the caller owns no reference: the listener must be
// registered or retained before the pool drains.
template <typename T>
T* autoreleasedListener(T* listener) {
    listener->autorelease();
    return listener;
}

}  // namespace

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return autoreleasedListener(new EventListenerTouchOneByOne());
}

// The dispatcher adds an id when onTouchBegan returns true and removes it before the ended or
// cancelled handler runs.
bool EventListenerTouchOneByOne::hasClaimed(int touchId) const {
    return std::find(m_claimedIds.begin(), m_claimedIds.end(), touchId) != m_claimedIds.end();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    return autoreleasedListener(new EventListenerTouchAllAtOnce());
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    return autoreleasedListener(new EventListenerKeyboard());
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    return autoreleasedListener(new EventListenerCustom(eventName, std::move(callback)));
}

}  // namespace hop
