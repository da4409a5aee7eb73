#pragma once
// Everything of the engine layer the game uses, in one include.

#include "base/array.h"
#include "base/autorelease_pool.h"
#include "base/dictionary.h"
#include "base/geometry.h"
#include "base/log.h"
#include "base/ref.h"
#include "base/value.h"
#include "base/vector.h"

#include "core/action_manager.h"
#include "core/application.h"
#include "core/director.h"
#include "core/gl_view.h"
#include "core/notification_center.h"
#include "core/scheduler.h"

#include "actions/action.h"
#include "actions/action_composite.h"
#include "actions/action_ease.h"
#include "actions/action_instant.h"
#include "actions/action_interval.h"

#include "input/keypad_dispatcher.h"
#include "input/touch.h"
#include "input/touch_dispatcher.h"

#include "nodes/layer.h"
#include "nodes/layer_color.h"
#include "nodes/node.h"
#include "nodes/scene.h"
#include "nodes/transition_scene.h"

#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
