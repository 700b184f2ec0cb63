// Every timed action in one include: transforms, colours, flow and easings.
#pragma once

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/ActionsColor.h"
#include "engine/core/ActionsEase.h"
#include "engine/core/ActionsFlow.h"
#include "engine/core/ActionsTransform.h"
