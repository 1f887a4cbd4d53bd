// Node numbers between the element layer's builders (i64, -1 none) and the
// scene (u64, SCENE_NONE none).
#pragma once
#include "lib/base/types.h"
#include "lib/qex/scene/tree/scene.h"

inline u64 element_node_arg(i64 node) { return node < 0 ? SCENE_NONE : (u64)node; }
inline i64 element_node_result(u64 node) { return node == SCENE_NONE ? -1 : (i64)node; }
// True for a node of the current tree.
inline bool element_node_live(SceneTree* scene, i64 node) { return node >= 0 && (u64)node < scene_node_count(scene); }

// A paint callback that draws inside its node's rectangle (a stroke or a
// focus ring may reach a few pixels past it): the node keeps bounded ink, so
// culling may skip it and a change to it damages only its ink bounds.
inline void element_paint_callback_set(SceneTree* scene, u64 node, u64 value, ScenePaintFn paint) {
  scene_set_paint_callback(scene, node, value, paint);
  scene_set_callback_ink_margin(scene, node, 0);
}
