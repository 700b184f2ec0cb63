// The host on the desktop: toasts on screen, leaving quits the app, the phone's services only log.
#pragma once

#include "app/NativeHost.h"

class DesktopHost : public NativeHost {
public:
    /// A host with every method the bridge calls.
    DesktopHost();
};
