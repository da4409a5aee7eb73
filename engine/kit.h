#pragma once
// Everything of the engine layer the game uses, in one include. The skeleton and physics areas
// have headers of their own (skeleton/..., physics/...), kept out of here for Box2D's sake.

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

#include "audio/audio_engine.h"

#include "nodes/animation.h"
#include "nodes/bmfont.h"
#include "nodes/clipping_node.h"
#include "nodes/draw_node.h"
#include "nodes/label_bmfont.h"
#include "nodes/layer.h"
#include "nodes/layer_color.h"
#include "nodes/menu.h"
#include "nodes/menu_item.h"
#include "nodes/node.h"
#include "nodes/particle_system.h"
#include "nodes/scene.h"
#include "nodes/sprite.h"
#include "nodes/sprite_batch_node.h"
#include "nodes/sprite_frame.h"
#include "nodes/sprite_frame_cache.h"
#include "nodes/sprite_sheet.h"
#include "nodes/transition_cross_fade.h"
#include "nodes/transition_scene.h"

#include "platform/file_utils.h"
#include "platform/plist.h"
#include "platform/user_default.h"

#include "render/renderer.h"
#include "render/texture2d.h"
#include "render/texture_cache.h"
